#include "app/gui/FrameBars.h"

#include <algorithm>

#include <chrono>

#include <gtk/gtk.h>
#include <wx/aui/auibar.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sstream>

#include "app/FrameRules.h"
#include "app/MenuTable.h"
#include "app/ZubApp.h"
#include "app/gui/CommandRoute.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;
constexpr const char* kStandardPane = "Standard";
constexpr const char* kCenterPane = "Pages";
constexpr const char* kExperimentPane = "Experiment";

// The commands keep their numbers (57600 and the like): the toolkit checks
// menu and window ids against a 15-bit range that only guards its own automatic ids,
// which are negative, so the check is off while items are made.
class CMenuIdCheckOff {
 public:
  CMenuIdCheckOff() : m_old(wxSetAssertHandler(nullptr)) {}
  ~CMenuIdCheckOff() { wxSetAssertHandler(m_old); }
  CMenuIdCheckOff(const CMenuIdCheckOff&) = delete;
  CMenuIdCheckOff& operator=(const CMenuIdCheckOff&) = delete;

 private:
  wxAssertHandler_t m_old;
};

void AppendNodes(wxMenu* menu, const std::vector<TMenuNode>& nodes, wxMenu** pageList) {
  CMenuIdCheckOff idCheck;
  for (const TMenuNode& node : nodes) {
    switch (node.kind) {
      case MR_SEPARATOR:
        menu->AppendSeparator();
        break;
      case MR_POPUP: {
        auto* sub = new wxMenu;
        AppendNodes(sub, node.children, pageList);
        if (pageList != nullptr && !node.children.empty() && node.children.front().nId == ID_GOTO_PAGE_FIRST)
          *pageList = sub;
        menu->AppendSubMenu(sub, ToWx(node.strText));
        break;
      }
      default:
        menu->Append(static_cast<int>(node.nId), ToWx(node.strText), ToWx(PageCommandPrompt(node.nId)),
                     IsCheckCommand(node.nId) ? wxITEM_CHECK : wxITEM_NORMAL);
        break;
    }
  }
}

// Every toolbar command in bar order, without separators.
std::vector<UINT> AllToolbarCommands() {
  std::vector<UINT> ids;
  for (const TToolbarDesc* desc : {&GetStandardToolbar(), &GetExperimentToolbar()})
    for (UINT id : desc->commands)
      if (id != 0) ids.push_back(id);
  return ids;
}

wxBitmap LoadStrip(const char* name) {
  wxBitmap strip(ToWx(ResourcePath(std::string("resource/bitmaps/") + name)), wxBITMAP_TYPE_BMP);
  if (strip.IsOk()) strip.SetMask(new wxMask(strip, wxColour(0xC0, 0xC0, 0xC0)));
  return strip;
}

void DetachMenuKeys(wxMenu* menu, GtkWindow* window) {
  if (menu->m_accel != nullptr) {
    GSList* groups = gtk_accel_groups_from_object(G_OBJECT(window));
    if (g_slist_find(groups, menu->m_accel) != nullptr) gtk_window_remove_accel_group(window, menu->m_accel);
  }
  for (wxMenuItem* item : menu->GetMenuItems())
    if (item->IsSubMenu()) DetachMenuKeys(item->GetSubMenu(), window);
}

}  // namespace

wxMenuBar* BuildMenuBar(BOOL english, wxMenu** pageList) {
  auto* bar = new wxMenuBar;
  for (const TMenuNode& popup : BuildMainMenu(english)) {
    auto* menu = new wxMenu;
    AppendNodes(menu, popup.children, pageList);
    bar->Append(menu, ToWx(popup.strText));
  }
  return bar;
}

wxMenu* BuildNewDropDownMenu(BOOL english) {
  auto* menu = new wxMenu;
  AppendNodes(menu, BuildNewMenu(english), nullptr);
  return menu;
}

void DetachMenuBarKeys(wxFrame* frame) {
  wxMenuBar* bar = frame->GetMenuBar();
  if (bar == nullptr || frame->GetHandle() == nullptr) return;
  GtkWindow* window = GTK_WINDOW(frame->GetHandle());
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) DetachMenuKeys(bar->GetMenu(i), window);
}

