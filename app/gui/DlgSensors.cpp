/*
 * Shows the sensors on offer beside the chosen ones and edits the selected chosen sensor, with
 * theCollectManager holding the real state. A handler changes the manager first and then redraws
 * from it through FillChosen, ShowDetails or RefreshTimeDiff, so a refused change is undone on
 * screen by reading the old state back. Both lists are CSensorListBox, whose entries carry one
 * number: a type code on the left, a CSensor pointer on the right. Those pointers are not owned
 * here, so entries must be dropped whenever the manager may have deleted their sensors, before one
 * is read again.
 */
#include "app/gui/DlgSensors.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "app/SensorChoiceRules.h"
#include "app/ZubApp.h"
#include "app/gui/SensorImages.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"

namespace {

constexpr int kPad = 4;
constexpr int kIndentPixels = 16;
const wxColour kSelectedBack(0, 0, 0xFF);  // blue, white text
const wxColour kBack(0xFF, 0xFF, 0xFF);

}  // namespace

// ---------------------------------------------------------------- list

CSensorListBox::CSensorListBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxVListBox(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN) {
  SetBackgroundColour(kBack);
  // Taken from the list's font once, at construction: a later SetFont on the list would not change
  // the bold rows.
  m_bold = GetFont().Bold();
  Bind(wxEVT_MOTION, &CSensorListBox::OnMotion, this);
}

// The entries are replaced before the row count, because the base class may measure rows as soon
// as it knows their number. The selection is the caller's to set afterwards.
void CSensorListBox::SetEntries(std::vector<TEntry> entries) {
  m_entries = std::move(entries);
  SetItemCount(m_entries.size());
  RefreshAll();
}

// Replaces one row in place, so the selection stays as it is. The index is not checked and must be
// below GetCount().
void CSensorListBox::SetEntry(int index, const TEntry& entry) {
  m_entries[static_cast<std::size_t>(index)] = entry;
  RefreshRow(static_cast<size_t>(index));
}

// Paints each row in the list's own colours instead of the system's, matching the white or black
// text that OnDrawItem puts on top.
void CSensorListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(IsSelected(n) ? kSelectedBack : kBack));
  dc.DrawRectangle(rect);
}

void CSensorListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  const TEntry& e = m_entries[n];
  // An entry with indent 1 starts 4 + 16 = 20 pixels from the row's left edge, one with indent 0
  // starts at 4.
  int x = rect.x + kPad + e.nIndent * kIndentPixels;
  const wxBitmap& picture = GetSensorImages().Get(e.nType);
  if (picture.IsOk())
    dc.DrawBitmap(picture, x, rect.y + (rect.height - CSensorImages::kSize) / 2, true);
  // The picture's width is skipped even when there is no picture, so the texts of all rows with
  // the same indent line up.
  x += CSensorImages::kSize + kPad * 2;
  dc.SetFont(e.bBold ? m_bold : GetFont());
  dc.SetTextForeground(IsSelected(n) ? *wxWHITE : *wxBLACK);
  wxString text = e.text;
  // OnMeasureItem makes the same replacement and picks the font in the same way. The two must stay
  // alike, or the text no longer fits the height measured for its row.
  text.Replace("\r\n", "\n");
  wxCoord w = 0, h = 0;
  dc.GetMultiLineTextExtent(text, &w, &h);
  dc.DrawText(text, x, rect.y + (rect.height - h) / 2);
}

// The row is as high as the taller of text and picture, plus 4 pixels above and below. A text
// lower than the picture therefore gives kSize + 8.
wxCoord CSensorListBox::OnMeasureItem(size_t n) const {
  wxString text = m_entries[n].text;
  text.Replace("\r\n", "\n");
  wxClientDC dc(const_cast<CSensorListBox*>(this));
  dc.SetFont(m_entries[n].bBold ? m_bold : GetFont());
  wxCoord w = 0, h = 0;
  dc.GetMultiLineTextExtent(text, &w, &h);
  return std::max<wxCoord>(h, CSensorImages::kSize) + kPad * 2;
}

void CSensorListBox::OnMotion(wxMouseEvent& event) {
  // Below the last row the hit test gives a negative index, which leads to an empty tip.
  const int item = VirtualHitTest(event.GetPosition().y);
  const wxString tip = item >= 0 && item < GetCount() ? m_entries[static_cast<std::size_t>(item)].tooltip
                                                     : wxString();
  // The tip is set only when it differs from the current one, so moving the mouse within a row
  // does not set it anew each time.
  if (tip.empty())
    UnsetToolTip();
  else if (GetToolTipText() != tip)
    SetToolTip(tip);
  event.Skip();
}

