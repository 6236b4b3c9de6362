#include "pages/ReplayDlg.h"

#include <algorithm>
#include <cmath>

#include "acquisition/CollectManager.h"
#include "data/DocumentSide.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/Clock.h"
#include "platform/afx/Format.h"

namespace {

// Speeds by slider position, written out so that every entry is the
// nearest double of its decimal (0.03, not 3 × 0.01).
constexpr double kSpeeds[CReplayDlg::kSpeedCount] = {
    0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09,  //
    0.1,  0.2,  0.3,  0.4,  0.5,  0.6,  0.7,  0.8,  0.9,   //
    1,    2,    3,    4,    5,    6,    7,    8,    9,     //
    10,   20,   30,   40,   50,   60,   70,   80,   90,    //
    100};

// The application's side: run state, recording, the document's pages.
IDocumentSide* Side() { return GetDocumentSide(); }

}  // namespace

CReplayDlg::CReplayDlg() = default;

CReplayDlg::~CReplayDlg() {
  // At exit the groups may already be gone: only a held column is told.
  if (m_pTimeItem != nullptr && theDataManager.HoldsItem(m_pTimeItem))
    m_pTimeItem->RemoveObserver(this);
}

double CReplayDlg::SpeedAt(int position) {
  return kSpeeds[std::clamp(position, 0, kSpeedCount - 1)];
}

std::string CReplayDlg::SpeedLabel(double speed) {
  if (speed < 0.1) return FormatString(LoadStr(IDS_REPLAY_SPEED_HUNDREDTHS).c_str(), speed);
  if (speed < 1) return FormatString(LoadStr(IDS_REPLAY_SPEED_TENTHS).c_str(), speed);
  return FormatString(LoadStr(IDS_REPLAY_SPEED_WHOLE).c_str(), static_cast<int>(speed));
}

DWORD CReplayDlg::TickCount() { return static_cast<DWORD>(ClockNowMs() & 0xFFFFFFFFu); }

bool CReplayDlg::IsDue(double value, double time) {
  if (IsMissingValue(value) || !std::isfinite(value)) return true;
  return value <= time;
}

// ---------------------------------------------------------------- controls

void CReplayDlg::OnInitDialog() {
  m_nState = STATE_STOPPED;
  m_nSliderPos = kDefaultPosition;
  m_dSpeed = SpeedAt(m_nSliderPos);
  FillGroupList();
}

void CReplayDlg::FillGroupList() {
  m_arrGroupNames.clear();
  m_arrGroups = theDataManager.GetGroups();
  for (CDataGroup* group : m_arrGroups) m_arrGroupNames.push_back(group->GetName());
  m_nSelection = m_arrGroups.empty() ? -1 : 0;
  UpdateControls();
}

void CReplayDlg::SetSelection(int index) {
  m_nSelection = index >= 0 && index < static_cast<int>(m_arrGroups.size()) ? index : -1;
}

void CReplayDlg::SetSliderPos(int position) {
  m_nSliderPos = std::clamp(position, 0, kSpeedCount - 1);
  m_dSpeed = SpeedAt(m_nSliderPos);
  UpdateControls();
}

BOOL CReplayDlg::IsStartEnabled() const {
  if (m_nState != STATE_STOPPED) return TRUE;
  // A replay started during a recording would take over the run state, and
  // its stop would end the recording's.
  const IDocumentSide* side = Side();
  const bool recording = side != nullptr && (side->IsRecording() || side->GetRunState() == RUN_RECORDING);
  return !recording && theCollectManager.GetMode() != SAMPLING_SPECIAL;
}

std::string CReplayDlg::GetStartText() const {
  switch (m_nState) {
    case STATE_PLAYING: return LoadStr(IDS_REPLAY_PAUSE);
    case STATE_PAUSED: return LoadStr(IDS_REPLAY_RESUME);
    default: return LoadStr(IDS_REPLAY_START);
  }
}

void CReplayDlg::UpdateControls() {
  if (m_pWindow != nullptr) m_pWindow->UpdateControls();
}

void CReplayDlg::StartTimer() {
  m_bTimerRunning = TRUE;
  if (m_pWindow != nullptr) m_pWindow->StartTimer(kTimerPeriodMs);
}

void CReplayDlg::StopTimer() {
  m_bTimerRunning = FALSE;
  if (m_pWindow != nullptr) m_pWindow->StopTimer();
}

// ---------------------------------------------------------------- playing