void FillPageMenu(wxMenu* menu, const std::vector<TPageMenuItem>& items) {
  CMenuIdCheckOff idCheck;
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
  for (const TPageMenuItem& item : items) {
    wxMenuItem* added = menu->AppendCheckItem(static_cast<int>(item.nId), ToWx(item.strText), ToWx(item.strPrompt));
    added->Check(item.bChecked != FALSE);
    added->Enable(item.bEnabled != FALSE);
  }
}

std::string FormatHiddenCommands(const std::set<UINT>& hidden) {
  std::string text;
  for (UINT id : AllToolbarCommands()) {
    if (hidden.count(id) == 0) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

std::set<UINT> ParseHiddenCommands(const std::string& text) {
  const std::vector<UINT> all = AllToolbarCommands();
  std::set<UINT> hidden;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(part.c_str(), &end, 10);
    if (end == part.c_str() || *end != '\0') continue;
    for (UINT known : all)
      if (known == id) hidden.insert(known);
  }
  return hidden;
}

CFrameBars::~CFrameBars() { Destroy(); }

BOOL CFrameBars::Create(wxFrame* frame, wxWindow* center, CCommandRoute* route) {
  m_pFrame = frame;
  m_pRoute = route;
  const BOOL english = theApp.IsEnglish();

  {
    CMenuIdCheckOff idCheck;  // the status bar keeps its number too
    m_pStatus = frame->CreateStatusBar(5, wxSTB_DEFAULT_STYLE, ID_FRAME_STATUS_BAR);
  }
  if (m_pStatus == nullptr) return FALSE;
  {
    wxClientDC dc(m_pStatus);
    dc.SetFont(m_pStatus->GetFont());
    const int margin = 2 * m_pStatus->GetBorderX() + 8;
    auto width = [&](UINT id) { return dc.GetTextExtent(WxStr(id)).GetWidth() + margin; };
    const int widths[5] = {-1, width(IDS_STATUS_PANE_SHORT), width(IDS_STATUS_PANE_LONG), width(IDS_INDICATOR_CAPS), width(IDS_INDICATOR_NUM)};
    m_pStatus->SetStatusWidths(5, widths);
  }
  m_pStatus->Bind(wxEVT_UPDATE_UI, &CFrameBars::OnStatusUpdate, this);
  UpdateIndicators();

  frame->SetMenuBar(BuildMenuBar(english, &m_pPageMenu));
  DetachMenuBarKeys(frame);
  frame->Bind(wxEVT_MENU_OPEN, &CFrameBars::OnMenuOpen, this);

  m_standardStrip = LoadStrip("toolbar128.bmp");
  m_experimentStrip = LoadStrip("toolbar338.bmp");
  if (!m_standardStrip.IsOk() || !m_experimentStrip.IsOk()) return FALSE;
  // A top window without a font and colours of its own asks the theme for
  // them at each of its paints (a style lookup each time): it keeps the
  // theme's once. Its children inherit nothing of it.
  frame->SetOwnFont(frame->GetFont());
  frame->SetOwnForegroundColour(frame->GetForegroundColour());
  frame->SetOwnBackgroundColour(frame->GetBackgroundColour());
  m_aui.SetManagedWindow(frame);
  m_pStandard = MakeToolbar(GetStandardToolbar(), m_standardStrip, FALSE);
  m_pExperiment = MakeToolbar(GetExperimentToolbar(), m_experimentStrip, TRUE);
  if (m_pStandard == nullptr || m_pExperiment == nullptr) return FALSE;
  m_aui.AddPane(center, wxAuiPaneInfo().Name(kCenterPane).CenterPane().PaneBorder(false));
  m_aui.AddPane(m_pStandard, wxAuiPaneInfo().Name(kStandardPane).ToolbarPane().Top().Row(0).Position(0));
  m_aui.AddPane(m_pExperiment, wxAuiPaneInfo().Name(kExperimentPane).ToolbarPane().Top().Row(0).Position(1));
  RefreshCaptions();
  m_aui.Update();
  m_aui.SetAfterSize([this] { FitBarsToWidth(); });
  FitBarsToWidth();
  return TRUE;
}

wxAuiToolBar* CFrameBars::MakeToolbar(const TToolbarDesc& desc, const wxBitmap& strip, BOOL captions) {
  // The overflow button lists the tools a narrow window leaves no room
  // for; it shows only while there are such tools (FitBarsToWidth).
  long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW;
  if (captions) style |= wxAUI_TB_TEXT | wxAUI_TB_HORZ_LAYOUT;
  auto* bar = new wxAuiToolBar(m_pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
  bar->SetToolBitmapSize(wxSize(kButtonWidth, kButtonHeight));
  FillToolbar(bar, desc, strip);
  bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CFrameBars::OnDropDown, this);
  bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, &CFrameBars::OnBarRightClick, this);
  bar->Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, &CFrameBars::OnOverflowClick, this);
  return bar;
}