// ---------------------------------------------------------------- dialog

CDlgSensors::CDlgSensors(wxWindow* parent) : wxDialog(parent, IDD, WxStr(IDS_SENSORS_CAPTION)) {
  // Set before any control is made: the children take over the font when they are created, and the
  // label widths below are measured in it.
  SetFont(DialogFont());
  const wxSize listSize = DluToPixels(this, 150, 170);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);

  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_SENSORS_AVAILABLE)), 1, wxALIGN_CENTER_VERTICAL);
  m_filter = new wxChoice(this, IDC_FILTER);
  // The entries go in by ascending id, so the selection index is the distance from
  // IDS_SUBJECT_FIRST. That index is what GetSubjectMask receives and what the profile stores, so
  // inserting a subject in the middle would shift stored choices.
  for (UINT id = IDS_SUBJECT_FIRST; id <= IDS_SUBJECT_LAST; ++id) m_filter->Append(WxStr(id));
  head->Add(m_filter, 0, wxALIGN_CENTER_VERTICAL);
  left->Add(head, 0, wxEXPAND | wxBOTTOM, 4);
  m_available = new CSensorListBox(this, IDC_AVAILABLE, listSize);
  left->Add(m_available, 1, wxEXPAND);
  columns->Add(left, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddStretchSpacer();
  for (auto [id, text] : {std::pair{IDC_ADD, IDS_ADD_SENSOR}, std::pair{IDC_REMOVE, IDS_REMOVE_SENSOR},
                          std::pair{IDC_REMOVE_ALL, IDS_REMOVE_ALL_SENSORS}})
    buttons->Add(new wxButton(this, id, WxStr(text)), 0, wxEXPAND | wxBOTTOM, 8);
  buttons->AddSpacer(16);
  buttons->Add(new wxButton(this, IDC_IDENTIFY, WxStr(IDS_IDENTIFY_SENSORS)), 0, wxEXPAND);
  buttons->AddStretchSpacer();
  columns->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_SENSORS_CHOSEN)), 0, wxBOTTOM, 4);
  // Three fifths of the left list's height, for example 204 of 340 pixels, which leaves room for
  // the group of details below.
  m_chosen = new CSensorListBox(this, IDC_CHOSEN, wxSize(listSize.x, listSize.y * 3 / 5));
  right->Add(m_chosen, 1, wxEXPAND);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
  m_group = group->GetStaticBox();
  m_group->SetId(IDC_GROUP);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  // ShowDetails changes the first label's text with the sensor. The column is made as wide as the
  // widest of these five texts, plus 4 pixels, so that it need not grow later.
  int labelWidth = 0;
  for (UINT id : {IDS_TIMING_LABEL, IDS_ENTRY_RANGE, IDS_OUTPUT_LABEL, IDS_SENSOR_RESOLUTION,
                  IDS_ELECTRODE_CONSTANT})
    labelWidth = std::max(labelWidth, GetTextExtent(WxStr(id)).x);
  m_comboLabel = new wxStaticText(m_group, IDC_COMBO_LABEL, WxStr(IDS_ENTRY_RANGE), wxDefaultPosition,
                                  wxSize(labelWidth + 4, -1));
  m_combo = new wxChoice(m_group, IDC_COMBO);
  grid->Add(m_comboLabel, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_combo, 1, wxEXPAND);
  grid->Add(new wxStaticText(m_group, IDC_RESOLUTION_LABEL, WxStr(IDS_SENSOR_RESOLUTION)), 0,
            wxALIGN_CENTER_VERTICAL);
  m_resolution = new wxStaticText(m_group, IDC_RESOLUTION, wxEmptyString);
  grid->Add(m_resolution, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
  m_electrodeLabel = new wxStaticText(m_group, IDC_ELECTRODE_LABEL, WxStr(IDS_ELECTRODE_CONSTANT));
  m_electrode = new CNumberEdit(m_group, IDC_ELECTRODE);
  grid->Add(m_electrodeLabel, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_electrode, 1, wxEXPAND);
  group->Add(grid, 0, wxEXPAND | wxALL, 4);
  m_timeDiff = new wxCheckBox(m_group, IDC_TIME_DIFF, WxStr(IDS_MEASURE_TIME_DIFF));
  group->Add(m_timeDiff, 0, wxALL, 4);
  right->Add(group, 0, wxEXPAND | wxTOP, 8);
  columns->Add(right, 1, wxEXPAND);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(columns, 1, wxEXPAND | wxALL, 12);
  auto* foot = new wxBoxSizer(wxHORIZONTAL);
  foot->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, WxStr(IDS_BUTTON_OK));
  ok->SetDefault();
  foot->Add(ok);
  top->Add(foot, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizer(top);

  // The three buttons get their state once, here. The lists and the combo box stay reachable, so
  // their handlers ask IsEditable again at the time of use.
  const BOOL editable = IsEditable();
  for (int id : {IDC_ADD, IDC_REMOVE, IDC_REMOVE_ALL}) GetButton(id)->Enable(editable);
  GetButton(IDC_IDENTIFY)->Enable(CanIdentifySensors(editable, theCollectManager.GetCollector().IsOpen()));
  // The filter must be restored before FillAvailable, which reads its selection. OnOK may have
  // stored -1 for no selection, and the check below rejects that.
  const int stored = GetProfileInt(kSensorsProfileSection, kSensorsProfileFilter, 0);
  // A stored value outside the entries leaves the filter without a selection.
  if (stored >= 0 && stored < static_cast<int>(m_filter->GetCount())) m_filter->SetSelection(stored);
  FillAvailable();
  // Wide enough for every offered entry, whichever subject is chosen.
  {
    wxClientDC dc(m_available);
    dc.SetFont(m_available->GetFont());
    int widest = 0;
    for (const TAvailableSensor& s : ListAvailableSensors(theSensorInfoTable, GetSubjectMask(0))) {
      wxString text = ToWx(s.strText);
      text.Replace("\r\n", "\n");
      wxCoord w = 0, h = 0;
      dc.GetMultiLineTextExtent(text, &w, &h);
      widest = std::max(widest, static_cast<int>(w));
    }
    // Drawing uses three pads at indent 0: one before the picture and two after it. The fourth is
    // the right margin, and the scroll bar and 4 spare pixels are added so that a long list does
    // not cover its text.
    const int needed = widest + CSensorImages::kSize + kPad * 4 + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 4;
    // Given as a minimum size because Fit, called further down, works out the dialog's size from
    // the minimum sizes of its controls.
    m_available->SetMinSize(wxSize(std::max(listSize.x, needed), listSize.y));
  }
  FillChosen();
  // Selecting a row from code sends no list event, so code that moves the selection has to call
  // ShowDetails itself for the details to follow.
  ShowDetails();
  Layout();
  Fit();

  m_filter->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFilter(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveAll(); }, IDC_REMOVE_ALL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnIdentify(); }, IDC_IDENTIFY);
  Bind(wxEVT_BUTTON, &CDlgSensors::OnOK, this, wxID_OK);
  m_chosen->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowDetails(); });
  // A double click still arrives while the add button is disabled, hence the separate check.
  m_available->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
    if (IsEditable()) OnAdd();
  });
  m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnCombo(); });
  m_timeDiff->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnTimeDiffClicked(); });
  // Leaving the field is what commits the electrode constant. The event is skipped on so that the
  // native control also learns that it lost the focus.
  m_electrode->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    OnElectrodeDone();
    e.Skip();
  });
}

