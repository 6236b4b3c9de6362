// CLabMeterDlg: the meter's properties dialog (230, "实时显示属性"): the
// column, text or dial style, background colour, font face, italic and
// bold. It changes the meter only on OK.
#pragma once
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include <vector>

#include "pages/ChartDialogRules.h"
#include "platform/afx/WinTypes.h"

class CColorComboBox;
class CDataItem;
class CFontCombo;
class CLabMeter;

class CLabMeterDlg : public wxDialog {
 public:
  enum {
    IDD = 230,
    IDC_TEXT_STYLE = 1047,
    IDC_DIAL_STYLE = 1048,
    IDC_ITALIC = 1049,
    IDC_BOLD = 1050,
    IDC_COLUMN = 1051,
    IDC_FONT = 1052,
    IDC_BACK_COLOR = 1053,
  };
  // The font list starts on item 30, as the dialog always opened.
  static constexpr int kFirstFontItem = 30;

  CLabMeterDlg(CLabMeter* pMeter, wxWindow* pParent);

  // Clicking either style button: the colour, font, italic and bold
  // controls are enabled exactly for the text style.
  void OnStyleClicked();
  // Stores every control value that differs from the meter (each marking
  // the document modified), gives the column, refreshes the meter and
  // closes with OK.
  void OnOK(wxCommandEvent& event);

  wxChoice* GetColumnList() const { return m_column; }
  wxRadioButton* GetTextStyle() const { return m_textStyle; }
  wxRadioButton* GetDialStyle() const { return m_dialStyle; }
  CColorComboBox* GetColorList() const { return m_color; }
  CFontCombo* GetFontList() const { return m_font; }
  wxCheckBox* GetItalic() const { return m_italic; }
  wxCheckBox* GetBold() const { return m_bold; }
  // The column of list entry n (null outside).
  CDataItem* GetColumnAt(int n) const;

 private:
  // Lists every column; returns the entries in list order.
  std::vector<TColumnEntry> FillColumns();
  CLabMeter* m_pMeter;
  wxChoice* m_column;
  wxRadioButton* m_textStyle;
  wxRadioButton* m_dialStyle;
  CColorComboBox* m_color;
  CFontCombo* m_font;
  wxCheckBox* m_italic;
  wxCheckBox* m_bold;
};
