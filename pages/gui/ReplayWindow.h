// CReplayWindow: the window of `theReplayDlg` (dialog 325, "回放"), a
// modeless dialog owned by the main window: the group list (1051), the
// speed slider (1109) with its "1倍" button (1111) and label (1110), the
// start (1105) and stop (1106) buttons, and the 10 ms timer that steps the
// replay. The replay's rules are window-free in pages/ReplayDlg.h; the
// window only shows them and hands its clicks and timer ticks on.
#pragma once
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "pages/ReplayDlg.h"

class CReplayWindow : public wxDialog, public IReplayWindow {
 public:
  // Made for `replay` (which it registers with) under `parent`: the
  // opening state, list filled, hidden until shown.
  CReplayWindow(wxWindow* parent, CReplayDlg* replay);
  // A running or paused replay is stopped; the replay forgets the window.
  ~CReplayWindow() override;

  // Every show refills the group list.
  bool Show(bool show = true) override;

  // IReplayWindow
  void StartTimer(UINT periodMs) override;
  void StopTimer() override;
  void UpdateControls() override;

  wxChoice* GetGroupList() const { return m_groups; }
  wxSlider* GetSlider() const { return m_slider; }
  wxStaticText* GetSpeedLabel() const { return m_speedLabel; }
  wxButton* GetStartButton() const { return m_start; }
  wxButton* GetStopButton() const { return m_stop; }
  wxButton* GetSpeedOneButton() const { return m_speedOne; }
  wxTimer& GetTimer() { return m_timer; }

 private:
  void OnGroupChosen(wxCommandEvent& event);
  void OnSlider(wxCommandEvent& event);
  void OnSpeedOne(wxCommandEvent& event);
  void OnStart(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  // The close box: a replay is stopped, the window hidden.
  void OnClose(wxCloseEvent& event);
  // The start button is refused while recording or in mode 4, which can
  // change without the replay knowing.
  void OnUpdateStart(wxUpdateUIEvent& event);

  CReplayDlg* m_pReplay;
  wxChoice* m_groups;
  wxSlider* m_slider;
  wxButton* m_speedOne;
  wxStaticText* m_speedLabel;
  wxButton* m_start;
  wxButton* m_stop;
  wxTimer m_timer;
};

// The document's replay command: the window of `theReplayDlg`, made under
// `mainWindow` the first time, shown when hidden and given the focus.
CReplayWindow* ShowReplayWindow(wxWindow* mainWindow);
// What the main frame's DestroyReplayWindow does: a running or paused
// replay is stopped first (its run state would otherwise stay 2 and keep
// every idle command disabled), then the window, when there is one, goes.
void DestroyReplayWindow();
