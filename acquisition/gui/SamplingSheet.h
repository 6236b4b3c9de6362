// The sampling settings sheet (string 150) and its pages: fixed frequency,
// trigger, manual and photogate. Each page forwards its controls to its
// model of acquisition/SamplingPages.h and, on OK, applies only when it is
// the page showing.
#pragma once
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "acquisition/SamplingPages.h"

class CNumberEdit;

// A page of the sheet.
class CSamplingPage : public wxPanel {
 public:
  explicit CSamplingPage(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {}
  // FALSE (with the reason in *message) keeps the sheet open.
  virtual BOOL Apply(BOOL active, std::string* message) = 0;
};

// The scroll event's code for the page models.
ESampleScroll ScrollCodeOf(const wxScrollEvent& event);

class CDlgTimerPage : public CSamplingPage {
 public:
  enum { IDD = 106, IDC_RATE_BAR = 1126, IDC_TIME_BAR = 1127, IDC_RATE_TEXT = 1128,
         IDC_TIME_TEXT = 1129, IDC_POINTS = 1130, IDC_AVERAGE_TEXT = 1131, IDC_ADVICE = 1132,
         IDC_TIME_LIMITED = 1049, IDC_AT_ZERO = 1031, IDC_AVERAGE = 1030 };
  CDlgTimerPage(wxWindow* parent, const TTimerModeSetting& setting);
  BOOL Apply(BOOL active, std::string* message) override;
  CTimerPageModel& GetModel() { return m_model; }
  wxScrollBar* GetRateBar() const { return m_rateBar; }
  wxScrollBar* GetTimeBar() const { return m_timeBar; }
  wxStaticText* GetAdvice() const { return m_advice; }
  void OnRateScroll(wxScrollEvent& event);
  void OnTimeScroll(wxScrollEvent& event);

 private:
  // Puts the model's setting and texts into the controls.
  void ShowModel();
  CTimerPageModel m_model;
  wxScrollBar* m_rateBar;
  wxScrollBar* m_timeBar;
  wxCheckBox* m_timeLimited;
  wxCheckBox* m_atZero;
  wxCheckBox* m_average;
  wxStaticText* m_rateText;
  wxStaticText* m_timeText;
  wxStaticText* m_averageText;
  wxStaticText* m_points;
  wxStaticText* m_advice;
};

class CDlgTriggerPage : public CSamplingPage {
 public:
  enum { IDD = 347, IDC_RATE_BAR = 1126, IDC_TIME_BAR = 1127, IDC_RATE_TEXT = 1128,
         IDC_TIME_TEXT = 1129, IDC_POINTS = 1130, IDC_ADVICE = 1132, IDC_TIME_LIMITED = 1049,
         IDC_KIND_START = 1047, IDC_KIND_STOP = 1048, IDC_KIND_CHANGE = 1131, IDC_SENSOR = 1120,
         IDC_CONDITION = 1032, IDC_THRESHOLD = 1033, IDC_SPIN = 1118, IDC_UNIT = 1037 };
  CDlgTriggerPage(wxWindow* parent, const TTriggerModeSetting& setting);
  BOOL Apply(BOOL active, std::string* message) override;
  CTriggerPageModel& GetModel() { return m_model; }
  wxTextCtrl* GetThresholdEdit() const;
  wxStaticText* GetAdvice() const { return m_advice; }
  wxStaticText* GetPoints() const { return m_points; }
  void SetKind(int kind);
  void OnSpin(int direction);
  void OnThresholdTyped();

 private:
  void FillConditions();
  void OnSensorSelected();
  void ShowThreshold();
  // Puts the model's setting and texts into the controls.
  void ShowModel();
  CTriggerPageModel m_model;
  wxRadioButton* m_kinds[3];
  wxChoice* m_sensor;
  wxChoice* m_condition;
  CNumberEdit* m_threshold;
  wxSpinButton* m_spin;
  wxStaticText* m_unit;
  wxScrollBar* m_rateBar;
  wxScrollBar* m_timeBar;
  wxCheckBox* m_timeLimited;
  wxStaticText* m_rateText;
  wxStaticText* m_timeText;
  wxStaticText* m_points;
  wxStaticText* m_advice;
};

class CDlgRecPage : public CSamplingPage {
 public:
  enum { IDD = 349 };
  CDlgRecPage(wxWindow* parent, const TManualColumns& columns);
  BOOL Apply(BOOL active, std::string* message) override;

 private:
  CRecPageModel m_model;
};

class CDlgGDMPage : public CSamplingPage {
 public:
  enum { IDD = 377, IDC_RATE_BAR = 1126, IDC_RATE_TEXT = 1128, IDC_ADVICE = 1132,
         IDC_SENSOR = 1120 };
  static constexpr int kRadioIds[4] = {1048, 1157, 1158, 1159};
  CDlgGDMPage(wxWindow* parent, const TGDMModeSetting& setting);
  BOOL Apply(BOOL active, std::string* message) override;
  CGDMPageModel& GetModel() { return m_model; }
  wxChoice* GetSensorChoice() const { return m_sensor; }

 private:
  void SaveControls();
  // Puts the model's setting and texts into the controls.
  void ShowModel();
  CGDMPageModel m_model;
  wxRadioButton* m_radios[4];
  wxChoice* m_sensor;
  wxScrollBar* m_rateBar;
  wxStaticText* m_rateText;
  wxStaticText* m_advice;
};

// The sheet: the pages in the order added; OK applies each (only the
// showing one acts) and closes unless one refuses.
class CSamplingSheet : public wxPropertySheetDialog {
 public:
  explicit CSamplingSheet(wxWindow* parent);
  // Adds a page made with the book as its parent.
  void AddPage(CSamplingPage* page, UINT captionId);
  wxWindow* GetPageParent() const { return GetBookCtrl(); }
  // Lays the sheet out once the pages are in; `start` is shown first.
  void Finish(int start);
  CSamplingPage* GetPage(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
  void OnOK(wxCommandEvent& event);

 private:
  std::vector<CSamplingPage*> m_pages;
};
