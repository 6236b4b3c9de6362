/*
 * Builds the dialogs that collect zeroing and calibration input and leaves the arithmetic to the
 * calibration objects. The channel dialog turns its selected rows into a bit mask. The two
 * calibration dialogs poll the sensor with a timer and show its value in a read-only field; on OK
 * they pass readings and standards on and get back zero or the string id of a refusal. A refusal
 * keeps the dialog open, while success stops the timer before closing. The sensor is held by plain
 * pointer, so it must outlive the dialog.
 */
#include "acquisition/gui/CalibrationDialogs.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"

namespace {

constexpr int kReadEveryMs = 200;
// Side of the square in pixels. The loaded picture and the blank substitute share it, so the
// header keeps its layout either way.
constexpr int kPictureSize = 48;

// The type's picture from its file, white shown as the background; an
// empty bitmap when the type has none or the file does not decode.
wxBitmap TypePicture(const CSensor& sensor) {
  const std::string& path = sensor.GetInfo().strPicture;
  if (path.empty()) return wxBitmap();
  wxImage image;
  {
    // Silences wxWidgets' own log messages for this scope, so a missing or damaged file leads to
    // the empty bitmap without an error popping up.
    wxLogNull quiet;
    if (!image.LoadFile(ToWx(path), wxBITMAP_TYPE_BMP)) return wxBitmap();
  }
  if (image.GetWidth() != kPictureSize || image.GetHeight() != kPictureSize)
    image.Rescale(kPictureSize, kPictureSize, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(image);
}

// A group box of a reading or standard field with its unit.
wxSizer* FieldGroup(wxWindow* parent, UINT titleId, wxWindow* field, const std::string& unit,
                    int unitId) {
  auto* box = new wxStaticBoxSizer(wxHORIZONTAL, parent, WxStr(titleId));
  // The field was created as a child of the dialog. It moves into the static box so that the box
  // is the parent of everything its sizer lays out.
  field->Reparent(box->GetStaticBox());
  box->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  box->Add(new wxStaticText(box->GetStaticBox(), unitId, ToWx(unit), wxDefaultPosition,
                            wxSize(DluToPixels(parent, 30, 0).x, -1)),
           0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  return box;
}

}  // namespace

// ---------------------------------------------------------------- channels

CChannelSelDlg::CChannelSelDlg(wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_ZERO_CAPTION)) {
  SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_ZERO_PROMPT)), 0, wxLEFT | wxRIGHT | wxTOP, 12);
  m_list = new wxListBox(this, IDC_CHANNELS, wxDefaultPosition, DluToPixels(this, 150, 60), 0,
                         nullptr, wxLB_EXTENDED);
  // The list and m_masks grow together: row i of the list belongs to m_masks[i], which OnOK relies
  // on. Giving the list a sort style would break that pairing.
  for (const TZeroChannelEntry& e :
       ListZeroChannels(theCollectManager.GetSensors(), theCollectManager.GetGDMTimingMode())) {
    m_list->Append(ToWx(e.strText));
    m_masks.push_back(e.nMask);
  }
  top->Add(m_list, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CChannelSelDlg::OnOK, this, wxID_OK);
}

void CChannelSelDlg::OnOK(wxCommandEvent&) {
  // Starts from zero so that an earlier result cannot leak in. With no row selected the mask stays
  // 0 and the dialog still closes with OK.
  m_nChannelMask = 0;
  // Masks of the selected rows are ORed together: rows with masks 1 and 4 give 5, which means
  // channels 0 and 2.
  for (unsigned i = 0; i < m_list->GetCount(); ++i)
    if (m_list->IsSelected(static_cast<int>(i))) m_nChannelMask |= m_masks[i];
  CloseWith(this, wxID_OK);
}

// ---------------------------------------------------------------- shared

wxSizer* CalibrationHeader(wxWindow* parent, const CSensor& sensor) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxBitmap picture = TypePicture(sensor);
  if (!picture.IsOk()) {
    // A type without a picture shows an empty (white) place.
    wxImage blank(kPictureSize, kPictureSize);
    // A new wxImage starts out black, so the white has to be painted in.
    blank.SetRGB(wxRect(0, 0, kPictureSize, kPictureSize), 255, 255, 255);
    picture = wxBitmap(blank);
  }
  row->Add(new wxStaticBitmap(parent, 1147, picture), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  texts->Add(new wxStaticText(parent, 1146,
                              ToWx(FormatString(LoadStr(IDS_ADJUST_SENSOR).c_str(),
                                                sensor.GetTypeName().c_str()))),
             0, wxBOTTOM, 6);
  // Channels count from 0 inside the program and from 1 on screen: channel 0 is shown as 1.
  texts->Add(new wxStaticText(parent, 1148,
                              ToWx(FormatString(LoadStr(IDS_ADJUST_CHANNEL).c_str(),
                                                sensor.GetChannel() + 1))));
  row->Add(texts, 1, wxALIGN_CENTER_VERTICAL);
  return row;
}

