/*
 * Checks the kit's basic services: the settable clock, the tagged memory pool, the trace buffer
 * and the translation of status codes to Windows error numbers. The clock and the trace buffer are
 * state shared by the whole process. Tests that step the clock therefore end by going back to wall
 * time, and the trace test restores the capacity and clears the lines.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/afx/Clock.h"
#include "platform/kernel/KPool.h"
#include "platform/kernel/KTrace.h"
#include "platform/kernel/NtStatus.h"

namespace {

TEST(SettableClock, SteppedTimeMovesOnlyWhenAskedOrWaitedFor) {
  ClockUseStepped(100, false);
  EXPECT_EQ(ClockNowUs(), 100u);
  ClockAdvanceUs(50);
  EXPECT_EQ(ClockNowUs(), 150u);
  ClockAdvanceToUs(120);  // never back
  EXPECT_EQ(ClockNowUs(), 150u);
  ClockSetAutoAdvance(true);
  ClockSleepMs(1000);
  // With auto advance on, the sleep itself moves the clock: 150 + 1000 ms * 1000 = 1,000,150 us.
  EXPECT_EQ(ClockNowUs(), 1'000'150u);
  ClockUseWall();
  EXPECT_FALSE(ClockIsStepped());
}

TEST(SettableClock, WaitEndsWhenThePredicateHolds) {
  ClockUseStepped(0, false);
  std::mutex m;
  std::condition_variable_any cv;
  bool ready = false;
  std::thread setter([&] {
    std::lock_guard<std::mutex> l(m);
    ready = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> l(m);
  // Either order of the threads works: a setter that ran first left ready true, and one still
  // blocked on m gets it when the wait releases the lock.
  EXPECT_TRUE(ClockWaitUntil(cv, l, 1'000'000, [&] { return ready; }));
  l.unlock();
  setter.join();
  // The time never reached the limit of 1,000,000, so the predicate ended the wait.
  EXPECT_EQ(ClockNowUs(), 0u);
  ClockUseWall();
}

TEST(KernelPool, BooksPerTagAndInjectedFailures) {
  const ULONG tag = KPoolTag("Test");
  // The first character is the lowest byte: 'T' is 0x54 and the final 't' is 0x74.
  EXPECT_EQ(tag, 0x74736554u);
  void* a = ExAllocatePoolWithTag(NonPagedPool, 10, tag);
  void* b = ExAllocatePoolWithTag(PagedPool, 10, tag);
  EXPECT_EQ(KPoolLiveBlocks(tag), 2u);
  EXPECT_EQ(KPoolLiveBlocks(tag, PagedPool), 1u);
  // Lets one allocation through, then fails one: c is given out, and the next call returns null
  // and adds nothing to the live blocks.
  KPoolFailAllocations(tag, 1, 1);
  void* c = ExAllocatePoolWithTag(NonPagedPool, 1, tag);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 1, tag), nullptr);
  ExFreePoolWithTag(a, tag);
  ExFreePool(b);
  ExFreePool(c);
  EXPECT_EQ(KPoolLiveBlocks(tag), 0u);
}

TEST(KernelPoolDeathTest, SecondFreeStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        void* p = ExAllocatePoolWithTag(NonPagedPool, 4, KPoolTag("Dbl "));
        ExFreePool(p);
        ExFreePool(p);
      },
      "not live");
}

TEST(KernelTrace, ThresholdLevelsAndAFullBuffer) {
  KTraceClear();
  KTrace quiet("quiet", TraceTargetStandard, TraceWarning);
  quiet.Trace(TraceInfo, "dropped by the threshold\n");
  quiet.Trace(TraceError, "error %d\n", 7);
  quiet.TraceDefault("default level\n");
  auto lines = KTraceLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "error 7\n");
  EXPECT_EQ(lines[0].level, TraceError);
  KTraceSetCapacity(2);
  KTrace all("all");
  for (int i = 0; i < 4; ++i) all.Trace(TraceInfo, "%d", i);
  EXPECT_EQ(KTraceLines().size(), 2u);
  // One line was already held and four more came in: 5 less the 2 kept makes 3. The two lines
  // refused by the threshold are not counted.
  EXPECT_EQ(KTraceDropped(), 3u);
  KTraceSetCapacity(4096);
  KTraceClear();
}

TEST(NtStatus, WindowsErrorNumbers) {
  struct Case {
    NTSTATUS status;
    DWORD error;
  };
  for (const Case& c : {Case{STATUS_SHARING_VIOLATION, 32}, Case{STATUS_INVALID_PARAMETER, 87},
                        Case{STATUS_INVALID_DEVICE_REQUEST, 1}, Case{STATUS_CANCELLED, 995},
                        Case{STATUS_DELETE_PENDING, 5}, Case{STATUS_OBJECT_NAME_NOT_FOUND, 2},
                        Case{STATUS_DEVICE_NOT_CONNECTED, 1167}, Case{STATUS_UNSUCCESSFUL, 31},
                        Case{STATUS_INVALID_DEVICE_STATE, 22}})
    EXPECT_EQ(RtlNtStatusToDosError(c.status), c.error) << std::hex << c.status;
  // NT_SUCCESS tests the sign of the code, so STATUS_TIMEOUT, a positive value, counts as success.
  EXPECT_TRUE(NT_SUCCESS(STATUS_TIMEOUT));
  EXPECT_FALSE(NT_SUCCESS(STATUS_DEVICE_BUSY));
}

}  // namespace