// Asked of the running state and the document lock at each call, never cached, since either can
// change between two calls.
BOOL CDlgSensors::IsEditable() const {
  return IsSensorsEditable(theCollectManager.IsRunning(), theApp.IsDocUnlocked());
}

// The pointer comes straight from the list entry and is good only as long as the manager keeps
// that sensor. Callers must handle null, which stands for no selection.
CSensor* CDlgSensors::GetSelectedSensor() const {
  const int sel = m_chosen->GetSelection();
  if (sel < 0 || sel >= m_chosen->GetCount()) return nullptr;
  return reinterpret_cast<CSensor*>(m_chosen->GetEntry(sel).data);
}

void CDlgSensors::FillAvailable() {
  std::vector<CSensorListBox::TEntry> entries;
  for (const TAvailableSensor& s :
       ListAvailableSensors(theSensorInfoTable, GetSubjectMask(m_filter->GetSelection()))) {
    CSensorListBox::TEntry e;
    e.text = ToWx(s.strText);
    e.nType = s.nType;
    e.tooltip = ToWx(s.strTooltip);
    // OnAdd reads this type code back to tell the manager what to add.
    e.data = s.nType;
    entries.push_back(e);
  }
  m_available->SetEntries(std::move(entries));
  // Selecting row 0 of an empty list is not allowed, and a subject may offer no sensors.
  if (m_available->GetCount() > 0) m_available->SetSelection(0);
}

