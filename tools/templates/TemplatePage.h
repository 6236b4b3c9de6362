// The pages of a shipped template without windows: each page holds meters,
// tables and charts as the document keeps them (the display windows' own
// records, under the class names the program reads them by) and writes its
// page part with the splitter tree the page's layout rule gives for a
// usual main window, each row and column at the size the page would have
// laid it out at. Reading gives the same records back, so a test can open a
// template through the codec and look at what its pages show.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentFile.h"
#include "pages/LabWndRules.h"
#include "pages/MeterRules.h"
#include "pages/PageLayout.h"
#include "pages/PageRecord.h"
#include "pages/TableRules.h"
#include "platform/afx/Object.h"

// A display window's record under its class name ("CLabMeter", "CLabGrid",
// "CLabChart", schema 1): the base record, then the kind's own.
class CTemplateMeter : public CObject {
 public:
  static const CRuntimeClass kClass;
  static const CRuntimeClass* GetThisClass() { return &kClass; }
  const CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  void Serialize(CArchive& ar) override;
  TLabWndRecord base;
  TMeterRecord record;
};

class CTemplateGrid : public CObject {
 public:
  static const CRuntimeClass kClass;
  static const CRuntimeClass* GetThisClass() { return &kClass; }
  const CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  void Serialize(CArchive& ar) override;
  TLabWndRecord base;
  TTableRecord record;
};

class CTemplateChart : public CObject {
 public:
  static const CRuntimeClass kClass;
  static const CRuntimeClass* GetThisClass() { return &kClass; }
  const CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
  void Serialize(CArchive& ar) override;
  TLabWndRecord base;
  TChartRecord record;
};

// Enters the three classes into the by-name registry, for reading. Only a
// program without the window classes may call it (the names are theirs).
void RegisterTemplateWindowClasses();

// The client area a template's pages are laid out for: a main window on a
// 1280 × 800 screen less its bars.
constexpr int kTemplatePageWidth = 1240;
constexpr int kTemplatePageHeight = 620;

class CTemplatePage : public IPageSerializer {
 public:
  TPageBase base;
  std::vector<std::unique_ptr<CTemplateMeter>> meters;
  std::vector<std::unique_ptr<CTemplateGrid>> grids;
  std::vector<std::unique_ptr<CTemplateChart>> charts;
  // As read: the stored splitter records (written: the layout rule's).
  std::vector<TSplitterRecord> splitters;
  std::vector<std::string> notes;

  TPageCounts Counts() const;
  void SerializePage(CArchive& ar) override;
};

// The splitter tree of `counts` on an area of width × height as a page
// saves it after laying it out: the rule's tree with every row's and
// column's current size filled in, parents before children.
std::vector<TSplitterRecord> LaidOutSplitters(const TPageCounts& counts, int width, int height);

class CTemplatePages : public IDocumentPages {
 public:
  CTemplatePages() { m_pages.push_back(std::make_unique<CTemplatePage>()); }
  int GetPageCount() override { return static_cast<int>(m_pages.size()); }
  IPageSerializer* GetPage(int index) override { return m_pages.at(static_cast<std::size_t>(index)).get(); }
  int GetCurPageIndex() override { return m_nCurrent; }
  IPageSerializer* CreatePage() override {
    m_pages.push_back(std::make_unique<CTemplatePage>());
    return m_pages.back().get();
  }
  void ActivatePage(int index) override { m_nCurrent = index; }
  void ResetPages() override {
    m_pages.resize(1);
    m_pages[0] = std::make_unique<CTemplatePage>();
    m_nCurrent = 0;
  }

  CTemplatePage& Page(int index) { return *m_pages.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<std::unique_ptr<CTemplatePage>> m_pages;
  int m_nCurrent = 0;
};
