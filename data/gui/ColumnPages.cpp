/*
 * Builds the property sheet of a data column and writes the entered values back into its
 * CDataItem. The pages fill their controls from the column when constructed and leave the column
 * alone until OK, which validates and applies the general page and then applies the display page.
 * Which controls are enabled, what a type switch shows and which symbols pass is decided by rule
 * functions outside the widgets; the pages carry the answers to the controls. ShowItemProperties
 * edits an existing column in place, while NewItemDialog edits a temporary one that joins a group
 * only after OK.
 */
#include "data/gui/ColumnPages.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/BoundSensor.h"
#include "data/ColumnPageRules.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataManagerRules.h"
#include "data/DataType.h"
#include "data/gui/DataEntryDialogs.h"
#include "data/gui/DataSheets.h"
#include "data/gui/FormulaDialogs.h"
#include "platform/afx/Format.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

namespace {

// A COLORREF keeps red in its lowest byte and blue in the third, so 0x0000FF is pure red and
// becomes wxColour(255, 0, 0).
wxColour ToColour(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
COLORREF ToColorRef(const wxColour& c) {
  return static_cast<COLORREF>(c.Red()) | (static_cast<COLORREF>(c.Green()) << 8) |
         (static_cast<COLORREF>(c.Blue()) << 16);
}

// Strips spaces and tabs only. A text of nothing else has no first character to keep and gives an
// empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Selecting the whole text lets the next keystroke replace the refused entry.
void Refuse(wxTextCtrl* edit, UINT stringId) {
  ShowMessage(stringId, MB_OK | MB_ICONERROR);
  edit->SetFocus();
  edit->SelectAll();
}

// Selects `value` in a list of numbers, adding it when the list lacks it
// (a size saved by another version keeps its value).
void SelectNumber(wxChoice* choice, int value) {
  // The lookup compares whole entries, so 1 does not match 10. A missing number is appended behind
  // the last entry, out of numeric order.
  const wxString text = wxString::Format("%d", value);
  int index = choice->FindString(text);
  if (index == wxNOT_FOUND) index = choice->Append(text);
  choice->SetSelection(index);
}

// Reads back what SelectNumber selected. No selection, a text that is no number, and zero or less
// all give the fallback, so callers pass the column's present value to keep it.
int NumberOf(const wxChoice* choice, int fallback) {
  long value = 0;
  if (choice->GetSelection() == wxNOT_FOUND || !choice->GetStringSelection().ToLong(&value) || value <= 0)
    return fallback;
  return static_cast<int>(value);
}

}  // namespace

// ---- CIconListBox ----

CIconListBox::CIconListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_SUNKEN) {
  // A handler bound here runs before the base class's own one, which is what lets OnDoubleClick
  // hold an event back.
  Bind(wxEVT_LEFT_DCLICK, &CIconListBox::OnDoubleClick, this);
}

int CIconListBox::AddEntry(const std::string& text, unsigned flags) {
  TEntry entry;
  entry.text = text;
  entry.flags = flags;
  m_entries.push_back(entry);
  // The base class is a virtual list that knows only a row count, so the count has to follow every
  // change of m_entries.
  SetItemCount(m_entries.size());
  return static_cast<int>(m_entries.size()) - 1;
}

void CIconListBox::ClearEntries() {
  m_entries.clear();
  SetItemCount(0);
}

void CIconListBox::SetEntryDisabled(int index, bool disabled) {
  if (index < 0 || index >= GetEntryCount()) return;
  if (disabled)
    m_entries[index].flags |= FLAG_DISABLED;
  else
    m_entries[index].flags &= ~FLAG_DISABLED;
  RefreshRow(index);
}

// An index outside the list, such as the -1 of a failed hit test, counts as not disabled.
bool CIconListBox::IsEntryDisabled(int index) const {
  return index >= 0 && index < GetEntryCount() && (m_entries[index].flags & FLAG_DISABLED) != 0;
}

void CIconListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  // Guards against a paint request for a row that m_entries no longer holds, as ClearEntries
  // empties the vector before it resets the count.
  if (n >= m_entries.size()) return;
  const TEntry& entry = m_entries[n];
  const bool selected = IsSelected(n);
  wxColour text = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                           : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  // Tested after the selection, so a disabled entry stays grey even when it is the selected row.
  if ((entry.flags & FLAG_DISABLED) != 0) text = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  int x = rect.x + 4;
  // The text moves right only when an icon is really drawn: with one 16 pixels wide it starts at
  // rect.x + 24 (4 + 16 + 4), otherwise at rect.x + 4.
  if (m_images != nullptr && entry.image >= 0 && entry.image < m_images->GetImageCount()) {
    int w = 0, h = 0;
    m_images->GetSize(entry.image, w, h);
    m_images->Draw(entry.image, dc, x, rect.y + (rect.height - h) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    x += w + 4;
  }
  dc.SetFont(GetFont());
  dc.SetTextForeground(text);
  const wxString label = ToWx(entry.text);
  const wxSize extent = dc.GetTextExtent(label);
  dc.DrawText(label, x, rect.y + (rect.height - extent.y) / 2);
}

wxCoord CIconListBox::OnMeasureItem(size_t) const {
  // Measuring needs a DC on a non-const window, hence the cast. Every row gets the same height,
  // the character height plus 4 but at least 18: a height of 13 gives 18, one of 20 gives 24.
  wxClientDC dc(const_cast<CIconListBox*>(this));
  dc.SetFont(GetFont());
  return std::max(dc.GetCharHeight() + 4, 18);
}

void CIconListBox::OnDoubleClick(wxMouseEvent& event) {
  // Below the last row the hit test gives wxNOT_FOUND, which is not disabled, so the event goes on
  // to the base class.
  const int n = VirtualHitTest(event.GetPosition().y);
  if (IsEntryDisabled(n)) return;  // swallowed
  event.Skip();
}

// ---- CDataItemPage ----

