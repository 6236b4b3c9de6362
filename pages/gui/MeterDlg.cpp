/*
 * Builds the meter's property dialog, fills it from the meter and writes the choices back on OK.
 * The constructor lays out the controls, loads the lists before selecting the meter's values in
 * them, and binds the events last. OnStyleClicked keeps the text-only controls enabled to match
 * the style; OnOK compares the controls with the meter, stores what differs and then refreshes the
 * meter. The meter is held by plain pointer and must outlive the dialog's use of it.
 */
#include "pages/gui/MeterDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/ColorNames.h"
#include "base/StringIds.h"
#include "data/DataItem.h"
#include "pages/ChartDialogRules.h"
#include "pages/gui/LabMeter.h"
#include "widgets/gui/ColorComboBox.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

CLabMeterDlg::CLabMeterDlg(CLabMeter* pMeter, wxWindow* pParent)
    : wxDialog(pParent, IDD, WxStr(IDS_METER_CAPTION)), m_pMeter(pMeter) {
  // Set before anything is measured or created: dialog units depend on the font, and the children
  // take it from the dialog at their creation.
  SetFont(DialogFont());
  const int width = DluToPixels(this, 110, 0).x;
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_METER_COLUMN)), 0, wxALIGN_CENTER_VERTICAL);
  m_column = new wxChoice(this, IDC_COLUMN, wxDefaultPosition, wxSize(width, -1));
  grid->Add(m_column, 0, wxEXPAND);

  // The empty label cell keeps the radio buttons in the second of the two columns.
  grid->AddSpacer(0);
  auto* styles = new wxBoxSizer(wxHORIZONTAL);
  m_textStyle = new wxRadioButton(this, IDC_TEXT_STYLE, WxStr(IDS_METER_TEXT_STYLE),
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_dialStyle = new wxRadioButton(this, IDC_DIAL_STYLE, WxStr(IDS_METER_DIAL_STYLE));
  styles->Add(m_textStyle, 0, wxRIGHT, 16);
  styles->Add(m_dialStyle);
  grid->Add(styles);

  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_METER_BACK_COLOR)), 0,
            wxALIGN_CENTER_VERTICAL);
  m_color = new CColorComboBox(this, IDC_BACK_COLOR, g_colorNamesEx, wxDefaultPosition,
                               wxSize(width, -1));
  grid->Add(m_color, 0, wxEXPAND);

  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_METER_FONT)), 0, wxALIGN_CENTER_VERTICAL);
  m_font = new CFontCombo(this, IDC_FONT, wxDefaultPosition, wxSize(width, -1));
  m_font->SetStyle(1);
  grid->Add(m_font, 0, wxEXPAND);

  grid->AddSpacer(0);
  auto* checks = new wxBoxSizer(wxHORIZONTAL);
  m_italic = new wxCheckBox(this, IDC_ITALIC, WxStr(IDS_METER_ITALIC));
  m_bold = new wxCheckBox(this, IDC_BOLD, WxStr(IDS_METER_BOLD));
  checks->Add(m_italic, 0, wxRIGHT, 16);
  checks->Add(m_bold);
  grid->Add(checks);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);

  // Initialisation: the lists, then the meter's values.
  m_font->FillFonts();
  // A list of 30 entries ends at item 29 and gets no default here. The meter's own face, selected
  // below, replaces this default.
  if (static_cast<int>(m_font->GetCount()) > kFirstFontItem) m_font->SetSelection(kFirstFontItem);
  const std::vector<TColumnEntry> entries = FillColumns();
  m_color->SelectColor(m_pMeter->GetBackColor());
  // A colour the list lacks (a document's own) selects nothing, so that OK
  // keeps it instead of taking the first colour of the list.
  bool listed = false;
  for (int i = 0; i < static_cast<int>(m_color->GetCount()); ++i)
    listed = listed || m_color->GetItemColor(i) == m_pMeter->GetBackColor();
  if (!listed) m_color->SetSelection(wxNOT_FOUND);
  const wxString face = ToWx(m_pMeter->GetFontFace());
  int faceItem = m_font->FindString(face, true);
  if (faceItem == wxNOT_FOUND && !face.empty()) {
    // A face this desktop lacks ("宋体" of documents from elsewhere) is
    // listed first, so that OK keeps it instead of silently taking item 30.
    faceItem = m_font->Insert(face, 0);
    m_font->SetClientData(faceItem, reinterpret_cast<void*>(static_cast<intptr_t>(4)));
  }
  if (faceItem != wxNOT_FOUND) m_font->SetSelection(faceItem);
  m_italic->SetValue(m_pMeter->IsItalic() != FALSE);
  m_bold->SetValue(m_pMeter->IsBold() != FALSE);
  m_textStyle->SetValue(m_pMeter->GetStyle() == CLabMeter::STYLE_TEXT);
  m_dialStyle->SetValue(m_pMeter->GetStyle() == CLabMeter::STYLE_DIAL);
  // The list entry whose column the meter shows; none without a column.
  m_column->SetSelection(FindColumnEntry(entries, m_pMeter->GetDataItem()));
  // Setting the radio buttons from code sends no event, so the enabled state is worked out once by
  // hand.
  OnStyleClicked();

  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnStyleClicked(); }, IDC_TEXT_STYLE);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnStyleClicked(); }, IDC_DIAL_STYLE);
  Bind(wxEVT_BUTTON, &CLabMeterDlg::OnOK, this, wxID_OK);
}

