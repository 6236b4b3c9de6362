/*
 * Tests how acquisition notices reach a receiver on the GUI thread. A notice is a code and a sub
 * packed in a WPARAM, plus an LPARAM; Send waits for the receiver's result, while Post only
 * queues. CNotifyPumpThread plays the GUI thread and ties a receiver to the bridge, and pausing it
 * keeps notices queued so that a test can revoke or disconnect at a known moment. CTestReceiver
 * logs each call under its lock and can hold the GUI thread inside one. Payload ownership differs
 * by code: CN_SPEC_DATA points at the sender's local variable, while a CN_RECORD_ROW block is
 * freed by whoever ends up with it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/NotifyPumpThread.h"
#include "base/MemPool.h"

namespace {

TEST(CollectNotifyCodes, WParamCarriesCodeAndSub) {
  EXPECT_EQ(WM_COLLECT_NOTIFY, 2025u);
  EXPECT_EQ(MakeCollectNotifyWParam(CN_SPEC_DATA, 65), 0x150041u);
  struct Case {
    WPARAM wParam;
    BOOL known;
    int code;
    WORD sub;
  };
  // The code sits in the high word and the sub in the low word: 0x150041 is 21 * 65536 + 65. The
  // rows probe the edges of the known codes: 8 decodes but 9 does not, 21 decodes but 20 and 22 do
  // not, and 0xFFFF carries code 0, which is refused.
  const Case cases[] = {
      {0xFFFF, FALSE, 0, 0},     {0x10000, TRUE, 1, 0},      {0x10003, TRUE, 1, 3},
      {0x80000, TRUE, 8, 0},     {0x90000, FALSE, 0, 0},     {0x140001, FALSE, 0, 0},
      {0x150041, TRUE, 21, 65},  {0x15FFFF, TRUE, 21, 0xFFFF}, {0x160000, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    int code = 0;
    WORD sub = 0;
    EXPECT_EQ(DecodeCollectNotify(c.wParam, &code, &sub), c.known) << std::hex << c.wParam;
    if (c.known) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(sub, c.sub);
    }
  }
}

TEST(CollectNotifyCodes, RowRecordIsAZeroedPoolBlock) {
  TManualRecordData* row = AllocManualRecord(__LINE__);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->nCount, 0);
  EXPECT_EQ(row->nKind, 0);
  EXPECT_EQ(row->dElapsed, 0.0);
  for (int i = 0; i < TManualRecordData::kMaxEntries; ++i) {
    EXPECT_EQ(row->pItems[i], nullptr);
    EXPECT_EQ(row->dValues[i], 0.0);
  }
  // The row must come from one of the pool's own size classes, since later tests prove that rows
  // were freed by watching the free count of that class.
  EXPECT_LT(CMemPool::GetBlockClass(row), CMemPool::HEAP_CLASS);
  FreeManualRecord(row);
  FreeManualRecord(nullptr);
}

// A receiver that records every call and, when closed, holds the GUI
// thread inside the call until it is opened.
class CTestReceiver : public CCollectNotifyReceiver {
 public:
  struct Call {
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
  };

  // The call is logged and signalled before the wait, so WaitForCalls can return while the GUI
  // thread is still held here. The wait gives up m_lock, which lets Open and Calls in meanwhile.
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    std::unique_lock<std::mutex> lk(m_lock);
    m_calls.push_back({wParam, lParam, std::this_thread::get_id()});
    m_changed.notify_all();
    m_changed.wait(lk, [this] { return m_bOpen; });
    lk.unlock();
    int code = 0;
    if (DecodeCollectNotify(wParam, &code, nullptr) && code == CN_SPEC_DATA)
      m_nSpecSum += *reinterpret_cast<const int*>(lParam);  // valid only during the call
    // A posted row belongs to the receiver once it is delivered, so it is freed here and nowhere
    // else on this path.
    if (code == CN_RECORD_ROW) FreeManualRecord(reinterpret_cast<TManualRecordData*>(lParam));
    // Makes the result depend on the payload, so a test can tell a real answer from a default: 41
    // comes back as 42, and 0 as 1.
    return lParam + 1;
  }

  void Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bOpen = false;
  }
  void Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bOpen = true;
    m_changed.notify_all();
  }
  void WaitForCalls(std::size_t n) {
    std::unique_lock<std::mutex> lk(m_lock);
    m_changed.wait(lk, [&] { return m_calls.size() >= n; });
  }
  // Hands out a copy, so the caller can examine it while the GUI thread goes on adding calls.
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }

  // Atomic because the GUI thread adds to it after letting go of m_lock, while the test thread
  // reads it.
  std::atomic<int> m_nSpecSum{0};

 private:
  std::mutex m_lock;
  // Shared by two kinds of waiter, the held receiver and WaitForCalls, each with its own
  // condition; hence notify_all at both places that signal.
  std::condition_variable m_changed;
  bool m_bOpen = true;
  std::vector<Call> m_calls;
};

// Polls about once a millisecond with no time limit, so the condition must be one that is sure to
// come true.
void WaitUntil(const std::function<bool()>& condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class NotifyBridgeTest : public ::testing::Test {
 protected:
  // Both members outlive the pump thread, which each test creates as a local and which is
  // therefore destroyed first.
  CCollectNotifyBridge m_bridge;
  CTestReceiver m_receiver;
};

TEST_F(NotifyBridgeTest, WaitingSendRunsTheReceiverOnTheGuiThreadFirst) {
  CNotifyPumpThread gui(m_bridge, &m_receiver);
  LRESULT result = 0;
  BOOL delivered = FALSE;
  std::size_t callsWhenReturned = 0;
  std::thread worker([&] {
    int bytes = 42;  // lives only while the send lasts
    delivered = m_bridge.Send(CN_SPEC_DATA, 4, reinterpret_cast<LPARAM>(&bytes), &result);
    // Counted on the worker straight after Send, so a 1 shows that the receiver ran before Send
    // returned and not merely before the join.
    callsWhenReturned = m_receiver.Calls().size();
  });
  worker.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(callsWhenReturned, 1u);
  EXPECT_EQ(m_receiver.m_nSpecSum, 42);
  const auto calls = m_receiver.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].thread, gui.GetThreadId());
  EXPECT_EQ(calls[0].wParam, MakeCollectNotifyWParam(CN_SPEC_DATA, 4));
  EXPECT_NE(result, 0);

  // On the GUI thread itself a waiting send is a direct call.
  BOOL direct = FALSE;
  gui.RunOnThread([&] {
    direct = m_bridge.Send(CN_DEVICE_CLOSED, 0, 0, &result);
  });
  EXPECT_TRUE(direct);
  // The payload was 0, and the receiver adds one.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_receiver.Calls().size(), 2u);
}

TEST_F(NotifyBridgeTest, PostedRowsArriveInOrderAndAreFreed) {
  CNotifyPumpThread gui(m_bridge, &m_receiver);
  // With the pump paused, both rows must still be queued when the pending count is read.
  gui.Pause();
  std::vector<LPARAM> sent;
  std::thread worker([&] {
    for (int i = 0; i < 2; ++i) {
      TManualRecordData* row = AllocManualRecord(__LINE__);
      row->nCount = 1;
      row->dValues[0] = i;
      sent.push_back(reinterpret_cast<LPARAM>(row));
      EXPECT_TRUE(m_bridge.Post(CN_RECORD_ROW, 0, sent.back()));  // returns at once
    }
  });
  worker.join();
  EXPECT_EQ(m_bridge.GetPendingCount(), 2u);
  // The class and the free count are read while both rows are still allocated; after Resume the
  // receiver may free them at any moment.
  const int cls = CMemPool::GetBlockClass(reinterpret_cast<void*>(sent[0]));
  const std::size_t freeBefore = theMemPool.GetFreeCount(cls);
  gui.Resume();
  m_receiver.WaitForCalls(2);
  const auto calls = m_receiver.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].lParam, sent[0]);
  EXPECT_EQ(calls[1].lParam, sent[1]);
  // The second call is logged before its row is freed, so WaitForCalls alone does not prove the
  // free; the count has to be polled.
  WaitUntil([&] { return theMemPool.GetFreeCount(cls) == freeBefore + 2; });  // both freed
}

TEST_F(NotifyBridgeTest, RevokedWaitingNoticeNeverRuns) {
  CNotifyPumpThread gui(m_bridge, &m_receiver);
  gui.Pause();  // the GUI thread is busy elsewhere
  BOOL delivered = TRUE;
  std::thread worker([&] {
    int bytes = 7;  // gone once the send has returned
    delivered = m_bridge.Send(CN_SPEC_DATA, 4, reinterpret_cast<LPARAM>(&bytes));
  });
  // Makes sure the notice is already queued, so that the revocation meets a waiting send and not
  // one still to come.
  WaitUntil([&] { return m_bridge.GetPendingCount() == 1; });
  {
    // Closing the collector: revoke, then join the worker.
    CCollectNotifyBridge::CRevokeScope closing(m_bridge);
    // The pump is still paused, so the worker can only return because its notice was withdrawn.
    // Joining before the revocation would wait forever.
    worker.join();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(m_bridge.GetPendingCount(), 0u);
    // While revoked, a new waiting send returns undelivered at once.
    std::thread late([&] { delivered = m_bridge.Send(CN_SENSOR_REMOVED, 0, 0); });
    late.join();
    EXPECT_FALSE(delivered);
  }
  gui.Resume();
  // A notice sent afterwards is delivered; everything queued before it has
  // been dispatched by then, and the revoked receiver never ran.
  std::thread after([&] { delivered = m_bridge.Send(CN_PARAM_APPLIED, 0, 0); });
  after.join();
  EXPECT_TRUE(delivered);
  const auto calls = m_receiver.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].wParam, MakeCollectNotifyWParam(CN_PARAM_APPLIED, 0));
  // A sum of 0 shows that the 7 on the worker's finished stack was never read.
  EXPECT_EQ(m_receiver.m_nSpecSum, 0);
}

TEST_F(NotifyBridgeTest, ReceiverAlreadyRunningIsNotRevoked) {
  CNotifyPumpThread gui(m_bridge, &m_receiver);
  m_receiver.Close();
  BOOL delivered = FALSE;
  int bytes = 5;
  std::thread worker([&] { delivered = m_bridge.Send(CN_SPEC_DATA, 4, reinterpret_cast<LPARAM>(&bytes)); });
  m_receiver.WaitForCalls(1);  // inside the receiver now
  // Returns although the receiver is still held, since Open comes only afterwards: revoking does
  // not wait for a call in progress.
  m_bridge.RevokeWaiting();
  m_receiver.Open();
  worker.join();
  m_bridge.AllowWaiting();
  EXPECT_TRUE(delivered);  // it ran, so the sender saw it delivered
  EXPECT_EQ(m_receiver.m_nSpecSum, 5);
}

TEST_F(NotifyBridgeTest, NothingIsSentWithoutAReceiver) {
  EXPECT_FALSE(m_bridge.Send(CN_DEVICE_OPENED, 0, 0));
  EXPECT_FALSE(m_bridge.Post(CN_COLLECT_DONE, 0, 0));
  EXPECT_FALSE(m_bridge.IsConnected());

  // Rows still queued when the receiver goes are returned to the pool.
  {
    CNotifyPumpThread gui(m_bridge, &m_receiver);
    gui.Pause();
    TManualRecordData* row = AllocManualRecord(__LINE__);
    const int cls = CMemPool::GetBlockClass(row);
    // Taken after the allocation, so the row itself is not in the count and its return shows as
    // exactly one more.
    const std::size_t freeBefore = theMemPool.GetFreeCount(cls);
    EXPECT_TRUE(m_bridge.Post(CN_RECORD_ROW, 0, reinterpret_cast<LPARAM>(row)));
    m_bridge.Disconnect();
    EXPECT_EQ(theMemPool.GetFreeCount(cls), freeBefore + 1);
  }
  EXPECT_TRUE(m_receiver.Calls().empty());
}

TEST_F(NotifyBridgeTest, SendsRacingRevocationsAreDeliveredOrNever) {
  // Every send that reports delivery ran its receiver exactly once, and no
  // other did, whatever the interleaving with revocations.
  CNotifyPumpThread gui(m_bridge, &m_receiver);
  std::atomic<int> delivered{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) {
      int bytes = 1;
      // Each payload is 1, so the receiver's sum counts the notices it read. A refused send is not
      // retried.
      if (m_bridge.Send(CN_SPEC_DATA, 4, reinterpret_cast<LPARAM>(&bytes))) ++delivered;
    }
    done = true;
  });
  // Revokes and allows again in quick succession until the worker is done; the yield gives its
  // sends a chance to land inside a revocation.
  while (!done) {
    CCollectNotifyBridge::CRevokeScope closing(m_bridge);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(m_receiver.m_nSpecSum, delivered.load());
  EXPECT_EQ(static_cast<int>(m_receiver.Calls().size()), delivered.load());
}

TEST(ControllerNotice, WaitsForTheProgramsReceiver) {
  // A local controller is enough, because its notices go through the program-wide bridge, which
  // the pump below connects to the receiver.
  CCollectManager controller;
  EXPECT_EQ(controller.PostNotify(CN_SETUP_CHANGED, 0, 0), 0);  // no main window
  CTestReceiver receiver;
  {
    CNotifyPumpThread gui(GetCollectNotifyBridge(), &receiver);
    EXPECT_EQ(controller.PostNotify(CN_SETUP_CHANGED, 0, 41), 42);
  }
  ASSERT_EQ(receiver.Calls().size(), 1u);
  EXPECT_EQ(receiver.Calls()[0].wParam, MakeCollectNotifyWParam(CN_SETUP_CHANGED, 0));
}

}  // namespace