CDataItemPage::CDataItemPage(wxWindow* parent, CDataItem* item, BOOL allowGroupChange)
    : wxPanel(parent, IDD), m_item(item), m_bAllowGroupChange(allowGroupChange) {
  const int editWidth = DluToPixels(this, 110, 0).x;
  auto* grid = new wxFlexGridSizer(3, 6, 8);
  grid->AddGrowableCol(1);
  auto label = [&](UINT id) {
    grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(id)), 0, wxALIGN_CENTER_VERTICAL);
  };
  label(IDS_PAGE_GROUP);
  m_group = new wxChoice(this, IDC_GROUP, wxDefaultPosition, wxSize(editWidth, -1));
  grid->Add(m_group, 0, wxEXPAND);
  // Fills the third column, which has no button in this row; without it the next label would slip
  // into this row and shift all that follow.
  grid->AddSpacer(0);
  label(IDS_PAGE_SYMBOL);
  m_symbol = new wxTextCtrl(this, IDC_SYMBOL);
  m_symbol->SetMaxLength(50);
  grid->Add(m_symbol, 0, wxEXPAND);
  auto* symbolChar = new wxButton(this, IDC_SYMBOL_CHAR, WxStr(IDS_PAGE_SPECIAL_CHAR));
  grid->Add(symbolChar, 0);
  label(IDS_PAGE_UNIT);
  m_unit = new wxTextCtrl(this, IDC_UNIT);
  m_unit->SetMaxLength(32);
  grid->Add(m_unit, 0, wxEXPAND);
  auto* unitChar = new wxButton(this, IDC_UNIT_CHAR, WxStr(IDS_PAGE_SPECIAL_CHAR));
  grid->Add(unitChar, 0);
  label(IDS_PAGE_DESCRIPTION);
  m_description = new wxTextCtrl(this, IDC_DESCRIPTION);
  m_description->SetMaxLength(32);
  grid->Add(m_description, 0, wxEXPAND);
  grid->AddSpacer(0);

  auto* typeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, WxStr(IDS_PAGE_TYPE));
  // The list, the text and both panels are children of the static box, not of the page, since the
  // box surrounds them.
  wxWindow* boxWindow = typeBox->GetStaticBox();
  m_types = new CIconListBox(boxWindow, IDC_TYPES, wxDefaultPosition, DluToPixels(this, 60, 70));
  typeBox->Add(m_types, 0, wxEXPAND | wxALL, 6);
  // The explanation area: the text, or the number or formula panel in its place.
  auto* area = new wxBoxSizer(wxVERTICAL);
  m_explain = new wxStaticText(boxWindow, IDC_EXPLAIN, wxEmptyString, wxDefaultPosition,
                               wxSize(DluToPixels(this, 200, 0).x, -1));
  area->Add(m_explain, 0, wxEXPAND | wxALL, 8);
  m_number = new CDlgDINumber(boxWindow);
  area->Add(m_number, 0, wxEXPAND);
  m_calc = new CDlgDICalc(boxWindow, item);
  area->Add(m_calc, 1, wxEXPAND);
  typeBox->Add(area, 1, wxEXPAND);
  // The area keeps the size of the larger panel, so that switching the type
  // neither clips a panel nor resizes the sheet.
  area->SetMinSize(m_calc->GetBestSize());
  // The 16 is the 8-pixel border on both sides of the explanation text, so the wrapped text fits
  // the width of the formula panel.
  m_nExplainWidth = m_calc->GetBestSize().x - 16;

  auto* checks = new wxBoxSizer(wxHORIZONTAL);
  m_lock = new wxCheckBox(this, IDC_LOCKED, WxStr(IDS_PAGE_LOCKED));
  m_prompt = new wxCheckBox(this, IDC_PROMPT, WxStr(IDS_PAGE_PROMPT));
  checks->Add(m_lock, 0, wxRIGHT, 20);
  checks->Add(m_prompt, 0);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(typeBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(checks, 0, wxALL, 10);
  SetSizer(top);

  // Initialisation.
  const bool editable = IsDataEditable();
  // Worked out once for the column's state at opening. The formula part is kept in
  // m_bFormulaEditable, because OnTypeChanged sets the formula controls again at every switch and
  // must not enable them against it.
  const TGeneralPageEnabling enabling = GeneralPageEnabling(*item, editable, allowGroupChange != FALSE);
  m_bFormulaEditable = enabling.formula;
  m_number->GetDecimals()->Enable(enabling.numberDecimals);
  m_group->Enable(enabling.group);
  m_symbol->Enable(enabling.names);
  m_description->Enable(enabling.names);
  m_unit->Enable(enabling.names);
  symbolChar->Enable(enabling.names);
  unitChar->Enable(enabling.names);
  m_types->Enable(enabling.typeList);
  m_lock->Enable(enabling.lock);
  // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
  // typing.
  m_symbol->ChangeValue(ToWx(item->GetSymbol()));
  m_description->ChangeValue(ToWx(item->GetDescription()));
  m_unit->ChangeValue(ToWx(item->GetUnit()));
  m_lock->SetValue(item->IsLocked() != FALSE);
  m_prompt->SetValue(item->IsPromptInput() != FALSE);
  m_prompt->Enable(enabling.prompt);
  for (CDataGroup* group : theDataManager.GetGroups()) {
    // Each entry carries its group pointer as untyped client data, which the control does not own;
    // GetChosenGroup casts it back to the same type.
    const int index = m_group->Append(ToWx(group->GetName()), static_cast<void*>(group));
    if (group == item->GetGroup()) m_group->SetSelection(index);
  }
  // The order is fixed: an entry's index is used as the column's type code, both when the type is
  // selected below and when Apply stores the selection.
  for (UINT id : {IDS_TYPE_NUMBER, IDS_TYPE_TEXT, IDS_TYPE_EXPR, IDS_TYPE_TIME, IDS_TYPE_SENSOR})
    m_types->AddEntry(LoadStr(id));
  const unsigned disabled = DisabledTypeEntries(item->GetType());
  // Bit i of the mask greys entry i; a mask of 0x12, for example, disables entries 1 and 4 and
  // enables the other three.
  for (int i = 0; i < TYPE_ENTRY_COUNT; ++i) m_types->SetEntryDisabled(i, (disabled & (1u << i)) != 0);
  m_number->SetDecimalsValue(item->GetDecimals());
  m_calc->GetDecimals()->SetSelection(DecimalsEntry(item->GetDecimals()));
  // A type code without an entry of its own falls back to entry 0, so the list always starts with
  // a valid selection.
  m_nLastType = item->GetType() >= 0 && item->GetType() < TYPE_ENTRY_COUNT ? item->GetType() : 0;
  m_types->SetSelection(m_nLastType);
  // Called by hand to set up the panels for the initial type, as the list's event is bound only
  // below.
  OnTypeChanged();

  // Command events travel up the parent chain, so the page receives the selection event although
  // the list sits inside the static box.
  Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnTypeChanged(); }, IDC_TYPES);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSpecialChar(m_symbol); }, IDC_SYMBOL_CHAR);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSpecialChar(m_unit); }, IDC_UNIT_CHAR);
}

