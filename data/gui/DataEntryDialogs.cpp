/*
 * Builds three small input windows for column data from wx controls and hands the typed text to
 * rule functions that check it. In the create-data dialog and the hand-entry dialog, pressing OK
 * sends the raw texts through a checker. A rejected entry shows the message, puts the focus on the
 * offending edit and leaves the dialog open, while an accepted one closes it with wxID_OK. The
 * number panel has no OK of its own and only converts between a decimals value and a choice
 * position.
 */
#include "data/gui/DataEntryDialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/valnum.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/ColumnPageRules.h"
#include "data/DataDialogRules.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"

// Adds one character at a time and measures the growing line with the label's current font, so the
// font has to be set before the call. With room for four characters, "ab cd" overflows at "d" and
// breaks at the blank into "ab" and "cd", and the blank is dropped. "abcde" has no blank and
// breaks into "abcd" and "e".
void SetWrappedLabel(wxStaticText* label, const wxString& text, int width) {
  wxString out, line;
  for (wxUniChar ch : text) {
    if (ch == '\n') {
      out += line + "\n";
      line.clear();
      continue;
    }
    line += ch;
    // Closing punctuation stays at the end of the line it closes.
    static const wxString kClosing = wxString::FromUTF8("，。；：！？、）”,.;:!?)");
    // A single character stays even if it is wider than `width`, so no empty line is written.
    // Closing punctuation may overrun the width; the break then comes with the next ordinary
    // character.
    if (line.length() < 2 || kClosing.Find(ch) != wxNOT_FOUND || label->GetTextExtent(line).x <= width)
      continue;
    const int blank = line.Find(' ', true);
    // A blank at position 0 does not count, since breaking there would put out an empty line.
    if (blank > 0) {
      out += line.Left(static_cast<size_t>(blank)) + "\n";
      line = line.Mid(static_cast<size_t>(blank) + 1);
    } else {
      out += line.Left(line.length() - 1) + "\n";
      line = line.Right(1);
    }
  }
  // The last line is still in `line`, because the loop writes a line out only when it breaks.
  label->SetLabel(out + line);
}

// ---- CDecimalEdit ----

CDecimalEdit::CDecimalEdit(wxWindow* parent, wxWindowID id, int decimals, const wxSize& size, long style)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, size, style), m_nDecimals(decimals) {
  SetDecimals(decimals);
}

// Swaps the validator to match the decimals: a floating-point one above 0, an integer one for 0 or
// less. Both get a null value pointer, so they only filter the typing and store no number
// anywhere. The text is kept across the swap, and ChangeValue sends no text event.
void CDecimalEdit::SetDecimals(int decimals) {
  m_nDecimals = decimals;
  const wxString text = GetValue();
  if (decimals > 0) {
    wxFloatingPointValidator<double> v(decimals, nullptr, wxNUM_VAL_NO_TRAILING_ZEROES);
    SetValidator(v);
  } else {
    wxIntegerValidator<long> v(nullptr);
    SetValidator(v);
  }
  ChangeValue(text);
}

double CDecimalEdit::GetNumber() const { return ParseValue(FromWx(GetValue())); }

// ---- CDlgCreateData ----

