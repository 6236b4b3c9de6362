// The experiment document over a teacher's largest experiment: 20 groups
// of 4 number columns of 40000 values (about 26 MB).
//
// DocumentStore / DocumentLoad: the whole document written into memory and
// read back from memory, each timed against a memcpy of the same bytes into
// a new buffer in the same run; "store_x_memcpy" and "load_x_memcpy" are
// the multiples (the physical limit is about 1). Goal: at most 10 each.
//
// DocumentSave / DocumentOpen: the same through a file with its flush to
// the disk, against a plain copy of the same bytes (write and fsync;
// read whole); "save_copy_ratio" and "open_copy_ratio", reported without a
// goal (the disk's noise is larger than the difference).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "support/AppStandIns.h"
#include "app/DocumentFile.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/StyleSlots.h"
#include "platform/afx/Archive.h"

namespace {

using Clock = std::chrono::steady_clock;

class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

class CBenchPage : public IPageSerializer {
 public:
  void SerializePage(CArchive& ar) override {
    std::int32_t counts[6] = {1, 0, 0, 0, 0, 0};
    std::string name = "page";
    if (ar.IsStoring()) {
      ar << counts[0] << counts[1] << name;
      for (int i = 2; i < 6; ++i) ar << counts[i];
    } else {
      ar >> counts[0] >> counts[1] >> name;
      for (int i = 2; i < 6; ++i) ar >> counts[i];
    }
  }
};

class CBenchPages : public IDocumentPages {
 public:
  int GetPageCount() override { return 1; }
  IPageSerializer* GetPage(int) override { return &m_page; }
  int GetCurPageIndex() override { return 0; }
  IPageSerializer* CreatePage() override { return &m_page; }
  void ActivatePage(int) override {}
  void ResetPages() override {}

 private:
  CBenchPage m_page;
};

CQuietDocument g_document;

// The experiment: the live group with four columns of 40000 values and 19
// history copies of it.
void BuildExperiment() {
  static bool built = false;
  if (built) return;
  built = true;
  RegisterSerialClasses();
  ResetStyleSlots();
  theApp.SetActiveDocument(&g_document);
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  for (int c = 0; c < 4; ++c) {
    auto item = std::make_unique<CDataItem>(live, DT_NUMBER);
    item->SetSymbol(std::string(1, static_cast<char>('A' + c)), FALSE);
    for (int row = 0; row < 40000; ++row)
      item->GetDataType()->SetValueAt(item.get(), row, row * 0.001 + c);
    live->AddItem(std::move(item));
  }
  while (theDataManager.GetGroupCount() < CDataManager::MAX_GROUPS) theDataManager.AddHistoryGroup(0);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A fresh buffer with the bytes: what any store or load must at least do.
double TimeMemcpy(const std::vector<BYTE>& bytes) {
  const auto start = Clock::now();
  std::unique_ptr<BYTE[]> copy(new BYTE[bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  benchmark::DoNotOptimize(copy.get());
  benchmark::ClobberMemory();
  return Seconds(Clock::now() - start);
}

std::vector<BYTE> StoreOnce(CDocumentFile& doc, CBenchPages& pages) {
  std::vector<BYTE> bytes;
  doc.StoreToBytes(pages, &bytes);
  return bytes;
}

void DocumentStore(benchmark::State& state) {
  BuildExperiment();
  CDocumentFile doc;
  CBenchPages pages;
  double store = 0, copy = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<BYTE> bytes = StoreOnce(doc, pages);
    const double took = Seconds(Clock::now() - start);
    state.SetIterationTime(took);
    store += took;
    copy += TimeMemcpy(bytes);
    size = bytes.size();
  }
  state.counters["MB"] = static_cast<double>(size) / (1 << 20);
  state.counters["store_x_memcpy"] = store / copy;
}

void DocumentLoad(benchmark::State& state) {
  BuildExperiment();
  CDocumentFile doc;
  CBenchPages pages;
  const std::vector<BYTE> bytes = StoreOnce(doc, pages);
  double load = 0, copy = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const TDocFileResult result = doc.LoadFromBytes(bytes.data(), bytes.size(), pages);
    const double took = Seconds(Clock::now() - start);
    if (!result.bOk) state.SkipWithError(result.GetMessage().c_str());
    state.SetIterationTime(took);
    load += took;
    copy += TimeMemcpy(bytes);
  }
  state.counters["load_x_memcpy"] = load / copy;
}

// A folder of its own under the temporary folder, removed at the end.
class CBenchFolder {
 public:
  CBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~CBenchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  std::string operator/(const char* name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// The plain copy: the same bytes written to a file and flushed to the disk.
double TimeCopyToFile(const std::string& path, const std::vector<BYTE>& bytes) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return Seconds(Clock::now() - start);
}

// The plain copy of an open: the file read whole into a new buffer.
double TimeReadFile(const std::string& path, std::size_t size) {
  const auto start = Clock::now();
  std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  while (fd >= 0 && done < size) {
    const ssize_t n = ::read(fd, bytes.get() + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  benchmark::DoNotOptimize(bytes.get());
  return Seconds(Clock::now() - start);
}

void DocumentSave(benchmark::State& state) {
  BuildExperiment();
  CDocumentFile doc;
  CBenchPages pages;
  CBenchFolder folder;
  const std::vector<BYTE> bytes = StoreOnce(doc, pages);
  double save = 0, copy = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const TDocFileResult result = doc.SaveFile(folder / "big.kavo", pages);
    const double took = Seconds(Clock::now() - start);
    if (!result.bOk) state.SkipWithError(result.GetMessage().c_str());
    state.SetIterationTime(took);
    save += took;
    copy += TimeCopyToFile(folder / "copy.bin", bytes);
  }
  state.counters["save_copy_ratio"] = save / copy;
}

void DocumentOpen(benchmark::State& state) {
  BuildExperiment();
  CDocumentFile doc;
  CBenchPages pages;
  CBenchFolder folder;
  const std::string path = folder / "big.kavo";
  if (!doc.SaveFile(path, pages).bOk) {
    state.SkipWithError("the document could not be saved");
    return;
  }
  const std::size_t size = std::filesystem::file_size(path);
  double open = 0, copy = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const TDocFileResult result = doc.OpenFile(path, pages);
    const double took = Seconds(Clock::now() - start);
    if (!result.bOk) state.SkipWithError(result.GetMessage().c_str());
    state.SetIterationTime(took);
    open += took;
    copy += TimeReadFile(path, size);
  }
  state.counters["open_copy_ratio"] = open / copy;
}

}  // namespace

BENCHMARK(DocumentStore)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentSave)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
