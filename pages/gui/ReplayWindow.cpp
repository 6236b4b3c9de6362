/*
 * Puts a window on the replay controller, which holds the state. User actions go to the controller
 * as calls, its state comes back through UpdateControls, and the window's timer passes its ticks
 * on through OnTimer. Closing only stops the replay and hides the window, so ShowReplayWindow can
 * bring the same one back; DestroyReplayWindow ends it. Window and controller point at each other,
 * and the controller must outlive the window.
 */
#include "pages/gui/ReplayWindow.h"

#include <wx/sizer.h>

#include <algorithm>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

CReplayWindow::CReplayWindow(wxWindow* parent, CReplayDlg* replay)
    : wxDialog(parent, CReplayDlg::IDD, WxStr(IDS_REPLAY_CAPTION)),
      m_pReplay(replay),
      m_timer(this, CReplayDlg::kTimerId) {
  SetFont(DialogFont());
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_REPLAY_GROUP)), 0, wxALIGN_CENTER_VERTICAL);
  m_groups = new wxChoice(this, CReplayDlg::IDC_GROUP, wxDefaultPosition,
                          wxSize(DluToPixels(this, 110, 0).x, -1));
  grid->Add(m_groups, 0, wxEXPAND);

  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_REPLAY_SPEED)), 0, wxALIGN_CENTER_VERTICAL);
  auto* speed = new wxBoxSizer(wxHORIZONTAL);
  m_slider = new wxSlider(this, CReplayDlg::IDC_SPEED, CReplayDlg::kDefaultPosition, 0,
                          CReplayDlg::kSpeedCount - 1, wxDefaultPosition,
                          wxSize(DluToPixels(this, 80, 0).x, -1));
  speed->Add(m_slider, 1, wxALIGN_CENTER_VERTICAL);
  m_speedOne = new wxButton(this, CReplayDlg::IDC_SPEED_ONE, WxStr(IDS_REPLAY_SPEED_ONE),
                            wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  // A button of the dialog's height with room around its short text.
  m_speedOne->SetMinSize(wxSize(GetTextExtent(WxStr(IDS_REPLAY_SPEED_ONE)).x + 24, -1));
  speed->Add(m_speedOne, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  m_speedLabel = new wxStaticText(this, CReplayDlg::IDC_SPEED_LABEL, wxEmptyString);
  // Wide enough for the widest label, so the row never shifts.
  int labelWidth = 0;
  for (int p : {0, 9, CReplayDlg::kSpeedCount - 1})
    labelWidth = std::max(labelWidth, GetTextExtent(ToWx(CReplayDlg::SpeedLabel(CReplayDlg::SpeedAt(p)))).x);
  m_speedLabel->SetMinSize(wxSize(labelWidth + 4, -1));
  speed->Add(m_speedLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  grid->Add(speed, 0, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_start = new wxButton(this, CReplayDlg::IDC_START, WxStr(IDS_REPLAY_START));
  m_stop = new wxButton(this, CReplayDlg::IDC_STOP, WxStr(IDS_REPLAY_STOP));
  // The start button takes each of its three texts without a new layout.
  int startWidth = m_start->GetBestSize().x;
  for (UINT id : {IDS_REPLAY_PAUSE, IDS_REPLAY_RESUME})
    startWidth = std::max(startWidth, GetTextExtent(WxStr(id)).x + 24);
  m_start->SetMinSize(wxSize(startWidth, -1));
  buttons->AddStretchSpacer();
  buttons->Add(m_start, 0, wxRIGHT, 8);
  buttons->Add(m_stop);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);

  Bind(wxEVT_CHOICE, &CReplayWindow::OnGroupChosen, this, CReplayDlg::IDC_GROUP);
  Bind(wxEVT_SLIDER, &CReplayWindow::OnSlider, this, CReplayDlg::IDC_SPEED);
  Bind(wxEVT_BUTTON, &CReplayWindow::OnSpeedOne, this, CReplayDlg::IDC_SPEED_ONE);
  Bind(wxEVT_BUTTON, &CReplayWindow::OnStart, this, CReplayDlg::IDC_START);
  Bind(wxEVT_BUTTON, &CReplayWindow::OnStop, this, CReplayDlg::IDC_STOP);
  Bind(wxEVT_UPDATE_UI, &CReplayWindow::OnUpdateStart, this, CReplayDlg::IDC_START);
  Bind(wxEVT_TIMER, &CReplayWindow::OnTimer, this, CReplayDlg::kTimerId);
  Bind(wxEVT_CLOSE_WINDOW, &CReplayWindow::OnClose, this);

  // This comes last because UpdateControls needs the controls to exist. Registering with the
  // controller is what lets ShowReplayWindow find this window again.
  m_pReplay->SetWindow(this);
  m_pReplay->OnInitDialog();
  UpdateControls();
}

// After DestroyReplayWindow the controller no longer names this window, so only the timer is
// stopped. When the window goes another way, such as with its parent, the replay is stopped and
// the pointer cleared so that it does not dangle.
CReplayWindow::~CReplayWindow() {
  m_timer.Stop();
  if (m_pReplay->GetWindow() == this) {
    m_pReplay->Stop();
    m_pReplay->SetWindow(nullptr);
  }
}

bool CReplayWindow::Show(bool show) {
  // The window is hidden and reused, so the groups may have changed since it was last seen.
  if (show) m_pReplay->FillGroupList();
  return wxDialog::Show(show);
}

// Starting a running timer restarts it with the new period, and it repeats until stopped.
void CReplayWindow::StartTimer(UINT periodMs) { m_timer.Start(static_cast<int>(periodMs)); }

void CReplayWindow::StopTimer() { m_timer.Stop(); }

// The group list and the slider are touched only on a difference, so a refresh does not disturb
// them needlessly. With names A, B against entries A, C the counts match, entry 1 differs and the
// list is rebuilt; with different counts the loop is not entered. Clearing the list loses its
// selection, so the selection is set afterwards.
void CReplayWindow::UpdateControls() {
  const std::vector<std::string>& names = m_pReplay->GetGroupNames();
  bool same = m_groups->GetCount() == names.size();
  for (unsigned i = 0; same && i < names.size(); ++i) same = m_groups->GetString(i) == ToWx(names[i]);
  if (!same) {
    m_groups->Clear();
    for (const std::string& name : names) m_groups->Append(ToWx(name));
  }
  if (m_groups->GetSelection() != m_pReplay->GetSelection())
    m_groups->SetSelection(m_pReplay->GetSelection());
  m_groups->Enable(m_pReplay->IsGroupListEnabled() != FALSE);
  if (m_slider->GetValue() != m_pReplay->GetSliderPos()) m_slider->SetValue(m_pReplay->GetSliderPos());
  m_speedLabel->SetLabel(ToWx(m_pReplay->GetSpeedText()));
  m_start->SetLabel(ToWx(m_pReplay->GetStartText()));
  m_start->Enable(m_pReplay->IsStartEnabled() != FALSE);
  m_stop->Enable(m_pReplay->IsStopEnabled() != FALSE);
}

void CReplayWindow::OnGroupChosen(wxCommandEvent&) { m_pReplay->SetSelection(m_groups->GetSelection()); }

void CReplayWindow::OnSlider(wxCommandEvent&) { m_pReplay->SetSliderPos(m_slider->GetValue()); }

void CReplayWindow::OnSpeedOne(wxCommandEvent&) { m_pReplay->OnSpeedOne(); }

void CReplayWindow::OnStart(wxCommandEvent&) {
  // The controls are read first: the chosen group and the slider's speed.
  m_pReplay->SetSelection(m_groups->GetSelection());
  m_pReplay->SetSliderPos(m_slider->GetValue());
  m_pReplay->OnStartButton();
}

void CReplayWindow::OnStop(wxCommandEvent&) { m_pReplay->Stop(); }

void CReplayWindow::OnTimer(wxTimerEvent&) { m_pReplay->OnTimer(); }

// Taking the event without Skip or Destroy keeps the window alive and registered with the
// controller.
void CReplayWindow::OnClose(wxCloseEvent&) {
  m_pReplay->Stop();
  Hide();
}

// The toolkit asks this again in idle time, so the start button follows a state change that came
// without UpdateControls.
void CReplayWindow::OnUpdateStart(wxUpdateUIEvent& event) {
  event.Enable(m_pReplay->IsStartEnabled() != FALSE);
}

CReplayWindow* ShowReplayWindow(wxWindow* mainWindow) {
  auto* window = dynamic_cast<CReplayWindow*>(theReplayDlg.GetWindow());
  // The constructor registers the new window with the controller, so the pointer need not be
  // stored here.
  if (window == nullptr) window = new CReplayWindow(mainWindow, &theReplayDlg);
  if (!window->IsShown()) window->Show();
  window->Raise();
  window->SetFocus();
  return window;
}

void DestroyReplayWindow() {
  theReplayDlg.Stop();
  auto* window = dynamic_cast<CReplayWindow*>(theReplayDlg.GetWindow());
  if (window == nullptr) return;
  // Cleared before Destroy, which deletes a top-level window later: the destructor then leaves the
  // controller alone, and a new window can be made meanwhile.
  theReplayDlg.SetWindow(nullptr);
  window->Destroy();
}