CDataGroup* CDataItemPage::GetChosenGroup() const {
  const int index = m_group->GetSelection();
  // Without a selection the column's present group stands, so callers need not handle a missing
  // choice.
  if (index == wxNOT_FOUND) return m_item->GetGroup();
  return static_cast<CDataGroup*>(m_group->GetClientData(static_cast<unsigned>(index)));
}

// Hands the new and the previous selection to TypeSwitch together with the bound sensor's type
// name and channel, then carries the returned view to the controls. Without a sensor the name
// stays empty and the channel is -1.
void CDataItemPage::OnTypeChanged() {
  IBoundSensor* sensor = m_item->GetSensor();
  std::string typeName;
  int channel = -1;
  if (sensor != nullptr) {
    typeName = sensor->GetTypeName();
    channel = sensor->GetChannelIndex();
  }
  const int selection = m_types->GetSelection();
  const TTypeView view = TypeSwitch(*m_item, selection, m_nLastType, typeName, channel);
  // The rule may answer with a different entry than the one clicked. The list is set to that
  // answer, and the answer is remembered, so the next switch starts from the entry really shown.
  if (view.selection != selection) m_types->SetSelection(view.selection);
  m_nLastType = view.selection;
  SetWrappedLabel(m_explain, ToWx(view.explanationText), m_nExplainWidth);
  m_explain->Show(view.explanation);
  m_number->Show(view.numberPanel);
  m_calc->Show(view.formulaPanel);
  // Showing a panel reloads it from the column. Decimals or a formula typed earlier but not yet
  // applied are replaced when the user switches away and back.
  if (view.numberPanel) m_number->SetDecimalsValue(m_item->GetDecimals());
  if (view.formulaPanel) {
    m_calc->GetDecimals()->SetSelection(DecimalsEntry(m_item->GetDecimals()));
    m_calc->GetFormula()->ChangeValue(ToWx(m_item->GetExpression()));
  }
  if (view.lockForced) m_lock->SetValue(true);
  m_lock->Enable(view.lockEnabled);
  // Only ever switches the list off; enabling it here could override what the constructor decided.
  if (!view.typeListEnabled) m_types->Enable(false);
  // Both the chosen type and the state at opening must allow input. The panel is enabled first,
  // then its two controls one by one.
  const bool formula = view.formulaEnabled && m_bFormulaEditable;
  m_calc->Enable(formula);
  m_calc->GetDecimals()->Enable(formula);
  m_calc->GetFormula()->Enable(formula);
  // Hidden controls take no room in a sizer, so the layout has to run after the Show calls above;
  // the parent then lays itself out around the page.
  Layout();
  if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
  if (GetParent() != nullptr) GetParent()->Layout();
}

// Checks the symbol first and the formula last, and stops at the first failure. The cleaned texts
// are left in m_strSymbol, m_strDescription and m_strUnit, from which Apply takes them.
BOOL CDataItemPage::ValidatePage() {
  const std::string symbol = FromWx(m_symbol->GetValue());
  // The symbol is checked against the group the column will end up in, which is its present one
  // unless the sheet allows a change.
  CDataGroup* target = m_bAllowGroupChange ? GetChosenGroup() : m_item->GetGroup();
  const TSymbolCheck check = CheckColumnSymbol(m_item, symbol, target);
  if (check.stringId != 0) {
    Refuse(m_symbol, check.stringId);
    return FALSE;
  }
  m_strSymbol = check.symbol;
  m_strDescription = Trim(FromWx(m_description->GetValue()));
  m_strUnit = Trim(FromWx(m_unit->GetValue()));
  // Locked or recording, the formula is not applied, so not checked.
  if (m_calc->IsShown() && IsDataEditable()) return m_calc->CheckExpression();
  return TRUE;
}

