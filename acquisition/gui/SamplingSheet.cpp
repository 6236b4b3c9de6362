/*
 * Puts the sampling modes on the tabs of one property sheet. Each page owns a model that holds the
 * setting and its rules; a control's handler passes the input to the model, then the page redraws
 * itself from the model, so what is on screen is what the model accepted. The sheet collects pages
 * through AddPage, is laid out by Finish, and on OK asks the pages in turn to apply themselves,
 * telling each whether it is the active one. The first refusal shows its message and keeps the
 * sheet open.
 */
#include "acquisition/gui/SamplingSheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "data/gui/DataEntryDialogs.h"
#include "platform/afx/Format.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"

namespace {

// Width of the page's text column in dialog units.
constexpr int kTextWidthDlu = 230;

// Positions of the bar are row numbers from 0 to lastRow. The range has to be lastRow + 1 because
// a thumb of size 1 takes up one position itself: with lastRow 10 the range is 11 and the thumb
// stops at 10. A page step is 4 rows.
wxScrollBar* MakeBar(wxWindow* parent, int id, int lastRow, int row) {
  auto* bar = new wxScrollBar(parent, id, wxDefaultPosition, wxSize(DluToPixels(parent, kTextWidthDlu, 0).x, -1));
  bar->SetScrollbar(row, 1, lastRow + 1, 4);
  return bar;
}

// Wraps to the same width that MakeText and MakeAdvice give their labels, so a long text breaks
// into lines instead of running out of the column.
void SetText(wxStaticText* label, const std::string& text) {
  SetWrappedLabel(label, ToWx(text), DluToPixels(label->GetParent(), kTextWidthDlu, 0).x);
}

wxStaticText* MakeText(wxWindow* parent, int id) {
  return new wxStaticText(parent, id, wxEmptyString, wxDefaultPosition,
                          wxSize(DluToPixels(parent, kTextWidthDlu, 0).x, -1));
}

// The advice static: three lines high so that the page keeps its size.
wxStaticText* MakeAdvice(wxWindow* parent, int id) {
  auto* advice = new wxStaticText(parent, id, wxEmptyString, wxDefaultPosition,
                                  wxSize(DluToPixels(parent, kTextWidthDlu, 0).x,
                                         parent->GetCharHeight() * 3 + 4));
  advice->SetForegroundColour(wxColour(0xC0, 0, 0));
  return advice;
}

// A row of the points label and its value.
wxSizer* PointsRow(wxWindow* parent, wxStaticText* points) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(parent, wxID_STATIC, WxStr(IDS_POINT_COUNT)), 0, wxRIGHT, 6);
  row->Add(points, 1);
  return row;
}

// Gives the same handler to each listed kind of scroll event. Bind stores its own copy of the
// handler, so the captured page pointer must stay valid as long as the bar lives.
void BindBar(wxScrollBar* bar, std::function<void(wxScrollEvent&)> handler) {
  for (const auto& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
                           wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
                           wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
    bar->Bind(type, handler);
}

}  // namespace

// Translates the wxWidgets event into the scroll code that GetScrollTarget takes. Line and page
// steps are told apart by direction; dragging, releasing, top and bottom all fall through to
// SCROLL_THUMB, where the position carried by the event says where to go.
ESampleScroll ScrollCodeOf(const wxScrollEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLL_LINEDOWN) return SCROLL_LINE_RIGHT;
  if (type == wxEVT_SCROLL_LINEUP) return SCROLL_LINE_LEFT;
  if (type == wxEVT_SCROLL_PAGEDOWN) return SCROLL_PAGE_RIGHT;
  if (type == wxEVT_SCROLL_PAGEUP) return SCROLL_PAGE_LEFT;
  return SCROLL_THUMB;
}

// ---------------------------------------------------------------- timer

