#include "FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/CollectManager.h"
#include "app/DocumentFile.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "app/GlobalObjects.h"
#include "base/Syslog.h"
#include "base/Utilities.h"
#include "app/ZubApp.h"
#include "tests/support/AppStandIns.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/ExprParser.h"
#include "data/StyleSlots.h"
#include "pages/LabWndRules.h"
#include "pages/MeterRules.h"
#include "pages/TableRules.h"
#include "pages/PageLayout.h"
#include "pages/PageRecord.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/TextCodec.h"
#include "platform/chart/ChartSettings.h"
#include "platform/sheet/SheetSettings.h"
#include "vantrel_source_dir.h"

namespace fuzz {

void Broken(const char* target, const char* what) {
  std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
  std::abort();
}

std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

namespace {

// A document that only takes the modified marks.
class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

CQuietDocument g_document;

std::vector<BYTE> StoreObject(const CObject* object) {
  CArchive ar;
  ar.WriteObject(object);
  return ar.GetBuffer();
}

std::vector<BYTE> StoreData() {
  CArchive ar;
  theDataManager.Serialize(ar);
  return ar.GetBuffer();
}

// Reads every cell a loaded column shows, as a table and a chart would.
void Touch(CDataItem* item) {
  std::string text;
  const int count = item->GetCount();
  for (int row = 0; row < count; ++row) {
    item->GetText(row, text);
    item->GetValue(row);
  }
  double lo, hi;
  item->GetMinMax(lo, hi);
  item->GetFullName();
}

// A document's data part: loaded, every column read, saved; what it saved
// loads again and saves to the same bytes.
void DocumentBody(const std::uint8_t* data, std::size_t size) {
  SetUp();
  try {
    CArchive ar(data, size);
    theDataManager.Serialize(ar);
  } catch (const CArchiveException& e) {
    // The refusal is shown to the user: valid text whatever the file held.
    const std::string what = e.what();
    if (SanitizeUtf8(what) != what) Broken("document_body", "a refusal's text is not valid UTF-8");
    theDataManager.RemoveAll();
    return;
  }
  const std::vector<CDataGroup*> groups = theDataManager.GetGroups();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g]->IsLiveGroup() != (g == 0))
      Broken("document_body", "a loaded data part's live group is not element 0 alone");
    for (CDataItem* item : groups[g]->GetItems()) Touch(item);
  }
  const std::vector<BYTE> first = StoreData();
  theDataManager.RemoveAll();
  try {
    CArchive again(first.data(), first.size());
    theDataManager.Serialize(again);
  } catch (const CArchiveException&) {
    Broken("document_body", "a saved data part does not load again");
  }
  if (StoreData() != first) Broken("document_body", "a reloaded data part saves differently");
  theDataManager.RemoveAll();
}

// One column object, as a group reads it.
void SingleColumn(const std::uint8_t* data, std::size_t size) {
  SetUp();
  std::unique_ptr<CDataItem> item;
  try {
    CArchive ar(data, size);
    item.reset(ReadObjectAs<CDataItem>(ar));
  } catch (const CArchiveException&) {
    return;
  }
  if (item == nullptr) return;
  Touch(item.get());
  const std::vector<BYTE> first = StoreObject(item.get());
  item.reset();
  try {
    CArchive again(first.data(), first.size());
    item.reset(ReadObjectAs<CDataItem>(again));
  } catch (const CArchiveException&) {
    Broken("column", "a saved column does not load again");
  }
  if (item == nullptr || StoreObject(item.get()) != first)
    Broken("column", "a reloaded column saves differently");
}

// The sensor-type file: every line parsed, every range's formula run.
void SensorFile(const std::uint8_t* data, std::size_t size) {
  SetUp();
  std::istringstream in(Text(data, size));
  CSensorInfoTable table;
  table.LoadStream(in);
  for (int type = 0; type < table.GetSize(); ++type) {
    const TSensorInfo& info = table.GetAt(type);
    info.GetSummary();
    for (int r = 0; r < TSensorInfo::kRanges; ++r) {
      info.ConvertRaw(r, 0.0);
      info.ConvertRaw(r, 2048.0);
    }
  }
}

