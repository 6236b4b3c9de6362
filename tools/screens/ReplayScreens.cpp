// The replay dialog, stopped and playing, over a live group and one
// history group of ten seconds.
#include "ScreenCase.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "pages/ReplayDlg.h"
#include "pages/gui/ReplayWindow.h"

namespace {

// Pictures the replay window idle and running over the same ten seconds of data. Both cases first
// rebuild the groups in the shared data manager, so nothing left by an earlier case shows up. The
// running one then works the controls in its prepare step, as a user would.
void TenSecondGroups() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  std::vector<double> times;
  std::vector<double> values;
  // Gives 101 rows: times 0.0 to 10.0 s, values 0 to 50.
  for (int i = 0; i <= 100; ++i) {
    times.push_back(i / 10.0);
    values.push_back(i * 0.5);
  }
  live->GetItem(0)->AssignValues(times);
  live->GetItem(1)->AssignValues(values);
  // Comes last, when the live columns are already filled.
  theDataManager.AddHistoryGroup(0);
}

const CScreenCaseRegistrar g_replayStopped("replay-stopped", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  TenSecondGroups();
  // Both cases use theReplayDlg; this one is registered first and so pictured before the other
  // starts it.
  return new CReplayWindow(frame, &theReplayDlg);
});

const CScreenCaseRegistrar g_replayPlaying(
    "replay-playing", wxDefaultSize,
    [](wxFrame* frame) -> wxWindow* {
      TenSecondGroups();
      return new CReplayWindow(frame, &theReplayDlg);
    },
    [](wxWindow* window) {
      auto* replay = static_cast<CReplayWindow*>(window);
      // The history group at a tenth of the speed, started.
      replay->GetGroupList()->SetSelection(1);
      // Setting a choice or slider from code sends no event, so each change is followed by its
      // event, sent by hand. Start comes last, after the group and speed have been handled.
      wxCommandEvent chosen(wxEVT_CHOICE, CReplayDlg::IDC_GROUP);
      replay->GetEventHandler()->ProcessEvent(chosen);
      replay->GetSlider()->SetValue(9);
      wxCommandEvent slid(wxEVT_SLIDER, CReplayDlg::IDC_SPEED);
      replay->GetEventHandler()->ProcessEvent(slid);
      wxCommandEvent start(wxEVT_BUTTON, CReplayDlg::IDC_START);
      replay->GetEventHandler()->ProcessEvent(start);
    });

}  // namespace