void CFrameBars::FillToolbar(wxAuiToolBar* bar, const TToolbarDesc& desc, const wxBitmap& strip) {
  const BOOL english = theApp.IsEnglish();
  bar->Clear();
  int picture = 0;
  bool separatorDue = false;
  for (UINT id : desc.commands) {
    if (id == 0) {
      separatorDue = bar->GetToolCount() > 0;
      continue;
    }
    const int index = picture++;
    if (m_hidden.count(id) != 0) continue;
    if (separatorDue) bar->AddSeparator();
    separatorDue = false;
    const wxBitmap icon = strip.GetSubBitmap(wxRect(index * kButtonWidth, 0, kButtonWidth, kButtonHeight));
    const wxString caption = ToWx(GetCommandCaption(id, english));
    const wxString label = ShowsToolbarCaption(id) ? caption : wxString();
    bar->AddTool(static_cast<int>(id), label, icon, caption, IsCheckCommand(id) ? wxITEM_CHECK : wxITEM_NORMAL);
    if (id == kNewDropDownMenu) bar->SetToolDropDown(static_cast<int>(id), true);
  }
  // Measured with every tool in sight and no overflow button.
  bar->SetOverflowVisible(false);
  bar->Realize();
  bar->InvalidateBestSize();
  (&desc == &GetExperimentToolbar() ? m_experimentWidth : m_standardWidth) = bar->GetBestSize().x;
}

int CFrameBars::GetFullWidth(const wxAuiToolBar* bar) const {
  return bar == m_pExperiment ? m_experimentWidth : m_standardWidth;
}

void CFrameBars::RefreshCaptions() {
  // A stored layout brings the captions of the language it was saved in.
  m_aui.GetPane(m_pStandard).Caption(WxStr(GetStandardToolbar().nTitleId));
  m_aui.GetPane(m_pExperiment).Caption(WxStr(GetExperimentToolbar().nTitleId));
}

CFrameAuiManager::CFrameAuiManager() {
  Bind(wxEVT_PAINT, &CFrameAuiManager::OnFramePaint, this);
  Bind(wxEVT_SIZE, &CFrameAuiManager::OnFrameSize, this);
}

void CFrameAuiManager::OnFrameSize(wxSizeEvent& event) {
  wxAuiManager::OnSize(event);
  if (m_afterSize) m_afterSize();
}

void CFrameAuiManager::OnFramePaint(wxPaintEvent& event) {
  wxWindow* frame = GetManagedWindow();
  const wxAuiPaneInfo& center = GetPane(kCenterPane);
  if (frame != nullptr && center.IsOk() && center.IsShown() && !center.rect.IsEmpty() &&
      center.rect.Contains(frame->GetUpdateRegion().GetBox())) {
    wxPaintDC dc(frame);  // the region is done with
    return;
  }
  event.Skip();  // the manager's own paint
}

