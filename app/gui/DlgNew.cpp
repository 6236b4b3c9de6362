/*
 * Lets the user pick an experiment template by lab type and hands its path to the caller. A tab
 * change refills the single list from that lab type's folder through ListLabType, which selects
 * the first template; SelectTemplate then stores its name and updates the description, the guide
 * link and the check box. The OK button follows the list's selection count. The template path is
 * joined from the list's folder and the stored name, so it is read while the dialog still exists.
 * Guides are opened through a callback installed with SetGuideOpener.
 */
#include "app/gui/DlgNew.h"
#include "base/StringIds.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "acquisition/SensorInfoTable.h"
#include "app/NewExperimentRules.h"
#include "app/ZubApp.h"
#include "base/Utilities.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/DialogLayout.h"
#include "widgets/gui/FileListCtrl.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/ImageButton.h"

namespace {

// Being local to the function, the opener is constructed at the first call, so it can be set
// during start-up whatever the order of other static objects. It is empty until then.
GuideOpener& Opener() {
  static GuideOpener opener;
  return opener;
}

COLORREF SystemColor(wxSystemColour which) {
  const wxColour c = wxSystemSettings::GetColour(which);
  return RGB(c.Red(), c.Green(), c.Blue());
}

// The label shows the rule's "\r\n" as a plain line end.
wxString InfoLabel(const std::string& text) {
  // Works on a copy, so m_strInfo keeps its "\r\n".
  std::string shown = text;
  ReplaceAll(shown, "\r\n", "\n");
  return ToWx(shown);
}

}  // namespace

void SetGuideOpener(GuideOpener opener) { Opener() = std::move(opener); }
const GuideOpener& GetGuideOpener() { return Opener(); }