CDlgTimerPage::CDlgTimerPage(wxWindow* parent, const TTimerModeSetting& setting)
    : CSamplingPage(parent, IDD), m_model(theCollectManager, setting) {
  // Comes before the controls, which inherit the font as they are created.
  SetFont(DialogFont());
  // A reference into the model, not a copy. The controls below take their starting state from it.
  const TTimerModeSetting& s = m_model.GetSetting();
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_rateBar = MakeBar(this, IDC_RATE_BAR, CTimerPageModel::kLastRateRow, s.nRateRow);
  m_rateText = MakeText(this, IDC_RATE_TEXT);
  top->Add(m_rateBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(m_rateText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_timeLimited = new wxCheckBox(this, IDC_TIME_LIMITED, WxStr(IDS_TIME_LIMITED));
  m_timeLimited->SetValue(s.bTimeLimited != 0);
  top->Add(m_timeLimited, 0, wxLEFT | wxRIGHT | wxTOP, 12);
  m_timeBar = MakeBar(this, IDC_TIME_BAR, CTimerPageModel::kLastTimeRow, s.nTimeRow);
  m_timeText = MakeText(this, IDC_TIME_TEXT);
  top->Add(m_timeBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(m_timeText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_atZero = new wxCheckBox(this, IDC_AT_ZERO, WxStr(IDS_SAMPLE_AT_ZERO));
  m_atZero->SetValue(s.bSampleAtZero != 0);
  top->Add(m_atZero, 0, wxLEFT | wxRIGHT | wxTOP, 12);
  auto* average = new wxBoxSizer(wxHORIZONTAL);
  m_average = new wxCheckBox(this, IDC_AVERAGE, WxStr(IDS_AVERAGE));
  m_average->SetValue(s.bAverage != 0);
  m_averageText = new wxStaticText(this, IDC_AVERAGE_TEXT, wxEmptyString);
  average->Add(m_average, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  average->Add(m_averageText, 1, wxALIGN_CENTER_VERTICAL);
  top->Add(average, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_points = new wxStaticText(this, IDC_POINTS, wxEmptyString);
  top->Add(PointsRow(this, m_points), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_advice = MakeAdvice(this, IDC_ADVICE);
  top->Add(m_advice, 0, wxEXPAND | wxALL, 12);
  SetSizer(top);

  // Decided once for the life of the page, unlike the time bar, which ShowModel switches along
  // with the time limit.
  m_rateBar->Enable(m_model.IsRateBarEnabled());
  BindBar(m_rateBar, [this](wxScrollEvent& e) { OnRateScroll(e); });
  BindBar(m_timeBar, [this](wxScrollEvent& e) { OnTimeScroll(e); });
  // The limit also decides whether the time bar is usable, so the whole page is redrawn and not
  // just the box.
  m_timeLimited->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_model.SetTimeLimited(m_timeLimited->GetValue());
    ShowModel();
  });
  m_atZero->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_model.SetSampleAtZero(m_atZero->GetValue());
    ShowModel();
  });
  m_average->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_model.SetAverage(m_average->GetValue());
    ShowModel();
  });
  // The text labels were created empty; this first call fills them.
  ShowModel();
}

// The step starts from the model's row, not from the bar, because the bar may already have moved
// by the time the event arrives. The model then decides whether to take the new row.
void CDlgTimerPage::OnRateScroll(wxScrollEvent& event) {
  const int row = GetScrollTarget(ScrollCodeOf(event), m_model.GetSetting().nRateRow,
                                  event.GetPosition(), CTimerPageModel::kLastRateRow);
  m_model.MoveRate(row);
  ShowModel();
}

void CDlgTimerPage::OnTimeScroll(wxScrollEvent& event) {
  const int row = GetScrollTarget(ScrollCodeOf(event), m_model.GetSetting().nTimeRow,
                                  event.GetPosition(), CTimerPageModel::kLastTimeRow);
  m_model.MoveTime(row);
  ShowModel();
}

void CDlgTimerPage::ShowModel() {
  const TTimerModeSetting& s = m_model.GetSetting();
  // A refused move puts the bar back.
  m_rateBar->SetThumbPosition(s.nRateRow);
  m_timeBar->SetThumbPosition(s.nTimeRow);
  // Without a time limit the bar keeps its row but cannot be moved.
  m_timeBar->Enable(s.bTimeLimited != 0);
  SetText(m_rateText, m_model.GetRateText());
  m_timeText->SetLabel(ToWx(m_model.GetTimeText()));
  m_averageText->SetLabel(ToWx(m_model.GetAverageText()));
  m_points->SetLabel(ToWx(m_model.GetPointsText()));
  SetText(m_advice, m_model.GetAdvice());
}

// The model does the checking. On refusal the sheet shows whatever text the model left in message.
BOOL CDlgTimerPage::Apply(BOOL active, std::string* message) { return m_model.Apply(active, message); }

// ---------------------------------------------------------------- trigger

CDlgTriggerPage::CDlgTriggerPage(wxWindow* parent, const TTriggerModeSetting& setting)
    : CSamplingPage(parent, IDD), m_model(theCollectManager, setting) {
  SetFont(DialogFont());
  const TTriggerModeSetting& s = m_model.GetSetting();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* kinds = new wxBoxSizer(wxHORIZONTAL);
  // The index is the kind number given to the model, so this order and that of the captions from
  // IDS_TRIGGER_KIND_FIRST on must stay in step.
  const int kindIds[3] = {IDC_KIND_START, IDC_KIND_STOP, IDC_KIND_CHANGE};
  for (int k = 0; k < 3; ++k) {
    m_kinds[k] = new wxRadioButton(this, kindIds[k], WxStr(IDS_TRIGGER_KIND_FIRST + k), wxDefaultPosition,
                                   wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
    kinds->Add(m_kinds[k], 0, wxRIGHT, 16);
    // The kind is captured by value, since the loop variable is gone when the button is clicked.
    m_kinds[k]->Bind(wxEVT_RADIOBUTTON, [this, k](wxCommandEvent&) { SetKind(k); });
  }
  top->Add(kinds, 0, wxLEFT | wxRIGHT | wxTOP, 12);

  auto* cond = new wxBoxSizer(wxHORIZONTAL);
  m_sensor = new wxChoice(this, IDC_SENSOR);
  // Entries are added in the model's order, so a row number in the list can be passed straight to
  // Select.
  for (const std::string& entry : m_model.GetSensorEntries()) m_sensor->Append(ToWx(entry));
  m_condition = new wxChoice(this, IDC_CONDITION);
  // Without wxTE_PROCESS_ENTER the control would send no wxEVT_TEXT_ENTER, and Enter would not
  // commit the number.
  m_threshold = new CNumberEdit(this, IDC_THRESHOLD, wxEmptyString, wxDefaultPosition,
                                wxSize(DluToPixels(this, 45, 0).x, -1), wxTE_PROCESS_ENTER);
  m_spin = new wxSpinButton(this, IDC_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The spin button's own position is not read; its arrows only give a direction. The wide range
  // on both sides of zero keeps either arrow from running into an end in normal use.
  m_spin->SetRange(-1000000, 1000000);
  m_unit = new wxStaticText(this, IDC_UNIT, wxEmptyString, wxDefaultPosition,
                            wxSize(DluToPixels(this, 25, 0).x, -1));
  cond->Add(m_sensor, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  cond->Add(m_condition, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  cond->Add(m_threshold, 0, wxALIGN_CENTER_VERTICAL);
  cond->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  cond->Add(m_unit, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(cond, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);

  m_rateBar = MakeBar(this, IDC_RATE_BAR, CTriggerPageModel::kLastRateRow, s.nRateRow);
  m_rateText = MakeText(this, IDC_RATE_TEXT);
  top->Add(m_rateBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(m_rateText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_timeLimited = new wxCheckBox(this, IDC_TIME_LIMITED, WxStr(IDS_TIME_LIMITED));
  m_timeLimited->SetValue(s.bTimeLimited != 0);
  top->Add(m_timeLimited, 0, wxLEFT | wxRIGHT | wxTOP, 12);
  m_timeBar = MakeBar(this, IDC_TIME_BAR, CTriggerPageModel::kLastTimeRow, s.nTimeRow);
  m_timeText = MakeText(this, IDC_TIME_TEXT);
  top->Add(m_timeBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(m_timeText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_points = new wxStaticText(this, IDC_POINTS, wxEmptyString);
  top->Add(PointsRow(this, m_points), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_advice = MakeAdvice(this, IDC_ADVICE);
  top->Add(m_advice, 0, wxEXPAND | wxALL, 12);
  SetSizer(top);

  m_rateBar->Enable(m_model.IsRateBarEnabled());
  BindBar(m_rateBar, [this](wxScrollEvent& e) {
    m_model.MoveRate(GetScrollTarget(ScrollCodeOf(e), m_model.GetSetting().nRateRow, e.GetPosition(),
                                     CTriggerPageModel::kLastRateRow));
    ShowModel();
  });
  BindBar(m_timeBar, [this](wxScrollEvent& e) {
    m_model.MoveTime(GetScrollTarget(ScrollCodeOf(e), m_model.GetSetting().nTimeRow, e.GetPosition(),
                                     CTriggerPageModel::kLastTimeRow));
    ShowModel();
  });
  m_timeLimited->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_model.SetTimeLimited(m_timeLimited->GetValue());
    ShowModel();
  });
  // The model must know the new sensor first, because OnSensorSelected reads the unit and
  // threshold from it.
  m_sensor->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    m_model.Select(m_sensor->GetSelection());
    OnSensorSelected();
  });
  m_condition->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (m_model.IsConditionEnabled()) m_model.SetCondition(m_condition->GetSelection());
  });
  m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { OnSpin(+1); });
  m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { OnSpin(-1); });
  // Leaving the field commits the typed number. Skip passes the event on, since the native control
  // needs it to finish its own focus handling.
  m_threshold->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    OnThresholdTyped();
    e.Skip();
  });
  m_threshold->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnThresholdTyped(); });

  // With no sensor to watch, the first and third kinds and the condition controls are switched
  // off. The middle kind stays available.
  if (!m_model.HasSensors()) {
    m_kinds[0]->Disable();
    m_kinds[2]->Disable();
    m_sensor->Disable();
    m_condition->Disable();
    m_threshold->Disable();
    m_spin->Disable();
  }
  // Clamped because it indexes an array of three: a stored -1 selects button 0 and a stored 7
  // selects button 2.
  m_kinds[std::clamp(m_model.GetSetting().nKind, 0, 2)]->SetValue(true);
  if (m_model.GetSelection() >= 0) m_sensor->SetSelection(m_model.GetSelection());
  // Setting the radio button and the sensor choice from code sends no events, so the dependent
  // controls are filled by hand. OnSensorSelected ends in ShowModel, which completes the first
  // display.
  FillConditions();
  OnSensorSelected();
}

