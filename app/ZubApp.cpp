#include "app/ZubApp.h"

#include <algorithm>
#include <cstring>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "app/FrameLink.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataSubject.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "data/SensorCodes.h"
#include "pages/LabPageFace.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "platform/win/ProgramDir.h"
#include "platform/win/Profile.h"

namespace {

// A value handed to a column's own observer, as the commands carry it.
void Deliver(CDataItem* item, int code, double value) {
  INT_PTR p1;
  int p2;
  SplitDoubleParam(value, p1, p2);
  item->GetObserver()->OnDataChanged(nullptr, code, p1, p2);
}

// The time column re-reads the sampling interval (event code 8).
void RereadTimeSettings(CDataItem* time) {
  if (time != nullptr) time->GetObserver()->OnDataChanged(nullptr, DC_REMOVED, 0, 0);
}

// A time column's settings: type 3, symbol "t" (a free variant when taken),
// description string 168, unit "s".
void MakeTimeColumn(CDataItem* item) {
  item->SetType(DT_TIME);
  item->SetSymbol("t", TRUE);
  item->SetDescription(LoadStr(IDS_TIME));
  item->SetUnit("s");
}

std::unique_ptr<CDataItem> NewTimeColumn(CDataGroup* live) {
  auto item = std::make_unique<CDataItem>(live, DT_TIME);
  MakeTimeColumn(item.get());
  return item;
}

// The live group, or null when the data manager holds none (notices do
// nothing then instead of raising).
CDataGroup* LiveGroupOrNull() {
  return theDataManager.GetGroupCount() > 0 ? theDataManager.GetLiveGroup() : nullptr;
}

int IndexAfterLastSensorColumn(const CDataGroup* live) {
  CDataItem* last = live->FindLastItemOfType(DT_SENSOR);
  return last != nullptr ? live->GetItemIndex(last) + 1 : -1;
}

}  // namespace

CZubApp::CZubApp() = default;

BOOL CZubApp::IsDocVersionAtLeast(DWORD v) const {
  return CArchive::IsVersionAtLeast(GetDocVersion(), v);
}

// ---------------------------------------------------------------- queries

const std::string& CZubApp::GetModuleDir() {
  if (m_strModuleDir.empty()) m_strModuleDir = GetProgramDir();
  return m_strModuleDir;
}

CDataGroup* CZubApp::GetLiveGroup() { return theDataManager.GetLiveGroup(); }

BOOL CZubApp::IsCollecting() const { return theCollectManager.IsRunning(); }

// Replay counts as busy: recording would clear the live group being
// replayed, and deleting the replayed group or adding windows would leave
// the replay and the windows on a group that is gone.
BOOL CZubApp::IsIdle() const {
  return !IsCollecting() && !IsReplaying() && theCollectManager.GetMode() != SAMPLING_SPECIAL;
}

BOOL CZubApp::IsDocUnlocked() const {
  if (m_pMainFrame == nullptr || m_pActiveDocument == nullptr) return FALSE;
  return m_pActiveDocument->IsUnlocked() ? TRUE : FALSE;
}

const char* CZubApp::LanguageProfileValue(int index) {
  return index == LANG_ENGLISH ? "English" : "Chinese";
}

// The running language stays the one start-up read: every text was loaded
// in it, and the report, the help and the new-experiment dialog must not
// act on another.
void CZubApp::SaveLanguage(int index) {
  WriteProfileString("UI", "Language", LanguageProfileValue(index));
}

ILabPageLink* CZubApp::GetActivePage() const {
  return m_pMainFrame != nullptr ? m_pMainFrame->GetActivePage() : nullptr;
}

// ---------------------------------------------------------------- notices

BOOL CZubApp::OnCollectStarted() {
  if (m_pActiveDocument != nullptr) m_pActiveDocument->OnStartCollect();
  m_nRunState = RUN_RECORDING;
  if (m_pMainFrame != nullptr) m_pMainFrame->EnableRefreshTimer(TRUE);
  // The first record row: 0 once the document cleared the sampled data;
  // after the rows kept in manual mode ("No" to clearing) otherwise, so
  // that the new records follow them instead of writing over them.
  CDataGroup* live = LiveGroupOrNull();
  SetCurRecord(live != nullptr ? live->GetSampledRowCount() : 0, nullptr);
  return TRUE;
}