void CFrameBars::LoadLayout() {
  if (m_pFrame == nullptr) return;
  SetHiddenCommands(ParseHiddenCommands(GetProfileString(kCommandBarsSection, kCommandBarsHidden, "")));
  const std::string layout = GetProfileString(kCommandBarsSection, kCommandBarsLayout, "");
  if (!layout.empty()) m_aui.LoadPerspective(ToWx(layout), false);
  // Panes the stored layout lost are shown again: the bars cannot be closed.
  for (wxAuiToolBar* bar : {m_pStandard, m_pExperiment}) m_aui.GetPane(bar).Show();
  FitBarPanes();
  RefreshCaptions();
  m_aui.Update();
  FitBarsToWidth();
}

void CFrameBars::SaveLayout() const {
  if (m_pFrame == nullptr) return;
  auto& aui = const_cast<CFrameAuiManager&>(m_aui);
  WriteProfileString(kCommandBarsSection, kCommandBarsLayout, std::string(aui.SavePerspective().utf8_str()));
  WriteProfileString(kCommandBarsSection, kCommandBarsHidden, FormatHiddenCommands(m_hidden));
}

void CFrameBars::Destroy() {
  if (m_pFrame == nullptr) return;
  m_pFrame->Unbind(wxEVT_MENU_OPEN, &CFrameBars::OnMenuOpen, this);
  if (m_pStatus != nullptr) m_pStatus->Unbind(wxEVT_UPDATE_UI, &CFrameBars::OnStatusUpdate, this);
  m_aui.SetAfterSize(nullptr);
  m_aui.UnInit();
  m_pFrame = nullptr;
}

wxSize CFrameBars::GetSmallestFrameSize() const {
  if (m_pFrame == nullptr) return wxSize();
  wxSize smallest(0, m_pFrame->FromDIP(kSmallestPageHeight));
  // The menu bar as the toolkit lays it out: its items never wrap, so the
  // window is never narrower than they are.
  if (wxMenuBar* menu = m_pFrame->GetMenuBar(); menu != nullptr && menu->GetHandle() != nullptr) {
    GtkRequisition least{};
    gtk_widget_get_preferred_size(menu->GetHandle(), &least, nullptr);
    smallest.x = std::max(smallest.x, least.width);
    smallest.y += least.height;
  }
  int bars = 0;
  for (wxAuiToolBar* bar : {m_pStandard, m_pExperiment})
    if (bar != nullptr) bars = std::max(bars, bar->GetBestSize().y);
  smallest.y += bars;
  if (m_pStatus != nullptr) smallest.y += m_pStatus->GetBestSize().y;
  return smallest;
}

void CFrameBars::SetHiddenCommands(const std::set<UINT>& hidden) {
  m_hidden = hidden;
  if (m_pStandard == nullptr) return;
  FillToolbar(m_pStandard, GetStandardToolbar(), m_standardStrip);
  FillToolbar(m_pExperiment, GetExperimentToolbar(), m_experimentStrip);
  FitBarPanes();
  m_aui.Update();
  FitBarsToWidth();
}

void CFrameBars::FitBarPanes() {
  // No minimum size: the layout gives a fixed pane without one its best
  // size and nothing more, where one with a minimum (also one a stored
  // layout brings) would take a share of the row's free width.
  for (wxAuiToolBar* bar : {m_pStandard, m_pExperiment})
    m_aui.GetPane(bar).BestSize(GetFullWidth(bar), bar->GetBestSize().y).MinSize(wxDefaultSize);
}