BOOL CDataItemPage::Apply() {
  // Validating here as well refreshes the member texts used below, so Apply does not depend on the
  // caller having validated first.
  if (!ValidatePage()) return FALSE;
  TGeneralPageValues values;
  // Null stands for a sheet that offers no change of group.
  values.group = m_bAllowGroupChange ? GetChosenGroup() : nullptr;
  values.symbol = m_strSymbol;
  values.description = m_strDescription;
  values.unit = m_strUnit;
  // No selection counts as entry 0, the number type.
  values.type = m_types->GetSelection() >= 0 ? m_types->GetSelection() : 0;
  values.locked = m_lock->GetValue();
  values.prompt = m_prompt->GetValue();
  // The formula panel's list holds entries that have to be converted to decimals. Every other type
  // takes the number panel's value, which the constructor filled from the column even if that
  // panel was never shown.
  values.decimals = values.type == DT_EXPR ? DecimalsFromEntry(m_calc->GetDecimals()->GetSelection())
                                           : m_number->GetDecimalsValue();
  values.expression = FromWx(m_calc->GetFormula()->GetValue());
  std::string error;
  if (!ApplyGeneralPage(*m_item, values, m_bAllowGroupChange != FALSE, IsDataEditable(), &error)) {
    // The panel's check passed; the value type still refused the text.
    ShowMessageText(error, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return TRUE;
}

void CDataItemPage::InsertSpecialChar(wxTextCtrl* edit, const std::string& text) {
  // Without a selection both positions equal the caret, so Replace becomes a plain insertion: with
  // 2 and 2 nothing is removed and the text goes in after the second character.
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  edit->Replace(from, to, ToWx(text));
  edit->SetFocus();
}

void CDataItemPage::OnSpecialChar(wxTextCtrl* edit) {
  CDlgInsertSymbol dialog(this);
  // Cancelling, or confirming without a choice, leaves the edit and its selection untouched.
  if (dialog.ShowModal() == wxID_OK && !dialog.GetChosen().empty())
    InsertSpecialChar(edit, dialog.GetChosen());
}

// ---- Point style icons ----

wxBitmap DrawPointStyleIcon(int style, const wxColour& colour) {
  // Draws on a white 16 x 16 square. Most shapes come in pairs that share one outline and differ
  // only in the brush: circle 2 and 10, square 3 and 11, upward triangle 4 and 14, downward
  // triangle 12 and 16, diamond 5 and 15.
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(colour, 1));
  // The first style of each pair is filled. Style 6 consists of lines only, so the brush makes no
  // difference to it.
  const bool filled = style == 2 || style == 3 || style == 4 || style == 5 || style == 12 || style == 6;
  dc.SetBrush(filled ? wxBrush(colour) : *wxTRANSPARENT_BRUSH);
  const wxPoint up[] = {{8, 2}, {14, 13}, {2, 13}};
  const wxPoint down[] = {{2, 3}, {14, 3}, {8, 14}};
  const wxPoint diamond[] = {{8, 1}, {14, 8}, {8, 15}, {2, 8}};
  switch (style) {
    case 2: case 10: dc.DrawCircle(8, 8, 5); break;
    case 3: case 11: dc.DrawRectangle(3, 3, 11, 11); break;
    case 4: case 14: dc.DrawPolygon(3, up); break;
    case 12: case 16: dc.DrawPolygon(3, down); break;
    case 5: case 15: dc.DrawPolygon(4, diamond); break;
    case 6:
      // DrawLine leaves out its end point, so a line from 1 to 16 covers pixels 1 to 15 and is
      // centred on 8.
      dc.DrawLine(8, 1, 8, 16);
      dc.DrawLine(1, 8, 16, 8);
      dc.DrawLine(3, 3, 14, 14);
      dc.DrawLine(13, 3, 2, 14);
      break;
    case 7: dc.DrawLine(8, 2, 8, 15); break;
    case 8: dc.DrawLine(2, 8, 15, 8); break;
    case 9:
      dc.DrawLine(8, 2, 8, 15);
      dc.DrawLine(2, 8, 15, 8);
      break;
    case 13:
      dc.DrawLine(3, 3, 14, 14);
      dc.DrawLine(13, 3, 2, 14);
      break;
    // Style 1 ends here and stays an empty white square, as does any number without a shape.
    default: break;  // blank
  }
  // The bitmap has to be released from the DC before others may use it.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// ---- CDataItemViewPage ----

CDataItemViewPage::CDataItemViewPage(wxWindow* parent, CDataItem* item, int)
    : wxPanel(parent, IDD), m_item(item) {
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  auto label = [&](UINT id) {
    grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(id)), 0, wxALIGN_CENTER_VERTICAL);
  };
  label(IDS_PAGE_FOREGROUND);
  m_fore = new wxColourPickerCtrl(this, IDC_FOREGROUND, ToColour(item->GetColor()));
  grid->Add(m_fore, 0);
  label(IDS_PAGE_BACKGROUND);
  m_back = new wxColourPickerCtrl(this, IDC_BACKGROUND, ToColour(item->GetBackColor()));
  grid->Add(m_back, 0);
  label(IDS_PAGE_POINT_STYLE);
  m_pointStyle = new CIconCombo(this, IDC_POINT_STYLE, wxDefaultPosition,
                                wxSize(DluToPixels(this, 90, 0).x, -1));
  grid->Add(m_pointStyle, 0);
  label(IDS_PAGE_POINT_SIZE);
  m_pointSize = new wxChoice(this, IDC_POINT_SIZE);
  grid->Add(m_pointSize, 0);
  // The face, size and bold controls are kept hidden; they hand back the
  // column's font as it is.
  m_font = new CFontCombo(this, IDC_FONT);
  m_fontSize = new wxChoice(this, IDC_FONT_SIZE);
  m_bold = new wxCheckBox(this, IDC_BOLD, wxEmptyString);
  m_font->Hide();
  m_fontSize->Hide();
  m_bold->Hide();
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 12);
  SetSizer(top);

  m_font->FillFonts();
  const int face = m_font->FindString(ToWx(item->GetFontFace()));
  // A face missing from the list gives wxNOT_FOUND and so leaves the combo without a selection,
  // which Apply recognises.
  m_font->SetSelection(face);
  // The standard sizes go in before SelectNumber looks for the column's own; on an empty list it
  // would append that size and the loop would then add it a second time.
  for (int size : FontSizeEntries()) m_fontSize->Append(wxString::Format("%d", size));
  SelectNumber(m_fontSize, item->GetFontSize());
  m_bold->SetValue(item->IsBold() != FALSE);
  const wxColour black(0, 0, 0);
  for (const TPointStyleEntry& entry : PointStyles()) {
    const int index = m_pointStyle->Append(WxStr(entry.textId));
    m_pointStyle->SetItemIcon(index, entry.iconId);
    // Without the icon file the picture is drawn.
    if (!m_pointStyle->HasItemIcon(index)) m_pointStyle->SetItemBitmap(index, DrawPointStyleIcon(entry.style, black));
  }
  const int style = item->GetPointStyle();
  // Index and style differ by one: style 5 selects index 4, and Apply adds the 1 again. This
  // relies on PointStyles listing the styles in order from 1. A style outside 1 to 16 selects
  // nothing.
  m_pointStyle->SetSelection(style >= 1 && style <= 16 ? style - 1 : wxNOT_FOUND);
  for (int size : PointSizeEntries()) m_pointSize->Append(wxString::Format("%d", size));
  SelectNumber(m_pointSize, item->GetPointSize());
}

