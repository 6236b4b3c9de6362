// The enabling of the experiment document's commands, window-free: each
// command's rule is one function of a small state record, filled from the
// application, the acquisition controller and the live group, the document
// adding its own part (lock, password, pages). The document's update
// handler and the command route ask here; so do the tests. Also the page
// list popup of "页面配置(&P)" as data, and the page positions its
// commands move to.
#pragma once
#include <string>
#include <vector>

#include "app/ZubApp.h"
#include "platform/afx/WinTypes.h"

enum : UINT {
  ID_ACQ_SAMPLING = 32772,
  ID_ACQ_ZERO = 32773,
  ID_ACQ_START = 32775,
  ID_ACQ_STOP = 32776,
  ID_CONFIGURE_DATA = 32777,
  ID_SAVE_COLLECTED = 32804,
  ID_CLEAR_COLLECTED = 32805,
  ID_NEXT_PAGE = 32820,
  ID_PREV_PAGE = 32821,
  ID_DELETE_PAGE = 32829,
  ID_ACQ_RECORD = 32921,
  ID_PROPERTIES = 33023,
  ID_UNLOCK = 33024,
  ID_GOTO_PAGE_FIRST = 33034,
  ID_GOTO_PAGE_LAST = 33043,
  ID_REPLAY = 33115,
  ID_AUTO_IDENTIFY = 33123,
  ID_CHOOSE_SENSORS = 33124,
  ID_ADD_PAGE = 33125,
  ID_PAGE_NAME = 33126,
  ID_REPORT = 33138,
  ID_CALIBRATE_FIRST = 33149,
  ID_CALIBRATE_LAST = 33152,
};

// The sensor on one collector channel as its calibration item sees it.
struct TChannelCommandState {
  BOOL bHasSensor = FALSE;
  std::string strSensorName;   // the sensor type's name
  BOOL bHasStandards = FALSE;  // its current range has calibration standards
  BOOL bHasColumn = FALSE;     // it has a data column
};

// What the enable rules look at.
struct TDocCommandState {
  // CZubApp::IsIdle: not recording, not replaying (also paused) and not
  // in sampling mode 4.
  BOOL bIdle = TRUE;
  BOOL bRecording = FALSE;  // CZubApp::IsCollecting
  BOOL bReplaying = FALSE;  // CZubApp::IsReplaying
  BOOL bOpen = FALSE;       // a collector is open
  int nMode = 0;            // the sampling mode
  BOOL bAutoIdentify = FALSE;
  BOOL bHasSampledData = FALSE;  // the live group's
  BOOL bWordFound = FALSE;       // a word processor was found at start-up
  // The document's part.
  BOOL bUnlocked = FALSE;
  BOOL bHasPassword = FALSE;
  int nPageCount = 0;
  int nCurPage = -1;  // list position of the current page, -1 without one
  TChannelCommandState channels[4];
};

// The run state, the controller's part and the live group's data into
// `state`; the document's part and bWordFound are left as they are.
void FillRunCommandState(TDocCommandState* state);

// TRUE when `id` is one of the document's commands.
BOOL IsDocCommand(UINT id);
// The update request of a document command into `out` (enabled, check mark,
// item text); FALSE, `out` untouched, for any other command.
BOOL GetDocCommandUpdate(UINT id, const TDocCommandState& state, TCommandState* out);

// The rules one by one.
BOOL CanPrevPage(const TDocCommandState& s);
BOOL CanNextPage(const TDocCommandState& s);
BOOL CanEditPages(const TDocCommandState& s);  // add and delete a page
BOOL CanUnlock(const TDocCommandState& s);
BOOL CanEditProperties(const TDocCommandState& s);
BOOL CanChooseSensors(const TDocCommandState& s);
BOOL CanStart(const TDocCommandState& s);
BOOL CanStop(const TDocCommandState& s);
BOOL CanRecord(const TDocCommandState& s);
BOOL CanZero(const TDocCommandState& s);
BOOL CanCalibrate(const TDocCommandState& s, int channel);
BOOL CanUseCollected(const TDocCommandState& s);  // save and clear the collected data
BOOL CanReport(const TDocCommandState& s);
// "CH%d:%s" with the sensor's type name, "CH%d" without a sensor.
std::string CalibrateItemText(const TDocCommandState& s, int channel);

// One item of the page list popup.
struct TPageMenuItem {
  UINT nId = 0;
  std::string strText;
  BOOL bChecked = FALSE;
  // Only the ten page commands exist: an item after them stays disabled.
  BOOL bEnabled = TRUE;
  // The status bar's prompt while the item is highlighted.
  std::string strPrompt;
};
// One item per page in page order, "页%d:%s" with the number from 1 and the
// name, command 33034 + number - 1, the current page checked, with the
// prompt of its command.
std::vector<TPageMenuItem> BuildPageMenu(const std::vector<std::string>& pageNames, int curPage);
// A page command's status-bar prompt ("显示页面1" for 33034, the string of
// the same number); "" for any other command.
std::string PageCommandPrompt(UINT id);

// The page a go-to command makes current: id - 33034, the last page when
// the list is shorter; -1 without pages.
int GotoPageIndex(UINT id, int pageCount);
// The page made current when the current one is deleted: the next one, the
// previous when it is the last; positions of the list before the deletion.
// -1 when nothing may be deleted (one page or none).
int PageAfterDelete(int curPage, int pageCount);
// Where an added page goes in the view list without it: position choice 0
// at the end, 1 before the current page, 2 after it (the end without a
// current page).
int AddedPagePosition(int positionChoice, int curPage, int pageCount);
// Adding is advised against from this many pages on (string 432).
constexpr int kMaxAdvisedPages = 10;

// The pages of the sampling settings sheet and the one it opens on.
enum ESamplingSheetPage { SHEET_TIMER, SHEET_TRIGGER, SHEET_REC, SHEET_GDM };
struct TSamplingSheetPlan {
  std::vector<ESamplingSheetPage> pages;
  int nStart = 0;
  bool operator==(const TSamplingSheetPlan&) const = default;
};
// With a photogate listed (interface class 4) and a timing mode other than
// 4 (counting) only the photogate page; otherwise the fixed-frequency page,
// the trigger page when a sensor is listed, and the manual page, opened on
// the sampling mode's page (a mode without a page of its own opens the
// first).
TSamplingSheetPlan PlanSamplingSheet(int sensorCount, int photogateCount, int gdmTimingMode, int mode);