CDlgCreateData::CDlgCreateData(CDataItem* target, wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_CREATE_CAPTION)), m_target(target) {
  // Set before anything is created or measured: the children inherit this font, and the label
  // widths below are measured with it.
  SetFont(DialogFont());
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_CREATE_RULE)), 0, wxALIGN_CENTER_VERTICAL);
  m_rule = new wxChoice(this, IDC_RULE);
  // The positions in this choice serve as the mode values: the saved type is selected by index and
  // GetSelection is compared with CREATE_CONSTANT, so the order must match those constants.
  m_rule->Append(WxStr(IDS_CREATE_RULE_SEQUENCE));
  m_rule->Append(WxStr(IDS_CREATE_RULE_CONSTANT));
  grid->Add(m_rule, 0, wxEXPAND);
  const int width = DluToPixels(this, 90, 0).x;
  // The labels are as wide as the widest of the five texts they take.
  int labelWidth = 0;
  for (UINT id : {IDS_CREATE_START, IDS_CREATE_END, IDS_CREATE_STEP, IDS_CREATE_NUMBER, IDS_CREATE_ROWS})
    labelWidth = std::max(labelWidth, GetTextExtent(WxStr(id)).x);
  for (int i = 0; i < 3; ++i) {
    // Created empty; OnRuleChanged fills in the texts for the selected rule.
    m_labels[i] = new wxStaticText(this, IDC_FIRST_LABEL + i, wxEmptyString, wxDefaultPosition,
                                   wxSize(labelWidth + 4, -1));
    m_edits[i] = new CDecimalEdit(this, IDC_FIRST + i, 6, wxSize(width, -1));
    grid->Add(m_labels[i], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_edits[i], 0, wxEXPAND);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizer(top);

  const TCreateDataEntries last = LoadCreateDataEntries();
  m_rule->SetSelection(last.type);
  m_edits[0]->ChangeValue(ToWx(last.item1));
  m_edits[1]->ChangeValue(ToWx(last.item2));
  m_edits[2]->ChangeValue(ToWx(last.item3));
  // Setting the selection from code sends no choice event, so the labels, decimals and size are
  // brought in line with the loaded rule by hand. The sizer is already set, which the resizing
  // needs.
  OnRuleChanged();
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnRuleChanged(); }, IDC_RULE);
  Bind(wxEVT_BUTTON, &CDlgCreateData::OnOK, this, wxID_OK);
}

void CDlgCreateData::OnRuleChanged() {
  // Anything but the constant rule, including no selection (-1), counts as the sequence rule.
  const int mode = m_rule->GetSelection() == CREATE_CONSTANT ? CREATE_CONSTANT : CREATE_SEQUENCE;
  const int d = m_target != nullptr ? CreateDataDecimals(*m_target) : 6;
  const TCreateDataLabels labels = CreateDataLabels(mode);
  m_labels[0]->SetLabel(WxStr(labels.first));
  m_labels[1]->SetLabel(WxStr(labels.second));
  // A step text id of 0 means the rule has no step; the third line is then hidden but keeps its
  // text for a switch back.
  if (labels.step != 0) m_labels[2]->SetLabel(WxStr(labels.step));
  m_labels[2]->Show(labels.step != 0);
  m_edits[2]->Show(labels.step != 0);
  m_edits[0]->SetDecimals(d);
  // For a constant the second entry is a row count, so it takes whole numbers only.
  m_edits[1]->SetDecimals(mode == CREATE_CONSTANT ? 0 : d);
  m_edits[2]->SetDecimals(d);
  // The dialog grows and shrinks with the step line, so nothing is clipped.
  if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
  Layout();
}

void CDlgCreateData::OnOK(wxCommandEvent&) {
  const int mode = m_rule->GetSelection() == CREATE_CONSTANT ? CREATE_CONSTANT : CREATE_SEQUENCE;
  TCreateDataNumbers numbers;
  // The raw texts are checked, not GetNumber, and the parsed numbers come back in `numbers`. A
  // stringId of 0 means all entries passed.
  const TCreateDataCheck check = CheckCreateDataEntries(mode, FromWx(m_edits[0]->GetValue()),
                                                        FromWx(m_edits[1]->GetValue()),
                                                        FromWx(m_edits[2]->GetValue()), &numbers);
  if (check.stringId != 0) {
    ShowMessageText(check.message, MB_OK | MB_ICONERROR);
    CDecimalEdit* focus = check.focus == ECreateField::Start     ? m_edits[0]
                          : check.focus == ECreateField::Step ? m_edits[2]
                                                              : m_edits[1];
    focus->SetFocus();
    focus->SelectAll();
    return;
  }
  // The result members are written only after the check has passed, so after a rejected OK they
  // keep their former values.
  m_nMode = mode;
  m_dStart = numbers.start;
  m_dEnd = numbers.endOrCount;
  m_dStep = numbers.step;
  // Saved as typed text rather than as numbers, so the next dialog opens with the same wording.
  TCreateDataEntries entries;
  entries.type = mode;
  entries.item1 = FromWx(m_edits[0]->GetValue());
  entries.item2 = FromWx(m_edits[1]->GetValue());
  entries.item3 = FromWx(m_edits[2]->GetValue());
  SaveCreateDataEntries(entries);
  CloseWith(this, wxID_OK);
}