wxTextCtrl* CDlgTriggerPage::GetThresholdEdit() const { return m_threshold; }

// Rebuilds the list because its entries come from the model and may differ after a change of kind.
// Clearing drops the selection, so it has to be set again afterwards.
void CDlgTriggerPage::FillConditions() {
  m_condition->Clear();
  for (const std::string& entry : m_model.GetConditionEntries()) m_condition->Append(ToWx(entry));
  const int condition = m_model.IsConditionEnabled() ? m_model.GetSetting().nCondition : 0;
  // A stored condition outside the new list falls back to the first row: with two entries,
  // condition 3 shows row 0. This changes the display alone, not the model.
  m_condition->SetSelection(condition >= 0 && condition < static_cast<int>(m_condition->GetCount()) ? condition : 0);
  m_condition->Enable(m_model.HasSensors() && m_model.IsConditionEnabled());
}

// The model changes first; the condition list, threshold and texts are then all read back from it.
void CDlgTriggerPage::SetKind(int kind) {
  m_model.SetKind(kind);
  FillConditions();
  ShowThreshold();
  ShowModel();
}

// A negative selection means no sensor is chosen, and then there is no threshold to edit or step.
void CDlgTriggerPage::OnSensorSelected() {
  const bool selected = m_model.GetSelection() >= 0;
  m_threshold->Enable(selected);
  m_spin->Enable(selected);
  m_unit->SetLabel(ToWx(m_model.GetUnit()));
  ShowThreshold();
  ShowModel();
}