void CZubApp::OnCollectStopped(int reason) {
  // Before the last refresh ticks, so the pages show the last slopes too.
  if (CDataGroup* live = LiveGroupOrNull()) CDataTypeExpr::GetInstance()->CompleteDerivatives(live);
  if (m_pMainFrame != nullptr) m_pMainFrame->StartStopTimer();
  m_nRunState = RUN_IDLE;
  // With a modal dialog open the main window is disabled: no box over it.
  if (m_pMainFrame == nullptr || !m_pMainFrame->IsEnabled()) return;
  if (reason == STOP_COLLECTOR_LOST) ShowMessage(IDS_COLLECTOR_LOST, MB_OK | MB_ICONWARNING);
  if (reason == STOP_SENSOR_CHANGED) ShowMessage(IDS_SENSOR_PLUGGED, MB_OK | MB_ICONWARNING);
  // Otherwise the chart just stops where the columns are full.
  if (reason == STOP_ROW_LIMIT)
    ShowMessageText(FormatString(LoadStr(IDS_ROW_LIMIT_REACHED).c_str(), MAX_DATA_COUNT),
                    MB_OK | MB_ICONINFORMATION);
}

void CZubApp::OnModeChanged(int oldMode, int newMode) {
  if (m_pMainFrame != nullptr && m_pMainFrame->HasActiveView() &&
      m_pMainFrame->GetActivePage() != nullptr)
    m_pMainFrame->SetSpecialMode(oldMode, newMode);
  if (CDataGroup* live = LiveGroupOrNull()) RereadTimeSettings(live->FindLastItemOfType(DT_TIME));
}

void CZubApp::OnColumnAdded(CDataItem* item, INT_PTR hint) {
  if (m_pActiveDocument != nullptr) m_pActiveDocument->OnColumnAdded(item, hint);
}

void CZubApp::SetCurRecord(int row, CLabWnd* sender) {
  if (row == m_nCurRecord) return;
  const int old = m_nCurRecord;
  m_nCurRecord = row;
  if (ILabPageLink* page = GetActivePage()) page->NotifyCurrentRow(old, row, sender);
}

BOOL CZubApp::KeepLiveData() {
  CDataGroup* live = GetLiveGroup();
  if (live->IsEmpty()) return TRUE;
  return theDataManager.AddHistoryGroup(0);
}

BOOL CZubApp::BuildFirstSensorColumns(CDataGroup* live) {
  // Refused (twenty groups): rebuilding the columns now would throw away the
  // data the user was just told could not be kept.
  if (!KeepLiveData()) return FALSE;
  // From the last to the second; a formula column may go with its source,
  // so the last one is looked up again each time.
  while (live->GetItemCount() > 1) live->RemoveItemAt(live->GetItemCount() - 1, TRUE);
  if (CDataItem* first = live->GetItem(0); first != nullptr && first->GetType() == DT_TEXT)
    live->RemoveItemAt(0, TRUE);
  if (CDataItem* first = live->GetItem(0))
    MakeTimeColumn(first);
  else
    live->AddItem(NewTimeColumn(live));
  return TRUE;
}

