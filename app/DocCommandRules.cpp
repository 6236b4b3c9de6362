/*
 * Decides which document commands are enabled, which carry a check mark and what text they show,
 * and works out the page positions and the settings sheet layout. FillRunCommandState takes a
 * snapshot of the run state, the controller and the sensors; the rules then read only that record,
 * so it must be refreshed before each update pass. GetDocCommandUpdate picks the rule by command
 * id. The page and sheet functions need no snapshot and work from their arguments alone.
 */
#include "app/DocCommandRules.h"

#include <algorithm>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataManager.h"
#include "platform/afx/Format.h"

void FillRunCommandState(TDocCommandState* state) {
  state->bIdle = theApp.IsIdle();
  state->bRecording = theApp.IsCollecting();
  state->bReplaying = theApp.IsReplaying();
  state->bOpen = theCollectManager.GetCollector().IsOpen();
  state->nMode = theCollectManager.GetMode();
  state->bAutoIdentify = theCollectManager.GetAutoIdentify();
  // The group count is tested first, so the live group is asked for only when a group exists.
  state->bHasSampledData =
      theDataManager.GetGroupCount() > 0 && theDataManager.GetLiveGroup()->HasSampledData();
  for (int ch = 0; ch < 4; ++ch) {
    TChannelCommandState& c = state->channels[ch];
    // Reset before the search, so a channel whose sensor has gone keeps no name or flags from an
    // earlier fill.
    c = TChannelCommandState();
    // The first sensor matched to the channel, as the zeroing list takes it.
    for (CSensor* sensor : theCollectManager.GetSensors()) {
      if (sensor == nullptr || sensor->GetChannel() != ch) continue;
      c.bHasSensor = TRUE;
      c.strSensorName = sensor->GetTypeName();
      // Judged on the range the sensor is set to now; changing the range can therefore enable or
      // disable calibration.
      c.bHasStandards = !sensor->GetInfo().GetRange(sensor->GetRange()).strCalibration.empty();
      c.bHasColumn = sensor->GetDataItem() != nullptr;
      break;
    }
  }
}

// Both bounds are tested: position -1 (no current page) and a position past the list both give
// FALSE.
BOOL CanPrevPage(const TDocCommandState& s) { return s.nCurPage > 0 && s.nCurPage < s.nPageCount; }
// With 3 pages, position 1 passes (2 < 3) and position 2, the last, does not (3 < 3).
BOOL CanNextPage(const TDocCommandState& s) {
  return s.nCurPage >= 0 && s.nCurPage + 1 < s.nPageCount;
}
BOOL CanEditPages(const TDocCommandState& s) { return s.bIdle && s.bUnlocked; }
BOOL CanUnlock(const TDocCommandState& s) { return !s.bUnlocked && s.bHasPassword; }
BOOL CanEditProperties(const TDocCommandState& s) { return s.bUnlocked; }
BOOL CanChooseSensors(const TDocCommandState& s) { return s.bIdle && !s.bAutoIdentify; }
BOOL CanStart(const TDocCommandState& s) { return s.bIdle && s.bOpen; }
// Mode 4 refuses Stop even while a collector is open and recording.
BOOL CanStop(const TDocCommandState& s) { return s.bOpen && s.bRecording && s.nMode != 4; }
BOOL CanRecord(const TDocCommandState& s) { return s.nMode == 2 && s.bOpen && s.bRecording; }
// Does not look at bIdle, so zeroing stays enabled during a recording.
BOOL CanZero(const TDocCommandState& s) { return s.bOpen && s.nMode != 4; }
// The channel counts from 0; the range check comes first because it indexes the four-entry
// channels array.
BOOL CanCalibrate(const TDocCommandState& s, int channel) {
  if (channel < 0 || channel >= 4) return FALSE;
  const TChannelCommandState& c = s.channels[channel];
  return c.bHasSensor && s.bIdle && c.bHasStandards && c.bHasColumn;
}
BOOL CanUseCollected(const TDocCommandState& s) { return s.bIdle && s.bHasSampledData; }
BOOL CanReport(const TDocCommandState& s) { return s.bWordFound && s.bIdle; }