// ---------------------------------------------------------------- one point

CDlgAdjust::CDlgAdjust(CSensor* sensor, wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_ADJUST_CAPTION)),
      m_pSensor(sensor),
      m_calibration(sensor),
      m_timer(this, 0) {
  // Set before any control is created, because child windows take over the font of their parent at
  // creation.
  SetFont(DialogFont());
  const std::string unit = sensor->GetUnit();
  const wxSize field = DluToPixels(this, 80, 0);
  m_reading = new wxTextCtrl(this, IDC_READING, wxEmptyString, wxDefaultPosition,
                             wxSize(field.x, -1), wxTE_READONLY);
  m_standard = new CNumberEdit(this, IDC_STANDARD, ToWx(m_calibration.GetStandardsText()),
                               wxDefaultPosition, wxSize(field.x, -1));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(CalibrationHeader(this, *sensor), 1, wxEXPAND);
  head->Add(new wxButton(this, IDC_CANCEL_CALIBRATION, WxStr(IDS_CANCEL_CALIBRATION)), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  top->Add(head, 0, wxEXPAND | wxALL, 12);
  top->Add(FieldGroup(this, IDS_CHANNEL_READING, m_reading, unit, IDC_READING_UNIT), 0,
           wxEXPAND | wxLEFT | wxRIGHT, 12);
  top->Add(FieldGroup(this, IDS_STANDARD_VALUE, m_standard, unit, IDC_STANDARD_UNIT), 0,
           wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxALL, 12);
  SetSizerAndFit(top);

  Bind(wxEVT_TIMER, &CDlgAdjust::OnTimer, this);
  Bind(wxEVT_BUTTON, &CDlgAdjust::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CDlgAdjust::OnCancelCalibration, this, IDC_CANCEL_CALIBRATION);
  // Fills the field at once; the first timer tick comes only after 200 ms.
  m_reading->ChangeValue(ToWx(FormatLiveValue(*sensor)));
  m_timer.Start(kReadEveryMs);
}

// No tick may reach OnTimer once the members it uses are being destroyed.
CDlgAdjust::~CDlgAdjust() { m_timer.Stop(); }

void CDlgAdjust::OnTimer(wxTimerEvent&) { m_reading->ChangeValue(ToWx(FormatLiveValue(*m_pSensor))); }

// Leaves the dialog open and the timer running, so the effect on the reading can be watched.
void CDlgAdjust::OnCancelCalibration(wxCommandEvent&) { m_calibration.CancelCalibration(); }

void CDlgAdjust::OnOK(wxCommandEvent&) {
  // The reading is fetched afresh from the sensor, not parsed from the field, whose text can be up
  // to one timer period old. The two-point dialog has to parse its fields instead, since a
  // captured reading exists there only as text.
  const UINT refusal = m_calibration.Calibrate(FromWx(m_standard->GetValue()), GetLiveValue(*m_pSensor));
  if (refusal != 0) {
    ShowMessage(refusal, MB_OK | MB_ICONERROR);
    // Puts the cursor back with the whole text selected, so the next keystroke replaces the
    // refused standard.
    m_standard->SetFocus();
    m_standard->SelectAll();
    return;
  }
  m_timer.Stop();
  CloseWith(this, wxID_OK);
}

// ---------------------------------------------------------------- two points

CDlgAdjustTwopt::CDlgAdjustTwopt(CSensor* sensor, wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_ADJUST_CAPTION)),
      m_pSensor(sensor),
      m_calibration(sensor),
      m_timer(this, 0) {
  SetFont(DialogFont());
  const std::string unit = sensor->GetUnit();
  const wxSize field = DluToPixels(this, 70, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(CalibrationHeader(this, *sensor), 1, wxEXPAND);
  head->Add(new wxButton(this, IDC_CANCEL_CALIBRATION, WxStr(IDS_CANCEL_CALIBRATION)), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  top->Add(head, 0, wxEXPAND | wxALL, 12);
  const std::string standards[2] = {m_calibration.GetFirstStandard(), m_calibration.GetSecondStandard()};
  // Builds both points with the same code; p is 0 for the first and 1 for the second, and indexes
  // m_points, m_readings and m_standards alike.
  for (int p = 0; p < 2; ++p) {
    // wxRB_GROUP on the first button alone makes the second join its group, so choosing one clears
    // the other.
    m_points[p] = new wxRadioButton(this, p == 0 ? IDC_FIRST_POINT : IDC_SECOND_POINT,
                                    WxStr(p == 0 ? IDS_FIRST_POINT : IDS_SECOND_POINT),
                                    wxDefaultPosition, wxDefaultSize, p == 0 ? wxRB_GROUP : 0);
    m_readings[p] = new wxTextCtrl(this, p == 0 ? IDC_READING1 : IDC_READING2, wxEmptyString,
                                   wxDefaultPosition, wxSize(field.x, -1), wxTE_READONLY);
    m_standards[p] = new CNumberEdit(this, p == 0 ? IDC_STANDARD1 : IDC_STANDARD2,
                                     ToWx(standards[p]), wxDefaultPosition, wxSize(field.x, -1));
    top->Add(m_points[p], 0, wxLEFT | wxRIGHT | (p ? wxTOP : 0), 12);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Unit labels take consecutive ids, two per point: 1149 and 1150 for the first, 1151 and 1152
    // for the second.
    row->Add(FieldGroup(this, IDS_CHANNEL_READING, m_readings[p], unit, IDC_UNIT_FIRST + 2 * p), 1,
             wxEXPAND | wxRIGHT, 8);
    row->Add(FieldGroup(this, IDS_STANDARD_VALUE, m_standards[p], unit, IDC_UNIT_FIRST + 2 * p + 1), 1,
             wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  }
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxALL, 12);
  SetSizerAndFit(top);
  m_points[0]->SetValue(true);
  // SetValue on a radio button sends no event, so the matching standard field is enabled by hand
  // here.
  OnPointChanged();

  Bind(wxEVT_TIMER, &CDlgAdjustTwopt::OnTimer, this);
  // Both buttons lead to the same method, which asks the radio state itself, so it does not matter
  // which one sent the event.
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPointChanged(); }, IDC_FIRST_POINT);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPointChanged(); }, IDC_SECOND_POINT);
  Bind(wxEVT_BUTTON, &CDlgAdjustTwopt::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CDlgAdjustTwopt::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &CDlgAdjustTwopt::OnCancelCalibration, this, IDC_CANCEL_CALIBRATION);
  // The close box cancels too: what was in force comes back.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    wxCommandEvent cancel;
    OnCancel(cancel);
  });
  // The first point is selected at this moment. The second reading stays empty until its point is
  // selected and a tick arrives.
  m_readings[0]->ChangeValue(ToWx(FormatLiveValue(*sensor)));
  m_timer.Start(kReadEveryMs);
}