// Replaces whatever is in the field with the model's value, written with the decimals the model
// asks for. ChangeValue sends no text event, so this cannot trigger another round of handling.
void CDlgTriggerPage::ShowThreshold() {
  m_threshold->ChangeValue(ToWx(FormatDataValue(m_model.GetThreshold(), m_model.GetDecimals())));
}

void CDlgTriggerPage::OnSpin(int direction) {
  // Commits what is in the field before stepping. If 12.5 has been typed but not yet taken over,
  // the step then starts from 12.5 and not from the previous threshold.
  OnThresholdTyped();
  m_model.StepThreshold(direction);
  ShowThreshold();
  ShowModel();
}

void CDlgTriggerPage::OnThresholdTyped() {
  const double value = ParseValue(FromWx(m_threshold->GetValue()));
  // Text that gives no number leaves the model alone, and the ShowThreshold below puts the old
  // threshold back in the field.
  if (!IsMissingValue(value)) m_model.SetThreshold(value);
  ShowThreshold();
  ShowModel();
}

// Leaves the threshold and the condition list out, since they have their own methods; callers that
// change those call them as well. Setting both thumbs from the model also puts a bar back when its
// move was not accepted.
void CDlgTriggerPage::ShowModel() {
  const TTriggerModeSetting& s = m_model.GetSetting();
  m_rateBar->SetThumbPosition(s.nRateRow);
  m_timeBar->SetThumbPosition(s.nTimeRow);
  m_timeBar->Enable(s.bTimeLimited != 0);
  SetText(m_rateText, m_model.GetRateText());
  m_timeText->SetLabel(ToWx(m_model.GetTimeText()));
  m_points->SetLabel(ToWx(m_model.GetPointsText()));
  SetText(m_advice, m_model.GetAdvice());
}

