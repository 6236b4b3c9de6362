/*
 * Builds the formula panel and the symbol picker and joins their controls to the parser, the menus
 * and the symbol grid. In the panel, a menu choice goes through OnMenuCommand to InsertText, which
 * writes at the selection saved when the edit last lost the focus. The menu builders keep the
 * lists that OnMenuCommand later indexes by command id, so a menu must be built before its
 * commands mean anything. In the picker, the range list steers the grid, and the grid reports each
 * choice back by a window message.
 */
#include "data/gui/FormulaDialogs.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/ColumnPageRules.h"
#include "data/DataItem.h"
#include "data/gui/DataEntryDialogs.h"
#include "platform/afx/Format.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/WindowMessage.h"

// ---- CDlgDICalc ----

CDlgDICalc::CDlgDICalc(wxWindow* parent, CDataItem* item) : wxPanel(parent, IDD), m_item(item) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(DecimalsLine(this, IDS_CALC_DECIMALS, IDC_DECIMALS, &m_decimals), 0, wxALL, 8);
  top->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_CALC_EXPRESSION)), 0, wxLEFT | wxRIGHT, 8);
  m_edit = new wxTextCtrl(this, IDC_FORMULA, wxEmptyString, wxDefaultPosition,
                          wxSize(DluToPixels(this, 200, 0).x, DluToPixels(this, 0, 40).y), wxTE_MULTILINE);
  // The edit takes what the parser takes: what is typed or pasted beyond
  // it is cut at once (the toolkit's own limit is for one-line edits only,
  // and laying out a pasted line of 100,000 characters froze the window),
  // and the user is told.
  // A paste is cut before it reaches the edit.
  m_edit->Bind(wxEVT_TEXT_PASTE, [this](wxClipboardTextEvent& e) {
    std::string text;
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
        text = FromWx(data.GetText());
      wxTheClipboard->Close();
    }
    long from = 0, to = 0;
    m_edit->GetSelection(&from, &to);
    // The selected characters count as free because the paste replaces them. If the text is 10
    // characters short of the limit and 4 are selected, 14 fit.
    const long room = CExprParser::kMaxFormulaChars - (m_edit->GetLastPosition() - (to - from));
    const wxString pasted = ToWx(text);
    // Skipping the event lets the edit do its own paste. Without the skip that paste is
    // suppressed, and the shortened text below takes its place.
    if (static_cast<long>(pasted.length()) <= room) {
      e.Skip();
      return;
    }
    // The room is negative while an overlong text still waits for its cut. Without the lower bound
    // of 0, the conversion to an unsigned size would turn it into a huge count and let the whole
    // paste in.
    m_edit->WriteText(pasted.Left(static_cast<std::size_t>(std::max(room, 0L))));
    ShowMessageText(FormatString(LoadStr(IDS_FORMULA_CUT).c_str(), CExprParser::kMaxFormulaChars),
                    MB_OK | MB_ICONWARNING);
  });
  // Any other way in (a text dropped on the edit) is cut once the change
  // is done: the toolkit's buffer must not change while it reports one.
  m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    // One cut is queued at a time. Further changes before it runs are covered by it, because it
    // measures the text afresh, so the user gets one message and not several.
    if (m_bCutPending || m_edit->GetLastPosition() <= CExprParser::kMaxFormulaChars) return;
    m_bCutPending = true;
    CallAfter([this] {
      // The flag is cleared first so that a later change can queue a new cut. Remove raises a text
      // event of its own, but the text is then within the limit and that event queues nothing.
      m_bCutPending = false;
      const long last = m_edit->GetLastPosition();
      if (last <= CExprParser::kMaxFormulaChars) return;
      m_edit->Remove(CExprParser::kMaxFormulaChars, last);
      m_edit->SetInsertionPointEnd();
      ShowMessageText(FormatString(LoadStr(IDS_FORMULA_CUT).c_str(), CExprParser::kMaxFormulaChars),
                      MB_OK | MB_ICONWARNING);
    });
  });
  top->Add(m_edit, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_INSERT_FUNCTION, WxStr(IDS_CALC_INSERT_FUNCTION)), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, IDC_INSERT_COLUMN, WxStr(IDS_CALC_INSERT_COLUMN)), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, IDC_EXAMPLE, WxStr(IDS_CALC_EXAMPLE)), 0);
  top->Add(buttons, 0, wxLEFT | wxRIGHT, 8);
  auto* text = new wxStaticText(this, wxID_STATIC, wxEmptyString);
  SetWrappedLabel(text, WxStr(IDS_CALC_EXPLAIN), DluToPixels(this, 200, 0).x);
  top->Add(text, 0, wxALL, 8);
  SetSizerAndFit(top);
  if (m_item != nullptr) {
    // ChangeValue raises no text event, unlike SetValue, so loading the column's formula does not
    // start the length check.
    m_edit->ChangeValue(ToWx(m_item->GetExpression()));
    m_decimals->SetSelection(DecimalsEntry(m_item->GetDecimals()));
  }
  m_parser.DefineItemVars(m_item);
  // The selection is remembered when the edit loses the focus: the menus
  // take it away before their entry is inserted.
  m_edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    m_edit->GetSelection(&m_selStart, &m_selEnd);
    e.Skip();
  });
  Bind(wxEVT_BUTTON, &CDlgDICalc::OnFunctionButton, this, IDC_INSERT_FUNCTION);
  Bind(wxEVT_BUTTON, &CDlgDICalc::OnColumnButton, this, IDC_INSERT_COLUMN);
  Bind(wxEVT_BUTTON, &CDlgDICalc::OnExample, this, IDC_EXAMPLE);
  // Bound without an id, so commands from both popup menus arrive here and OnMenuCommand tells
  // them apart by id range.
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(e.GetId()); });
}

