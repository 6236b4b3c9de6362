// The owner-drawn colour chooser (the meter dialog's): each item a colour
// name with a swatch of its colour, from a colour-name table ended by the
// name "-" (g_colorNames unless the owner gives another before creating it).
#pragma once
#include <wx/odcombo.h>

#include "base/ColorNames.h"

class CColorComboBox : public wxOwnerDrawnComboBox {
 public:
  CColorComboBox(wxWindow* parent, wxWindowID id, const TColorName* table = nullptr,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Empties the list and adds the table's rows up to the name "-".
  void FillColors();
  // Selects every item of colour `color` in turn: the last one stays.
  void SelectColor(COLORREF color);
  // The colour of item `n`.
  COLORREF GetItemColor(int n) const;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  const TColorName* m_pTable;
};

// Dialog data exchange: saving gives the selected item's colour (0 when none
// is selected), loading selects the colour.
void DDX_ColorCombo(bool bSave, CColorComboBox& combo, COLORREF& value);
