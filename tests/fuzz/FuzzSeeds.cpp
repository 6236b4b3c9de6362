// Seeds of the fuzz targets: documents and columns written by the
// program's own writers, texts typed here or taken from the shipped
// settings files.
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "FuzzTargets.h"
#include "app/DocumentFile.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/SensorCodes.h"
#include "pages/LabWndRules.h"
#include "pages/MeterRules.h"
#include "pages/TableRules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/TextCodec.h"
#include "vantrel_source_dir.h"

namespace fuzz {
namespace {

std::string Bytes(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }

std::string ShippedFile(const char* relative) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CDataItem* Add(CDataGroup* group, const char* symbol, int type, const std::vector<double>& values) {
  auto owned = std::make_unique<CDataItem>(group, type);
  CDataItem* item = owned.get();
  item->SetSymbol(symbol, FALSE);
  for (std::size_t i = 0; i < values.size(); ++i)
    item->GetDataType()->SetValueAt(item, static_cast<int>(i), values[i]);
  group->AddItem(std::move(owned));
  return item;
}

void SetFormula(CDataItem* item, const char* text) {
  std::string error;
  item->GetDataType()->SetExpression(item, text, &error);
}

// A small document of every column type with a history group; the data
// part of a fresh document; and each column alone.
void DataSeeds(std::vector<std::string>& bodies, std::vector<std::string>& columns) {
  SetUp();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  {
    CArchive ar;
    theDataManager.Serialize(ar);
    bodies.push_back(Bytes(ar.GetBuffer()));
  }
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  Add(live, "t", DT_TIME, {0, 0.5, 1, 1.5});
  Add(live, "A", DT_NUMBER, {1, 2, 4, MISSING_VALUE, 16});
  CDataItem* text = Add(live, "名称", DT_TEXT, {});
  text->GetDataType()->SetTextAt(text, 0, "铜");
  text->GetDataType()->SetTextAt(text, 3, "2.5");
  Add(live, "U", DT_SENSOR, {0.1, 0.2});
  SetFormula(Add(live, "F", DT_EXPR, {}), "\"A\"*2+sin(\"t\")");
  SetFormula(Add(live, "D", DT_EXPR, {}), "derivate(\"A\",\"t\")");
  theDataManager.AddHistoryGroup(0);
  SetFormula(Add(live, "G", DT_EXPR, {}), "\"历史1:A\"-\"A\"");
  {
    CArchive ar;
    theDataManager.Serialize(ar);
    bodies.push_back(Bytes(ar.GetBuffer()));
  }
  for (CDataItem* item : live->GetItems()) {
    CArchive ar;
    ar.WriteObject(item);
    columns.push_back(Bytes(ar.GetBuffer()));
  }
  theDataManager.RemoveAll();
}

// Whole documents written by the codec: a new one; one with the data of
// DataSeeds, texts, a password and three pages; the same in the plain
// password form of older files.
std::vector<std::string> DocumentSeeds() {
  SetUp();
  std::vector<std::string> seeds;
  CFuzzPages pages;
  CDocumentFile doc;
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  std::vector<BYTE> bytes;
  if (doc.StoreToBytes(pages, &bytes).bOk) seeds.push_back(Bytes(bytes));

  std::vector<std::string> bodies, columns;
  DataSeeds(bodies, columns);
  const std::string& body = bodies.back();
  CArchive ar(body.data(), body.size());
  theDataManager.Serialize(ar);
  doc.SetBlockText(CDocumentFile::BLOCK_NAME, "单摆");
  doc.SetEquipment("秒表");
  doc.SetPassword("密码");
  for (int i = 1; i < 3; ++i) {
    CFuzzPage* page = static_cast<CFuzzPage*>(pages.CreatePage());
    page->m_nMarker = i;
    page->m_strName = "页";
  }
  pages.m_nCurrent = 1;
  if (doc.StoreToBytes(pages, &bytes).bOk) {
    seeds.push_back(Bytes(bytes));
    std::fill(bytes.begin() + 8 + 264, bytes.begin() + 8 + 300, 0);
    bytes[8 + 264] = 'p';
    seeds.push_back(Bytes(bytes));
  }
  theDataManager.RemoveAll();
  return seeds;
}

// The shipped files' marks and first lines (both languages), a few single
// lines, and the same lines in the other encodings the reader recognises.
std::vector<std::string> SensorSeeds() {
  std::vector<std::string> seeds;
  for (const char* file : {"resource/settings/sensors.kcfg", "resource/settings/sensors_en.kcfg"}) {
    std::istringstream shipped(ShippedFile(file));
    std::string head, line;
    for (int i = 0; i < 5 && std::getline(shipped, line); ++i) {
      head += line + "\n";
      if (i > 0) seeds.push_back("\xEF\xBB\xBF" + line + "\r\n");
    }
    seeds.push_back(head);
  }
  const std::string own =
      "7\t1\t温度\t1\ttext\tT\t温度\t*\t\t*\t-20~120℃(0.1℃)\t0.5,1.5\t-20\t120\t1\t℃\t"
      "\"@min+(@max-@min)*@var/4096.0\"\t'a\tb'\t-1\t0\t1\t0\tx\t@var*2\t\t\t\t\t\t\t\t"
      "\t\t\t\t\t\t\t20\t0.001\t12500\t10\t2,体积,V,mL,质量,m,g\n";
  seeds.push_back(Utf8ToCp936(own));
  seeds.push_back("\xEF\xBB\xBF" + own);
  seeds.push_back("\xFF\xFE" + Utf8ToUtf16Le(own));
  return seeds;
}


void Put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// One 960-byte frame as the collector sends it: the magics, the kind (1
// real-time, 16 buffered), the four type codes, the word count, the timer
// byte count and the last-sample time, then `words` sample words.
std::string Frame(int kind, unsigned words, unsigned timerBytes, unsigned lastTime) {
  std::string f(960, '\0');
  f.replace(0, 4, "KAVO");
  f.replace(60, 4, "kavo");
  f[4] = static_cast<char>(kind);
  f[6] = 1;
  f[8] = 4;
  Put32(f, 17, words);
  Put16(f, 21, timerBytes);
  Put32(f, 23, lastTime);
  for (unsigned k = 0; k < std::min(words, 448u); ++k) Put16(f, 64 + 2 * k, (k * 97 % 4096) << 4 | (k % 4) << 2);
  return f;
}

// The layout bytes the target reads first: analog and data packets, scan
// mode, first and second channel, the period.
std::string Layout(int analog, int data, int scan, int first, int second, unsigned period) {
  std::string l(7, '\0');
  l[0] = static_cast<char>(analog);
  l[1] = static_cast<char>(data);
  l[2] = static_cast<char>(scan);
  l[3] = static_cast<char>(first);
  l[4] = static_cast<char>(second);
  Put16(l, 5, period);
  return l;
}

std::vector<std::string> FrameSeeds() {
  std::vector<std::string> seeds;
  // Four channels, all analog: a real-time frame, a buffered one.
  seeds.push_back(Layout(14, 14, 2, 0, 1, 1250) + Frame(1, 448, 0xFFFF, 1000000) +
                  Frame(16, 0, 0, 0));
  // Timer channels: ten analog packets and two events, across the clock's
  // wrap in the next frame.
  std::string timed = Frame(1, 100, 16, 0xFFFFF000u);
  for (int e = 0; e < 2; ++e) {
    const std::size_t at = 64 + 64 * 10 + 8 * e;
    Put32(timed, at, 0xFFFFE000u + 100 * e);
    timed[at + 4] = static_cast<char>(e);
    timed[at + 5] = static_cast<char>(1 - e);
  }
  seeds.push_back(Layout(10, 14, 1, 0, 2, 500) + timed + Frame(1, 20, 0, 0x1000));
  // Extended packets A (two bytes of CH4) and B (a full packet of CH2).
  std::string ext = Frame(1, 200, 0xFFFF, 5000000);
  ext[44] = 4;
  ext[48] = 2;
  ext[52] = 2;
  ext[56] = 64;
  ext[58] = 3;
  for (int i = 0; i < 64; ++i) ext[896 + i] = static_cast<char>(i);
  seeds.push_back(Layout(8, 12, 0, 3, 0, 10000) + ext);
  // A count above the analog packets (the overflow).
  seeds.push_back(Layout(8, 12, 2, 0, 1, 1250) + Frame(1, 600, 0, 77));
  return seeds;
}

// The first byte of a seed that the readers gate on: the current version.
constexpr char kCurrentVersionByte = 3;

template <class Record>
std::string Stored(Record& record) {
  CArchive ar;
  record.Serialize(ar);
  return Bytes(ar.GetBuffer());
}

// The acquisition part of a fresh controller and of one with two sensors
// (one bound to the small document's sensor column, in its second range)
// in each sampling mode the part stores; a lone sensor record of each.
std::vector<std::string> AcquisitionSeeds() {
  SetUp();
  std::vector<std::string> seeds;
  MakeSmallDocument();
  CCollectManager& m = theCollectManager;
  m.Reset();
  auto part = [&] {
    CArchive ar;
    m.Serialize(ar);
    seeds.push_back(std::string{'\0', kCurrentVersionByte} + Bytes(ar.GetBuffer()));
  };
  part();
  m.AddSensor(SENSOR_FORCE);
  m.AddSensor(SENSOR_PHOTOGATE);
  CSensor* force = m.GetSensorAt(0);
  if (force != nullptr) {
    force->SetDataItem(theDataManager.GetLiveGroup()->FindItemBySymbol("U"));
    force->SetRange(1);
  }
  part();
  for (int i = 0; i < m.GetSensorCount(); ++i)
    seeds.push_back(std::string{'\1', kCurrentVersionByte} + Stored(*m.GetSensorAt(i)));
  for (int mode = 1; mode <= 4; ++mode) {
    TCollectParam param = m.GetCollectParam();
    param.nMode = mode;
    m.SetCollectParam(&param);
    part();
  }
  if (force != nullptr) force->SetDataItem(nullptr);
  m.Reset();
  theDataManager.RemoveAll();
  return seeds;
}

std::string IdBytes(BYTE first) {
  std::string id(16, '\0');
  for (int i = 0; i < 16; ++i) id[i] = static_cast<char>(first + i);
  return id;
}

// A base record with extra bytes, then the chart (X and two Y columns of
// the small document and one unknown), the table and the meter records.
std::vector<std::string> WindowSeeds() {
  TLabWndRecord base;
  base.nAttr = 3;
  base.extra = {1, 2, 3, 4, 5};
  const std::string baseBytes = Stored(base);
  auto bytes = [](const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); };
  TChartRecord chart;
  chart.strYTitle = "电压";
  chart.dXMax = 10;
  chart.dYMin = -1;
  chart.dYMax = 1;
  chart.nAutoMode = 2;
  chart.bHasX = TRUE;
  chart.xId = bytes(IdBytes(1));
  chart.yIds = {bytes(IdBytes(17)), bytes(IdBytes(99))};
  TTableRecord table;
  table.ids = {bytes(IdBytes(1)), bytes(IdBytes(17))};
  table.widths = {60.0, 80.5};
  TMeterRecord meter;
  meter.strFace = "宋体";
  meter.bHasItem = TRUE;
  meter.id = bytes(IdBytes(17));
  std::vector<std::string> seeds;
  auto add = [&](int kind, const std::string& record) {
    seeds.push_back(std::string(1, static_cast<char>(kCurrentVersionByte | kind << 2)) + baseBytes +
                    record);
  };
  add(0, Stored(chart));
  add(1, Stored(table));
  add(2, Stored(meter));
  add(3, "");
  return seeds;
}

}  // namespace

