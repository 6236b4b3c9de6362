// The zeroing and calibration dialogs: the channel choice for zeroing, the
// one-point and the two-point calibration of a sensor. Their rules are in
// acquisition/Calibration.h; the readings they show are the bound column's
// live value, read every 200 ms.
#pragma once
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "acquisition/Calibration.h"

class CNumberEdit;
class CSensor;

// Channels to zero: the caller zeroes channel n for every set bit n of the
// mask, in channel order (ZeroChannelsOfMask).
class CChannelSelDlg : public wxDialog {
 public:
  enum { IDD = 300, IDC_CHANNELS = 1085 };
  explicit CChannelSelDlg(wxWindow* parent);
  int m_nChannelMask = 0;

  wxListBox* GetList() const { return m_list; }
  void OnOK(wxCommandEvent& event);

 private:
  wxListBox* m_list;
  std::vector<int> m_masks;
};

// What both calibration dialogs show of the sensor: its picture, type and
// channel.
wxSizer* CalibrationHeader(wxWindow* parent, const CSensor& sensor);

class CDlgAdjust : public wxDialog {
 public:
  enum { IDD = 373, IDC_CANCEL_CALIBRATION = 1105, IDC_READING = 1046, IDC_STANDARD = 1047,
         IDC_READING_UNIT = 1149, IDC_STANDARD_UNIT = 1150 };
  CDlgAdjust(CSensor* sensor, wxWindow* parent);
  ~CDlgAdjust() override;

  wxTextCtrl* GetReading() const { return m_reading; }
  CNumberEdit* GetStandard() const { return m_standard; }
  void OnTimer(wxTimerEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancelCalibration(wxCommandEvent& event);

 private:
  CSensor* m_pSensor;
  COnePointCalibration m_calibration;
  wxTextCtrl* m_reading;
  CNumberEdit* m_standard;
  wxTimer m_timer;
};

class CDlgAdjustTwopt : public wxDialog {
 public:
  enum { IDD = 378, IDC_CANCEL_CALIBRATION = 1105, IDC_FIRST_POINT = 1159,
         IDC_SECOND_POINT = 1160, IDC_READING1 = 1046, IDC_STANDARD1 = 1047, IDC_READING2 = 1048,
         IDC_STANDARD2 = 1049, IDC_UNIT_FIRST = 1149 };
  CDlgAdjustTwopt(CSensor* sensor, wxWindow* parent);
  ~CDlgAdjustTwopt() override;

  wxRadioButton* GetPointRadio(int point) const { return m_points[point]; }
  wxTextCtrl* GetReading(int point) const { return m_readings[point]; }
  CNumberEdit* GetStandard(int point) const { return m_standards[point]; }
  // The point the live reading goes to (0 or 1).
  int GetPoint() const { return m_points[1]->GetValue() ? 1 : 0; }
  void OnPointChanged();
  void OnTimer(wxTimerEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnCancelCalibration(wxCommandEvent& event);

 private:
  CSensor* m_pSensor;
  CTwoPointCalibration m_calibration;
  wxRadioButton* m_points[2];
  wxTextCtrl* m_readings[2];
  CNumberEdit* m_standards[2];
  wxTimer m_timer;
  bool m_bClosed = false;
};