BOOL CDlgTriggerPage::Apply(BOOL active, std::string* message) {
  // OK can be triggered while the cursor is still in the threshold field, so the typed number is
  // taken over first. This is skipped for an inactive page and when no sensor is selected.
  if (active && m_model.GetSelection() >= 0) OnThresholdTyped();
  return m_model.Apply(active, message);
}

// ---------------------------------------------------------------- manual

CDlgRecPage::CDlgRecPage(wxWindow* parent, const TManualColumns& columns)
    : CSamplingPage(parent, IDD), m_model(theCollectManager, columns) {
  // The page has a description and no input controls, so there is nothing to bind or redraw; the
  // columns given to the model wait there for Apply.
  SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* text = MakeText(this, wxID_STATIC);
  SetText(text, LoadStr(IDS_REC_DESCRIPTION));
  top->Add(text, 0, wxEXPAND | wxALL, 12);
  SetSizer(top);
}

BOOL CDlgRecPage::Apply(BOOL active, std::string* message) { return m_model.Apply(active, message); }

// ---------------------------------------------------------------- photogate

CDlgGDMPage::CDlgGDMPage(wxWindow* parent, const TGDMModeSetting& setting)
    : CSamplingPage(parent, IDD), m_model(theCollectManager, setting) {
  SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The index ties the radio button, its id, its caption and the model's sub-mode number together,
  // so all four must keep the same order.
  for (int m = 0; m < CGDMPageModel::kSubModes; ++m) {
    m_radios[m] = new wxRadioButton(this, kRadioIds[m], WxStr(IDS_GDM_SUBMODE_FIRST + m),
                                    wxDefaultPosition, wxDefaultSize, m == 0 ? wxRB_GROUP : 0);
    top->Add(m_radios[m], 0, wxLEFT | wxRIGHT | wxTOP, 12);
    m_radios[m]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      // Saved before redrawing, because ShowModel asks the model which controls are usable in the
      // sub-mode just chosen.
      SaveControls();
      ShowModel();
    });
  }
  m_sensor = new wxChoice(this, IDC_SENSOR);
  for (const CGDMPageModel::TEntry& e : m_model.GetEntries()) m_sensor->Append(ToWx(e.strText));
  if (m_model.GetSelection() >= 0) m_sensor->SetSelection(m_model.GetSelection());
  top->Add(m_sensor, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_rateBar = MakeBar(this, IDC_RATE_BAR, CGDMPageModel::kLastRateRow, m_model.GetSetting().nRateRow);
  m_rateText = MakeText(this, IDC_RATE_TEXT);
  top->Add(m_rateBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(m_rateText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  m_advice = MakeAdvice(this, IDC_ADVICE);
  top->Add(m_advice, 0, wxEXPAND | wxALL, 12);
  SetSizer(top);

  const int sub = m_model.GetSubMode();
  // Guards the array index: for a sub-mode outside the range no button is set here.
  if (sub >= 0 && sub < CGDMPageModel::kSubModes) m_radios[sub]->SetValue(true);
  m_sensor->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    m_model.Select(m_sensor->GetSelection());
    SaveControls();
  });
  BindBar(m_rateBar, [this](wxScrollEvent& e) {
    m_model.MoveRate(GetScrollTarget(ScrollCodeOf(e), m_model.GetSetting().nRateRow, e.GetPosition(),
                                     CGDMPageModel::kLastRateRow));
    ShowModel();
  });
  ShowModel();
}