CDlgAdjustTwopt::~CDlgAdjustTwopt() { m_timer.Stop(); }

// Enables the standard of the selected point and locks the other. The readings need no switch:
// OnTimer asks GetPoint at each tick and so moves to the new field by itself.
void CDlgAdjustTwopt::OnPointChanged() {
  const int point = GetPoint();
  m_standards[0]->Enable(point == 0);
  m_standards[1]->Enable(point == 1);
}

void CDlgAdjustTwopt::OnTimer(wxTimerEvent&) {
  // Only the selected point's field follows the live value: the other keeps
  // the reading captured when the user switched away from it.
  m_readings[GetPoint()]->ChangeValue(ToWx(FormatLiveValue(*m_pSensor)));
}

void CDlgAdjustTwopt::OnCancelCalibration(wxCommandEvent&) { m_calibration.CancelCalibration(); }

void CDlgAdjustTwopt::OnOK(wxCommandEvent&) {
  // All four values go over as text in the order reading 1, reading 2, standard 1, standard 2.
  // Either point may be selected at this time; the other one contributes its captured reading.
  const UINT refusal = m_calibration.Calibrate(FromWx(m_readings[0]->GetValue()),
                                               FromWx(m_readings[1]->GetValue()),
                                               FromWx(m_standards[0]->GetValue()),
                                               FromWx(m_standards[1]->GetValue()));
  if (refusal != 0) {
    ShowMessage(refusal, MB_OK | MB_ICONERROR);
    return;
  }
  m_timer.Stop();
  // Marks the calibration as accepted, so a close event that still arrives cannot make OnCancel
  // take it back.
  m_bClosed = true;
  CloseWith(this, wxID_OK);
}

void CDlgAdjustTwopt::OnCancel(wxCommandEvent&) {
  m_timer.Stop();
  // Reached from the Cancel button and from the close box. The flag lets the calibration be
  // withdrawn once at most, and not at all after a successful OK.
  if (!m_bClosed) m_calibration.Cancel();
  m_bClosed = true;
  CloseWith(this, wxID_CANCEL);
}
