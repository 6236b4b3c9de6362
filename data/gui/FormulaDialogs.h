// The formula panel of the column property page (typing a formula,
// inserting functions and columns from menus, checking the text) and the
// symbol picker over the symbol grid.
#pragma once
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ExprParser.h"
#include "data/FormulaEditRules.h"

class CDataItem;
class CSymbolGrid;
class CWindowMessageEvent;

class CDlgDICalc : public wxPanel {
 public:
  enum { IDD = 360, IDC_DECIMALS = 1145, IDC_FORMULA = 1047, IDC_INSERT_FUNCTION = 1105,
         IDC_INSERT_COLUMN = 1107, IDC_EXAMPLE = 1108 };
  CDlgDICalc(wxWindow* parent, CDataItem* item);
  ~CDlgDICalc() override;
  wxTextCtrl* GetFormula() const { return m_edit; }
  wxChoice* GetDecimals() const { return m_decimals; }
  CExprParser& GetParser() { return m_parser; }
  // The page's check before it applies the formula.
  BOOL CheckExpression();
  // Replaces the remembered selection of the formula with `text` and
  // selects the first placeholder.
  void InsertText(const std::string& text);
  // The menus (built as the buttons build them; tests choose from them).
  wxMenu* GetFunctionMenu();
  const std::vector<TFormulaColumnEntry>& BuildColumnMenu(wxMenu& menu);
  void OnMenuCommand(int id);

 private:
  void OnFunctionButton(wxCommandEvent& event);
  void OnColumnButton(wxCommandEvent& event);
  void OnExample(wxCommandEvent& event);
  CDataItem* m_item;
  wxChoice* m_decimals;
  wxTextCtrl* m_edit;
  bool m_bCutPending = false;  // a text beyond the parser's length waits to be cut
  CExprParser m_parser;
  long m_selStart = 0, m_selEnd = 0;
  std::unique_ptr<wxMenu> m_functionMenu;
  std::vector<std::pair<std::string, std::string>> m_functions;
  std::vector<TFormulaColumnEntry> m_columns;
};

// The examples window of the formula panel's "示例" button (dialog 368,
// "表达式示例"): the picture of examples (bitmap 372, an English twin for
// the English interface, as the static bitmap IDB_FORMULA_EXAMPLES) and
// OK. Not shown; the caller owns it.
enum { IDD_FORMULA_EXAMPLES = 368, IDB_FORMULA_EXAMPLES = 372 };
wxDialog* CreateFormulaExamples(wxWindow* parent);

class CDlgInsertSymbol : public wxDialog {
 public:
  enum { IDD = 375, IDC_SUBSET = 1151, IDC_GRID = 1153, IDC_CODE = 1046 };
  explicit CDlgInsertSymbol(wxWindow* parent);
  CSymbolGrid* GetGrid() const { return m_grid; }
  wxChoice* GetSubset() const { return m_subset; }
  wxTextCtrl* GetCode() const { return m_code; }
  const std::string& GetChosen() const { return m_strChosen; }
  void OnGridMessage(CWindowMessageEvent& event);

 private:
  wxChoice* m_subset;
  CSymbolGrid* m_grid;
  wxTextCtrl* m_code;
  std::string m_strChosen;
};
