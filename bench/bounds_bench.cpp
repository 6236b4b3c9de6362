// Damaged documents whose one count or length claims nearly the whole of a
// large file: a number column's values count, the log path's length (the
// first string of a document) and the length of a column's formula text.
// Each file is written here by the program's own writer, the claimed field
// patched to fill the file, and the file made 100 MB, 500 MB and 2.2 GB
// long with zeros (sparse, in a private temporary folder). Each benchmark
// opens the file through the document codec, as the program opens a file,
// and prints its time and "peak_MB", the most C++ heap the open held beyond
// what it started with. Goal: each refused in well under 1 s and 100 MB,
// whatever the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/DocumentFile.h"
#include "app/DocumentFileSupport.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "bench/HeapCount.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/StyleSlots.h"
#include "tests/support/AppStandIns.h"

namespace {

class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

CQuietDocument g_document;

// A private folder removed at the end of the process.
const std::filesystem::path& Folder() {
  static const struct TFolder {
    std::filesystem::path path;
    TFolder() {
      char name[] = "/tmp/vantrel-bounds-XXXXXX";
      path = mkdtemp(name) != nullptr ? name : "";
    }
    ~TFolder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// A document of one number column "t" of three values, as the program
// writes it.
std::vector<BYTE> SmallDocument() {
  RegisterSerialClasses();
  ResetStyleSlots();
  theApp.SetActiveDocument(&g_document);
  doctest::CStandInPages pages;
  CDocumentFile::EmptyContents(pages);
  CDocumentFile::NewContents();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  auto item = std::make_unique<CDataItem>(live, DT_NUMBER);
  item->SetSymbol("t", FALSE);
  for (int i = 0; i < 3; ++i) item->SetValue(i, 0.25 + i);
  live->AddItem(std::move(item));
  CDocumentFile doc;
  std::vector<BYTE> bytes;
  doc.StoreToBytes(pages, &bytes);
  CDocumentFile::EmptyContents(pages);
  return bytes;
}

void PutLittle32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}

// `head` written and the file made `size` bytes long with a hole.
std::string WritePadded(const std::string& name, const std::vector<BYTE>& head, std::uint64_t size) {
  const std::string path = (Folder() / name).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::write(fd, head.data(), head.size()) != static_cast<long>(head.size()) ||
      ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    std::abort();
  }
  ::close(fd);
  return path;
}

// The values count of "t" (3 in the count word) made the long form of as
// many values as the file holds after it.
std::vector<BYTE> ValuesCountHead(std::uint64_t size) {
  std::vector<BYTE> b = SmallDocument();
  double first = 0.25;
  BYTE pattern[10] = {3, 0};
  std::memcpy(pattern + 2, &first, 8);
  const auto it = std::search(b.begin(), b.end(), std::begin(pattern), std::end(pattern));
  if (it == b.end()) std::abort();
  const std::size_t at = static_cast<std::size_t>(it - b.begin());
  b.resize(at + 6);
  b[at] = 0xFF;
  b[at + 1] = 0xFF;
  PutLittle32(b, at + 2, static_cast<std::uint32_t>((size - b.size()) / sizeof(double)));
  return b;
}

// The bytes up to the string length at `at`, that length made its long
// form (0xFF, 0xFFFF, then four bytes) claiming every byte a file of
// `size` bytes holds after it.
std::vector<BYTE> WithLongLengthAt(std::vector<BYTE> b, std::size_t at, std::uint64_t size) {
  b.resize(at + 7);
  b[at] = 0xFF;
  b[at + 1] = 0xFF;
  b[at + 2] = 0xFF;
  PutLittle32(b, at + 3, static_cast<std::uint32_t>(std::min<std::uint64_t>(size - b.size(), 0xFFFFFFFEu)));
  return b;
}

// The log path's length made the long form of as many bytes as the file
// holds after it.
std::vector<BYTE> LogPathHead(std::uint64_t size) {
  std::vector<BYTE> b = SmallDocument();
  const std::string path = "C:\\WINDOWS\\zub.log";
  const auto it = std::search(b.begin(), b.end(), path.begin(), path.end());
  if (it == b.end()) std::abort();
  const std::size_t at = static_cast<std::size_t>(it - b.begin()) - 1;  // its length byte
  return WithLongLengthAt(std::move(b), at, size);
}

// The formula text of "t" (empty, after its font face "宋体", four ints and
// two doubles) made the long form of as many bytes as the file holds after
// it.
std::vector<BYTE> FormulaHead(std::uint64_t size) {
  std::vector<BYTE> b = SmallDocument();
  const BYTE face[5] = {4, 0xCB, 0xCE, 0xCC, 0xE5};
  const auto it = std::search(b.begin(), b.end(), std::begin(face), std::end(face));
  if (it == b.end()) std::abort();
  const std::size_t at = static_cast<std::size_t>(it - b.begin()) + sizeof face + 4 * 4 + 2 * 8;
  if (b[at] != 0) std::abort();
  return WithLongLengthAt(std::move(b), at, size);
}

void OpenRefused(benchmark::State& state, const std::string& path) {
  doctest::CStandInPages pages;
  CDocumentFile::EmptyContents(pages);
  CDocumentFile::NewContents();
  double peak = 0;
  bool refused = true;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    CDocumentFile doc;
    refused = !doc.OpenFile(path, pages).bOk && refused;
    peak = std::max(peak, meter.Megabytes());
  }
  CDocumentFile::EmptyContents(pages);
  state.counters["peak_MB"] = peak;
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

void BM_ValuesCountFillingTheFile(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * 1000000;
  OpenRefused(state, WritePadded("values-" + std::to_string(state.range(0)) + ".kavo", ValuesCountHead(size), size));
}
BENCHMARK(BM_ValuesCountFillingTheFile)->Arg(100)->Arg(500)->Arg(2200)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogPathLengthFillingTheFile(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * 1000000;
  OpenRefused(state, WritePadded("path-" + std::to_string(state.range(0)) + ".kavo", LogPathHead(size), size));
}
BENCHMARK(BM_LogPathLengthFillingTheFile)->Arg(100)->Arg(500)->Arg(2200)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColumnFormulaLengthFillingTheFile(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * 1000000;
  OpenRefused(state, WritePadded("formula-" + std::to_string(state.range(0)) + ".kavo", FormulaHead(size), size));
}
BENCHMARK(BM_ColumnFormulaLengthFillingTheFile)->Arg(100)->Arg(500)->Arg(2200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