wxSizer* DecimalsLine(wxWindow* parent, UINT labelId, int choiceId, wxChoice** choice) {
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  line->Add(new wxStaticText(parent, wxID_STATIC, WxStr(labelId)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  *choice = new wxChoice(parent, choiceId);
  // Positions 0 to 6 equal the number of decimals, and the automatic entry follows at position 7.
  for (int i = 0; i <= 6; ++i) (*choice)->Append(wxString::Format("%d", i));
  (*choice)->Append(WxStr(IDS_DECIMALS_AUTO));
  line->Add(*choice, 0);
  return line;
}

// ---- CDlgDINumber ----

CDlgDINumber::CDlgDINumber(wxWindow* parent) : wxPanel(parent, IDD) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(DecimalsLine(this, IDS_NUMBER_DECIMALS, IDC_DECIMALS, &m_decimals), 0, wxALL, 8);
  auto* text = new wxStaticText(this, wxID_STATIC, wxEmptyString);
  // Wrapped before SetSizerAndFit, so that the panel's height includes the added lines.
  SetWrappedLabel(text, WxStr(IDS_NUMBER_EXPLAIN), DluToPixels(this, 180, 0).x);
  top->Add(text, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
}

void CDlgDINumber::SetDecimalsValue(int decimals) { m_decimals->SetSelection(DecimalsEntry(decimals)); }

int CDlgDINumber::GetDecimalsValue() const { return DecimalsFromEntry(m_decimals->GetSelection()); }

// ---- CDlgInputItem ----

CDlgInputItem::CDlgInputItem(int row, wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_INPUT_CAPTION)), m_nRow(row) {
  SetFont(DialogFont());
  Bind(wxEVT_BUTTON, &CDlgInputItem::OnOK, this, wxID_OK);
}

bool CDlgInputItem::Prepare() {
  // Run this once per dialog: every successful run creates new controls and appends to m_edits.
  // OnOK depends on m_edits[i] belonging to m_columns[i].
  m_columns = CollectPromptColumns(theDataManager.GetLiveGroup());
  if (!NeedsHandEntry(m_columns, m_nRow)) return false;
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  const wxSize editSize(DluToPixels(this, 80, 0).x, -1);
  const long style = wxBORDER_SUNKEN | wxTAB_TRAVERSAL | wxTE_RIGHT;
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    CDataItem* c = m_columns[i];
    grid->Add(new wxStaticText(this, wxID_ANY, ToWx(c->GetCaption())), 0, wxALIGN_CENTER_VERTICAL);
    wxTextCtrl* edit = nullptr;
    // The ids run on from 1146 (1046 + 100), one per column.
    const int id = IDC_TEMPLATE_EDIT + 100 + static_cast<int>(i);
    // Text columns take any input, a negative decimals setting gets the general number edit, and
    // the rest are limited to their own decimals.
    if (c->GetType() == DT_TEXT)
      edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, editSize, style);
    else if (c->GetDecimals() < 0)
      edit = new CNumberEdit(this, id, wxEmptyString, wxDefaultPosition, editSize, style);
    else
      edit = new CDecimalEdit(this, id, c->GetDecimals(), editSize, style);
    // The line starts with the column's value, so accepting an untouched
    // line keeps what is there.
    edit->ChangeValue(ToWx(HandEntryText(c, m_nRow)));
    grid->Add(edit, 0, wxEXPAND);
    m_edits.push_back(edit);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  CentreOnParent();
  if (!m_edits.empty()) m_edits.front()->SetFocus();
  return true;
}

int CDlgInputItem::ShowModal() {
  // The caller gets the same wxID_OK whether nothing had to be asked or the user accepted the
  // entries.
  if (!Prepare()) return wxID_OK;
  return wxDialog::ShowModal();
}

void CDlgInputItem::OnOK(wxCommandEvent&) {
  std::vector<std::string> texts;
  for (wxTextCtrl* e : m_edits) texts.push_back(FromWx(e->GetValue()));
  std::string message;
  // Returns the index of the rejected column, which is also the index of its edit, or a negative
  // number when the entries are accepted.
  const int bad = ApplyHandEntry(m_columns, m_nRow, texts, &message);
  if (bad >= 0) {
    ShowMessageText(message, MB_OK | MB_ICONERROR);
    m_edits[bad]->SetFocus();
    m_edits[bad]->SelectAll();
    return;
  }
  CloseWith(this, wxID_OK);
}
