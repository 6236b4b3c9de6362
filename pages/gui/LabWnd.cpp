/*
 * Gives the display windows of a page their common behaviour: creation, selection with a drawn
 * border, painting, the context menu with its commands, and removal. A mouse press or SetSelected
 * changes m_bSelected, and UpdateSelectionBorder turns that into m_bBorder, which GetContentRect
 * and OnPaint read. The menu is built from the item list of m_nMenuId; a chosen item comes back
 * through OnMenuCommand to ExecuteCommand, which calls the virtual operations that derived windows
 * override. The event handlers are bound only once Create has succeeded.
 */
#include "pages/gui/LabWnd.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include "base/StringTable.h"
#include "pages/WindowClassNames.h"
#include "platform/afx/Archive.h"
#include "widgets/SelectedFlag.h"
#include "widgets/gui/GuiText.h"

namespace {

// Works depth first: an item with children becomes a submenu, filled by the same function before
// it is attached. Attaching hands the submenu to its parent, so deleting the top menu frees the
// whole tree.
void AppendItems(wxMenu* menu, const std::vector<TLabMenuItem>& items) {
  for (const TLabMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu->AppendSeparator();
    } else if (!item.children.empty()) {
      wxMenu* sub = new wxMenu;
      AppendItems(sub, item.children);
      menu->AppendSubMenu(sub, ToWx(item.text));
    } else {
      // Only check items can carry a mark in the toolkit, so the ids that show a state are listed
      // here; any other id becomes a normal item and its bChecked is ignored.
      const bool checkable = item.id == ID_CHART_POINTS || item.id == ID_CHART_LINES ||
                             item.id == ID_CHART_LINESPOINTS || item.id == ID_CHART_COORDHINT ||
                             item.id == ID_CHART_AUTOSCROLL || item.id == ID_CHART_AUTOGROW;
      wxMenuItem* mi = menu->Append(CLabWnd::ToMenuItemId(item.id), ToWx(item.text), wxString(),
                                    checkable ? wxITEM_CHECK : wxITEM_NORMAL);
      if (checkable) mi->Check(item.bChecked != FALSE);
      mi->Enable(item.bEnabled != FALSE);
    }
  }
}

}  // namespace

VANTREL_IMPLEMENT_SERIAL(CLabWnd, CObject, 1)

CLabWnd::CLabWnd(int nAttr) : m_nAttr(nAttr) {}

CLabWnd::~CLabWnd() = default;

const std::string& CLabWnd::GetWndClassName() { return g_labWndClassName; }

BOOL CLabWnd::Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) {
  // The toolkit has no window classes to register; the name is kept for
  // the windows that ask for it.
  if (g_labWndClassName.empty()) g_labWndClassName = "VantrelLabWnd";
  if (theSelectedFlag.GetWindow() == nullptr && pParentWnd != nullptr)
    theSelectedFlag.Create(wxGetTopLevelParent(pParentWnd));
  if (!wxWindow::Create(pParentWnd, static_cast<wxWindowID>(nID), rect.GetPosition(),
                        rect.GetSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, wxString()))
    return FALSE;
  SetBackgroundColour(*wxWHITE);
  Bind(wxEVT_PAINT, &CLabWnd::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CLabWnd::OnMouseDown, this);
  Bind(wxEVT_RIGHT_DOWN, &CLabWnd::OnMouseDown, this);
  Bind(wxEVT_MIDDLE_DOWN, &CLabWnd::OnMouseDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CLabWnd::OnContextMenu, this);
  Bind(wxEVT_MENU, &CLabWnd::OnMenuCommand, this);
  return TRUE;
}

void CLabWnd::BindMouseOf(wxWindow* child) {
  child->Bind(wxEVT_LEFT_DOWN, &CLabWnd::OnMouseDown, this);
  child->Bind(wxEVT_RIGHT_DOWN, &CLabWnd::OnMouseDown, this);
  child->Bind(wxEVT_MIDDLE_DOWN, &CLabWnd::OnMouseDown, this);
}

// The owner is cleared first, so a second call returns at once. The page pointer is kept in a
// local because this object may be gone by the time the page is laid out again.
void CLabWnd::Remove() {
  ILabPage* page = m_pOwnerPage;
  if (page == nullptr) return;
  m_pOwnerPage = nullptr;
  ReleaseColumns();
  page->RemoveWindow(this);  // destroys and deletes this window
  page->RecalcLayout();
}

void CLabWnd::SetSelected(BOOL bSelected) {
  bSelected = bSelected ? TRUE : FALSE;
  if (m_bSelected == bSelected) return;
  // Set before the page is told, so that a call back into SetSelected(TRUE) ends at the test
  // above.
  m_bSelected = bSelected;
  if (m_bSelected && m_pOwnerPage != nullptr) m_pOwnerPage->SelectWindow(this);
  UpdateSelectionBorder();
}