CDlgNew::CDlgNew(wxWindow* parent, const std::string& programDir)
    : wxDialog(parent, IDD, WxStr(IDS_NEWEXP_CAPTION), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strProgramDir(programDir.empty() ? theApp.GetModuleDir() : programDir),
      m_pMainWindow(parent) {
  SetFont(DialogFont());
  const BOOL english = IsInterfaceEnglish();
  // The interface language selects the template root, and both the tab list and the template
  // folders are looked up below it.
  m_strRoot = TemplateRootPath(m_strProgramDir, english);

  auto* top = new wxBoxSizer(wxVERTICAL);
  // The tab strip: its pages stay empty, the one list below shows the
  // chosen lab type.
  m_tabs = new wxNotebook(this, IDC_LAB_TYPES);
  top->Add(m_tabs, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  auto* body = new wxBoxSizer(wxHORIZONTAL);
  m_list = new CFileListCtrl(this, IDC_TEMPLATES, wxDefaultPosition,
                             wxSize(ScaleWindowsPixels(this, 380), ScaleWindowsPixels(this, 260)),
                             wxLC_ICON | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
  body->Add(m_list, 1, wxEXPAND);

  auto* side = new wxBoxSizer(wxVERTICAL);
  auto* views = new wxBoxSizer(wxHORIZONTAL);
  // The order matches the ids counted from IDC_VIEW_ICONS and the modes in OnView: button 0 has
  // icon 354 and the icon view, button 2 has icon 352 and the report view.
  const int icons[3] = {354, 353, 352};
  const COLORREF face = SystemColor(wxSYS_COLOUR_BTNHIGHLIGHT);
  const COLORREF text = SystemColor(wxSYS_COLOUR_BTNTEXT);
  for (int i = 0; i < 3; ++i) {
    m_views[i] = new CImageButton(this, IDC_VIEW_ICONS + i, wxEmptyString, wxDefaultPosition, wxSize(36, 36));
    // Hovered, pressed and resting alike (fill and text colours 0 to 3,
    // and the focused fill).
    for (int index : {0, 2, 4}) m_views[i]->SetColor(index, face, false);
    for (int index : {1, 3}) m_views[i]->SetColor(index, text, false);
    m_views[i]->SetIcon(icons[i]);
    views->Add(m_views[i], 0, i > 0 ? wxLEFT : 0, 4);
  }
  side->Add(views, 0, wxBOTTOM, 10);

  wxStaticBoxSizer* group = GroupBox(this, WxStr(IDS_NEWEXP_INFO_GROUP));
  m_info = new wxStaticText(group->GetStaticBox(), IDC_INFO, wxEmptyString, wxDefaultPosition,
                            wxSize(ScaleWindowsPixels(this, 170), ScaleWindowsPixels(this, 110)));
  group->Add(m_info, 1, wxEXPAND | wxALL, 6);
  side->Add(group, 1, wxEXPAND | wxBOTTOM, 10);

  m_link = new CStyledLabel(this, IDC_GUIDE_LINK, WxStr(IDS_NEWEXP_GUIDE_LINK));
  m_link->SetTextFont("宋体", 12, 0xFF0000, 0x04);
  m_link->SetBackColor(RGB(255, 255, 255));
  m_link->SetCursor(wxCursor(wxCURSOR_HAND));
  {
    // Measured with the font the label paints with, which need not be the window's own. A text of
    // 60 by 12 pixels gets a minimum size of 68 by 18.
    const wxFont font = m_link->GetPaintFont();
    int w = 0, h = 0;
    m_link->GetTextExtent(m_link->GetLabel(), &w, &h, nullptr, nullptr, &font);
    m_link->SetMinSize(wxSize(w + 8, h + 6));
  }
  side->Add(m_link, 0);
  body->Add(side, 0, wxEXPAND | wxLEFT, 10);
  top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  m_check = new wxCheckBox(this, IDC_AUTO_IDENTIFY, WxStr(IDS_NEWEXP_AUTO_IDENTIFY));
  wxBoxSizer* buttons = OkCancelButtons(this, &m_ok);
  auto* foot = new wxBoxSizer(wxHORIZONTAL);
  foot->Add(m_check, 0, wxALIGN_CENTER_VERTICAL);
  foot->Add(buttons, 1, wxEXPAND | wxLEFT, 10);
  top->Add(foot, 0, wxEXPAND | wxALL, 10);

  // The tabs from "sequence.txt", the last lab type chosen again.
  const TLabTypeTabs tabs = ReadLabTypeTabs(m_strRoot + "/" + kLabTypeListFile, LoadLastLabType());
  for (const std::string& name : tabs.names) {
    // A page of one pixel keeps the notebook down to little more than its tab strip.
    auto* page = new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
    m_tabs->AddPage(page, ToWx(name), false);
  }
  // A negative index means there is no tab to choose.
  if (tabs.selected >= 0) m_tabs->ChangeSelection(static_cast<size_t>(tabs.selected));

  // The static texts, the check box and the group box sit on the button
  // highlight colour, as the view buttons do.
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  for (wxWindow* w : {static_cast<wxWindow*>(group->GetStaticBox()), static_cast<wxWindow*>(m_info),
                      static_cast<wxWindow*>(m_check)})
    w->SetBackgroundColour(highlight);

  // Fitted while the link is still shown, because a sizer leaves hidden items out: the window then
  // has room for the link when a template with a guide is selected.
  SetSizerAndFit(top);
  m_link->Hide();
  m_list->Init();
  // Runs before the handlers are bound, so events sent during this first fill do not reach them.
  // It needs m_ok, which OkCancelButtons set above.
  ListLabType();

  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CDlgNew::OnTabChanged, this);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgNew::OnItemSelected, this);
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CDlgNew::OnItemDeselected, this);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDlgNew::OnItemActivated, this);
  // Binds the whole id range, so the view buttons' ids must stay consecutive.
  Bind(wxEVT_BUTTON, &CDlgNew::OnView, this, IDC_VIEW_ICONS, IDC_VIEW_DETAILS);
  Bind(wxEVT_BUTTON, &CDlgNew::OnGuideLink, this, IDC_GUIDE_LINK);
  Bind(wxEVT_BUTTON, &CDlgNew::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CDlgNew::OnCancel, this, wxID_CANCEL);
}

// The child windows are destroyed later, by the base class, so the tabs can still be read here.
CDlgNew::~CDlgNew() {
  // Whichever button ended the dialog, the tab shown is the one to choose
  // again next time.
  StoreLastLabType(GetSelectedLabType());
}

// Meaningful only with a template selected: the name is the last one SelectTemplate stored, the
// folder the one the list shows now.
std::string CDlgNew::GetTemplatePath() const { return TemplateFilePath(m_list->GetFolder(), m_strTemplateName); }

std::string CDlgNew::GetSelectedLabType() const {
  const int page = m_tabs->GetSelection();
  return page == wxNOT_FOUND ? std::string() : FromWx(m_tabs->GetPageText(static_cast<size_t>(page)));
}

void CDlgNew::ListLabType() {
  const int page = m_tabs->GetSelection();
  std::string tab;
  if (page != wxNOT_FOUND) tab = FromWx(m_tabs->GetPageText(static_cast<size_t>(page)));
  // Without a tab a null pointer is passed, which differs from a tab whose name is empty.
  m_list->Fill(LabTypeFolderPath(m_strRoot, page != wxNOT_FOUND ? &tab : nullptr), kTemplateExtension,
               [](const std::string& path) { return IsListedTemplate(path) != FALSE; });
  SelectFirstTemplate();
  UpdateOkButton();
}

void CDlgNew::SelectFirstTemplate() {
  if (m_list->GetItemCount() == 0) {
    // Nothing of a template of another lab type stays on show.
    m_strInfo.clear();
    m_info->SetLabel(wxEmptyString);
    m_link->Hide();
    return;
  }
  // Selecting by program sends no event under every toolkit port: the
  // selection is handled here once, whether or not the list reports it.
  m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  SelectTemplate(0);
}