// Each list entry carries its column pointer as plain client data, which the control does not
// delete. The entries are returned in the order they were appended, so an index found in them is
// also a list index.
std::vector<TColumnEntry> CLabMeterDlg::FillColumns() {
  m_column->Clear();
  std::vector<TColumnEntry> entries = ListAllColumns();
  for (const TColumnEntry& e : entries) m_column->Append(ToWx(e.name), e.item);
  return entries;
}

CDataItem* CLabMeterDlg::GetColumnAt(int n) const {
  // wxNOT_FOUND is -1, so a list without a selection gives a null column.
  if (n < 0 || n >= static_cast<int>(m_column->GetCount())) return nullptr;
  return static_cast<CDataItem*>(m_column->GetClientData(static_cast<unsigned>(n)));
}

// Disabled controls keep their values and OnOK still reads them, so a font or colour changed under
// the text style is stored even when the dial style is chosen afterwards.
void CLabMeterDlg::OnStyleClicked() {
  const bool text = m_textStyle->GetValue();
  m_color->Enable(text);
  m_font->Enable(text);
  m_italic->Enable(text);
  m_bold->Enable(text);
}

// Each value is compared with the meter's before it is stored; the refresh at the end runs whether
// or not something changed.
void CLabMeterDlg::OnOK(wxCommandEvent&) {
  CLabMeter* m = m_pMeter;
  const BOOL italic = m_italic->GetValue() ? TRUE : FALSE;
  const BOOL bold = m_bold->GetValue() ? TRUE : FALSE;
  // Nothing selected: the meter's colour stays (the list would give black).
  COLORREF back = m->GetBackColor();
  if (m_color->GetSelection() != wxNOT_FOUND) DDX_ColorCombo(true, *m_color, back);
  const int style = m_textStyle->GetValue() ? CLabMeter::STYLE_TEXT : CLabMeter::STYLE_DIAL;
  if (italic != m->IsItalic()) {
    m->SetItalic(italic);
    m->SetModifiedFlag(TRUE);
  }
  if (bold != m->IsBold()) {
    m->SetBold(bold);
    m->SetModifiedFlag(TRUE);
  }
  if (back != m->GetBackColor()) {
    m->SetBackColor(back);
    m->SetModifiedFlag(TRUE);
  }
  const int faceItem = m_font->GetSelection();
  // Without a selected face the meter keeps its own.
  if (faceItem != wxNOT_FOUND) {
    const std::string face = FromWx(m_font->GetString(faceItem));
    if (face != m->GetFontFace()) {
      m->SetFontFace(face);
      m->SetModifiedFlag(TRUE);
    }
  }
  if (style != m->GetStyle()) {
    m->SetStyle(style);
    m->SetModifiedFlag(TRUE);
  }
  // No selection gives null, which is passed on to a meter that had a column; null against null
  // calls nothing.
  CDataItem* item = GetColumnAt(m_column->GetSelection());
  if (item != m->GetDataItem()) m->SetDataItem(item);
  // This tests the chosen style, not a change of style, so every OK with the dial style drops the
  // cache, before UpdateValue refreshes the meter.
  if (style == CLabMeter::STYLE_DIAL) m->DropFaceCache();
  m->UpdateCaption(FALSE);
  m->UpdateValue(TRUE);
  CloseWith(this, wxID_OK);
}