CDlgDICalc::~CDlgDICalc() { m_parser.ForgetVariables(); }

// On failure the whole formula is left focused and selected, so the page can stay open and the
// next key typed replaces the text.
BOOL CDlgDICalc::CheckExpression() {
  std::string error;
  if (CheckFormulaText(m_parser, m_item, FromWx(m_edit->GetValue()), &error)) return TRUE;
  ShowMessageText(error, MB_OK | MB_ICONERROR);
  m_edit->SetFocus();
  m_edit->SelectAll();
  return FALSE;
}

// An empty remembered selection inserts at the caret. The placeholder search covers the whole
// formula, not just the new text, so one left from an earlier insertion may be selected. The final
// selection is remembered again: with a placeholder at position 4 of length 1, it is 4 to 5, and
// the next menu choice replaces exactly that placeholder.
void CDlgDICalc::InsertText(const std::string& text) {
  m_edit->SetFocus();
  m_edit->SetSelection(m_selStart, m_selEnd);
  m_edit->WriteText(ToWx(text));
  long start = 0, length = 0;
  if (FindFormulaPlaceholder(FromWx(m_edit->GetValue()), start, length)) {
    m_edit->SetSelection(start, start + length);
    m_edit->ShowPosition(start);
  }
  m_edit->GetSelection(&m_selStart, &m_selEnd);
}

wxMenu* CDlgDICalc::GetFunctionMenu() {
  // Built once and kept for the panel's life. Entry i has the id FORMULA_FUNCTION_ID_FIRST + i, so
  // the order of m_functions must not change afterwards.
  if (!m_functionMenu) {
    m_functionMenu = std::make_unique<wxMenu>();
    m_functions = m_parser.GetFunctionMenuTexts();
    for (std::size_t i = 0; i < m_functions.size(); ++i)
      m_functionMenu->Append(FORMULA_FUNCTION_ID_FIRST + static_cast<int>(i), ToWx(m_functions[i].second));
  }
  return m_functionMenu.get();
}

const std::vector<TFormulaColumnEntry>& CDlgDICalc::BuildColumnMenu(wxMenu& menu) {
  // Fetched anew for each menu. The list outlives the menu because OnMenuCommand takes the column
  // from it, using the id's distance from FORMULA_COLUMN_ID_FIRST as the index; the entries' ids
  // must therefore follow the list order.
  m_columns = BuildFormulaColumnMenu(m_item);
  for (const TFormulaColumnEntry& e : m_columns) menu.Append(e.id, ToWx(e.text));
  return m_columns;
}

void CDlgDICalc::OnMenuCommand(int id) {
  if (id >= FORMULA_COLUMN_ID_FIRST && id < FORMULA_COLUMN_ID_FIRST + FORMULA_COLUMN_ID_COUNT) {
    const std::size_t n = static_cast<std::size_t>(id - FORMULA_COLUMN_ID_FIRST);
    // An id inside the column range but past the end of the list inserts nothing.
    // FORMULA_COLUMN_ID_FIRST + 2 needs at least three entries and takes m_columns[2].
    if (n < m_columns.size()) InsertText(FormulaColumnInsertText(m_columns[n].column));
    return;
  }
  const int n = id - FORMULA_FUNCTION_ID_FIRST;
  if (n >= 0 && n < static_cast<int>(m_functions.size()))
    InsertText(FormulaFunctionInsertText(m_functions[n].second));
}

