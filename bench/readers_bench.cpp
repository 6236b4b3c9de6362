// The hostile but well-formed inputs of the file readers, each built here:
// a data part of 1000 text columns with one cell at row 40000; data parts
// of 1000, 2000 and 5000 formula columns, and of chains of 2000, 4000 and
// 8000 formula columns (each reading the one before it, or the one after
// it), and the same chains of 1000 to 8000 columns kept as a history
// group; guides of 256 KB, 512 KB and 1 MB with "url(" over and over and
// with a link of "&amp;amp;..." (the three sizes show the growth); a
// history copy of 2000 number columns named col, col_1, ...; a sensor-type
// line whose range texts name each other 350 times; and a text of tag
// characters written in the code page. Each benchmark prints its time and
// "peak_MB", the most C++ heap it held beyond what it started with, from
// the counting allocator of bench/HeapCount.h. Goal: each under 1 s and
// 64 MB (a formula column holds its own parser: the 8000-column chain takes
// about 75 MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "bench/HeapCount.h"
#include "tests/support/AppStandIns.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/StyleSlots.h"
#include "platform/afx/Archive.h"
#include "platform/afx/TextCodec.h"
#include "platform/web/MhtArchive.h"

namespace {

class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

CQuietDocument g_document;

void SetUpApp() {
  RegisterSerialClasses();
  ResetStyleSlots();
  theApp.SetActiveDocument(&g_document);
}

std::vector<BYTE> StoreData() {
  CArchive ar;
  theDataManager.Serialize(ar);
  return ar.GetBuffer();
}

void LoadData(const std::vector<BYTE>& bytes) {
  CArchive ar(bytes.data(), bytes.size());
  theDataManager.Serialize(ar);
}

void FreshLiveGroup() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  theDataManager.GetLiveGroup()->RemoveAll(FALSE);
}

// Text columns each holding one cell at the last row. Written with the cell
// at row 0 and the row patched in the bytes, so that building the input
// costs nothing whatever the column does with row 40000.
std::vector<BYTE> TextColumnsBody(int columns) {
  SetUpApp();
  FreshLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  const std::string marker = "cell@40000";
  for (int i = 0; i < columns; ++i) {
    auto item = std::make_unique<CDataItem>(live, DT_TEXT);
    item->GetDataType()->SetTextAt(item.get(), 0, marker);
    live->AddItem(std::move(item));
  }
  std::vector<BYTE> bytes = StoreData();
  theDataManager.RemoveAll();
  std::string cell(4, '\0');
  cell += static_cast<char>(marker.size());
  cell += marker;
  const std::string patched = std::string("\x40\x9C\x00\x00", 4) + cell.substr(4);
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), cell.begin(), cell.end())) != bytes.end();
       it += static_cast<long>(cell.size())) {
    std::copy(patched.begin(), patched.end(), it);
  }
  return bytes;
}

// Formula columns over two number columns.
std::vector<BYTE> FormulaBody(int formulas) {
  SetUpApp();
  FreshLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  for (const char* symbol : {"A", "B"}) {
    auto item = std::make_unique<CDataItem>(live, DT_NUMBER);
    item->SetSymbol(symbol, FALSE);
    for (int row = 0; row < 10; ++row) item->SetValue(row, row);
    live->AddItem(std::move(item));
  }
  for (int i = 0; i < formulas; ++i) {
    auto owned = std::make_unique<CDataItem>(live, DT_EXPR);
    CDataItem* item = owned.get();
    live->AddItem(std::move(owned));
    std::string error;
    item->GetDataType()->SetExpression(item, "\"A\"*2+\"B\"", &error);
  }
  std::vector<BYTE> bytes = StoreData();
  theDataManager.RemoveAll();
  return bytes;
}

// Formula columns in a chain over one number column: each names the one
// before it ("F1" is "A"+1, "F2" is "F1"+1, ...), or, `backward`, the one
// after it (the last one names "A"), so that loading compiles each column
// before the one it reads.
std::string Symbol(int index) {
  std::string symbol = "F";
  symbol += std::to_string(index);
  return symbol;
}

std::vector<BYTE> ChainBody(int formulas, bool backward) {
  SetUpApp();
  FreshLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto a = std::make_unique<CDataItem>(live, DT_NUMBER);
  a->SetSymbol("A", FALSE);
  for (int row = 0; row < 10; ++row) a->SetValue(row, row);
  live->AddItem(std::move(a));
  std::vector<CDataItem*> chain;
  for (int i = 1; i <= formulas; ++i) {
    auto owned = std::make_unique<CDataItem>(live, DT_EXPR);
    owned->SetSymbol(Symbol(i), FALSE);
    chain.push_back(owned.get());
    live->AddItem(std::move(owned));
  }
  for (int k = 0; k < formulas; ++k) {
    const int i = backward ? formulas - k : k + 1;
    const int source = backward ? i + 1 : i - 1;
    std::string text = "\"";
    text += source == 0 || source > formulas ? std::string("A") : Symbol(source);
    text += "\"+1";
    std::string error;
    CDataItem* item = chain[static_cast<std::size_t>(i - 1)];
    if (!item->GetDataType()->SetExpression(item, text, &error)) std::abort();
  }
  std::vector<BYTE> bytes = StoreData();
  theDataManager.RemoveAll();
  return bytes;
}