CDataGroup* CReplayDlg::FindSelectedGroup() const {
  if (m_nSelection < 0 || m_nSelection >= static_cast<int>(m_arrGroups.size())) return nullptr;
  CDataGroup* group = m_arrGroups[static_cast<std::size_t>(m_nSelection)];
  // Addresses only until the group is known to be held: a deleted group's
  // address may have been taken by a new one, which the name tells apart.
  if (theDataManager.GetGroupIndex(group) < 0) return nullptr;
  if (group->GetName() != m_arrGroupNames[static_cast<std::size_t>(m_nSelection)]) return nullptr;
  return group;
}

bool CReplayDlg::IsGroupHeld() const {
  if (m_pGroup == nullptr || theDataManager.GetGroupIndex(m_pGroup) < 0) return false;
  return m_pTimeItem == nullptr || m_pGroup->GetItemIndex(m_pTimeItem) >= 0;
}

void CReplayDlg::Observe(CDataItem* item) {
  if (m_pTimeItem != nullptr && theDataManager.HoldsItem(m_pTimeItem))
    m_pTimeItem->RemoveObserver(this);
  m_pTimeItem = item;
  if (m_pTimeItem != nullptr) m_pTimeItem->AddObserver(this);
}

void CReplayDlg::OnStartButton() {
  switch (m_nState) {
    case STATE_STOPPED: {
      if (!IsStartEnabled()) return;
      CDataGroup* group = FindSelectedGroup();
      if (group == nullptr) {
        FillGroupList();
        return;
      }
      if (IDocumentSide* side = Side()) side->SetRunState(RUN_REPLAYING);
      m_nShownRows = 0;
      m_dReplayTime = 0.0;
      m_pGroup = group;
      Observe(group->GetItem(0));
      m_nTotalRows = m_pTimeItem != nullptr ? m_pTimeItem->GetCount() : 0;
      if (IDocumentSide* side = Side()) side->SetReplayGroup(group);
      m_dwLastTick = TickCount();
      StartTimer();
      m_nState = STATE_PLAYING;
      theSyslog.WriteLog(1, TRUE, "Replay started: group \"%s\", %d rows, speed %g", group->GetName().c_str(),
                         m_nTotalRows, m_dSpeed);
      break;
    }
    case STATE_PLAYING:
      StopTimer();
      m_nState = STATE_PAUSED;
      break;
    case STATE_PAUSED:
      // The paused time does not count.
      m_dwLastTick = TickCount();
      StartTimer();
      m_nState = STATE_PLAYING;
      break;
    default:
      return;
  }
  UpdateControls();
}

void CReplayDlg::Stop() {
  if (m_nState == STATE_STOPPED) return;
  StopTimer();
  theSyslog.WriteLog(1, TRUE, "Replay stopped after %d of %d rows", m_nShownRows, m_nTotalRows);
  if (IDocumentSide* side = Side()) side->SetRunState(RUN_IDLE);
  m_nShownRows = 0;
  Observe(nullptr);
  m_pGroup = nullptr;
  m_nState = STATE_STOPPED;
  if (IDocumentSide* side = Side()) side->SetReplayGroup(nullptr);
  UpdateControls();
}

void CReplayDlg::OnTimer() {
  if (m_nState != STATE_PLAYING) return;
  // A group emptied without notices (the document's contents dropped) is
  // not stepped.
  if (!IsGroupHeld()) {
    Stop();
    return;
  }
  const DWORD now = TickCount();
  const DWORD elapsed = now - m_dwLastTick;  // unsigned: a wrap gives the small value
  m_dwLastTick = now;
  m_dReplayTime += m_dSpeed * static_cast<double>(elapsed) * 0.001;

  const int before = m_nShownRows;
  while (m_nShownRows < m_nTotalRows && IsDue(m_pTimeItem->GetValue(m_nShownRows), m_dReplayTime))
    ++m_nShownRows;
  if (m_nTotalRows > 0 && m_nShownRows == m_nTotalRows) {
    Stop();
    return;
  }
  if (m_nShownRows > 0) {
    if (IDocumentSide* side = Side()) side->ShowReplayRange(m_pGroup, before - 1, m_nShownRows - 1);
  }
}

void CReplayDlg::OnDataChanged(CDataSubject* source, int code, INT_PTR, int) {
  // The first column goes alone or with its group: no window may keep a
  // group that is being deleted as its replay.
  if (code == DC_ITEMREMOVED && source == m_pTimeItem) Stop();
}