BOOL CZubApp::OnSensorAdded(int index) {
  CSensor* sensor = theCollectManager.GetSensorAt(index);
  if (sensor == nullptr) return FALSE;
  CDataGroup* live = GetLiveGroup();

  const BOOL first = theCollectManager.GetSensorCount() == 1;
  if (first && !BuildFirstSensorColumns(live)) {
    ShowMessageText(
        FormatString(LoadStr(IDS_SENSOR_NOT_ADDED).c_str(), sensor->GetTypeName().c_str()),
        MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  auto owned = std::make_unique<CDataItem>(live, DT_SENSOR);
  CDataItem* column = owned.get();
  column->BindSensor(sensor);
  if (first)
    live->AddItem(std::move(owned));
  else
    live->InsertItem(std::max(IndexAfterLastSensorColumn(live), 0), std::move(owned));
  sensor->SetDataItem(column);

  if (sensor->GetType() == SENSOR_TRANSMITTANCE) {
    // Absorbance from the transmittance in percent.
    auto absorbance = std::make_unique<CDataItem>(live, DT_EXPR);
    CDataItem* a = absorbance.get();
    a->SetSymbol("A", TRUE);
    const std::string description = FormatString(LoadStr(IDS_ABSORBANCE).c_str(), "");
    std::string unique;
    a->SetDescription(live->MakeUniqueDescription(a, description, &unique) ? description
                                                                            : unique);
    a->SetUnit("");
    a->SetLocked(TRUE);
    a->SetPromptInput(FALSE);
    a->SetDecimals(2);
    a->SetOrigin(3);
    const std::string formula =
        FormatString("-log10(\"%s\"/100.0)", column->GetSymbol().c_str());
    CDataTypeExpr::GetInstance()->SetExpression(a, formula, nullptr);
    live->AddItem(std::move(absorbance));
  }
  return TRUE;
}

BOOL CZubApp::OnSensorRemoved(int index) {
  CSensor* sensor = theCollectManager.GetSensorAt(index);
  if (sensor == nullptr) return FALSE;
  CDataGroup* live = GetLiveGroup();

  if (!live->IsEmpty()) {
    const std::string question =
        FormatString(LoadStr(IDS_REMOVE_SENSOR_SAVE).c_str(), sensor->GetTypeName().c_str());
    const int answer = ShowMessageText(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return FALSE;
    if (answer == IDYES && !theDataManager.AddHistoryGroup(0)) {
      // The user asked to keep the data and it could not be kept: the
      // sensor and its column stay.
      ShowMessageText(FormatString(LoadStr(IDS_SENSOR_NOT_REMOVED).c_str(),
                                   sensor->GetTypeName().c_str()),
                      MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  }

  // The connection's worker may be inside the sensor's column (a live value
  // or a row of the frame it is handling) or the live time column: both are
  // taken out of the group and out of what the worker reads now, and are
  // deleted only once the worker has started a new frame.
  if (CDataItem* column = sensor->GetDataItem()) {
    sensor->SetDataItem(nullptr);
    column->BindSensor(nullptr);
    if (live->GetItemIndex(column) >= 0)
      theCollectManager.RetireLiveColumn(live->TakeItem(column, TRUE).release());
  }
  if (live->CountItemsOfType(DT_SENSOR) == 0) {
    if (CDataItem* time = live->FindLastItemOfType(DT_TIME))
      theCollectManager.RetireLiveColumn(live->TakeItem(time, TRUE).release());
    live->CreateDefaultItems(TRUE);
    if (m_pMainFrame != nullptr && m_pMainFrame->HasActiveView()) {
      if (ILabPageLink* page = m_pMainFrame->GetActivePage()) page->AddChart(1);
    }
  }
  if (m_pActiveDocument != nullptr) m_pActiveDocument->RemoveEmptyWindows();
  return TRUE;
}

void CZubApp::OnRecordData(WPARAM, TManualRecordData* record) {
  if (record == nullptr) return;
  const int count = std::clamp(record->nCount, 0, TManualRecordData::kMaxEntries);
  // The row was posted without waiting: a column removed since is skipped.
  auto held = [](CDataItem* item) { return item != nullptr && theDataManager.HoldsItem(item); };

  if (record->nKind == TManualRecordData::KIND_SINGLE) {
    if (count > 0 && held(record->pItems[0])) Deliver(record->pItems[0], DC_RECORD, record->dValues[0]);
    return;
  }
  for (int i = 0; i < count; ++i)
    if (held(record->pItems[i])) Deliver(record->pItems[i], DC_SETCURRENT, record->dValues[i]);
  if (CDataGroup* live = LiveGroupOrNull()) {
    if (CDataItem* time = live->GetTimeItem()) Deliver(time, DC_SETCURRENT, record->dElapsed);
  }
  if (record->nKind == TManualRecordData::KIND_MANUAL && m_pMainFrame != nullptr)
    m_pMainFrame->RunInputDialog(m_nCurRecord);
  const int old = m_nCurRecord;
  ++m_nCurRecord;
  if (ILabPageLink* page = GetActivePage()) page->NotifyCurrentRow(old, m_nCurRecord, nullptr);
}

void CZubApp::OnSetupChanged() {
  CDataGroup* live = LiveGroupOrNull();
  if (live == nullptr) return;
  if (CDataItem* time = live->GetTimeItem()) {
    RereadTimeSettings(time);
  } else if (theCollectManager.GetSensorCount() > 0) {
    live->InsertItem(0, NewTimeColumn(live));
  }
}

// ---------------------------------------------------------------- columns

CDataItem* CZubApp::CreateColumn(const TColumnDesc& desc) {
  CDataGroup* live = GetLiveGroup();
  auto owned = std::make_unique<CDataItem>(live, DT_NUMBER);
  CDataItem* item = owned.get();
  // Two columns of one symbol would make formulas ambiguous: a taken symbol
  // gets the free variant.
  if (!item->SetSymbol(desc.strSymbol, FALSE)) item->SetSymbol(desc.strSymbol, TRUE);
  item->SetDescription(desc.strDescription);
  item->SetUnit(desc.strUnit);
  item->SetLocked(TRUE);
  item->SetPromptInput(FALSE);
  item->SetDecimals(desc.nDecimals);
  if (desc.nType == DT_EXPR) {
    // The type first: taking the formula type later would drop the
    // compiled formula. A formula that does not compile leaves the column
    // empty; its error text is not shown.
    item->SetType(DT_EXPR, FALSE);
    CDataTypeExpr::GetInstance()->SetExpression(item, desc.strExpression, nullptr);
  } else {
    item->SetType(desc.nType, FALSE);
  }

  int index = -1;
  if (desc.pInsertAfter != nullptr) {
    const int after = live->GetItemIndex(desc.pInsertAfter);
    if (after >= 0) index = after + 1;
  }
  if (index < 0) index = IndexAfterLastSensorColumn(live);
  if (index < 0) index = live->GetItemCount();
  live->InsertItem(index, std::move(owned));
  return item;
}

void CZubApp::RemoveColumn(CDataItem* item) {
  if (item == nullptr) return;
  CDataGroup* live = GetLiveGroup();
  if (live->GetItemIndex(item) >= 0) live->RemoveItem(item, TRUE);
}

// ---------------------------------------------------------------- commands

BOOL CZubApp::OnUpdateCommand(UINT id, TCommandState* state) const {
  switch (id) {
    case ID_APP_ABOUT:
      state->bEnabled = TRUE;
      return TRUE;
    case ID_OFFLINE:
      state->bEnabled = IsIdle();
      state->bHasText = TRUE;
      state->strText = LoadStr(m_bOffline ? IDS_WORK_WITH_HARDWARE : IDS_WORK_WITHOUT_HARDWARE);
      return TRUE;
    case ID_FILE_NEW:
    case ID_NEW_EMPTY:
    case ID_FILE_TEMPLATE:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT_SETUP:
      state->bEnabled = IsIdle();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CZubApp::OnFileNew() {
  theCollectManager.SetAutoIdentify(FALSE);
  if (m_pMainFrame != nullptr) m_pMainFrame->DestroyReplayWindow();
  const BOOL made = m_pActiveDocument == nullptr || m_pActiveDocument->NewDocument();
  if (made) {
    if (m_pMainFrame != nullptr) {
      if (ILabPageLink* page = m_pMainFrame->CreateActivePage()) {
        page->AddChart(1);
        page->AddGrid(0);
      }
    }
    if (m_pActiveDocument != nullptr) m_pActiveDocument->SetModifiedFlag(FALSE);
  }
  theCollectManager.SetAutoIdentify(TRUE);
  return made;
}

void CZubApp::OnFileTemplate() {
  if (m_pMainFrame == nullptr) return;
  m_pMainFrame->DestroyReplayWindow();
  std::string path;
  if (!m_pMainFrame->RunNewExperimentDialog(&path)) return;
  if (m_pActiveDocument != nullptr) m_pActiveDocument->OpenTemplate(path);
}

void CZubApp::OnOffline() {
  if (m_bOffline) {
    const EClaim claim = m_instanceLock.TryClaim();
    if (claim == EClaim::kHeld) {
      ShowMessage(IDS_HARDWARE_IN_USE, MB_OK | MB_ICONWARNING);
      return;
    }
    // A lock that cannot be made says nothing about another instance: the
    // program goes on with the hardware (the driver's one open handle
    // still keeps a second program off the collector).
    if (claim == EClaim::kUnavailable) {
      theSyslog.WriteLog(1, TRUE, "instance lock %s cannot be made: %s\n",
                         m_instanceLock.GetPath().c_str(), std::strerror(m_instanceLock.GetClaimError()));
    }
    m_bOffline = FALSE;
    if (m_pMainFrame != nullptr) m_pMainFrame->OpenFirstCollector();
    theCollectManager.ApplyCurrentMode();
  } else {
    if (m_pMainFrame != nullptr) m_pMainFrame->CloseCollector();
    m_bOffline = TRUE;
    m_instanceLock.Release();
  }
  if (m_pMainFrame != nullptr) m_pMainFrame->UpdateFrameTitle();
}