// Writes straight to the column without any check or way to refuse, so the sheet calls it only
// once the general page has been applied.
void CDataItemViewPage::Apply() {
  m_item->SetColor(ToColorRef(m_fore->GetColour()));
  m_item->SetBackColor(ToColorRef(m_back->GetColour()));
  // A face the system does not list keeps the column's face.
  const int faceIndex = m_font->GetSelection();
  const std::string face = faceIndex != wxNOT_FOUND ? FromWx(m_font->GetString(static_cast<unsigned>(faceIndex)))
                                                    : m_item->GetFontFace();
  m_item->SetFont(face, NumberOf(m_fontSize, m_item->GetFontSize()), m_bold->GetValue() ? TRUE : FALSE);
  // Without a selection the column keeps its style, so a style the list could not show survives OK
  // unchanged.
  const int style = m_pointStyle->GetSelection() != wxNOT_FOUND ? m_pointStyle->GetSelection() + 1
                                                                : m_item->GetPointStyle();
  m_item->SetPointStyle(style, NumberOf(m_pointSize, m_item->GetPointSize()));
}

// ---- The sheet ----

CColumnPropertySheet::CColumnPropertySheet(wxWindow* parent, const wxString& title, CDataItem* item,
                                           BOOL allowGroupChange)
    : wxDialog(parent, wxID_ANY, title) {
  // Set before the pages are created, because child windows take over the parent's font at
  // creation.
  SetFont(DialogFont());
  m_book = new wxNotebook(this, wxID_ANY);
  // The notebook is the parent of both pages and destroys them; the members are plain pointers for
  // access.
  m_general = new CDataItemPage(m_book, item, allowGroupChange);
  m_view = new CDataItemViewPage(m_book, item);
  m_book->AddPage(m_general, WxStr(IDS_PAGE_GENERAL), true);
  m_book->AddPage(m_view, WxStr(IDS_PAGE_DISPLAY));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_book, 1, wxEXPAND | wxALL, 8);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CColumnPropertySheet::OnOK, this, wxID_OK);
  CentreOnParent();
}