void CLabWnd::ActivateByMouse() {
  if (m_bSelected) return;
  m_bSelected = TRUE;
  if (m_pOwnerPage != nullptr) m_pOwnerPage->SelectWindow(this);
  UpdateSelectionBorder();
}

void CLabWnd::UpdateSelectionBorder() {
  long style = GetWindowStyleFlag() & ~wxBORDER_MASK;
  if (m_bSelected && GetHandle() != nullptr) {
    SetFocus();
    style |= wxBORDER_SIMPLE;
  } else {
    style |= wxBORDER_NONE;
  }
  if (GetHandle() == nullptr) return;
  SetWindowStyleFlag(style);
  // The toolkit draws no border for a style set after creation: the window
  // draws its own, and its content moves inside it.
  const BOOL border = m_bSelected ? TRUE : FALSE;
  if (border != m_bBorder) {
    m_bBorder = border;
    PlaceContent();
  }
  Raise();
  Refresh();
}

// With the border on, a client area of 100 by 50 gives 98 by 48 at (1, 1); without it, the full
// area. Width and height never go below 0.
wxRect CLabWnd::GetContentRect() const {
  wxRect rect(GetClientSize());
  const int b = GetBorderWidth();
  rect.Deflate(b, b);
  if (rect.width < 0) rect.width = 0;
  if (rect.height < 0) rect.height = 0;
  return rect;
}

void CLabWnd::PaintContent(wxPaintDC& dc) {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
}

void CLabWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PaintContent(dc);
  if (!m_bBorder) return;
  const wxSize size = GetClientSize();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, size.x, size.y);
}

void CLabWnd::ShowSelectionFlag(BOOL bShow) {
  if (bShow && m_bSelected && GetHandle() != nullptr) theSelectedFlag.ShowIn(this, GetKind() == 1);
}

void CLabWnd::Serialize(CArchive& ar) {
  TLabWndRecord record;
  if (ar.IsStoring()) {
    record.nAttr = m_nAttr;  // the extra data is never written back
    record.Serialize(ar);
    return;
  }
  record.Serialize(ar);
  m_nAttr = record.nAttr;
  if (!record.extra.empty()) m_extra = std::move(record.extra);
}

wxMenu* CLabWnd::MakeContextMenu() {
  std::vector<TLabMenuItem> items = LoadLabMenu(m_nMenuId, GetInterfaceLanguage());
  if (items.empty()) return nullptr;
  TChartMenuState chart;
  const BOOL hasChart = GetChartMenuState(chart);
  ApplyLabMenuState(m_nMenuId, items, IsFastAcquisitionNow(), hasChart ? &chart : nullptr);
  // Runs after the base rules, so a window's own changes to the items win.
  AdjustContextMenu(items);
  wxMenu* menu = new wxMenu;
  AppendItems(menu, items);
  return menu;
}

// Frame commands are tested first and count as handled even without an owner page. OnWindowCommand
// is asked before OnChartCommand, and FALSE from both means the command is not the window's.
BOOL CLabWnd::ExecuteCommand(UINT nCommand) {
  if (const UINT frameCommand = LabFrameCommand(nCommand)) {
    if (m_pOwnerPage != nullptr) m_pOwnerPage->SendFrameCommand(frameCommand);
    return TRUE;
  }
  switch (nCommand) {
    case ID_LAB_PROPERTIES: ShowProperties(); return TRUE;
    case ID_LAB_DELETE: Remove(); return TRUE;
    case ID_LAB_ZOOMALL: ZoomAll(); return TRUE;
    case ID_LAB_ZOOMIN: ZoomIn(); return TRUE;
    case ID_LAB_ZOOMOUT: ZoomOut(); return TRUE;
    case ID_LAB_SAVEPICTURE: SavePicture(); return TRUE;
    case ID_LAB_COPY: Copy(); return TRUE;
    case ID_LAB_EXPORTEXCEL: ExportToExcel(); return TRUE;
    case ID_LAB_PASTE: Paste(); return TRUE;
    default: return OnWindowCommand(nCommand) || OnChartCommand(nCommand);
  }
}

void CLabWnd::OnMouseDown(wxMouseEvent& event) {
  ActivateByMouse();
  // Skipping lets the default handling go on, which a child bound by BindMouseOf needs for its own
  // clicks.
  event.Skip();
}

void CLabWnd::OnContextMenu(wxContextMenuEvent& event) {
  std::unique_ptr<wxMenu> menu(MakeContextMenu());
  if (!menu) return;
  wxPoint at = event.GetPosition();
  at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
  PopupMenu(menu.get(), at);
}

void CLabWnd::OnMenuCommand(wxCommandEvent& event) {
  // Command 0x7005 travels as menu id 5 and is turned back here; a command the window does not
  // take goes on to the parent windows.
  if (!ExecuteCommand(FromMenuItemId(event.GetId()))) event.Skip();
}
