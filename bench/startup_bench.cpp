// Start-up time of the built program: from the start of its process to the
// main window's first paint, with no argument and the simulated collector
// (VANTREL_SIMULATE=1), each start in a fresh configuration, state and
// runtime folder. VANTREL_FIRST_PAINT=1 makes the program print
// "first paint <ms>" at that paint and close through its normal shut-down.
// Two warm-up starts are not counted; the counter startup_ms is the median
// of the five starts after them, measured here from just before the child
// is started to the line arriving. The children run on one CPU (the first
// this process may use, set before they start). Goal: under 1000 ms, about
// the longest wait a user still takes as an immediate answer to a double
// click. Needs a display: run under tools/with-display.sh.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/ProgramDir.h"

namespace {

constexpr int kWarmUps = 2;
constexpr int kCounted = 5;

// Milliseconds to the first paint of one start; negative when the program
// did not print it or did not end with 0 (`why` says what happened).
double StartOnce(const std::string& program, std::string* why) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "vantrel-startup-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    *why = "no temporary folder";
    return -1;
  }
  int out[2];
  if (::pipe(out) != 0) {
    *why = "no pipe";
    return -1;
  }
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("VANTREL_SIMULATE", "1", 1);
    ::setenv("VANTREL_FIRST_PAINT", "1", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  double ms = -1;
  std::FILE* lines = ::fdopen(out[0], "r");
  char line[256];
  while (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
    long printed = 0;
    if (ms < 0 && std::sscanf(line, "first paint %ld", &printed) == 1) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
  }
  if (lines != nullptr) std::fclose(lines);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (ms < 0) {
    *why = "the program printed no first paint";
    return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the program did not end with 0 (status " + std::to_string(status) + ")";
    return -1;
  }
  return ms;
}

// The first CPU this process may run on, for the children too.
bool PinToOneCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  return false;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    state.SkipWithError("no display: run under tools/with-display.sh");
    return;
  }
  const std::string program = GetProgramDir() + "/Vantrel";
  if (::access(program.c_str(), X_OK) != 0) {
    state.SkipWithError(("no program at " + program).c_str());
    return;
  }
  if (!PinToOneCpu()) {
    state.SkipWithError("cannot pin to one CPU");
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (int i = 0; i < kWarmUps + kCounted; ++i) {
      std::string why;
      const double ms = StartOnce(program, &why);
      if (ms < 0) {
        state.SkipWithError(why.c_str());
        return;
      }
      if (i >= kWarmUps) times.push_back(ms);
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["startup_ms"] = times[times.size() / 2];
}
BENCHMARK(BM_StartupToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