// The chart settings text: a refused text changes nothing.
void ChartSettingsText(const std::uint8_t* data, std::size_t size) {
  TChartSettings settings;
  std::string error;
  if (!ParseChartSettings(Text(data, size), settings, error)) {
    if (!(settings == TChartSettings())) Broken("chart_settings", "a refused text changed settings");
    if (error.empty()) Broken("chart_settings", "a refused text has no reason");
  }
}

// A formula typed for a formula column over the columns of a small
// document, computed over its rows and its current value; and the same text
// as a plain formula over one variable.
void Formula(const std::uint8_t* data, std::size_t size) {
  SetUp();
  const std::string text = Text(data, size);
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto add = [](CDataGroup* group, const char* symbol, int type, std::vector<double> values) {
    auto owned = std::make_unique<CDataItem>(group, type);
    CDataItem* item = owned.get();
    item->SetSymbol(symbol, FALSE);
    for (std::size_t i = 0; i < values.size(); ++i)
      item->GetDataType()->SetValueAt(item, static_cast<int>(i), values[i]);
    group->AddItem(std::move(owned));
    return item;
  };
  add(live, "A", DT_NUMBER, {1, 2, 3, 4});
  add(live, "B", DT_NUMBER, {0, -1, MISSING_VALUE, 8});
  add(live, "T", DT_TEXT, {5, 6});
  theDataManager.AddHistoryGroup(0);

  auto owned = std::make_unique<CDataItem>(live, DT_EXPR);
  CDataItem* column = owned.get();
  column->SetSymbol("F", FALSE);
  live->AddItem(std::move(owned));
  std::string error;
  if (column->GetDataType()->SetExpression(column, text, &error)) {
    Touch(column);
    column->GetDataType()->GetCurrentValue(column);
    live->FindItemBySymbol("A")->SetValue(1, 7.5);  // recomputes the row
    Touch(column);
  } else if (error.empty()) {
    Broken("formula", "a refused formula has no message");
  }
  theDataManager.RemoveAll();

  CExprParser parser;
  double x = 0.5;
  parser.DefineVariable("x", &x);
  if (parser.SetItemExpr(text, &error)) {
    const double v = parser.Evaluate(&error);
    if (!std::isfinite(v)) Broken("formula", "a result that is not finite");
  }
}

// Number texts: the data model's rule and the scanner under it, and every
// column format of the value read.
void NumberText(const std::uint8_t* data, std::size_t size) {
  const std::string text = Text(data, size);
  const double value = ParseValue(text);
  const double plain = StringToDouble(text);
  if (std::isnan(value) || std::isnan(plain) || std::isinf(plain))
    Broken("number", "a number text gave NaN or an infinity");
  for (int decimals = -1; decimals <= 15; ++decimals) {
    const std::string shown = FormatDataValue(value, decimals);
    ParseValue(shown);
    FormatDataValue(plain, decimals);
  }
}

// Code-page text both ways. A text reported representable comes back from
// CP936 unchanged; decoding gives valid UTF-8; UTF-16 carries valid UTF-8
// unchanged.
void CodePageText(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = Text(data, size);
  const std::string decoded = Cp936ToUtf8(bytes);
  if (SanitizeUtf8(decoded) != decoded) Broken("codepage", "decoded CP936 is not valid UTF-8");

  bool lossy = false;
  const std::string encoded = Utf8ToCp936(bytes, &lossy);
  if (IsCp936Representable(bytes) == lossy) Broken("codepage", "the check and the writer disagree");
  if (Cp936Length(bytes) != encoded.size()) Broken("codepage", "the length is not the written one");
  if (!lossy && Cp936ToUtf8(encoded) != bytes)
    Broken("codepage", "a representable text does not come back");

  const std::string valid = SanitizeUtf8(bytes);
  if (Utf16LeToUtf8(Utf8ToUtf16Le(valid)) != valid)
    Broken("codepage", "UTF-16 does not carry valid UTF-8 unchanged");
  const std::string fromUtf16 = Utf16LeToUtf8(bytes);
  if (SanitizeUtf8(fromUtf16) != fromUtf16) Broken("codepage", "decoded UTF-16 is not valid UTF-8");
}

