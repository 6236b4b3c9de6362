// The sensor choice dialog "传感器": the offered types filtered by subject,
// the chosen sensors, add, remove, remove all and identify, and the chosen
// sensor's range or timing mode, resolution, time difference and electrode
// constant. Every change goes straight to theCollectManager; the rules are
// in app/SensorChoiceRules.h.
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CNumberEdit;
class CSensor;

// A list of entries of several lines, each with its type's picture, an
// indent, a font weight and a tooltip; the selection is drawn white on
// blue.
class CSensorListBox : public wxVListBox {
 public:
  struct TEntry {
    wxString text;      // lines separated by "\n"
    int nType = 0;      // the picture's type code
    int nIndent = 0;
    bool bBold = false;
    wxString tooltip;
    INT_PTR data = 0;   // a type code or a CSensor*
  };
  CSensorListBox(wxWindow* parent, wxWindowID id, const wxSize& size);
  void SetEntries(std::vector<TEntry> entries);
  void SetEntry(int index, const TEntry& entry);
  const TEntry& GetEntry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

 private:
  void OnMotion(wxMouseEvent& event);
  std::vector<TEntry> m_entries;
  wxFont m_bold;
};

class CDlgSensors : public wxDialog {
 public:
  enum { IDD = 345, IDC_FILTER = 1000, IDC_AVAILABLE = 1059, IDC_CHOSEN = 1060,
         IDC_GROUP = 1114, IDC_COMBO_LABEL = 1155, IDC_COMBO = 1052, IDC_RESOLUTION_LABEL = 1123,
         IDC_RESOLUTION = 1124, IDC_ELECTRODE_LABEL = 1150, IDC_ELECTRODE = 1046,
         IDC_TIME_DIFF = 1049, IDC_ADD = 1105, IDC_REMOVE = 1106, IDC_REMOVE_ALL = 1107,
         IDC_IDENTIFY = 1108 };
  explicit CDlgSensors(wxWindow* parent);

  CSensorListBox* GetAvailable() const { return m_available; }
  CSensorListBox* GetChosen() const { return m_chosen; }
  wxChoice* GetFilter() const { return m_filter; }
  wxChoice* GetCombo() const { return m_combo; }
  wxCheckBox* GetTimeDiff() const { return m_timeDiff; }
  CNumberEdit* GetElectrode() const { return m_electrode; }
  wxButton* GetButton(int id) const { return wxDynamicCast(FindWindow(id), wxButton); }
  wxStaticText* GetResolution() const { return m_resolution; }
  // The sensor of the selected chosen entry, null when none.
  CSensor* GetSelectedSensor() const;

  void OnFilter();
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnIdentify();
  void OnCombo();
  void OnTimeDiffClicked();
  void OnElectrodeDone();
  void OnOK(wxCommandEvent& event);

 private:
  void FillAvailable();
  void FillChosen();
  void ShowDetails();
  void RefreshTimeDiff();
  BOOL IsEditable() const;

  wxChoice* m_filter;
  CSensorListBox* m_available;
  CSensorListBox* m_chosen;
  wxStaticBox* m_group;
  wxStaticText* m_comboLabel;
  wxChoice* m_combo;
  wxStaticText* m_resolution;
  wxStaticText* m_electrodeLabel;
  CNumberEdit* m_electrode;
  wxCheckBox* m_timeDiff;
};