void CFrameBars::FitBarsToWidth() {
  // The layout places a row's bars at their best width one after another,
  // also past the window's edge. A bar docked above or below that would
  // reach past the edge is made as narrow as the room it has, with its
  // overflow button, which lists the tools left out; it is as wide as its
  // tools again, without the button, when the room comes back. Bars
  // further along the row move with it, so the row is laid out again
  // until nothing changes.
  if (m_pFrame == nullptr || m_pStandard == nullptr) return;
  const int room = m_pFrame->GetClientSize().x;
  if (room <= 0) return;
  // The gripper and the overflow button at least.
  const int narrowest = m_pFrame->FromDIP(48);
  for (int pass = 0; pass < 3; ++pass) {
    bool changed = false;
    for (wxAuiToolBar* bar : {m_pStandard, m_pExperiment}) {
      wxAuiPaneInfo& pane = m_aui.GetPane(bar);
      const int full = GetFullWidth(bar);
      int width = full;
      const bool horizontal = pane.IsDocked() && (pane.dock_direction == wxAUI_DOCK_TOP ||
                                                  pane.dock_direction == wxAUI_DOCK_BOTTOM);
      if (horizontal && pane.IsShown() && !pane.rect.IsEmpty())
        width = std::clamp(room - pane.rect.x, std::min(narrowest, full), full);
      const bool overflow = width < full;
      if (bar->GetOverflowVisible() != overflow) {
        bar->SetOverflowVisible(overflow);
        bar->Realize();
        changed = true;
      }
      if (pane.best_size.x != width) {
        pane.BestSize(width, bar->GetBestSize().y);
        changed = true;
      }
    }
    if (!changed) return;
    m_aui.Update();
  }
}

BOOL CFrameBars::RunCustomizeDialog() {
  CToolbarCustomizeDlg dlg(m_pFrame, m_hidden);
  if (dlg.ShowModal() != wxID_OK) return FALSE;
  const std::set<UINT> hidden = dlg.GetHidden();
  if (hidden == m_hidden) return FALSE;
  SetHiddenCommands(hidden);
  return TRUE;
}

void CFrameBars::UpdateIndicators() {
  if (m_pStatus == nullptr) return;
  const wxString caps = wxGetKeyState(WXK_CAPITAL) ? WxStr(IDS_INDICATOR_CAPS) : wxString();
  const wxString num = wxGetKeyState(WXK_NUMLOCK) ? WxStr(IDS_INDICATOR_NUM) : wxString();
  if (m_pStatus->GetStatusText(3) != caps) m_pStatus->SetStatusText(caps, 3);
  if (m_pStatus->GetStatusText(4) != num) m_pStatus->SetStatusText(num, 4);
}

void CFrameBars::OnStatusUpdate(wxUpdateUIEvent& event) {
  // Each read of the lock keys is a round trip to the display server, and
  // the update pass runs after every event the window handles (ten times a
  // second while recording): the panes follow the keys within a fifth of
  // a second instead.
  const auto now = std::chrono::steady_clock::now();
  if (now >= m_nextIndicatorRead) {
    UpdateIndicators();
    m_nextIndicatorRead = now + std::chrono::milliseconds(kIndicatorPeriodMs);
  }
  event.Skip();
}

void CFrameBars::OnDropDown(wxAuiToolBarEvent& event) {
  auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
  if (!event.IsDropDownClicked() || bar == nullptr || event.GetId() != static_cast<int>(kNewDropDownMenu)) {
    event.Skip();
    return;
  }
  bar->SetToolSticky(event.GetId(), true);
  wxMenu* menu = BuildNewDropDownMenu(theApp.IsEnglish());
  const wxRect rect = bar->GetToolRect(event.GetId());
  if (m_pRoute != nullptr) m_pRoute->AddRoutedPopup(menu);
  // The items' commands go to the frame, where the route takes them.
  const int chosen = bar->GetPopupMenuSelectionFromUser(*menu, rect.GetBottomLeft());
  if (m_pRoute != nullptr) m_pRoute->RemoveRoutedPopup(menu);
  delete menu;
  bar->SetToolSticky(event.GetId(), false);
  if (chosen != wxID_NONE && m_pRoute != nullptr) m_pRoute->Execute(static_cast<UINT>(chosen));
}

