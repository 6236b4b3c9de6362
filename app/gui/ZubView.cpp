/*
 * Shows one experiment page in a window and swaps it for a special page while the sampling mode is
 * 4. The page object exists from construction, but its window can only be made inside the view's
 * own, so CreateView comes first, then OnInitialUpdate or a loading Serialize. From then on size
 * and focus pass down to the page, while commands from its windows come back up through the hook
 * set in the constructor. Resizing, focus and mode changes test for the page's window first, since
 * it may not exist yet.
 */
#include "app/gui/ZubView.h"

#include <cstdint>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "app/ZubApp.h"
#include "app/gui/LabPreviewView.h"
#include "app/gui/WidgetPicture.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "pages/PageLayout.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/SpecialPage.h"
#include "platform/afx/Archive.h"
#include "widgets/gui/BitmapDib.h"

namespace {

// The document's emptying notice.
constexpr INT_PTR kHintDeleteContents = 1124;

long BorderFlag(BOOL bClientEdge) { return bClientEdge ? wxBORDER_SUNKEN : wxBORDER_NONE; }

}  // namespace

VANTREL_IMPLEMENT_SERIAL(CZubView, CObject, 1)

CZubView::CZubView() {
  m_page.SetHost(this);
  // m_pageCommand is tested at each command, not here, so SetPageCommandHook can be called later
  // or again.
  m_page.SetFrameCommandHook([this](UINT nCommand) {
    if (m_pageCommand)
      m_pageCommand(nCommand);
    else
      OnCommand(nCommand);
  });
}

CZubView::~CZubView() {
  // A preview standing in for the view goes with it.
  if (m_pPreview != nullptr) {
    // The preview is a child of the view's parent, not of the view, so destroying the view would
    // not remove it. Its closing callback from StartPreview also captures this view.
    ForgetPreviewPlace(m_pPreview);
    m_pPreview->Destroy();
    m_pPreview = nullptr;
  }
  // The special page is a child window the view owns; it goes before the
  // toolkit's clean-up of children could reach it. The page is a member:
  // its window goes with it, before the view's own window.
  delete m_pSpecialPage;
  m_pSpecialPage = nullptr;
  // The page member is destroyed after this body, so it is cut off from its host first and cannot
  // call back into a half-destroyed view.
  m_page.SetHost(nullptr);
}

BOOL CZubView::CreateView(wxWindow* parent, wxWindowID id, const wxRect& rect, BOOL bShow) {
  // Hiding before the window is created makes it start out hidden, without a flash on the screen.
  if (!bShow) Hide();
  const long flags = wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN | BorderFlag(m_bClientEdge);
  if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), flags, "CZubView")) return FALSE;
  Bind(wxEVT_SIZE, &CZubView::OnSizeEvent, this);
  Bind(wxEVT_SET_FOCUS, &CZubView::OnFocusEvent, this);
  return TRUE;
}

void CZubView::CreatePageWindow() {
  // A repeated call does nothing, so an initial update after loading keeps the page and the name
  // it read.
  if (HasPageWindow() || GetHandle() == nullptr) return;
  m_page.CreatePage(this, wxRect(wxPoint(0, 0), GetClientSize()), 0);
  m_page.SetPageName(LoadStr(IDS_PAGE_NAME));
  // In mode 4 the special page stands where the page would be.
  if (m_pSpecialPage != nullptr) m_page.Hide();
}

void CZubView::OnInitialUpdate() { CreatePageWindow(); }

void CZubView::Serialize(CArchive& ar) {
  if (ar.IsLoading()) CreatePageWindow();
  m_page.Serialize(ar);
}

void CZubView::OnUpdate(INT_PTR hint) {
  if (hint == kHintDeleteContents) {
    m_page.DestroyAllWindows();
    if (m_pSpecialPage != nullptr) m_pSpecialPage->DestroySpecDlg();
  }
  Refresh();
}

void CZubView::OnActivateView(BOOL bActivate) {
  if (!bActivate || GetHandle() == nullptr) return;
  // The keyboard is taken within the main window only: a dialog over it,
  // or the guide beside it, keeps it.
  wxWindow* focus = wxWindow::FindFocus();
  // With no focused window in the application, `focus` is null and the view takes the keyboard.
  if (focus != nullptr && wxGetTopLevelParent(focus) != wxGetTopLevelParent(this)) return;
  SetFocus();
}