// Channels are shown from 1: channel 0 gives "CH1", with the sensor's name after a colon when
// there is one.
std::string CalibrateItemText(const TDocCommandState& s, int channel) {
  if (channel < 0 || channel >= 4) return std::string();
  const TChannelCommandState& c = s.channels[channel];
  return c.bHasSensor ? FormatString("CH%d:%s", channel + 1, c.strSensorName.c_str())
                      : FormatString("CH%d", channel + 1);
}

// The gate of GetDocCommandUpdate: a command added to that function's switch must be listed here
// as well, or its update returns FALSE before any rule is asked.
BOOL IsDocCommand(UINT id) {
  switch (id) {
    case ID_PREV_PAGE:
    case ID_NEXT_PAGE:
    case ID_ADD_PAGE:
    case ID_DELETE_PAGE:
    case ID_PAGE_NAME:
    case ID_UNLOCK:
    case ID_PROPERTIES:
    case ID_AUTO_IDENTIFY:
    case ID_CHOOSE_SENSORS:
    case ID_ACQ_SAMPLING:
    case ID_CONFIGURE_DATA:
    case ID_ACQ_START:
    case ID_ACQ_STOP:
    case ID_ACQ_RECORD:
    case ID_ACQ_ZERO:
    case ID_SAVE_COLLECTED:
    case ID_CLEAR_COLLECTED:
    case ID_REPLAY:
    case ID_REPORT:
      return TRUE;
    default:
      return (id >= ID_GOTO_PAGE_FIRST && id <= ID_GOTO_PAGE_LAST) ||
             (id >= ID_CALIBRATE_FIRST && id <= ID_CALIBRATE_LAST);
  }
}

// Writes bEnabled for each command it accepts, but the text only for calibration items and the
// check mark only for page items and auto-identify; otherwise those fields keep what the caller
// put there.
BOOL GetDocCommandUpdate(UINT id, const TDocCommandState& s, TCommandState* out) {
  if (!IsDocCommand(id)) return FALSE;
  BOOL enabled = TRUE;
  if (id >= ID_CALIBRATE_FIRST && id <= ID_CALIBRATE_LAST) {
    // Id 33151 gives channel 2, whose item reads "CH3". The four calibration ids map exactly onto
    // channels 0 to 3.
    const int channel = static_cast<int>(id - ID_CALIBRATE_FIRST);
    out->bHasText = TRUE;
    out->strText = CalibrateItemText(s, channel);
    enabled = CanCalibrate(s, channel);
  } else if (id >= ID_GOTO_PAGE_FIRST && id <= ID_GOTO_PAGE_LAST) {
    enabled = TRUE;
    // The update pass of the page list keeps the current page's mark.
    out->bChecked = static_cast<int>(id - ID_GOTO_PAGE_FIRST) == s.nCurPage ? TRUE : FALSE;
  } else {
    switch (id) {
      case ID_PREV_PAGE: enabled = CanPrevPage(s); break;
      case ID_NEXT_PAGE: enabled = CanNextPage(s); break;
      case ID_ADD_PAGE:
      case ID_DELETE_PAGE: enabled = CanEditPages(s); break;
      case ID_PAGE_NAME: enabled = TRUE; break;
      case ID_UNLOCK: enabled = CanUnlock(s); break;
      case ID_PROPERTIES: enabled = CanEditProperties(s); break;
      case ID_AUTO_IDENTIFY:
        enabled = s.bIdle;
        // The mark needs idleness too, so it disappears during a run although auto-identify may
        // still be on.
        out->bChecked = s.bIdle && s.bAutoIdentify;
        break;
      case ID_CHOOSE_SENSORS: enabled = CanChooseSensors(s); break;
      case ID_ACQ_SAMPLING:
      case ID_CONFIGURE_DATA:
      case ID_REPLAY: enabled = s.bIdle; break;
      case ID_ACQ_START: enabled = CanStart(s); break;
      case ID_ACQ_STOP: enabled = CanStop(s); break;
      case ID_ACQ_RECORD: enabled = CanRecord(s); break;
      case ID_ACQ_ZERO: enabled = CanZero(s); break;
      case ID_SAVE_COLLECTED:
      case ID_CLEAR_COLLECTED: enabled = CanUseCollected(s); break;
      case ID_REPORT: enabled = CanReport(s); break;
      default: break;
    }
  }
  out->bEnabled = enabled;
  return TRUE;
}

