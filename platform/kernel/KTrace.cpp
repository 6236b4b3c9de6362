/*
 * Formats trace lines printf-style and appends those that reach their channel's threshold to one
 * process-wide buffer, which tests read and clear. Both public trace calls end in Emit, and the
 * buffer's fields are used under its mutex, so channels on several threads can share it.
 */
#include "platform/kernel/KTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Buffer {
  std::mutex lock;
  std::vector<KTraceLine> lines;
  std::size_t capacity = 4096;
  std::size_t dropped = 0;
};

Buffer& TheBuffer() {
  // Allocated once and never deleted, so code that traces while static objects are being destroyed
  // still finds a live buffer and mutex.
  static Buffer* buffer = new Buffer;
  return *buffer;
}

}  // namespace

KTrace::KTrace(const char* name, ULONG, TRACE_LEVEL threshold, TRACE_LEVEL,
               TRACE_LEVEL defaultLevel)
    : m_name(name), m_threshold(threshold), m_default(defaultLevel) {}

void KTrace::Trace(TRACE_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(level, format, args);
  va_end(args);
}

void KTrace::TraceDefault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(m_default, format, args);
  va_end(args);
}

void KTrace::Emit(TRACE_LEVEL level, const char* format, va_list args) {
  if (level < m_threshold) return;
  char text[512];
  // vsnprintf cuts at 511 characters plus the terminator, so a longer message is shortened, not
  // refused.
  std::vsnprintf(text, sizeof text, format, args);
  Buffer& b = TheBuffer();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    if (b.lines.size() >= b.capacity) {
      ++b.dropped;
    } else {
      b.lines.push_back(KTraceLine{m_name, level, text});
    }
  }
  if (std::getenv("VANTREL_KERNEL_TRACE")) std::fprintf(stderr, "%s: %s", m_name.c_str(), text);
}

std::vector<KTraceLine> KTraceLines() {
  Buffer& b = TheBuffer();
  std::lock_guard<std::mutex> lock(b.lock);
  return b.lines;
}

void KTraceClear() {
  Buffer& b = TheBuffer();
  std::lock_guard<std::mutex> lock(b.lock);
  b.lines.clear();
  b.dropped = 0;
}

void KTraceSetCapacity(std::size_t lines) {
  Buffer& b = TheBuffer();
  std::lock_guard<std::mutex> lock(b.lock);
  b.capacity = lines;
}

std::size_t KTraceDropped() {
  Buffer& b = TheBuffer();
  std::lock_guard<std::mutex> lock(b.lock);
  return b.dropped;
}
