// The kit's trace facility. Lines go to the kit's standard targets: an
// in-memory buffer that drops a line when it is full (tests read it), and
// standard error when the environment variable VANTREL_KERNEL_TRACE is set.
// The program's log sits above this layer and is not used.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/kernel/NtStatus.h"

enum TRACE_LEVEL { TraceAlways = 0, TraceInfo = 1, TraceWarning = 2, TraceError = 3 };
enum TRACE_TARGET { TraceTargetStandard = 1 };

struct KTraceLine {
  std::string channel;
  int level = 0;
  std::string text;
};

class KTrace {
 public:
  KTrace(const char* name, ULONG targets = TraceTargetStandard,
         TRACE_LEVEL threshold = TraceAlways, TRACE_LEVEL breakLevel = TraceAlways,
         TRACE_LEVEL defaultLevel = TraceInfo);
  KTrace(const KTrace&) = delete;
  KTrace& operator=(const KTrace&) = delete;

  // One line at `level` (printf-style format).
  void Trace(TRACE_LEVEL level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // One line at the object's default level.
  void TraceDefault(const char* format, ...) __attribute__((format(printf, 2, 3)));
  TRACE_LEVEL DefaultLevel() const { return m_default; }

 private:
  void Emit(TRACE_LEVEL level, const char* format, va_list args);
  std::string m_name;
  TRACE_LEVEL m_threshold;
  TRACE_LEVEL m_default;
};

// The kit's buffer of trace lines.
std::vector<KTraceLine> KTraceLines();
void KTraceClear();
void KTraceSetCapacity(std::size_t lines);
std::size_t KTraceDropped();