// Finds the sub-mode by looking for the checked button, so callers need not know which one was
// clicked. If none is checked the model keeps its sub-mode. The model's own SaveControls runs last
// and thus sees the new one.
void CDlgGDMPage::SaveControls() {
  for (int m = 0; m < CGDMPageModel::kSubModes; ++m)
    if (m_radios[m]->GetValue()) m_model.SetSubMode(m);
  m_model.SaveControls();
}

void CDlgGDMPage::ShowModel() {
  for (int m = 0; m < CGDMPageModel::kSubModes; ++m) m_radios[m]->Enable(m_model.IsSubModeEnabled(m));
  // Asked again at each redraw, unlike on the timer and trigger pages, where the rate bar is set
  // once in the constructor.
  m_rateBar->Enable(m_model.IsGDMRateBarEnabled());
  m_rateBar->SetThumbPosition(m_model.GetSetting().nRateRow);
  SetText(m_rateText, m_model.GetRateText());
  SetText(m_advice, m_model.GetAdvice());
}

BOOL CDlgGDMPage::Apply(BOOL active, std::string* message) {
  // An inactive page skips this, so its model is applied as the last handled input left it.
  if (active) SaveControls();
  return m_model.Apply(active, message);
}

// ---------------------------------------------------------------- sheet

CSamplingSheet::CSamplingSheet(wxWindow* parent) {
  Create(parent, wxID_ANY, WxStr(IDS_SAMPLING_SHEET));
  SetFont(DialogFont());
  CreateButtons(wxOK | wxCANCEL);
  if (auto* ok = FindWindow(wxID_OK)) ok->SetLabel(WxStr(IDS_BUTTON_OK));
  if (auto* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(WxStr(IDS_BUTTON_CANCEL));
  // The handler does not skip the event, so it replaces the default OK handling, which would close
  // the sheet without asking the pages.
  Bind(wxEVT_BUTTON, &CSamplingSheet::OnOK, this, wxID_OK);
}

// Both lists grow together, so a page has the same index in m_pages as on its tab; OnOK compares
// the two. The book control destroys its pages, and m_pages merely refers to them.
void CSamplingSheet::AddPage(CSamplingPage* page, UINT captionId) {
  m_pages.push_back(page);
  GetBookCtrl()->AddPage(page, WxStr(captionId));
}

// Call it after the last AddPage: the layout takes its size from the pages present, and start is
// checked against their number. A start outside the range leaves the book's own selection.
void CSamplingSheet::Finish(int start) {
  LayoutDialog();
  if (start >= 0 && start < static_cast<int>(m_pages.size())) GetBookCtrl()->SetSelection(static_cast<size_t>(start));
}

void CSamplingSheet::OnOK(wxCommandEvent&) {
  const int active = GetBookCtrl()->GetSelection();
  // Pages apply in tab order, and the loop stops at the first refusal, so later pages are not
  // asked. With tab 1 active of three, the flags passed are FALSE, TRUE, FALSE.
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    std::string message;
    if (!m_pages[i]->Apply(static_cast<int>(i) == active ? TRUE : FALSE, &message)) {
      ShowMessageText(message, MB_OK | MB_ICONERROR);
      return;
    }
  }
  // EndModal may be called only while the sheet runs modally; a modeless sheet is hidden instead
  // and not destroyed. Setting the return code afterwards lets the caller read the same result in
  // both cases.
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
  SetReturnCode(wxID_OK);
}
