/*
 * Builds sizers around windows that already exist; the gaps are right-hand borders on the items.
 */
#include "widgets/gui/DialogLayout.h"

wxBoxSizer* LabelAndControl(wxWindow* label, wxWindow* control) {
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  line->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, kLabelGap);
  line->Add(control, 0, wxALIGN_CENTER_VERTICAL);
  return line;
}

wxBoxSizer* ButtonRow(std::initializer_list<wxWindow*> leading,
                      std::initializer_list<wxWindow*> trailing) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (wxWindow* button : leading) {
    row->Add(button, 0, wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, kButtonGap);
  }
  row->AddStretchSpacer();
  std::size_t i = 0;
  for (wxWindow* button : trailing) {
    // The last button gets no gap, so the row ends flush: of two, the first has i = 1 and a gap of
    // 8, the second i = 2 and none.
    const bool last = ++i == trailing.size();
    row->Add(button, 0, (last ? 0 : wxRIGHT) | wxRESERVE_SPACE_EVEN_IF_HIDDEN, last ? 0 : kButtonGap);
  }
  return row;
}

wxStaticBoxSizer* GroupBox(wxWindow* parent, const wxString& title, int orient) {
  return new wxStaticBoxSizer(orient, parent, title);
}