std::vector<TPageMenuItem> BuildPageMenu(const std::vector<std::string>& pageNames, int curPage) {
  std::vector<TPageMenuItem> items;
  items.reserve(pageNames.size());
  // The loaded string must take an integer and then a string, in that order, to match the
  // arguments given below.
  const std::string format = LoadStr(IDS_PAGE_MENU_ITEM);
  for (std::size_t i = 0; i < pageNames.size(); ++i) {
    TPageMenuItem item;
    const int number = static_cast<int>(i) + 1;
    item.nId = ID_GOTO_PAGE_FIRST + static_cast<UINT>(i);
    item.strText = FormatString(format.c_str(), number, pageNames[i].c_str());
    item.bChecked = static_cast<int>(i) == curPage;
    // The eleventh page gets id 33044, past the last page command, so its item is listed but
    // disabled and its prompt is empty.
    item.bEnabled = item.nId <= ID_GOTO_PAGE_LAST;
    item.strPrompt = PageCommandPrompt(item.nId);
    items.push_back(std::move(item));
  }
  return items;
}

std::string PageCommandPrompt(UINT id) {
  if (id < ID_GOTO_PAGE_FIRST || id > ID_GOTO_PAGE_LAST) return std::string();
  // The prompt strings must stay consecutive and in the order of the page commands, since the id's
  // offset selects the string.
  return LoadStr(IDS_PAGE_PROMPT_FIRST + (id - ID_GOTO_PAGE_FIRST));
}

int GotoPageIndex(UINT id, int pageCount) {
  // Ids below the first are refused before the unsigned subtraction, which would otherwise wrap to
  // a huge number.
  if (pageCount <= 0 || id < ID_GOTO_PAGE_FIRST) return -1;
  // With 3 pages, id 33043 asks for index 9 and is held to 2, the last page.
  return std::min(static_cast<int>(id - ID_GOTO_PAGE_FIRST), pageCount - 1);
}

// With current page 1 of 4, choice 1 gives 1, choice 2 gives 2, and any other choice gives 4, the
// end.
int AddedPagePosition(int positionChoice, int curPage, int pageCount) {
  if (curPage < 0 || curPage >= pageCount) return pageCount;
  switch (positionChoice) {
    case 1: return curPage;
    case 2: return curPage + 1;
    default: return pageCount;
  }
}

int PageAfterDelete(int curPage, int pageCount) {
  if (pageCount <= 1 || curPage < 0 || curPage >= pageCount) return -1;
  // With 5 pages, deleting page 2 leads to 3 and deleting page 4 leads to 3. The result counts the
  // page being deleted, so after the removal a following page sits one position lower.
  return curPage + 1 < pageCount ? curPage + 1 : curPage - 1;
}

TSamplingSheetPlan PlanSamplingSheet(int sensorCount, int photogateCount, int gdmTimingMode, int mode) {
  TSamplingSheetPlan plan;
  // This test precedes the sensor count, so a photogate outweighs any sensors listed; nStart stays
  // 0, the sheet's only page.
  if (photogateCount > 0 && gdmTimingMode != 4) {
    plan.pages = {SHEET_GDM};
    return plan;
  }
  if (sensorCount > 0) {
    plan.pages = {SHEET_TIMER, SHEET_TRIGGER, SHEET_REC};
    // nStart is an index into pages, not an ESamplingSheetPage value. Here modes 0 to 2 match the
    // page order directly, and mode 4 falls back to 0.
    plan.nStart = mode >= 0 && mode <= 2 ? mode : 0;
  } else {
    plan.pages = {SHEET_TIMER, SHEET_REC};
    // Without the trigger page SHEET_REC moves from index 2 to 1, so mode 2 must open index 1
    // here.
    plan.nStart = mode != 0 ? 1 : 0;
  }
  return plan;
}
