/*
 * Builds the add-page dialog and moves its values between m_fields and the controls. The
 * constructor only creates and arranges the controls; wxWidgets calls TransferDataToWindow when
 * the dialog is shown, which fills them and sets what is enabled. A click on a content radio reads
 * the controls back into m_fields and then re-applies the enabling, so m_fields can change before
 * OK and counts as the answer only after OK.
 */
#include "pages/gui/LabPageAddDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "pages/PageSide.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiText.h"

CLabPageAddDlg::CLabPageAddDlg(wxWindow* parent)
    : wxDialog(parent, IDD, ToWx(LoadStr(IDS_PAGE_ADD_CAPTION))) {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* nameRow = new wxBoxSizer(wxHORIZONTAL);
  nameRow->Add(new wxStaticText(this, wxID_ANY, ToWx(LoadStr(IDS_PAGE_NAME_LABEL))), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  m_name = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
  nameRow->Add(m_name, 1, wxEXPAND);
  top->Add(nameRow, 0, wxEXPAND | wxALL, 12);

  wxStaticBoxSizer* position = new wxStaticBoxSizer(wxVERTICAL, this, ToWx(LoadStr(IDS_PAGE_ADD_POSITION)));
  // The array order, not the numeric ids, defines nPosition: 0 is last, 1 before, 2 after.
  const int positionIds[3] = {IDC_LAST, IDC_BEFORE, IDC_AFTER};
  const UINT positionTexts[3] = {IDS_PAGE_ADD_LAST, IDS_PAGE_ADD_BEFORE, IDS_PAGE_ADD_AFTER};
  for (int i = 0; i < 3; ++i) {
    // wxRB_GROUP on the first button starts a new group, so the position and content radios
    // exclude each other only within their own set.
    m_position[i] = new wxRadioButton(position->GetStaticBox(), positionIds[i], ToWx(LoadStr(positionTexts[i])),
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    position->Add(m_position[i], 0, wxALL, 4);
  }

  wxStaticBoxSizer* content = new wxStaticBoxSizer(wxVERTICAL, this, ToWx(LoadStr(IDS_PAGE_ADD_CONTENT)));
  const int contentIds[3] = {IDC_EMPTY, IDC_COPY, IDC_CUSTOM};
  const UINT contentTexts[3] = {IDS_PAGE_ADD_EMPTY, IDS_PAGE_ADD_COPY, IDS_PAGE_ADD_CUSTOM};
  wxWindow* box = content->GetStaticBox();
  for (int i = 0; i < 3; ++i) {
    m_content[i] = new wxRadioButton(box, contentIds[i], ToWx(LoadStr(contentTexts[i])), wxDefaultPosition,
                                     wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    content->Add(m_content[i], 0, wxALL, 4);
    m_content[i]->Bind(wxEVT_RADIOBUTTON, &CLabPageAddDlg::OnContent, this);
  }
  wxArrayString numbers;
  // The entries start at 0 without gaps, so a list's selection index is the count itself.
  for (int n = 0; n <= 6; ++n) numbers.Add(wxString::Format("%d", n));
  const int countIds[3] = {IDC_GRIDS, IDC_CHARTS, IDC_METERS};
  const UINT countTexts[3] = {IDS_PAGE_ADD_GRIDS, IDS_PAGE_ADD_CHARTS, IDS_PAGE_ADD_METERS};
  wxBoxSizer* counts = new wxBoxSizer(wxHORIZONTAL);
  for (int i = 0; i < 3; ++i) {
    m_counts[i] = new wxChoice(box, countIds[i], wxDefaultPosition, wxDefaultSize, numbers);
    counts->Add(m_counts[i], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, i == 0 ? 24 : 12);
    counts->Add(new wxStaticText(box, wxID_ANY, ToWx(LoadStr(countTexts[i]))), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  }
  content->Add(counts, 0, wxBOTTOM | wxRIGHT, 6);

  wxBoxSizer* groups = new wxBoxSizer(wxHORIZONTAL);
  groups->Add(position, 0, wxEXPAND | wxRIGHT, 10);
  groups->Add(content, 1, wxEXPAND);
  top->Add(groups, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
  top->Add(OkCancelButtons(this, &m_ok), 0, wxEXPAND | wxALL, 12);
  SetSizerAndFit(top);
  m_ok->Bind(wxEVT_BUTTON, &CLabPageAddDlg::OnOK, this);
}

// Out-of-range fields are clamped for display: nGrids 9 selects "6", -1 selects "0". Setting a
// radio from code sends no event, so OnContent does not run and ApplyEnabling must be called here.
bool CLabPageAddDlg::TransferDataToWindow() {
  m_name->ChangeValue(ToWx(m_fields.strName));
  m_position[std::clamp(m_fields.nPosition, 0, 2)]->SetValue(true);
  m_content[std::clamp(m_fields.nContent, 0, 2)]->SetValue(true);
  m_counts[0]->SetSelection(std::clamp(m_fields.nGrids, 0, 6));
  m_counts[1]->SetSelection(std::clamp(m_fields.nCharts, 0, 6));
  m_counts[2]->SetSelection(std::clamp(m_fields.nMeters, 0, 6));
  // This is where the document and idle state decide the OK button; ApplyEnabling leaves that
  // button alone.
  const TPageAddEnabling on =
      PageAddEnabling(IsAppDocUnlocked(), IsAppIdle(), m_fields.bCopyAllowed, m_fields.nContent);
  m_ok->Enable(on.bOk != FALSE);
  ApplyEnabling();
  return true;
}

bool CLabPageAddDlg::TransferDataFromWindow() {
  m_fields.strName = m_name->GetValue().ToStdString(wxConvUTF8);
  // The index of the set radio becomes the field value, so the arrays must keep the order used in
  // the constructor.
  for (int i = 0; i < 3; ++i) {
    if (m_position[i]->GetValue()) m_fields.nPosition = i;
    if (m_content[i]->GetValue()) m_fields.nContent = i;
  }
  m_fields.nGrids = m_counts[0]->GetSelection();
  m_fields.nCharts = m_counts[1]->GetSelection();
  m_fields.nMeters = m_counts[2]->GetSelection();
  return true;
}

void CLabPageAddDlg::ApplyEnabling() {
  // Only bCopy and bCounts are used from this result, hence the fixed TRUE for unlocked and idle.
  const TPageAddEnabling on = PageAddEnabling(TRUE, TRUE, m_fields.bCopyAllowed, m_fields.nContent);
  m_content[1]->Enable(on.bCopy != FALSE);
  for (wxChoice* c : m_counts) c->Enable(on.bCounts != FALSE);
}

void CLabPageAddDlg::OnContent(wxCommandEvent&) {
  // nContent must be current before the enabling is worked out: choosing the third radio stores 2,
  // which opens the count lists.
  TransferDataFromWindow();
  ApplyEnabling();
}

void CLabPageAddDlg::OnOK(wxCommandEvent&) {
  // The event is not skipped, so wxDialog's own OK handling does not run and the fields have to be
  // read here before closing.
  TransferDataFromWindow();
  CloseWith(this, wxID_OK);
}