// Loads `body` once an iteration, the loaded data emptied again outside the
// measurement; reports the peak heap of the loads.
void MeasureLoads(benchmark::State& state, const std::vector<BYTE>& body) {
  double peak = 0;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    LoadData(body);
    peak = std::max(peak, meter.Megabytes());
    state.PauseTiming();
    theDataManager.RemoveAll();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
}

void BM_LoadTextColumnsAtLastRow(benchmark::State& state) {
  const std::vector<BYTE> body = TextColumnsBody(static_cast<int>(state.range(0)));
  MeasureLoads(state, body);
  state.counters["body_KB"] = body.size() / 1024.0;
}
BENCHMARK(BM_LoadTextColumnsAtLastRow)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadFormulaColumns(benchmark::State& state) {
  MeasureLoads(state, FormulaBody(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadFormulaColumns)->Arg(1000)->Arg(2000)->Arg(5000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadChainedFormulaColumns(benchmark::State& state) {
  MeasureLoads(state, ChainBody(static_cast<int>(state.range(0)), state.range(1) != 0));
}
BENCHMARK(BM_LoadChainedFormulaColumns)->ArgNames({"columns", "backward"})
    ->ArgsProduct({{2000, 4000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HistoryCopy(benchmark::State& state) {
  SetUpApp();
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshLiveGroup();
    CDataGroup* live = theDataManager.GetLiveGroup();
    for (int i = 0; i < state.range(0); ++i) {  // col, col_1, ...
      live->AddItem(std::make_unique<CDataItem>(live, DT_NUMBER));
    }
    state.ResumeTiming();
    bench::CPeakMeter meter;
    theDataManager.AddHistoryGroup(0);
    peak = std::max(peak, meter.Megabytes());
  }
  theDataManager.RemoveAll();
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_HistoryCopy)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A chain of formula columns (each reading the one before it, or the one
// after it) kept as a history group: the copy compiles the chain as the
// load does.
void BM_HistoryCopyOfChainedFormulaColumns(benchmark::State& state) {
  const std::vector<BYTE> body = ChainBody(static_cast<int>(state.range(0)), state.range(1) != 0);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadData(body);
    state.ResumeTiming();
    bench::CPeakMeter meter;
    theDataManager.AddHistoryGroup(0);
    peak = std::max(peak, meter.Megabytes());
    state.PauseTiming();
    theDataManager.RemoveAll();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_HistoryCopyOfChainedFormulaColumns)->ArgNames({"columns", "backward"})
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SensorLineRangeTexts(benchmark::State& state) {
  std::string formula, minText;
  for (int i = 0; i < 350; ++i) formula += "@min", minText += "@max";
  std::string line = "1\t1\tX\t1\ttext\tX\tdesc\t*\t\t\tR(1)\t-1\t" + minText + "\t" + minText +
                     "\t2\tV\t" + formula;
  for (int i = 0; i < 22; ++i) line += "\t";  // ranges 2 to 4 unused
  line = "\xEF\xBB\xBF" + line + "20\t0.001\t12500\t10\t\n";
  double peak = 0;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    std::istringstream in(line);
    CSensorInfoTable table;
    table.LoadStream(in);
    benchmark::DoNotOptimize(table.GetSize());
    peak = std::max(peak, meter.Megabytes());
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_SensorLineRangeTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

// Guides of one page: "url(" over and over without its ")", and one link
// of "&amp;" followed by "amp;" over and over; the page's bytes are the
// argument.
std::string GuideArchive(const std::string& page) {
  return "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n" +
         page + "\r\n--b--\r\n";
}

void UnpackGuide(benchmark::State& state, const std::string& archive) {
  double peak = 0;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    CMhtArchive guide;
    if (!guide.UnpackBytes(archive)) state.SkipWithError(guide.GetErrorDetail().c_str());
    peak = std::max(peak, meter.Megabytes());
  }
  state.counters["peak_MB"] = peak;
}

void BM_GuideUnclosedUrls(benchmark::State& state) {
  std::string page;
  while (page.size() < static_cast<std::size_t>(state.range(0))) page += "url(";
  UnpackGuide(state, GuideArchive(page));
}
BENCHMARK(BM_GuideUnclosedUrls)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GuideAmpersandRun(benchmark::State& state) {
  std::string page = "<a href=\"&amp;";
  while (page.size() < static_cast<std::size_t>(state.range(0))) page += "amp;";
  page += "\">x</a>";
  UnpackGuide(state, GuideArchive(page));
}
BENCHMARK(BM_GuideAmpersandRun)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// 100000 characters, every tenth one a tag character: the writer's check
// goes character by character for such a text.
void BM_TagCharactersToCodePage(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "数据列abcdef\xF3\xA0\x80\x81";
  double peak = 0;
  for (auto _ : state) {
    bench::CPeakMeter meter;
    bool lossy = false;
    benchmark::DoNotOptimize(Utf8ToCp936(text, &lossy));
    if (!lossy) state.SkipWithError("tag characters reported representable");
    peak = std::max(peak, meter.Megabytes());
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_TagCharactersToCodePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