namespace {
CSensorListBox::TEntry ChosenEntry(CSensor* sensor) {
  CSensorListBox::TEntry e;
  e.text = ToWx(FormatChosenSensor(*sensor));
  e.nType = sensor->GetType();
  e.nIndent = 1;
  // Channels 0 to 3 are shown bold, channel 4 and up in the normal weight.
  e.bBold = sensor->GetChannel() < 4;
  e.data = reinterpret_cast<INT_PTR>(sensor);
  return e;
}
}  // namespace

// The selection is kept by sensor rather than by row, so it follows a sensor that has moved. If
// the sensor is no longer listed the first row is taken, and with an empty list the selection is
// -1. The old pointer is only compared, not followed.
void CDlgSensors::FillChosen() {
  CSensor* remembered = GetSelectedSensor();
  std::vector<CSensorListBox::TEntry> entries;
  int select = -1;
  for (CSensor* sensor : theCollectManager.GetSensors()) {
    if (sensor == remembered) select = static_cast<int>(entries.size());
    entries.push_back(ChosenEntry(sensor));
  }
  m_chosen->SetEntries(std::move(entries));
  if (select < 0 && m_chosen->GetCount() > 0) select = 0;
  m_chosen->SetSelection(select);
  RefreshTimeDiff();
}

// Also runs without a selected sensor: the rule then gets null and still says what to show, so no
// control keeps the values of the sensor shown before.
void CDlgSensors::ShowDetails() {
  const TSensorDetails d =
      GetSensorDetails(GetSelectedSensor(), theCollectManager.GetGDMTimingMode(), IsEditable());
  m_group->SetLabel(ToWx(d.strTitle));
  m_comboLabel->SetLabel(ToWx(d.strLabel));
  m_combo->Clear();
  for (const std::string& entry : d.combo) m_combo->Append(ToWx(entry));
  // A negative value leaves the combo box without a selection, and OnCombo and OnElectrodeDone
  // then do nothing.
  if (d.nComboSelection >= 0) m_combo->SetSelection(d.nComboSelection);
  m_combo->Show(d.bComboShown != 0);
  m_comboLabel->Show(d.bComboShown != 0);
  m_combo->Enable(d.bComboEnabled != 0);
  m_resolution->SetLabel(ToWx(d.strResolution));
  m_electrodeLabel->Show(d.bElectrodeShown != 0);
  m_electrode->Show(d.bElectrodeShown != 0);
  m_electrode->Enable(d.bElectrodeEnabled != 0);
  // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
  // typing.
  if (d.bElectrodeShown) m_electrode->ChangeValue(ToWx(d.strElectrode));
  m_group->GetParent()->Layout();
  Layout();
}

// The check mark comes from the manager and not from the last click. Setting it from code raises
// no click event, so OnTimeDiffClicked does not run again.
void CDlgSensors::RefreshTimeDiff() {
  const TTimeDiffBox box = GetTimeDiffBox(theCollectManager);
  m_timeDiff->SetValue(box.bChecked != 0);
  m_timeDiff->Enable(box.bEnabled != 0);
}

void CDlgSensors::OnFilter() {
  FillAvailable();
  if (m_chosen->GetCount() > 0 && m_chosen->GetSelection() < 0) m_chosen->SetSelection(0);
}

void CDlgSensors::OnAdd() {
  const int sel = m_available->GetSelection();
  if (sel < 0 || sel >= m_available->GetCount()) return;
  std::string message;
  // A negative result means the sensor was refused, and the message says why. The chosen list is
  // then left alone.
  if (theCollectManager.AddSensor(static_cast<int>(m_available->GetEntry(sel).data), &message) < 0) {
    ShowMessageText(message, MB_OK | MB_ICONWARNING);
    return;
  }
  FillChosen();
  // FillChosen has just selected the earlier sensor again. The last row is selected instead, and
  // this must happen before ShowDetails reads the selection.
  m_chosen->SetSelection(m_chosen->GetCount() - 1);
  ShowDetails();
}

