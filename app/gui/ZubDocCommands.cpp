// The document's own commands: the dispatch and the update requests (their
// rules are window-free in app/DocCommandRules.h), and the configuration,
// acquisition, zeroing and calibration, collected-data, replay and report
// commands. The page, lock and property commands are in ZubDocPages.cpp.
#include <wx/bookctrl.h>

#include "acquisition/Calibration.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/gui/CalibrationDialogs.h"
#include "acquisition/gui/SamplingSheet.h"
#include "app/DocCommandRules.h"
#include "app/WordReport.h"
#include "app/gui/DlgSensors.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "data/DataGroup.h"
#include "data/DataManager.h"
#include "pages/gui/ReplayWindow.h"

namespace {

// The ends of the sensor dialog that lead on to the data configuration and
// the sampling settings.
constexpr int kSensorsToDataConfig = 1115;
constexpr int kSensorsToSampling = 1116;

// The sensor on a collector channel: the first one listed for it, as the
// calibration items and the zeroing list take it.
CSensor* SensorOnChannel(int channel) {
  for (CSensor* sensor : theCollectManager.GetSensors())
    if (sensor != nullptr && sensor->GetChannel() == channel) return sensor;
  return nullptr;
}

}  // namespace

// A fresh snapshot is built for each update request and nothing is kept between requests, so a
// change of page, lock or password shows at the next one.
TDocCommandState CZubDoc::CommandState() {
  TDocCommandState state;
  FillRunCommandState(&state);
  // A version of zero or below counts as no Word found.
  state.bWordFound = g_wordVersion > 0 ? TRUE : FALSE;
  state.bUnlocked = IsUnlocked();
  state.bHasPassword = HasPassword();
  state.nPageCount = GetViewCount();
  state.nCurPage = GetCurPageIndex();
  return state;
}

// TRUE says only that the id belongs to the document, not that something was done: a handler that
// refuses, such as OnDeletePage while the document is locked, still ends in TRUE. The two id
// ranges are tested before the switch because their handlers need the position within the range.
BOOL CZubDoc::OnDocumentCommand(UINT id) {
  if (id >= ID_GOTO_PAGE_FIRST && id <= ID_GOTO_PAGE_LAST) {
    OnGotoPage(id);
    return TRUE;
  }
  if (id >= ID_CALIBRATE_FIRST && id <= ID_CALIBRATE_LAST) {
    // The offset in the range is the channel itself, counted from 0: ID_CALIBRATE_FIRST + 2
    // calibrates channel 2.
    OnCalibrate(static_cast<int>(id - ID_CALIBRATE_FIRST));
    return TRUE;
  }
  switch (id) {
    case ID_PREV_PAGE: OnPrevPage(); return TRUE;
    case ID_NEXT_PAGE: OnNextPage(); return TRUE;
    case ID_ADD_PAGE: OnAddPage(); return TRUE;
    case ID_DELETE_PAGE: OnDeletePage(); return TRUE;
    case ID_PAGE_NAME: OnPageName(); return TRUE;
    case ID_UNLOCK: OnUnlock(); return TRUE;
    case ID_PROPERTIES: OnProperties(); return TRUE;
    case ID_AUTO_IDENTIFY: OnAutoIdentify(); return TRUE;
    case ID_CHOOSE_SENSORS: OnChooseSensors(); return TRUE;
    case ID_ACQ_SAMPLING: OnSampling(); return TRUE;
    case ID_CONFIGURE_DATA: RunConfigureData(); return TRUE;
    case ID_ACQ_START: theCollectManager.StartCollect(); return TRUE;
    case ID_ACQ_STOP: theCollectManager.StopCollect(0); return TRUE;
    case ID_ACQ_RECORD: theCollectManager.RequestRecord(); return TRUE;
    case ID_ACQ_ZERO: OnZero(); return TRUE;
    case ID_SAVE_COLLECTED: OnSaveCollected(); return TRUE;
    case ID_CLEAR_COLLECTED: OnClearCollected(); return TRUE;
    case ID_REPLAY: OnReplay(); return TRUE;
    case ID_REPORT: OnReport(); return TRUE;
    default: return FALSE;
  }
}

BOOL CZubDoc::OnUpdateDocumentCommand(UINT id, TCommandState* state) {
  // Ids of others are turned away first, so no state is gathered for them and the caller's `state`
  // stays as it was.
  if (!IsDocCommand(id)) return FALSE;
  return GetDocCommandUpdate(id, CommandState(), state);
}

// ---- configuration -------------------------------------------------------------------

void CZubDoc::OnAutoIdentify() { theCollectManager.SetAutoIdentify(theCollectManager.GetAutoIdentify() ? FALSE : TRUE); }

