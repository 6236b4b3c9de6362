// The column property sheet: the general page (group, names, unit, value
// type, lock, record-mode prompt, decimals and formula, with the number and
// formula panels in its explanation area) and the display page (colours,
// font, point style), and the list of value types whose entries can be
// disabled. Their rules are in data/ColumnPageRules.h; the sheets are
// opened through data/gui/DataSheets.h.
#pragma once
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;
class CDlgDICalc;
class CDlgDINumber;
class CFontCombo;
class CIconCombo;
class wxImageList;

// A list drawn by the program; each entry carries an image index, two
// colours, a user value and flags (bit 0: disabled, drawn grey; a
// double-click on it is swallowed).
class CIconListBox : public wxVListBox {
 public:
  static constexpr unsigned FLAG_DISABLED = 0x1;
  struct TEntry {
    std::string text;
    int image = -1;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    INT_PTR data = 0;
    unsigned flags = 0;
  };
  CIconListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
  int AddEntry(const std::string& text, unsigned flags = 0);
  void ClearEntries();
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  const TEntry& GetEntry(int index) const { return m_entries.at(index); }
  void SetEntryDisabled(int index, bool disabled);
  bool IsEntryDisabled(int index) const;
  // Optional icons before the texts (not owned).
  void SetImageList(wxImageList* images) { m_images = images; }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

 private:
  void OnDoubleClick(wxMouseEvent& event);
  std::vector<TEntry> m_entries;
  wxImageList* m_images = nullptr;
};

// The general page (dialog 356, "常规").
class CDataItemPage : public wxPanel {
 public:
  enum { IDD = 356, IDC_GROUP = 1143, IDC_SYMBOL = 1069, IDC_SYMBOL_CHAR = 1105, IDC_UNIT = 1048,
         IDC_UNIT_CHAR = 1106, IDC_DESCRIPTION = 1047, IDC_TYPES = 1059, IDC_EXPLAIN = 1144,
         IDC_LOCKED = 1049, IDC_PROMPT = 1050 };
  CDataItemPage(wxWindow* parent, CDataItem* item, BOOL allowGroupChange);
  // The type switch (also on every selection change of the type list).
  void OnTypeChanged();
  // The checks before applying; a failure shows its message, puts the focus
  // into the edit at fault and answers FALSE.
  BOOL ValidatePage();
  // Validates, then sets the column from the page. FALSE changes nothing.
  BOOL Apply();
  // The chosen character of the symbol picker replaces the selection of
  // the symbol (or unit) edit, which gets the focus.
  void InsertSpecialChar(wxTextCtrl* edit, const std::string& text);

  wxChoice* GetGroupCombo() const { return m_group; }
  wxTextCtrl* GetSymbolEdit() const { return m_symbol; }
  wxTextCtrl* GetUnitEdit() const { return m_unit; }
  wxTextCtrl* GetDescriptionEdit() const { return m_description; }
  CIconListBox* GetTypeList() const { return m_types; }
  wxStaticText* GetExplanation() const { return m_explain; }
  wxCheckBox* GetLockBox() const { return m_lock; }
  wxCheckBox* GetPromptBox() const { return m_prompt; }
  CDlgDINumber* GetNumberPanel() const { return m_number; }
  CDlgDICalc* GetFormulaPanel() const { return m_calc; }
  CDataGroup* GetChosenGroup() const;

 private:
  void OnSpecialChar(wxTextCtrl* edit);
  CDataItem* m_item;
  BOOL m_bAllowGroupChange;
  wxChoice* m_group;
  wxTextCtrl* m_symbol;
  wxTextCtrl* m_unit;
  wxTextCtrl* m_description;
  CIconListBox* m_types;
  wxStaticText* m_explain;
  wxCheckBox* m_lock;
  wxCheckBox* m_prompt;
  CDlgDINumber* m_number;
  CDlgDICalc* m_calc;
  int m_nLastType = 0;
  bool m_bFormulaEditable = true;   // the formula panel may take input
  int m_nExplainWidth = 300;
  std::string m_strSymbol;   // the checked, trimmed texts
  std::string m_strDescription;
  std::string m_strUnit;
};

// The display page (dialog 357, "显示").
class CDataItemViewPage : public wxPanel {
 public:
  enum { IDD = 357, IDC_FOREGROUND = 1106, IDC_BACKGROUND = 1105, IDC_FONT = 1052,
         IDC_FONT_SIZE = 1141, IDC_BOLD = 1142, IDC_POINT_STYLE = 1064, IDC_POINT_SIZE = 1143 };
  CDataItemViewPage(wxWindow* parent, CDataItem* item, int unused = 0);
  void Apply();
  wxColourPickerCtrl* GetForeground() const { return m_fore; }
  wxColourPickerCtrl* GetBackground() const { return m_back; }
  CIconCombo* GetPointStyle() const { return m_pointStyle; }
  wxChoice* GetPointSize() const { return m_pointSize; }

 private:
  CDataItem* m_item;
  wxColourPickerCtrl* m_fore;
  wxColourPickerCtrl* m_back;
  CFontCombo* m_font;
  wxChoice* m_fontSize;
  wxCheckBox* m_bold;
  CIconCombo* m_pointStyle;
  wxChoice* m_pointSize;
};

// The sheet of both pages, without Apply and Help.
class CColumnPropertySheet : public wxDialog {
 public:
  CColumnPropertySheet(wxWindow* parent, const wxString& title, CDataItem* item, BOOL allowGroupChange);
  CDataItemPage* GetGeneralPage() const { return m_general; }
  CDataItemViewPage* GetViewPage() const { return m_view; }
  wxNotebook* GetNotebook() const { return m_book; }
  // OK: the general page's checks, then both pages applied.
  void OnOK(wxCommandEvent& event);

 private:
  wxNotebook* m_book;
  CDataItemPage* m_general;
  CDataItemViewPage* m_view;
};

// The 16 x 16 picture of a point style (1 to 16) in the colour.
wxBitmap DrawPointStyleIcon(int style, const wxColour& colour);
