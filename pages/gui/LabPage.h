// CLabPage: the experiment page. It owns the page's meters, tables and
// charts (at most six of each) and the splitters that arrange them
// (pages/PageLayout.h gives the tree, this class realises it), fans the
// document's calls out to every window, places new columns, follows
// sampling-mode changes, writes and reads the page part of a document and
// copies a page through memory.
//
// The refresh tick: the document calls OnAppendData on the GUI thread,
// from the frame's refresh timer, every 100 ms while a fast acquisition
// runs, with the current handler's row count (all rows so far, not the new
// ones); the page takes no lock, each chart and table takes theDataLock
// itself while it copies the rows it has not shown yet (at most the rows
// of one tick, some hundred at 1 kHz). Meters are not called: they refresh
// on their own 100 ms timer.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pages/LabPageFace.h"
#include "pages/PageLayout.h"
#include "pages/gui/Page.h"

class CArchive;
class CDataGroup;
class CDataItem;
class CLabChart;
class CLabGrid;
class CLabMeter;
class CLabSplitterWnd;
class CLabWnd;

class CLabPage : public CPage, public ILabPage, public ILabPageLink {
  VANTREL_DECLARE_SERIAL(CLabPage)

 public:
  CLabPage();
  ~CLabPage() override;

  // CPage::Create without extended style; the window lays itself out.
  virtual BOOL CreatePage(wxWindow* parent, const wxRect& rect, long style);
  BOOL Create(wxWindow* parent, const wxRect& rect, long style, long exStyle) override;
  BOOL HasSplitters() override { return !m_splitters.empty(); }
  void SetLocked(BOOL bLocked) override;

  // The window the page fills (the page view); told the edge after every
  // layout. Not owned; may be null.
  void SetHost(ILabPageHost* host) { m_pHost = host; }
  // Until the view and document exist: where the print commands and the
  // document title come from.
  void SetFrameCommandHook(std::function<void(UINT)> hook) { m_frameCommand = std::move(hook); }
  void SetDocumentTitleHook(std::function<std::string()> hook) { m_documentTitle = std::move(hook); }

  // Windows. A seventh window of a kind is refused: logged, null returned.
  CLabMeter* AddMeter(int nAttr);
  CLabGrid* AddGrid(int nAttr) override;
  CLabChart* AddChart(int nAttr) override;
  // Destroys and deletes the window at `index` of kind `kind`'s list;
  // CInvalidArgException for an index outside the list. The window goes
  // the toolkit's deferred way, so a handler of its own that asked for the
  // removal returns into a live object.
  void RemoveWindowAt(int kind, int index);
  void RemoveEmptyWindows();
  void DestroyAllWindows();
  CLabChart* GetActiveChart(BOOL bVisibleOnly);
  CLabGrid* GetActiveGrid(BOOL bVisibleOnly);
  const std::vector<CLabWnd*>& GetWindows(int kind) const { return m_wnds.at(static_cast<std::size_t>(kind)); }
  int GetCount(int kind) const { return static_cast<int>(GetWindows(kind).size()); }
  const std::vector<CLabSplitterWnd*>& GetSplitters() const { return m_splitters; }

  // ILabPage (the windows' owner page).
  void SelectWindow(CLabWnd* pWnd) override;
  void RemoveWindow(CLabWnd* pWnd) override;
  void RecalcLayout() override;
  void SendFrameCommand(UINT nCommand) override;
  std::string GetDocumentTitle() override;
  void HighlightGridRow(int row) override;

  // Fan-out, in list order.
  void OnStartSampling();
  void OnAppendData(long lNewCount, BOOL bSlowMode);
  void OnReplayGroup(CDataGroup* pGroup);
  void OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint);
  void NotifyCurrentRow(int nOldRow, int nNewRow, CLabWnd* pSender) override;

  // Columns and modes.
  void OnNewDataItem(CDataItem* item, INT_PTR hint) override;
  // flags: a sum of 4 (tables), 1 (charts), 2 (meters).
  void AddDataItem(CDataItem* item, UINT flags);
  void OnSamplingModeChanged(int nOldMode, int nNewMode);

  // Layout.
  void RestoreLayout();
  void DestroySplitters();
  TExtent GetMeterAreaSize() const;
  int GetGridAreaWidth() const;

  // The page part. Reading fills the page from a complete read only: on
  // an error the page is left as it was and the exception passes on.
  void Serialize(CArchive& ar) override;
  // Makes `pTarget` a copy of this page through an archive in memory (no
  // file); FALSE, logged, with the target unchanged when it fails.
  BOOL CopyTo(CLabPage* pTarget);

 private:
  template <class T>
  T* AddWindow(int kind, int nAttr);
  void DestroyWindowObject(CLabWnd* wnd, bool deferred);
  CLabSplitterWnd* MakeSplitter(const TSplitterRecord& record);
  void FinishLayout();
  void OnSizeEvent(wxSizeEvent& event);

  std::array<std::vector<CLabWnd*>, kPageWindowKinds> m_wnds;
  std::vector<CLabSplitterWnd*> m_splitters;
  ILabPageHost* m_pHost = nullptr;
  std::function<void(UINT)> m_frameCommand;
  std::function<std::string()> m_documentTitle;
};