// A whole document file, opened over a new experiment: a refused file
// leaves that experiment as it was; a read one saves, and what it saved
// reads again and saves to the same bytes.
void DocumentFile(const std::uint8_t* data, std::size_t size) {
  SetUp();
  CFuzzPages pages;
  CDocumentFile doc;
  CDocumentFile::EmptyContents(pages);
  CDocumentFile::NewContents();
  std::vector<BYTE> before;
  if (!doc.StoreToBytes(pages, &before).bOk) Broken("document_file", "a new experiment does not save");
  const TDocFileResult result = doc.LoadFromBytes(data, size, pages);
  if (!result.bOk) {
    std::vector<BYTE> after;
    if (result.bEmptied || !doc.StoreToBytes(pages, &after).bOk || after != before ||
        theDataManager.GetGroupCount() != 1 || pages.GetPageCount() != 1 ||
        doc.GetFileVersion() != CDocumentFile::kCurrentVersion || !doc.IsUnlocked())
      Broken("document_file", "a refused file does not leave the experiment as it was");
    CDocumentFile::EmptyContents(pages);
    theSyslog.ForgetDocumentSettings();
    return;
  }
  std::vector<BYTE> first;
  if (!doc.StoreToBytes(pages, &first).bOk) Broken("document_file", "a read document does not save");
  CFuzzPages again;
  CDocumentFile reread;
  if (!reread.LoadFromBytes(first.data(), first.size(), again).bOk)
    Broken("document_file", "a saved document does not read again");
  std::vector<BYTE> second;
  if (!reread.StoreToBytes(again, &second).bOk || second != first)
    Broken("document_file", "a reread document saves differently");
  // The other targets read with the current version and an empty manager.
  CDocumentFile::EmptyContents(again);
  theSyslog.ForgetDocumentSettings();
  theApp.SetDocVersion(CDocumentFile::kCurrentVersion);
}

// Collector frames, the bytes of a device we do not control: the first 7
// bytes are the connection's frame layout and scan (analog and data packets,
// scan mode, the two channels, the period), then frames of 960 bytes (the
// last one padded with zeros) through one clock. Whatever the bytes and the
// layout, every channel is 0 to 3, every reading 12 bits, an extended packet
// 1 to 65 bytes, the words handed on within the analog packets and a
// real-time frame's words one period apart; the frame is left unchanged.
void CollectorFrame(const std::uint8_t* data, std::size_t size) {
  using namespace collector;
  if (size < 7) return;
  TFrameFormat format;
  format.nAnalogPackets = data[0];
  format.nDataPackets = data[1];
  format.nScanMode = data[2];
  format.nFirstChannel = data[3];
  format.nSecondChannel = data[4];
  format.nPeriod = data[5] | data[6] << 8;
  data += 7;
  size -= 7;

  class CCheckingSink : public IFrameSink {
   public:
    int samples = 0, events = 0, packets = 0;
    std::int64_t lastTime = 0;
    bool first = true;
    int period = 0;
    void OnSample(BYTE channel, std::int64_t time, unsigned raw) override {
      if (channel > 3) Broken("collector_frame", "a sample of channel above 3");
      if (raw > 4095) Broken("collector_frame", "a reading above 12 bits");
      if (time != 0 && !first && time - lastTime != period)
        Broken("collector_frame", "real-time words not one period apart");
      first = false;
      lastTime = time;
      ++samples;
    }
    void OnTimerEvent(BYTE channel, std::int64_t, int) override {
      if (channel > 3) Broken("collector_frame", "a timer event of channel above 3");
      ++events;
    }
    void OnExtPacket(BYTE channel, std::int64_t, int count, const BYTE* bytes) override {
      if (channel > 3) Broken("collector_frame", "an extended packet of channel above 3");
      if (count < 1 || count > kFullExtPacket + 1 || bytes == nullptr)
        Broken("collector_frame", "an extended packet of a bad length");
      volatile BYTE touch = bytes[count - 1];  // every byte handed on is readable
      (void)touch;
      ++packets;
    }
  };

  CCollectorClock clock;
  const int capacity =
      std::min<int>(format.nAnalogPackets, std::min<int>(format.nDataPackets, kFramePackets)) *
      kWordsPerPacket;
  for (std::size_t at = 0; at < size; at += kFrameSize) {
    std::vector<BYTE> frame(kFrameSize, 0);
    std::copy(data + at, data + std::min(size, at + kFrameSize), frame.begin());
    const std::vector<BYTE> before = frame;
    CCheckingSink sink;
    sink.period = format.nPeriod;
    const TDecodeResult r = DecodeFrame(frame.data(), format, clock, sink);
    if (frame != before) Broken("collector_frame", "the decoder changed the frame");
    if (r.nSamples != sink.samples || r.nTimerEvents != sink.events ||
        r.nExtPackets != sink.packets)
      Broken("collector_frame", "the counts are not what was handed on");
    if (sink.samples > capacity) Broken("collector_frame", "more words than the analog packets hold");
    if (sink.packets > 2) Broken("collector_frame", "more than two extended packets");
  }
}