void CZubDoc::OnChooseSensors() {
  // The result outlives the inner block, so the sensor dialog is destroyed before the next one
  // opens over the same frame. Any result other than the two constants ends the command here.
  int result = wxID_CANCEL;
  {
    CDlgSensors dialog(m_pFrame);
    result = dialog.ShowModal();
  }
  if (result == kSensorsToDataConfig)
    RunConfigureData();
  else if (result == kSensorsToSampling)
    OnSampling();
}

void CZubDoc::OnSampling() {
  CCollectManager& m = theCollectManager;
  // The plan settles which pages the sheet has, in what order, and where it opens, from the
  // sensors and modes as they are now. A change made in OnChooseSensors just before is therefore
  // taken into account.
  const TSamplingSheetPlan plan =
      PlanSamplingSheet(m.GetSensorCount(), m.CountSensorsOfClass(4), m.GetGDMTimingMode(), m.GetMode());
  CSamplingSheet sheet(m_pFrame);
  wxWindow* book = sheet.GetPageParent();
  // The pages are added in the plan's order, and `book` is their parent window, so the sheet has
  // to exist before the first page is made.
  for (ESamplingSheetPage page : plan.pages) {
    switch (page) {
      case SHEET_TIMER: sheet.AddPage(new CDlgTimerPage(book, m.m_timerSetting), IDS_TIMER_PAGE); break;
      case SHEET_TRIGGER: sheet.AddPage(new CDlgTriggerPage(book, m.m_triggerSetting), IDS_TRIGGER_PAGE); break;
      case SHEET_REC: sheet.AddPage(new CDlgRecPage(book, m.m_manualColumns), IDS_REC_PAGE); break;
      case SHEET_GDM: {
        TGDMModeSetting gdm;
        m.GetGDMSetting(&gdm);
        sheet.AddPage(new CDlgGDMPage(book, gdm), IDS_GDM_PAGE);
        break;
      }
    }
  }
  // The start page is chosen only once the loop has added all the pages.
  sheet.Finish(plan.nStart);
  // The pages applied their settings themselves.
  if (sheet.ShowModal() == wxID_OK) SetModifiedFlag();
}

// ---- zeroing and calibration -------------------------------------------------------

void CZubDoc::OnZero() {
  int mask = 0;
  {
    // The mask is copied out while the dialog still exists, and zeroing begins after it has gone.
    // Leaving without OK zeroes nothing.
    CChannelSelDlg dialog(m_pFrame);
    if (dialog.ShowModal() != wxID_OK) return;
    mask = dialog.m_nChannelMask;
  }
  ZeroChannelsOfMask(theCollectManager, mask);
}

void CZubDoc::OnCalibrate(int channel) {
  CSensor* sensor = SensorOnChannel(channel);
  // A channel without a sensor ends the command without a message; SensorOnChannel gives null for
  // it.
  if (sensor == nullptr) return;
  // The kind belongs to the range the sensor is set to now, not to the sensor as a whole, so the
  // same sensor can lead to another dialog after its range changes. Kind 1 opens CDlgAdjust, kind
  // 2 CDlgAdjustTwopt, and other values get the notice.
  switch (sensor->GetInfo().GetRange(sensor->GetRange()).nCalibKind) {
    case 1: {
      CDlgAdjust dialog(sensor, m_pFrame);
      dialog.ShowModal();
      break;
    }
    case 2: {
      CDlgAdjustTwopt dialog(sensor, m_pFrame);
      dialog.ShowModal();
      break;
    }
    default: ShowMessage(IDS_NO_CALIBRATION, MB_OK | MB_ICONINFORMATION); break;
  }
}

// ---- collected data ------------------------------------------------------------------

void CZubDoc::OnSaveCollected() {
  // Collected data is neither stored nor cleared unless the application is idle. Both commands
  // tell the user why, while OnReport gives up silently.
  if (!theApp.IsIdle()) {
    ShowMessage(IDS_SAVE_COLLECTED_BUSY, MB_OK | MB_ICONWARNING);
    return;
  }
  theDataManager.AddHistoryGroup(0);
}

void CZubDoc::OnClearCollected() {
  if (!theApp.IsIdle()) {
    ShowMessage(IDS_CLEAR_COLLECTED_BUSY, MB_OK | MB_ICONWARNING);
    return;
  }
  // The live group is asked for only when there is a group at all. Just its recorded data is
  // cleared; the group stays in place.
  if (theDataManager.GetGroupCount() > 0) theDataManager.GetLiveGroup()->ClearRecordedData();
}

// ---- replay and report ----------------------------------------------------------------

void CZubDoc::OnReplay() {
  if (m_pFrame != nullptr) ShowReplayWindow(m_pFrame);
}

void CZubDoc::OnReport() {
  // The holder shows a report that is open already, and does nothing with
  // the English interface.
  if (!theApp.IsIdle() || !m_pReport) return;
  // The place is worked out at each call, so the report command gets the current one.
  m_pReport->RunReportCommand(GetReportPlace());
}
