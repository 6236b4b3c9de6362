// Opening a large experiment in the built program: 20 groups of 4, 12 or
// 40 number columns of 40000 values (the argument), the first page holding
// one table that shows every column, as a table does once recorded groups
// are kept. The document is written through the codec into a private
// folder; then, for each size:
//   open_ms      the program started with the file to its first paint
//                (VANTREL_FIRST_PAINT=1), median of three starts
//   start_ms     the same start without a document
//   document_ms  open_ms - start_ms: what the document adds
//   codec_ms     its codec's share: the codec's own load of the file, the
//                data and the page's records, no window made (median of
//                three)
//   table_ms     its windows' share: the table made over the loaded
//                columns in a frame of 1000 x 700 and painted (median of
//                three)
//   rss_mb       the program's resident memory at that first paint (the
//                median start's), and start_rss_mb without a document
//   hwm_mb       the program's peak resident memory over that start (to
//                its end just after the first paint), and start_hwm_mb
//   data_mb      the values' own bytes (20 x columns x 40000 x 8)
//   rss_x_data   (rss_mb - start_rss_mb) / data_mb
// Goals for 20 x 40 x 40000: open_ms under 3000, rss_mb under 2 x data_mb
// + start_rss_mb; document_ms and table_ms grow with the columns, not with
// their square.
// The program runs on one CPU (the first this process may use), each start
// in a fresh configuration, state and runtime folder, without a collector.
// The document is written and the codec and the table timed in a child
// process: a client of the display that stays open beside the program makes
// it start without the graphics library it loads alone (some 50 MB), unlike
// a user's start.
// VANTREL_OPEN_BENCH_KEEP=<folder> keeps a copy of each document there
// (open-<columns>.kavo), for measuring the program on it by hand.
// Needs a display: run under tools/with-display.sh.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "app/DocumentFile.h"
#include "app/ZubApp.h"
#include "bench/WindowBench.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/PageRecord.h"
#include "pages/gui/LabGrid.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Archive.h"
#include "platform/win/ProgramDir.h"
#include "support/AppStandIns.h"

namespace {

constexpr int kGroups = 20;
constexpr int kRows = 40000;
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

// The page: one table showing every column of the data manager when
// storing; when loading, the page's records read and their objects dropped.
class CTablePage : public IPageSerializer {
 public:
  void SerializePage(CArchive& ar) override {
    std::array<std::vector<const CObject*>, kPageWindowKinds> lists;
    if (ar.IsStoring()) {
      CLabGrid grid(0);
      grid.AddAllColumns();
      lists[PAGE_KIND_GRID].push_back(&grid);
      TPageBase base;
      base.strName = "page";
      WritePagePart(ar, base, lists, {});
      return;
    }
    TPagePartRead read;
    ReadPagePart(
        ar,
        [](CArchive& in, int kind) -> std::unique_ptr<CObject> {
          if (kind != PAGE_KIND_GRID) AfxThrowArchiveException(CArchiveException::badClass, "not a table");
          return std::unique_ptr<CObject>(ReadObjectAs<CLabGrid>(in));
        },
        read);
  }
};

class CTablePages : public IDocumentPages {
 public:
  int GetPageCount() override { return 1; }
  IPageSerializer* GetPage(int) override { return &m_page; }
  int GetCurPageIndex() override { return 0; }
  IPageSerializer* CreatePage() override { return &m_page; }
  void ActivatePage(int) override {}
  void ResetPages() override {}

 private:
  CTablePage m_page;
};

CQuietDocument g_document;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::StartWx("open_bench");
  RegisterWindowClasses();
  theApp.SetActiveDocument(&g_document);
}

// The live group with `columns` number columns of 40000 values and 19
// history copies of it.
void BuildExperiment(int columns) {
  ResetStyleSlots();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  for (int c = 0; c < columns; ++c) {
    auto item = std::make_unique<CDataItem>(live, DT_NUMBER);
    std::string symbol = "X";
    symbol += std::to_string(c + 1);
    item->SetSymbol(symbol, FALSE);
    std::vector<double> values(kRows);
    for (int row = 0; row < kRows; ++row) values[static_cast<std::size_t>(row)] = row * 0.001 + c;
    item->AssignValues(values);
    live->AddItem(std::move(item));
  }
  while (theDataManager.GetGroupCount() < kGroups) theDataManager.AddHistoryGroup(0);
}