// The document version a reader gates on, picked by an input byte: the
// versions documents were written with.
DWORD PickVersion(std::uint8_t b) {
  static const DWORD versions[] = {0x00000003, 0x00000104, 0x01000104,
                                   CZubApp::kCurrentDocVersion};
  return versions[b % 4];
}

std::vector<BYTE> StoreAcquisitionPart() {
  CArchive ar;
  theCollectManager.Serialize(ar);
  return ar.GetBuffer();
}

// A small document the acquisition part and the window records can point
// into: a live group with a time and a sensor column whose identities are
// the same every time (bytes 1 to 16 and 17 to 32), so seeds can name them.
void SmallDocument() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  BYTE seed = 1;
  auto add = [&](const char* symbol, int type) {
    auto owned = std::make_unique<CDataItem>(live, type);
    BYTE bytes[16];
    for (BYTE& b : bytes) b = seed++;
    owned->GetID()->SetGuid(GUID::FromBytes(bytes));
    owned->SetSymbol(symbol, FALSE);
    for (int i = 0; i < 3; ++i) owned->GetDataType()->SetValueAt(owned.get(), i, i * 0.5);
    live->AddItem(std::move(owned));
  };
  add("t", DT_TIME);
  add("U", DT_SENSOR);
}

// The acquisition part of a document (the sampling modes' settings, the
// sensors with their bound columns, the links), read under the version the
// first byte picks, over a small document. What it saves reads again under
// the current version and saves to the same bytes; every sensor read is
// one the sensor table knows.
void AcquisitionPart(const std::uint8_t* data, std::size_t size) {
  SetUp();
  if (size < 1) return;
  SmallDocument();
  CCollectManager& m = theCollectManager;
  m.Reset();
  theApp.SetDocVersion(PickVersion(data[0]));
  bool refused = false;
  try {
    CArchive ar(data + 1, size - 1);
    m.Serialize(ar);
  } catch (const CArchiveException&) {
    refused = true;
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  if (!refused) {
    for (int i = 0; i < m.GetSensorCount(); ++i) {
      const int type = m.GetSensorAt(i)->GetType();
      if (type != 0 && !theSensorInfoTable.IsSensorType(type))
        Broken("acquisition_part", "a sensor of a type the table does not know");
    }
    const std::vector<BYTE> first = StoreAcquisitionPart();
    try {
      CArchive again(first.data(), first.size());
      m.Serialize(again);
    } catch (const CArchiveException&) {
      Broken("acquisition_part", "a saved acquisition part does not load again");
    }
    if (StoreAcquisitionPart() != first)
      Broken("acquisition_part", "a reloaded acquisition part saves differently");
  }
  m.Reset();
  theDataManager.RemoveAll();
}

// One sensor record alone, under the version the first byte picks.
void SensorRecord(const std::uint8_t* data, std::size_t size) {
  SetUp();
  if (size < 1) return;
  SmallDocument();
  theApp.SetDocVersion(PickVersion(data[0]));
  CSensor sensor;
  bool refused = false;
  try {
    CArchive ar(data + 1, size - 1);
    sensor.Serialize(ar);
  } catch (const CArchiveException&) {
    refused = true;
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  if (!refused) {
    if (sensor.GetType() != 0 && !theSensorInfoTable.IsSensorType(sensor.GetType()))
      Broken("acquisition_part", "a sensor of a type the table does not know");
    CArchive out;
    sensor.Serialize(out);
  }
  sensor.SetDataItem(nullptr);
  theDataManager.RemoveAll();
}

// The acquisition part and a lone sensor record: the first byte's low bit
// picks which, the rest is the record (its first byte the version).
void AcquisitionRecords(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  if (data[0] & 1)
    SensorRecord(data + 1, size - 1);
  else
    AcquisitionPart(data + 1, size - 1);
}

template <class Record>
std::vector<BYTE> StoreRecord(Record& record) {
  CArchive ar;
  record.Serialize(ar);
  return ar.GetBuffer();
}

// Reads a record, saves it, reads that and saves it again: the same bytes.
template <class Record>
void RecordRoundTrip(CArchive& ar) {
  Record record;
  record.Serialize(ar);
  const std::vector<BYTE> first = StoreRecord(record);
  Record again;
  try {
    CArchive in(first.data(), first.size());
    again.Serialize(in);
  } catch (const CArchiveException&) {
    Broken("window_records", "a saved window record does not load again");
  }
  if (StoreRecord(again) != first) Broken("window_records", "a reloaded window record saves differently");
}

// The display windows' records as a document stores them: the first byte
// picks the version (its low two bits) and the window (the next two: chart,
// table, meter, or the base record alone), then the base record and the
// window's own record follow. Every column identity read is resolved
// against a small document, as the windows do.
void WindowRecords(const std::uint8_t* data, std::size_t size) {
  SetUp();
  if (size < 1) return;
  SmallDocument();
  theApp.SetDocVersion(PickVersion(data[0]));
  const int kind = (data[0] >> 2) & 3;
  try {
    CArchive ar(data + 1, size - 1);
    TLabWndRecord base;
    base.Serialize(ar);
    const std::vector<BYTE> stored = StoreRecord(base);
    CArchive baseAgain(stored.data(), stored.size());
    TLabWndRecord reread;
    reread.Serialize(baseAgain);
    if (reread.nAttr != base.nAttr || reread.extra != base.extra)
      Broken("window_records", "a reloaded base record differs");
    if (kind == 0) {
      TChartRecord chart;
      chart.Serialize(ar);
      if (chart.bHasX) FindColumnByIdBytes(chart.xId);
      for (const std::vector<BYTE>& id : chart.yIds) FindColumnByIdBytes(id);
      theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
      std::vector<BYTE> bytes = StoreRecord(chart);
      CArchive in(bytes.data(), bytes.size());
      RecordRoundTrip<TChartRecord>(in);
    } else if (kind == 1) {
      TTableRecord table;
      table.Serialize(ar);
      if (table.widths.size() > table.ids.size())
        Broken("window_records", "more widths than columns were read");
      for (const std::vector<BYTE>& id : table.ids) FindColumnByIdBytes(id);
      std::vector<BYTE> bytes = StoreRecord(table);
      CArchive in(bytes.data(), bytes.size());
      RecordRoundTrip<TTableRecord>(in);
    } else if (kind == 2) {
      TMeterRecord meter;
      meter.Serialize(ar);
      if (meter.bHasItem) FindColumnByIdBytes(meter.id);
      std::vector<BYTE> bytes = StoreRecord(meter);
      CArchive in(bytes.data(), bytes.size());
      RecordRoundTrip<TMeterRecord>(in);
    }
  } catch (const CArchiveException&) {
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  theDataManager.RemoveAll();
}

// The table settings text: a refused text changes nothing and says where;
// an accepted one read again over its own result changes nothing more.
void SheetSettingsText(const std::uint8_t* data, std::size_t size) {
  const std::string text = Text(data, size);
  TSheetSettings settings;
  std::string error;
  if (!ParseSheetSettings(text, settings, error)) {
    if (!(settings == TSheetSettings())) Broken("sheet_settings", "a refused text changed settings");
    if (error.rfind("line ", 0) != 0) Broken("sheet_settings", "a refusal without its line");
    return;
  }
  TSheetSettings again = settings;
  if (!ParseSheetSettings(text, again, error) || !(again == settings))
    Broken("sheet_settings", "an accepted text reads differently the second time");
}
// A display window as the page part sees it: an object of its list's class
// with a small body (the real windows' bodies have their own readers).
#define FUZZ_PAGE_WINDOW(Name)                \
  class Name : public CObject {               \
   public:                                    \
    VANTREL_DECLARE_SERIAL(Name)              \
    void Serialize(CArchive& ar) override {   \
      if (ar.IsStoring()) ar << m_body;       \
      else ar >> m_body;                      \
    }                                         \
    std::int32_t m_body = 0;                  \
  };
FUZZ_PAGE_WINDOW(CFuzzMeter)
FUZZ_PAGE_WINDOW(CFuzzGrid)
FUZZ_PAGE_WINDOW(CFuzzChart)
VANTREL_IMPLEMENT_SERIAL(CFuzzMeter, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CFuzzGrid, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CFuzzChart, CObject, 1)

std::unique_ptr<CObject> ReadFuzzWindow(CArchive& ar, int kind) {
  switch (kind) {
    case PAGE_KIND_METER: return std::unique_ptr<CObject>(ReadObjectAs<CFuzzMeter>(ar));
    case PAGE_KIND_GRID: return std::unique_ptr<CObject>(ReadObjectAs<CFuzzGrid>(ar));
    default: return std::unique_ptr<CObject>(ReadObjectAs<CFuzzChart>(ar));
  }
}

std::vector<BYTE> WritePage(const TPagePartRead& page) {
  std::array<std::vector<const CObject*>, kPageWindowKinds> lists;
  for (int k = 0; k < kPageWindowKinds; ++k)
    for (const auto& w : page.windows[static_cast<std::size_t>(k)]) lists[static_cast<std::size_t>(k)].push_back(w.get());
  CArchive out;
  WritePagePart(out, page.base, lists, page.splitters);
  return out.GetBuffer();
}

// A page part, under the current version and under version 5. A page that
// reads holds at most six windows of a kind, each a window (never the null
// object), and a tree the layout rule could have made (or none); written
// and read again it is the same page.
void PagePart(const std::uint8_t* data, std::size_t size) {
  for (DWORD version : {kDocVersionCurrent, kDocVersion5000}) {
    TPagePartRead page;
    try {
      CArchive ar(data, size);
      ar.SetFileVersion(version);
      ReadPagePart(ar, ReadFuzzWindow, page);
    } catch (const CArchiveException&) {
      continue;
    } catch (const CInvalidArgException&) {
      continue;
    }
    TPageCounts counts{};
    for (int k = 0; k < kPageWindowKinds; ++k) {
      counts[static_cast<std::size_t>(k)] = static_cast<int>(page.windows[static_cast<std::size_t>(k)].size());
      if (counts[static_cast<std::size_t>(k)] > kMaxWindowsOfKind) Broken("page_part", "more than six of a kind");
      for (const auto& w : page.windows[static_cast<std::size_t>(k)])
        if (w == nullptr) Broken("page_part", "a window list holds no window");
    }
    if (CheckStoredLayout(page.splitters, counts, nullptr) != ELayoutCheck::kValid)
      Broken("page_part", "a kept tree fails the check");
    for (const TWindowPlace& place : StoredWindowPlaces(page.splitters))
      if (place.index >= counts[static_cast<std::size_t>(place.kind)] || place.row >= kMaxPaneRows ||
          place.col >= kMaxPaneCols)
        Broken("page_part", "a pane names no window");
    // The rule's own tree for the counts is always valid.
    if (CheckStoredLayout(BuildPageLayout(counts, 800, 600).splitters, counts, nullptr) != ELayoutCheck::kValid)
      Broken("page_part", "the rule's tree fails the check");
    const std::vector<BYTE> written = WritePage(page);
    TPagePartRead again;
    CArchive in(written.data(), written.size());
    in.SetFileVersion(0x02000104);
    ReadPagePart(in, ReadFuzzWindow, again);
    if (WritePage(again) != written) Broken("page_part", "a page read back writes other bytes");
  }
}

// One splitter record: a record that reads writes bytes that read to the
// same record.
void SplitterRecord(const std::uint8_t* data, std::size_t size) {
  TSplitterRecord record;
  try {
    CArchive ar(data, size);
    record.Serialize(ar);
  } catch (const CArchiveException&) {
    return;
  }
  CArchive out;
  record.Serialize(out);
  if (out.GetBuffer().size() != 172 + 12 * (static_cast<std::size_t>(record.nRows) + record.nCols))
    Broken("splitter_record", "a record of another length");
  CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
  TSplitterRecord again;
  again.Serialize(in);
  if (!(again == record)) Broken("splitter_record", "a record read back differs");
  try {
    CheckStoredLayout({record}, TPageCounts{6, 6, 6}, nullptr);
  } catch (const CInvalidArgException&) {
  }
}

}  // namespace

std::vector<std::string> PagePartSeeds() {
  std::vector<std::string> seeds;
  const TPageCounts mixes[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {6, 2, 1}, {2, 0, 4}, {0, 3, 3}};
  for (const TPageCounts& counts : mixes) {
    TPagePartRead page;
    page.base.strName = "实验页面";
    for (int k = 0; k < kPageWindowKinds; ++k)
      for (int i = 0; i < counts[static_cast<std::size_t>(k)]; ++i) {
        std::unique_ptr<CObject> w;
        if (k == PAGE_KIND_METER) w = std::make_unique<CFuzzMeter>();
        else if (k == PAGE_KIND_GRID) w = std::make_unique<CFuzzGrid>();
        else w = std::make_unique<CFuzzChart>();
        page.windows[static_cast<std::size_t>(k)].push_back(std::move(w));
      }
    page.splitters = BuildPageLayout(counts, 1000, 800).splitters;
    const std::vector<BYTE> bytes = WritePage(page);
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  return seeds;
}

std::vector<std::string> SplitterRecordSeeds() {
  std::vector<std::string> seeds;
  for (const TSplitterRecord& record : BuildPageLayout({6, 2, 4}, 1000, 800).splitters) {
    TSplitterRecord copy = record;
    CArchive out;
    copy.Serialize(out);
    seeds.emplace_back(out.GetBuffer().begin(), out.GetBuffer().end());
  }
  return seeds;
}

namespace {

}  // namespace

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSerialClasses();
  ResetStyleSlots();
  theApp.SetActiveDocument(&g_document);
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  if (theSensorInfoTable.GetSize() == 0) {
    std::string path = VANTREL_SOURCE_DIR;
    path += "/resource/settings/sensors.kcfg";
    theSensorInfoTable.LoadFile(path);
  }
}

void MakeSmallDocument() {
  SetUp();
  SmallDocument();
  theApp.SetDocVersion(0x02000104);
  RegisterRuntimeClass(RUNTIME_CLASS(CFuzzMeter));
  RegisterRuntimeClass(RUNTIME_CLASS(CFuzzGrid));
  RegisterRuntimeClass(RUNTIME_CLASS(CFuzzChart));
}

const std::vector<TTarget>& Targets() {
  static const std::vector<TTarget> targets = [] {
    std::vector<TTarget> all = {
        {"document_body", DocumentBody},   {"column", SingleColumn},
        {"sensor_file", SensorFile},       {"chart_settings", ChartSettingsText},
        {"formula", Formula},              {"number", NumberText},
        {"codepage", CodePageText},        {"document_file", DocumentFile},
        {"collector_frame", CollectorFrame},
        {"acquisition", AcquisitionRecords}, {"window_records", WindowRecords},
        {"sheet_settings", SheetSettingsText},
        {"page_part", PagePart},           {"splitter_record", SplitterRecord},
    };
    for (const TTarget& t : FileTargets()) all.push_back(t);
    return all;
  }();
  return targets;
}

}  // namespace fuzz
