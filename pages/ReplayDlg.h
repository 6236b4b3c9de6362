// CReplayDlg: replay of a recorded data group, window-free. It shows the
// group again as if it were being recorded: at start every window falls
// back to the group's beginning (the document's SetReplayGroup), then each
// step of a 10 ms timer hands on the rows whose time (the group's first
// column, scaled by the chosen speed) has come (ShowReplayRange). Its
// window (pages/gui/ReplayWindow.h) holds the controls and the timer and
// calls in here; the tick count is the low 32 bits of ClockNowMs, so tests
// replay in stepped time.
//
// States: 0 stopped, 1 paused, 2 playing. The application's run state is 2
// from start to stop (kept while paused), 0 after it.
#pragma once
#include <string>
#include <vector>

#include "data/DataSubject.h"
#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

// The replay's window as the replay drives it; without one (tests of the
// rules) the replay's timer is only a flag and the owner steps it.
class IReplayWindow {
 public:
  virtual ~IReplayWindow() = default;
  virtual void StartTimer(UINT periodMs) = 0;
  virtual void StopTimer() = 0;
  // The controls follow the replay: group list and its enabling, button
  // texts and enabling, slider and speed label.
  virtual void UpdateControls() = 0;
};

class CReplayDlg : private CDataObserver {
 public:
  enum { STATE_STOPPED = 0, STATE_PAUSED = 1, STATE_PLAYING = 2 };
  // Dialog template 325 and its controls.
  enum {
    IDD = 325,
    IDC_GROUP = 1051,
    IDC_START = 1105,
    IDC_STOP = 1106,
    IDC_SPEED = 1109,
    IDC_SPEED_LABEL = 1110,
    IDC_SPEED_ONE = 1111,
  };
  static constexpr int kTimerId = 1;
  static constexpr UINT kTimerPeriodMs = 10;
  static constexpr int kSpeedCount = 37;
  static constexpr int kDefaultPosition = 18;  // speed 1

  CReplayDlg();
  ~CReplayDlg() override;
  CReplayDlg(const CReplayDlg&) = delete;
  CReplayDlg& operator=(const CReplayDlg&) = delete;

  // The speed of a slider position (clamped to 0 … 36): 0.01 … 0.09,
  // 0.1 … 0.9, 1 … 9, 10 … 90, 100.
  static double SpeedAt(int position);
  // The speed label: string 622 "%0.2f倍" below 0.1, 623 "%0.1f倍" below 1,
  // 624 "%d倍" with the integer speed from 1 on.
  static std::string SpeedLabel(double speed);
  // The system tick count: the low 32 bits of ClockNowMs.
  static DWORD TickCount();

  // The window, null while there is none (it is made on first use).
  void SetWindow(IReplayWindow* window) { m_pWindow = window; }
  IReplayWindow* GetWindow() const { return m_pWindow; }

  // The window's opening: state 0, slider at 18, the list filled.
  void OnInitDialog();
  // Opening and every show: the names of the data manager's groups in
  // their order, the first selected (none without groups).
  void FillGroupList();
  const std::vector<std::string>& GetGroupNames() const { return m_arrGroupNames; }
  int GetSelection() const { return m_nSelection; }
  void SetSelection(int index);

  // The slider: the speed and its label follow; also while playing (the
  // next step uses it).
  int GetSliderPos() const { return m_nSliderPos; }
  void SetSliderPos(int position);
  // Button 1111: back to position 18.
  void OnSpeedOne() { SetSliderPos(kDefaultPosition); }
  double GetSpeed() const { return m_dSpeed; }
  std::string GetSpeedText() const { return SpeedLabel(m_dSpeed); }

  // Button 1105: start (state 0), pause (2) or resume (1). Starting is
  // refused while recording or in sampling mode 4, and when the selected
  // group is no longer one of the data manager's (the list is refilled).
  void OnStartButton();
  // Button 1106, the end of the data, the close box, the window's end, and
  // the removal of the replayed group or of its first column: the timer
  // stops, run state 0, every window gets its full data back. Nothing when
  // stopped.
  void Stop();
  // Timer 1: one step.
  void OnTimer();

  // The controls' states.
  BOOL IsStartEnabled() const;
  std::string GetStartText() const;  // 621 "开始", 619 "暂停", 620 "继续"
  BOOL IsStopEnabled() const { return m_nState != STATE_STOPPED; }
  BOOL IsGroupListEnabled() const { return m_nState == STATE_STOPPED; }

  int GetState() const { return m_nState; }
  CDataGroup* GetGroup() const { return m_pGroup; }
  double GetReplayTime() const { return m_dReplayTime; }
  int GetShownRows() const { return m_nShownRows; }
  int GetTotalRows() const { return m_nTotalRows; }
  DWORD GetLastTick() const { return m_dwLastTick; }
  BOOL IsTimerRunning() const { return m_bTimerRunning; }

  // A first-column value that is due at replay time `time`. A missing value
  // (1e308, also a text without a number) or one that is no finite number
  // is due together with the row before it, so it never holds the replay.
  static bool IsDue(double value, double time);

 private:
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;
  BOOL IsViewObserver() override { return FALSE; }
  // The selected list entry's group when it is still one of the data
  // manager's under the listed name; null otherwise.
  CDataGroup* FindSelectedGroup() const;
  // The replayed group and its first column are still the data manager's.
  bool IsGroupHeld() const;
  void StartTimer();
  void StopTimer();
  void Observe(CDataItem* item);
  void UpdateControls();

  int m_nState = STATE_STOPPED;
  CDataGroup* m_pGroup = nullptr;
  // The group's first column when playing started (its times), observed so
  // that its removal stops the replay.
  CDataItem* m_pTimeItem = nullptr;
  double m_dSpeed = 1.0;
  int m_nSliderPos = kDefaultPosition;
  double m_dReplayTime = 0.0;
  int m_nShownRows = 0;
  int m_nTotalRows = 0;
  DWORD m_dwLastTick = 0;
  BOOL m_bTimerRunning = FALSE;
  // The list as last filled: names and the groups they named.
  std::vector<std::string> m_arrGroupNames;
  std::vector<CDataGroup*> m_arrGroups;
  int m_nSelection = -1;
  IReplayWindow* m_pWindow = nullptr;
};

extern CReplayDlg theReplayDlg;