void CDlgSensors::OnRemove() {
  CSensor* sensor = GetSelectedSensor();
  if (sensor == nullptr) return;
  std::string message;
  // The entries stay in place until the removal has succeeded, because after a refusal the sensor
  // still exists and must remain selected. A refusal without a text is passed over silently.
  if (!theCollectManager.RemoveSensor(sensor, &message)) {
    if (!message.empty()) ShowMessageText(message, MB_OK | MB_ICONWARNING);
    return;
  }
  // The entry's sensor is gone: nothing of it is remembered.
  m_chosen->SetSelection(-1);
  m_chosen->SetEntries({});
  FillChosen();
  if (m_chosen->GetCount() > 0) m_chosen->SetSelection(0);
  ShowDetails();
}

void CDlgSensors::OnRemoveAll() {
  // No refusal is read here, so the entries can go before their sensors do, and no pointer in the
  // list outlives its sensor.
  m_chosen->SetSelection(-1);
  m_chosen->SetEntries({});
  theCollectManager.RemoveAllSensors();
  FillChosen();
  ShowDetails();
}

void CDlgSensors::OnIdentify() {
  // With automatic identification already on, no new pass is started and the list is only
  // refreshed. Otherwise the entries are dropped first, as the pass may replace the sensors they
  // point to, and the flag is off when it ends.
  if (!theCollectManager.GetAutoIdentify()) {
    m_chosen->SetSelection(-1);
    m_chosen->SetEntries({});
    theCollectManager.AutoIdentify();
    theCollectManager.SetAutoIdentify(FALSE);
  }
  FillChosen();
  ShowDetails();
}

void CDlgSensors::OnCombo() {
  CSensor* sensor = GetSelectedSensor();
  const int m = m_combo->GetSelection();
  if (sensor == nullptr || m < 0 || !IsEditable()) return;
  // The result is the string id of the reason for refusal, or 0 when the change was made.
  const UINT refusal = ChangeSensorCombo(theCollectManager, sensor, m);
  if (refusal != 0) {
    ShowMessage(refusal, MB_OK | MB_ICONWARNING);
    // Back to what the sensor has: its range, or a photogate's timing mode.
    m_combo->SetSelection(
        GetSensorDetails(sensor, theCollectManager.GetGDMTimingMode(), TRUE).nComboSelection);
    return;
  }
  // Every entry anew from its own sensor (a timing mode reaches every
  // photogate's range); the selection stays.
  for (int i = 0; i < m_chosen->GetCount(); ++i) {
    // Working on a copy keeps the picture, indent, weight and pointer, and only the text is made
    // again.
    CSensorListBox::TEntry e = m_chosen->GetEntry(i);
    e.text = ToWx(FormatChosenSensor(*reinterpret_cast<CSensor*>(e.data)));
    m_chosen->SetEntry(i, e);
  }
  RefreshTimeDiff();
  // Only the resolution is renewed. ShowDetails would clear and refill the combo box whose event
  // is being handled.
  m_resolution->SetLabel(ToWx(GetSensorDetails(sensor, theCollectManager.GetGDMTimingMode(), TRUE).strResolution));
}

void CDlgSensors::OnTimeDiffClicked() {
  const UINT refusal = ClickTimeDiff(theCollectManager, m_timeDiff->GetValue());
  // Read back before the message appears, so after a refusal the box already shows the true state
  // behind it.
  RefreshTimeDiff();
  if (refusal != 0) ShowMessage(refusal, MB_OK | MB_ICONWARNING);
}

void CDlgSensors::OnElectrodeDone() {
  CSensor* sensor = GetSelectedSensor();
  if (sensor == nullptr || m_combo->GetSelection() < 0 || !m_electrode->IsShown()) return;
  const UINT refusal = SetElectrodeConstant(sensor, FromWx(m_electrode->GetValue()), IsEditable());
  // The field is rewritten from the sensor after success and refusal alike. An accepted number
  // appears in the standard format, and a refused one gives way to the value still in force.
  m_electrode->ChangeValue(ToWx(FormatElectrodeConstant(sensor->GetScale())));
  if (refusal != 0) ShowMessage(refusal, MB_OK | MB_ICONWARNING);
}

void CDlgSensors::OnOK(wxCommandEvent&) {
  // The filter is all that is left to store, since the sensor changes reached the manager when
  // they were made.
  WriteProfileInt(kSensorsProfileSection, kSensorsProfileFilter, m_filter->GetSelection());
  CloseWith(this, wxID_OK);
}