std::vector<std::string> Seeds(const std::string& target) {
  if (target == "document_body" || target == "column") {
    std::vector<std::string> bodies, columns;
    DataSeeds(bodies, columns);
    return target == "column" ? columns : bodies;
  }
  if (target == "sensor_file") return SensorSeeds();
  if (target == "document_file") return DocumentSeeds();
  if (target == "chart_settings") {
    return {ShippedFile("resource/settings/chart.kcfg"),
            "[fonts]\ntitle = 宋体, 12, bold\n[grid]\nstyle = dashed\n",
            "; comment\n[layout]\nmargin_left=0\n[colours]\ngrid = 1,2,3\n"};
  }
  if (target == "formula") {
    return {"\"A\"*2", "\"A\"+\"B\"-\"历史1:A\"", "sin(x)^2+cos(x)^2",
            "if(\"A\">2,\"B\",-1)", "derivate(\"B\",\"A\")", "sum(1,2,x)/avg(\"A\",3)",
            "power(\"T\",0.5)*_PI", "max(min(1,2),-x)", "log(\"A\")+ln(_E)+sqrt(-1)",
            "rint(2.5)+abs(-3)+sign(-x)", "1,5", "\"F\"*2", "\"Z\"+1", "1/0"};
  }
  if (target == "number") {
    return {"12.5", "-0.0", " +1e-3", "0", "0x10", "1e999", "-2.5e-006", ".5", "1e cm",
            "3,14", "", "inf", "4.9406564584124654e-324", "123456789012345678901234567890"};
  }
  if (target == "codepage") {
    return {"数据列", "m²", "€µs", "\xCA\xFD\xBE\xDD\xC1\xD0", "\x81\x30\x81\x30",
            "a\xFF" "b", "\xF3\xA0\x80\x81", std::string("\x00\xD8\x41\x00", 4),
            "\xED\xA0\x80", "Ω°C"};
  }
  if (target == "collector_frame") return FrameSeeds();
  if (target == "acquisition") return AcquisitionSeeds();
  if (target == "window_records") return WindowSeeds();
  if (target == "sheet_settings") {
    return {ShippedFile("resource/settings/table.kcfg"),
            "[fonts]\ncell = 宋体, 10.5, bold\n[sizes]\nrow_height=18\n",
            "; comment\n[colours]\ngrid = 1, 2, 3\nselection=0,0,0\n"};
  }
  if (target == "page_part") return PagePartSeeds();
  if (target == "splitter_record") return SplitterRecordSeeds();
  return FileTargetSeeds(target);
}

}  // namespace fuzz
