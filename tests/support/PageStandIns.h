// Stand-ins for the experiment page's faces (pages/LabPageFace.h), for tests
// that host display windows or drive the application services without a
// real page. Each records what it was asked; tests derive and override
// where they need a behaviour (a window test destroys a removed window).
#pragma once
#include <string>
#include <vector>

#include "pages/LabPageFace.h"
#include "platform/afx/Format.h"

namespace standin {

class CPage : public ILabPage {
 public:
  void SelectWindow(CLabWnd* pWnd) override { m_selected.push_back(pWnd); }
  void RemoveWindow(CLabWnd* pWnd) override { m_removed.push_back(pWnd); }
  void RecalcLayout() override { ++m_nLayouts; }
  void SendFrameCommand(UINT nCommand) override { m_commands.push_back(nCommand); }
  std::string GetDocumentTitle() override { return m_title; }
  void HighlightGridRow(int row) override { m_highlights.push_back(row); }

  std::vector<CLabWnd*> m_selected;
  std::vector<CLabWnd*> m_removed;
  std::vector<UINT> m_commands;
  std::vector<int> m_highlights;
  int m_nLayouts = 0;
  std::string m_title;
};

// Records each call as a line ("row 1->2", "item", "chart 1", "grid 0");
// it holds no windows, so the additions answer null.
class CPageLink : public ILabPageLink {
 public:
  void NotifyCurrentRow(int oldRow, int newRow, CLabWnd*) override {
    calls.push_back(FormatString("row %d->%d", oldRow, newRow));
  }
  void OnNewDataItem(CDataItem*, INT_PTR) override { calls.push_back("item"); }
  CLabChart* AddChart(int attribute) override {
    calls.push_back(FormatString("chart %d", attribute));
    return nullptr;
  }
  CLabGrid* AddGrid(int attribute) override {
    calls.push_back(FormatString("grid %d", attribute));
    return nullptr;
  }
  std::vector<std::string> calls;
};

class CPageHost : public ILabPageHost {
 public:
  void UpdatePageBorder(BOOL bClientEdge) override { m_edges.push_back(bClientEdge); }
  std::vector<BOOL> m_edges;
};

}  // namespace standin