void CDlgDICalc::OnFunctionButton(wxCommandEvent&) {
  wxWindow* button = FindWindow(IDC_INSERT_FUNCTION);
  const wxRect r = button->GetRect();
  PopupMenu(GetFunctionMenu(), wxPoint(r.GetRight(), r.GetTop()));
}

void CDlgDICalc::OnColumnButton(wxCommandEvent&) {
  // The menu can live on the stack because PopupMenu returns only after it has closed and the
  // choice has been handled.
  wxMenu menu;
  BuildColumnMenu(menu);
  wxWindow* button = FindWindow(IDC_INSERT_COLUMN);
  const wxRect r = button->GetRect();
  PopupMenu(&menu, wxPoint(r.GetRight(), r.GetTop()));
}

void CDlgDICalc::OnExample(wxCommandEvent&) {
  std::unique_ptr<wxDialog> dlg(CreateFormulaExamples(this));
  dlg->ShowModal();
}

// If the picture cannot be loaded, the window still opens with just its button.
wxDialog* CreateFormulaExamples(wxWindow* parent) {
  auto* dlg = new wxDialog(parent, IDD_FORMULA_EXAMPLES, WxStr(IDS_CALC_EXAMPLE_CAPTION));
  dlg->SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  const wxBitmap bitmap = LoadResourceBitmap(IDB_FORMULA_EXAMPLES);
  if (bitmap.IsOk()) top->Add(new wxStaticBitmap(dlg, IDB_FORMULA_EXAMPLES, bitmap), 0, wxALL, 8);
  auto* ok = new wxButton(dlg, wxID_OK, WxStr(IDS_BUTTON_OK));
  ok->SetDefault();
  top->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  dlg->SetSizerAndFit(top);
  dlg->CentreOnParent();
  return dlg;
}

// ---- CDlgInsertSymbol ----

CDlgInsertSymbol::CDlgInsertSymbol(wxWindow* parent) : wxDialog(parent, IDD, WxStr(IDS_SYMBOL_CAPTION)) {
  SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_SYMBOL_FONT)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 24);
  m_subset = new wxChoice(this, IDC_SUBSET);
  head->Add(m_subset, 1);
  top->Add(head, 0, wxEXPAND | wxALL, 8);
  m_grid = new CSymbolGrid(-1, -1, this);
  m_grid->SetCharFont(MakeFont(24, 400, CjkSansFace()));
  m_grid->Create(0, 0, this, IDC_GRID);
  top->Add(m_grid, 0, wxLEFT | wxRIGHT, 8);
  auto* foot = new wxBoxSizer(wxHORIZONTAL);
  foot->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_SYMBOL_CODE)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  m_code = new wxTextCtrl(this, IDC_CODE, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_READONLY);
  foot->Add(m_code, 0, wxRIGHT, 16);
  foot->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, WxStr(IDS_SYMBOL_INSERT));
  ok->SetDefault();
  foot->Add(ok, 0, wxRIGHT, 8);
  foot->Add(new wxButton(this, wxID_CANCEL, WxStr(IDS_BUTTON_CANCEL)));
  top->Add(foot, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  m_grid->FillRangeCombo(*m_subset);
  // SetSelection raises no choice event, so the grid is told the first range directly. An empty
  // list leaves the grid without a selected range.
  if (m_subset->GetCount() > 0) {
    m_subset->SetSelection(0);
    m_grid->SelectRange(FromWx(m_subset->GetString(0)));
  }
  m_subset->Bind(wxEVT_CHOICE,
                 [this](wxCommandEvent&) { m_grid->SelectRange(FromWx(m_subset->GetStringSelection())); });
  Bind(EVT_WINDOW_MESSAGE, &CDlgInsertSymbol::OnGridMessage, this);
}

// The message packs the cell into one value, row in the low 16 bits and column in the next 16:
// 0x00030002 means row 2, column 3. Text and code are set together or cleared together, so
// GetChosen never keeps an earlier symbol after an empty cell is picked. The code is padded to
// four hex digits, 0x41 showing as 0041.
void CDlgInsertSymbol::OnGridMessage(CWindowMessageEvent& event) {
  if (event.GetMessage() != WM_SYMBOL_CHOSEN) return;
  const int row = static_cast<int>(event.GetLParam() & 0xFFFF);
  const int column = static_cast<int>((event.GetLParam() >> 16) & 0xFFFF);
  std::string text;
  std::uint16_t code = 0;
  if (m_grid->GetCharAt(row, column, text) && !text.empty() && m_grid->GetCodeAt(row, column, code)) {
    m_strChosen = text;
    m_code->ChangeValue(wxString::Format("%04X", code));
  } else {
    m_strChosen.clear();
    m_code->ChangeValue(wxEmptyString);
  }
}