// ChangeSelection sends no page event, so the list is refilled here, once. With 3 tabs the indexes
// 0 to 2 are accepted; -1 and 3 change nothing.
void CDlgNew::SelectTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs->GetPageCount())) return;
  m_tabs->ChangeSelection(static_cast<size_t>(index));
  ListLabType();
}

// May run twice for one selection, by direct call and by list event; it works everything out from
// the item, so the second run gives the same result.
void CDlgNew::SelectTemplate(long item) {
  if (item < 0 || item >= m_list->GetItemCount()) return;
  m_strTemplateName = FromWx(m_list->GetItemText(item, 0));
  const std::string folder = m_list->GetFolder();
  TDocInfoBlock block {};
  std::string equipment;
  // A template whose header cannot be read stays selected, with an empty description.
  m_strInfo = ReadDocHeader(TemplateFilePath(folder, m_strTemplateName), &block, &equipment)
                  ? TemplateInfoText(block, theSensorInfoTable)
                  : std::string();
  m_info->SetLabel(InfoLabel(m_strInfo));
  m_link->Show(IsGuidePresent(GuideFilePath(folder, m_strTemplateName)) != FALSE);
  m_link->Refresh();
  // Showing or hiding the link changes what the sizer has to place.
  Layout();
  // The tick belongs to one template: selecting another clears it.
  m_check->SetValue(false);
  UpdateOkButton();
}

void CDlgNew::UpdateOkButton() { m_ok->Enable(IsNewExperimentOkEnabled(m_list->GetSelectedItemCount()) != FALSE); }

void CDlgNew::OpenGuide() {
  const std::string guide = GuideFilePath(m_list->GetFolder(), m_strTemplateName);
  // Checked again at the click, since the guide may have been removed after the link was shown.
  if (!IsGuidePresent(guide)) return;
  wxWindow* main = m_pMainWindow;
  if (main == nullptr && wxTheApp != nullptr) main = wxTheApp->GetTopWindow();
  // The application's top window can be this dialog itself, which closes before the guide needs
  // to; the opener then gets no main window.
  if (main == this) main = nullptr;
  if (Opener()) Opener()(guide, main);
}

void CDlgNew::OnTabChanged(wxBookCtrlEvent& event) {
  event.Skip();
  ListLabType();
}

void CDlgNew::OnItemSelected(wxListEvent& event) { SelectTemplate(event.GetIndex()); }

// Only the OK button changes; the description and the stored name stay until another template is
// selected.
void CDlgNew::OnItemDeselected(wxListEvent& event) {
  event.Skip();
  UpdateOkButton();
}

void CDlgNew::OnItemActivated(wxListEvent& event) {
  if (m_list->GetSelectedItemCount() == 0) return;
  // Activation takes the same path as the button, so OnOK's selection check and its reading of the
  // check box apply here too.
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  OnOK(ok);
}

void CDlgNew::OnView(wxCommandEvent& event) {
  static const long modes[3] = {wxLC_ICON, wxLC_LIST, wxLC_REPORT};
  // The selection is remembered by name, because the row number may mean another template after
  // SetView. If the name is not found, nothing is selected again and the button update at the end
  // reflects that.
  const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const wxString name = selected >= 0 ? m_list->GetItemText(selected, 0) : wxString();
  m_list->SetView(modes[event.GetId() - IDC_VIEW_ICONS]);
  // The list is read again in the new view: the template chosen stays
  // chosen.
  const long again = selected >= 0 ? m_list->FindItem(-1, name) : -1;
  if (again >= 0) {
    m_list->SetItemState(again, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(again);
  }
  UpdateOkButton();
}

void CDlgNew::OnGuideLink(wxCommandEvent&) { OpenGuide(); }

void CDlgNew::OnOK(wxCommandEvent&) {
  // Repeats the button's condition, since OnItemActivated calls this handler without going through
  // the button.
  if (!IsNewExperimentOkEnabled(m_list->GetSelectedItemCount())) return;
  // Copied only on OK; cancelling leaves the member as it was.
  m_bAutoIdentify = m_check->GetValue() ? TRUE : FALSE;
  CloseWith(this, wxID_OK);
}

void CDlgNew::OnCancel(wxCommandEvent&) { CloseWith(this, wxID_CANCEL); }

// The caller's string is written only on OK. The path is taken before the return, when the dialog
// and its list are destroyed.
BOOL RunNewExperimentDialog(wxWindow* mainWindow, std::string* templatePath, const std::string& programDir) {
  CDlgNew dialog(mainWindow, programDir);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  if (templatePath != nullptr) *templatePath = dialog.GetTemplatePath();
  return TRUE;
}
