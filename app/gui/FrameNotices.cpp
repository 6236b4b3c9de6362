#include "app/gui/FrameNotices.h"

#include <wx/app.h>
#include <wx/frame.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"

CFrameNotices::~CFrameNotices() { Disconnect(); }

void CFrameNotices::Connect(wxFrame* frame, SpecialSource special, const NoticeStarter& starter) {
  Disconnect();
  m_pFrame = frame;
  m_special = std::move(special);
  m_nRescans = 0;
  m_self = std::make_shared<CFrameNotices*>(this);

  // The wake runs on any thread: it only queues a call for the GUI thread
  // on the application, which outlives every frame; the call finds no
  // receiver once the frame has let go.
  GetCollectNotifyBridge().Connect(this, [] {
    if (wxTheApp != nullptr) wxTheApp->CallAfter([] { GetCollectNotifyBridge().DispatchPending(); });
  });

  m_rescanTimer.SetOwner(frame, ID_TIMER_RESCAN);
  frame->Bind(wxEVT_TIMER, &CFrameNotices::OnRescanTimer, this, ID_TIMER_RESCAN);
  std::weak_ptr<CFrameNotices*> self = m_self;
  m_rescan.Listen([self] {
    if (wxTheApp == nullptr) return;
    wxTheApp->CallAfter([self] {
      if (auto owner = self.lock()) (*owner)->RestartRescanTimer();
    });
  });

  std::string error;
  if (starter && !starter(&error))
    ShowMessageText(FormatString(LoadStr(IDS_DEVICE_NOTICE_FAILED).c_str(), error.c_str()), MB_OK | MB_ICONWARNING);
}

void CFrameNotices::Disconnect() {
  if (m_pFrame == nullptr) return;
  GetCollectNotifyBridge().Disconnect();
  m_rescan.StopListening();
  m_rescanTimer.Stop();
  m_pFrame->Unbind(wxEVT_TIMER, &CFrameNotices::OnRescanTimer, this, ID_TIMER_RESCAN);
  m_self.reset();
  m_special = nullptr;
  m_pFrame = nullptr;
}

LRESULT CFrameNotices::OnCollectNotify(WPARAM wParam, LPARAM lParam) {
  return DispatchCollectNotify(wParam, lParam, m_special ? m_special() : nullptr);
}

void CFrameNotices::RestartRescanTimer() {
  m_rescanTimer.StartOnce(static_cast<int>(kRescanDelayMs));
}

void CFrameNotices::OnRescanTimer(wxTimerEvent&) {
  DWORD retry = 0;
  if (m_rescan.Poll(&retry)) ++m_nRescans;
  // A change came after the timer was set: wait for the rest of its delay.
  if (retry != 0) m_rescanTimer.StartOnce(static_cast<int>(retry));
}