wxMenu* BuildOverflowMenu(const wxAuiToolBar* bar) {
  auto* menu = new wxMenu;
  CMenuIdCheckOff idCheck;
  bool separatorDue = false;
  for (size_t i = 0; i < bar->GetToolCount(); ++i) {
    wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
    if (tool->GetKind() == wxITEM_SEPARATOR) {
      separatorDue = menu->GetMenuItemCount() > 0;
      continue;
    }
    if (bar->GetToolFitsByIndex(static_cast<int>(i))) continue;
    if (separatorDue) menu->AppendSeparator();
    separatorDue = false;
    const bool check = tool->GetKind() == wxITEM_CHECK;
    wxMenuItem* item =
        menu->Append(tool->GetId(), tool->GetShortHelp(), wxString(), check ? wxITEM_CHECK : wxITEM_NORMAL);
    if (check) item->Check(bar->GetToolToggled(tool->GetId()));
    item->Enable(bar->GetToolEnabled(tool->GetId()));
  }
  return menu;
}

void CFrameBars::OnOverflowClick(wxAuiToolBarEvent& event) {
  // The toolkit's own list leaves the check tools out (examine, tangent,
  // select region), so it opened empty: the list is the frame's, with
  // every tool left out, run through the route as the buttons are.
  auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
  if (bar == nullptr) return;
  wxMenu* menu = BuildOverflowMenu(bar);
  // Below the button, which is at the bar's right end.
  const wxSize client = bar->GetClientSize();
  const wxPoint below(client.x - bar->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE), client.y);
  if (m_pRoute != nullptr) m_pRoute->AddRoutedPopup(menu);
  const int chosen = bar->GetPopupMenuSelectionFromUser(*menu, below);
  if (m_pRoute != nullptr) m_pRoute->RemoveRoutedPopup(menu);
  delete menu;
  if (chosen != wxID_NONE && m_pRoute != nullptr) m_pRoute->Execute(static_cast<UINT>(chosen));
}

void CFrameBars::OnBarRightClick(wxAuiToolBarEvent& event) {
  auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
  if (bar == nullptr) return;
  wxMenu menu;
  {
    CMenuIdCheckOff idCheck;
    menu.Append(static_cast<int>(ID_CUSTOMIZE_BARS), WxStr(IDS_CUSTOMIZE_BARS));
  }
  const int chosen = bar->GetPopupMenuSelectionFromUser(menu, bar->ScreenToClient(wxGetMousePosition()));
  if (chosen == static_cast<int>(ID_CUSTOMIZE_BARS) && m_pRoute != nullptr) m_pRoute->Execute(ID_CUSTOMIZE_BARS);
}

void CFrameBars::OnMenuOpen(wxMenuEvent& event) {
  event.Skip();
  wxMenu* menu = event.GetMenu();
  if (m_pPageMenu == nullptr || !m_pageSource || menu == nullptr) return;
  // The list is filled when its own popup or the one holding it opens (the
  // toolkit need not tell of a submenu before it shows).
  if (menu == m_pPageMenu || menu == m_pPageMenu->GetParent()) FillPageMenu(m_pPageMenu, m_pageSource());
}

CToolbarCustomizeDlg::CToolbarCustomizeDlg(wxWindow* parent, const std::set<UINT>& hidden)
    : wxDialog(parent, wxID_ANY, WxStr(IDS_CUSTOMIZE_CAPTION), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  const BOOL english = theApp.IsEnglish();
  m_commands = AllToolbarCommands();
  wxArrayString names;
  for (UINT id : m_commands) names.Add(ToWx(GetCommandCaption(id, english)));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, WxStr(IDS_CUSTOMIZE_PROMPT)), 0, wxALL, 8);
  m_pList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
  // Every command in sight without scrolling.
  const int rows = static_cast<int>(m_commands.size());
  m_pList->SetMinSize(wxSize(FromDIP(200), rows * (GetCharHeight() + FromDIP(12)) + FromDIP(8)));
  for (size_t i = 0; i < m_commands.size(); ++i) m_pList->Check(static_cast<unsigned>(i), hidden.count(m_commands[i]) == 0);
  sizer->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(OkCancelButtons(this), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(sizer);
}

std::set<UINT> CToolbarCustomizeDlg::GetHidden() const {
  std::set<UINT> hidden;
  for (size_t i = 0; i < m_commands.size(); ++i)
    if (!m_pList->IsChecked(static_cast<unsigned>(i))) hidden.insert(m_commands[i]);
  return hidden;
}