void CZubView::SetSpecialMode(int nOldMode, int nNewMode) {
  // Entering mode 4 again reuses the special page and only passes it the sensor type anew.
  if (nNewMode == 4) {
    if (HasPageWindow()) m_page.Hide();
    if (m_pSpecialPage == nullptr) m_pSpecialPage = new CPageSpec;
    // The type is set before the special page's window is created. Without a first sensor it is
    // left as it was.
    if (theCollectManager.GetSensorCount() > 0 && theCollectManager.GetSensorAt(0) != nullptr)
      m_pSpecialPage->SetSensorType(theCollectManager.GetSensorAt(0)->GetType());
    if (m_pSpecialPage->GetHandle() == nullptr)
      m_pSpecialPage->Create(this, wxRect(wxPoint(0, 0), GetClientSize()), 0, 1);
    m_pSpecialPage->Show();
  } else if (nOldMode == 4) {
    if (HasPageWindow()) m_page.Show();
    delete m_pSpecialPage;
    m_pSpecialPage = nullptr;
  }
  // The page hears of the change last, when the right page is already showing.
  m_page.OnSamplingModeChanged(nOldMode, nNewMode);
}

CLabWnd* CZubView::AddPageWindow(int kind) {
  if (!theApp.IsIdle()) return nullptr;
  // The check also keeps `kind` within kLimitText, whose entries stand in the order meter, table,
  // chart.
  if (kind < 0 || kind >= kPageWindowKinds) return nullptr;
  // With five of a kind a sixth is still added; with six the request is refused.
  if (m_page.GetCount(kind) >= kMaxWindowsOfKind) {
    static constexpr UINT kLimitText[kPageWindowKinds] = {IDS_PAGE_METER_LIMIT, IDS_PAGE_GRID_LIMIT,
                                                          IDS_PAGE_CHART_LIMIT};
    ShowMessage(kLimitText[kind], MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
  CLabWnd* added = nullptr;
  switch (kind) {
    case PAGE_KIND_METER: added = m_page.AddMeter(0); break;
    case PAGE_KIND_GRID: added = m_page.AddGrid(0); break;
    default: added = m_page.AddChart(0); break;
  }
  if (added != nullptr && theApp.GetActiveDocument() != nullptr) theApp.GetActiveDocument()->SetModifiedFlag(TRUE);
  return added;
}

void CZubView::UpdatePageBorder(BOOL bClientEdge) {
  // The value is kept even without a window, so a later CreateView starts with it.
  m_bClientEdge = bClientEdge ? TRUE : FALSE;
  if (GetHandle() == nullptr) return;
  // The old border bits are cleared first; otherwise the sunken and the borderless style could
  // both be set.
  SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | BorderFlag(m_bClientEdge));
  Refresh();
}

void CZubView::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  // The preview shares the view's parent, so it takes the view's rectangle in the parent's
  // coordinates. The two pages are children and start at 0, 0.
  if (m_pPreview != nullptr) m_pPreview->SetSize(GetRect());
  const wxSize client = GetClientSize();
  if (HasPageWindow()) {
    m_page.SetSize(0, 0, client.x, client.y);
    m_page.Refresh();
  }
  if (m_pSpecialPage != nullptr && m_pSpecialPage->GetHandle() != nullptr) {
    m_pSpecialPage->SetSize(0, 0, client.x, client.y);
    m_pSpecialPage->Refresh();
  }
}

void CZubView::OnFocusEvent(wxFocusEvent& event) {
  event.Skip();
  // In mode 4 the page is hidden and must not receive the keyboard.
  if (HasPageWindow() && m_page.IsShown()) m_page.SetFocus();
}

BOOL CZubView::CaptureSnapshot() {
  const wxImage image = DrawWidget(this);
  if (!image.IsOk()) return FALSE;
  std::vector<BYTE> dib = BitmapToDIB(wxBitmap(image));
  if (dib.empty()) return FALSE;
  // The snapshot is replaced only after drawing and conversion have both succeeded. Printouts hold
  // the address of m_snapshot, which stays the same while its contents change.
  m_snapshot = std::move(dib);
  return TRUE;
}