void CColumnPropertySheet::OnOK(wxCommandEvent&) {
  if (!m_general->ValidatePage()) {
    // Brings the general page to the front, since OK can be pressed on the display page, where the
    // refused field is out of sight.
    m_book->SetSelection(0);
    return;
  }
  // Can still fail after a passed validation, when the column refuses the formula. The dialog then
  // stays open too.
  if (!m_general->Apply()) {
    m_book->SetSelection(0);
    return;
  }
  // Comes last because it cannot fail: while the general page is refused, no display setting has
  // been changed.
  m_view->Apply();
  CloseWith(this, wxID_OK);
}

// ---- The sheets' entry points ----

BOOL ShowItemProperties(CDataItem* item, wxWindow* parent) {
  if (item == nullptr) return FALSE;
  const std::string title = FormatString(LoadStr(IDS_COLUMN_SHEET_TITLE).c_str(), item->GetSymbol().c_str());
  // FALSE keeps an existing column in its group: the page checks the symbol there and hands no new
  // group to the rules.
  CColumnPropertySheet sheet(parent, ToWx(title), item, FALSE);
  return sheet.ShowModal() == wxID_OK ? TRUE : FALSE;
}

BOOL NewItemDialog(CDataGroup* group, wxWindow* parent) {
  // Without a given group the new column starts in the live group.
  if (group == nullptr) group = theDataManager.GetLiveGroup();
  // The column belongs to this function until AddItem takes it over; on Cancel the early return
  // destroys it and no group has seen it.
  auto item = std::make_unique<CDataItem>(group, DT_NUMBER);
  int answer = wxID_CANCEL;
  {
    // The inner block destroys the sheet before the column is handed on, as both pages hold a
    // plain pointer to it.
    CColumnPropertySheet sheet(parent, WxStr(IDS_NEW_COLUMN), item.get(), TRUE);
    answer = sheet.ShowModal();
  }
  if (answer != wxID_OK) return FALSE;
  // Asked from the column, not taken from the parameter, because the sheet lets the user choose
  // another group. It must be read before the move, which leaves item empty.
  CDataGroup* target = item->GetGroup();
  target->AddItem(std::move(item), 0);
  return TRUE;
}
