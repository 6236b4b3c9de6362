// The program's text and settings files padded with zeros (sparse) to
// 64 MB, 512 MB and 2.2 GB behind their real content, each opened by its
// reader: the chart settings, the sensor table, an English string table,
// the USB collector list, a lab-type list and the profile. Each is refused before its
// content is read, so the time and the memory stay flat over the three
// sizes. Each benchmark prints its time and "peak_MB", the most C++ heap it
// held beyond what it started with. Goal: each well under 1 s and 100 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/SensorInfoTable.h"
#include "app/NewExperimentRules.h"
#include "base/StringTable.h"
#include "bench/HeapCount.h"
#include "platform/afx/SettingsFile.h"
#include "platform/kernel/LibUsbBackend.h"
#include "platform/win/Profile.h"
#include "vantrel_source_dir.h"

namespace {

// A padded copy of a shipped file in a folder of its own, removed at the end.
class CPaddedFile {
 public:
  // `head` is the file's content; empty: that of the shipped file.
  CPaddedFile(const std::string& shipped, long long size, const std::string& head = std::string()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_dir = pattern;
    m_path = m_dir + "/" + shipped.substr(shipped.rfind('/') + 1);
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + shipped, std::ios::binary);
    std::ofstream out(m_path, std::ios::binary);
    out << (head.empty() ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                         : head);
    out.close();
    if (::truncate(m_path.c_str(), static_cast<off_t>(size)) != 0) m_path.clear();
  }
  ~CPaddedFile() {
    std::error_code ignored;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_dir, m_path;
};

void RunPadded(benchmark::State& state, const char* shipped, const std::function<bool(const std::string&)>& read,
               const std::string& head = std::string()) {
  CPaddedFile file(shipped, state.range(0), head);
  if (file.Path().empty()) {
    state.SkipWithError("cannot make the padded file");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    if (read(file.Path())) state.SkipWithError("the padded file was taken");
    peak = std::max(peak, meter.Megabytes());
  }
  state.counters["peak_MB"] = peak;
}

void BM_PaddedChartSettings(benchmark::State& state) {
  RunPadded(state, "resource/settings/chart.kcfg", [](const std::string& path) {
    std::string error;
    return LoadSettingsFile(path, [](const std::string&, std::string&) { return TRUE; }, error) != FALSE;
  });
}

void BM_PaddedSensorTable(benchmark::State& state) {
  RunPadded(state, "resource/settings/sensors.kcfg", [](const std::string& path) {
    CSensorInfoTable table;
    return table.LoadFile(path) != FALSE;
  });
}

void BM_PaddedStringTable(benchmark::State& state) {
  RunPadded(state, "resources/strings/en_app.txt", [](const std::string& path) {
    const bool taken = LoadEnglishStrings(path) >= 0;
    TakeStringTableNotes();
    return taken;
  });
}

void BM_PaddedUsbList(benchmark::State& state) {
  RunPadded(state, "resource/settings/usb.kcfg", [](const std::string& path) {
    std::vector<UsbCollectorModel> models;
    std::string error;
    return LoadUsbCollectorModels(path, models, &error) != FALSE;
  });
}

void BM_PaddedLabTypeList(benchmark::State& state) {
  RunPadded(state, "shipped/实验模板/sequence.txt",
            [](const std::string& path) { return !ReadLabTypeTabs(path, "").names.empty(); });
}

// The profile is read again on each step: it is kept in memory per file,
// and each step reads a missing one in between.
void BM_PaddedProfile(benchmark::State& state) {
  RunPadded(
      state, "vantrel.ini",
      [](const std::string& path) {
        SetProfilePath(path);
        const bool taken = GetProfileString("UI", "Language", "none") != "none";
        SetProfilePath(path + ".missing");
        GetProfileString("UI", "Language");
        TakeProfileRefusal();
        return taken;
      },
      "[UI]\nLanguage=Chinese\n");
}

#define PADDED_SIZES ->Arg(64LL << 20)->Arg(512LL << 20)->Arg(2200000000LL)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PaddedChartSettings) PADDED_SIZES;
BENCHMARK(BM_PaddedSensorTable) PADDED_SIZES;
BENCHMARK(BM_PaddedStringTable) PADDED_SIZES;
BENCHMARK(BM_PaddedUsbList) PADDED_SIZES;
BENCHMARK(BM_PaddedLabTypeList) PADDED_SIZES;
BENCHMARK(BM_PaddedProfile) PADDED_SIZES;

}  // namespace

BENCHMARK_MAIN();