// A folder of its own under the temporary folder, removed at the end.
class CBenchFolder {
 public:
  CBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-open-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~CBenchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;
  bool IsOk() const { return !m_path.empty(); }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

struct TStart {
  double ms = -1;       // to the first paint, measured here
  double rssMb = -1;    // the program's own report at that paint
  double hwmMb = -1;    // its peak resident size, from its end
};

// One start of the program, with `document` when it is not empty; ms < 0
// when it printed no first paint or did not end with 0 (`why` says why).
TStart StartOnce(const std::string& program, const std::string& document, std::string* why) {
  TStart start;
  CBenchFolder folder;
  if (!folder.IsOk()) {
    *why = "no temporary folder";
    return start;
  }
  const std::string config = folder / "config", state = folder / "state", runtime = folder / "run";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  int out[2];
  if (::pipe(out) != 0) {
    *why = "no pipe";
    return start;
  }
  const auto begin = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv("VANTREL_SIMULATE");
    ::setenv("VANTREL_FIRST_PAINT", "1", 1);
    if (document.empty())
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(program.c_str(), program.c_str(), document.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::FILE* lines = ::fdopen(out[0], "r");
  char line[256];
  while (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
    long value = 0;
    if (start.ms < 0 && std::sscanf(line, "first paint %ld", &value) == 1)
      start.ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    else if (std::sscanf(line, "resident %ld kB", &value) == 1)
      start.rssMb = static_cast<double>(value) / 1024.0;
  }
  if (lines != nullptr) std::fclose(lines);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  start.hwmMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
  if (start.ms < 0 || start.rssMb < 0) {
    *why = "the program printed no first paint and resident size";
    start.ms = -1;
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the program did not end with 0 (status " + std::to_string(status) + ")";
    start.ms = -1;
  }
  return start;
}

// The median start of kRuns by time; ms < 0 at the first failed one.
TStart MedianStart(const std::string& program, const std::string& document, std::string* why) {
  std::vector<TStart> starts;
  for (int i = 0; i < kRuns; ++i) {
    const TStart s = StartOnce(program, document, why);
    if (s.ms < 0) return s;
    starts.push_back(s);
  }
  std::sort(starts.begin(), starts.end(), [](const TStart& a, const TStart& b) { return a.ms < b.ms; });
  return starts[starts.size() / 2];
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

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MsSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct TPrepared {
  double codecMs = -1;
  double tableMs = -1;
};

// The table over every loaded column made in `frame` and painted.
double TimeTable(wxFrame* frame) {
  const auto begin = Clock::now();
  auto* grid = new CLabGrid(0);
  grid->Create(wxRect(wxPoint(0, 0), frame->GetClientSize()), frame, 1000);
  grid->GetSheet()->Update();
  wxTheApp->Yield(true);
  const double ms = MsSince(begin);
  grid->Destroy();
  wxTheApp->Yield(true);
  return ms;
}

// In a child process: the document of `columns` written to `path`, the
// codec's own load of it and the table over its columns timed; negative
// times and why on a failure.
TPrepared PrepareDocument(int columns, const std::string& path, std::string* why) {
  TPrepared prepared;
  int out[2];
  if (::pipe(out) != 0) {
    *why = "no pipe";
    return prepared;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string result;
    SetUpOnce();
    CDocumentFile file;
    CTablePages pages;
    BuildExperiment(columns);
    const TDocFileResult saved = file.SaveFile(path, pages);
    theDataManager.RemoveAll();
    std::vector<double> codec, table;
    if (!saved.bOk) result = "- " + saved.GetMessage();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "open_bench");
    frame->SetClientSize(1000, 700);
    frame->Show();
    wxMilliSleep(100);
    wxTheApp->Yield(true);
    for (int i = 0; i < kRuns && result.empty(); ++i) {
      const auto begin = Clock::now();
      const TDocFileResult loaded = file.OpenFile(path, pages);
      codec.push_back(MsSince(begin));
      if (!loaded.bOk) result = "- " + loaded.GetMessage();
      else table.push_back(TimeTable(frame));
      theDataManager.RemoveAll();
    }
    if (result.empty()) result = std::to_string(MedianOf(codec)) + " " + std::to_string(MedianOf(table));
    const ssize_t written = ::write(out[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(out[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (result.empty() || result[0] == '-' || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = result.size() > 2 ? result.substr(2) : "the document could not be made";
    return prepared;
  }
  if (std::sscanf(result.c_str(), "%lf %lf", &prepared.codecMs, &prepared.tableMs) != 2) {
    *why = "no times from the document's process";
    prepared = TPrepared{};
  }
  return prepared;
}

void BM_OpenInTheProgram(benchmark::State& state) {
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
  const int columns = static_cast<int>(state.range(0));
  CBenchFolder folder;
  const std::string path = folder / ("open-" + std::to_string(columns) + ".kavo");
  for (auto _ : state) {
    std::string why;
    const TPrepared prepared = PrepareDocument(columns, path, &why);
    if (prepared.codecMs < 0) {
      state.SkipWithError(why.c_str());
      return;
    }
    if (const char* keep = std::getenv("VANTREL_OPEN_BENCH_KEEP"); keep != nullptr && keep[0] != '\0') {
      std::error_code ec;
      std::filesystem::copy_file(path, std::string(keep) + "/open-" + std::to_string(columns) + ".kavo",
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) std::fprintf(stderr, "open_bench: cannot keep the document in %s: %s\n", keep, ec.message().c_str());
    }
    const TStart bare = MedianStart(program, std::string(), &why);
    const TStart open = bare.ms < 0 ? bare : MedianStart(program, path, &why);
    if (open.ms < 0) {
      state.SkipWithError(why.c_str());
      return;
    }
    const double dataMb = static_cast<double>(kGroups) * columns * kRows * sizeof(double) / (1 << 20);
    state.counters["open_ms"] = open.ms;
    state.counters["start_ms"] = bare.ms;
    state.counters["document_ms"] = open.ms - bare.ms;
    state.counters["codec_ms"] = prepared.codecMs;
    state.counters["table_ms"] = prepared.tableMs;
    state.counters["rss_mb"] = open.rssMb;
    state.counters["start_rss_mb"] = bare.rssMb;
    state.counters["hwm_mb"] = open.hwmMb;
    state.counters["start_hwm_mb"] = bare.hwmMb;
    state.counters["data_mb"] = dataMb;
    state.counters["rss_x_data"] = (open.rssMb - bare.rssMb) / dataMb;
  }
}
BENCHMARK(BM_OpenInTheProgram)->Arg(4)->Arg(12)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
