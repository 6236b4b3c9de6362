// CZubView: one experiment page of the document as a window. It owns its
// page (a CLabPage held by value, so it exists before the view's window and
// goes only with the view, never through the toolkit's clean-up of child
// windows) and, while the sampling mode is 4, the special page that stands
// in for it. It hands the document's page part to the page, adds windows to
// the page and keeps both pages over its client area.
#pragma once
#include <wx/window.h>

#include <functional>
#include <vector>

#include "app/DocumentFile.h"
#include "pages/LabPageFace.h"
#include "pages/gui/LabPage.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CLabWnd;
class CPageSpec;
struct TCommandState;
struct TViewState;

class CZubView : public wxWindow, public CObject, public ILabPageHost, public IPageSerializer {
  VANTREL_DECLARE_SERIAL(CZubView)

 public:
  using wxObject::IsKindOf;
  using CObject::IsKindOf;

  CZubView();
  ~CZubView() override;

  // The view's window as a child of `parent` (hidden when `bShow` is
  // FALSE), with a sunken client edge until the page's layout says else.
  BOOL CreateView(wxWindow* parent, wxWindowID id, const wxRect& rect, BOOL bShow = TRUE);
  // The page window over the client area, named "实验页面", when it does
  // not exist yet (the initial update).
  void OnInitialUpdate();
  // Reading creates the page window first when there is none; then the
  // page reads or writes its part. Nothing else of the view is in a file.
  void Serialize(CArchive& ar) override;
  void SerializePage(CArchive& ar) override { Serialize(ar); }

  // Hint 1124 (the document is emptied): the page's windows and splitters
  // and the special page's dialog go.
  void OnUpdate(INT_PTR hint);
  // Made the current page (bActivate TRUE): the view takes the keyboard
  // focus, which passes on to its page, unless another top-level window
  // holds it.
  void OnActivateView(BOOL bActivate);
  // Entering mode 4 hides the page and shows the special page for the
  // first listed sensor; leaving it shows the page again and deletes the
  // special page. The page is told in every case.
  void SetSpecialMode(int nOldMode, int nNewMode);

  // A meter, table or chart (PAGE_KIND_*) with attribute 0. Nothing while
  // recording or not idle; with six of the kind an information box and
  // null. A new window marks the document modified.
  CLabWnd* AddPageWindow(int kind);

  // ILabPageHost: no client edge when the page has splitters.
  void UpdatePageBorder(BOOL bClientEdge) override;
  BOOL HasClientEdge() const { return m_bClientEdge; }

  // Draws the view's client area off-screen (never read from the screen)
  // into a packed bitmap that replaces the previous one. FALSE, the old
  // snapshot kept, when the toolkit cannot draw the view yet.
  BOOL CaptureSnapshot();
  const std::vector<BYTE>& GetSnapshot() const { return m_snapshot; }

  CLabPage& GetPage() { return m_page; }
  BOOL HasPageWindow() const { return m_page.GetHandle() != nullptr; }
  CPageSpec* GetSpecialPage() const { return m_pSpecialPage; }

  // The command of a window of the page (its print commands) goes to this
  // hook (the frame's command route); without one to the view's OnCommand.
  void SetPageCommandHook(std::function<void(UINT)> hook) { m_pageCommand = std::move(hook); }

  // The view's commands (menu 128, the windows' menus and print commands):
  // FALSE when `id` is not the view's. While a preview stands in the
  // view's place they are disabled and do nothing.
  BOOL OnCommand(UINT id);
  BOOL OnUpdateCommand(UINT id, TCommandState* state);
  // The command state of the application and the page for command `id`.
  TViewState GetViewState(UINT id);

  // Printing and preview in the print mode (0 chart, 1 table, 2 the page's
  // snapshot) the last print or preview command left.
  int GetPrintMode() const { return m_nPrintMode; }
  // A preview panel in the view's place in its parent (the view hidden);
  // FALSE, with string 61705, when it cannot start.
  BOOL StartPreview();
  // The preview standing in for the view; null when none.
  wxWindow* GetPreview() const { return m_pPreview; }
  // The print dialog and the printer (app/gui/LabPrintout.h) in the current
  // mode; the table through its sheet. FALSE when nothing was printed.
  BOOL PrintInMode();
  BOOL PrintTable();

  // The largest window count of one kind a page is offered to take.
  static constexpr int kMaxWindowsOfKind = 6;

 private:
  void CreatePageWindow();
  void OnSizeEvent(wxSizeEvent& event);
  void OnFocusEvent(wxFocusEvent& event);

  CLabPage m_page;
  CPageSpec* m_pSpecialPage = nullptr;
  BOOL m_bPreview = FALSE;
  int m_nPrintMode = 0;
  BOOL m_bClientEdge = TRUE;
  wxWindow* m_pPreview = nullptr;
  std::vector<BYTE> m_snapshot;
  std::function<void(UINT)> m_pageCommand;
};
