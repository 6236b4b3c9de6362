// Seeds of the fuzz targets: documents and columns written by the
// program's own writers, texts typed here or taken from the shipped
// settings files.
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "FuzzTargets.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "platform/afx/Archive.h"
#include "platform/afx/TextCodec.h"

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

// The shipped file's mark and first lines, a few single lines, and the
// same lines in the other encodings the reader recognises.
std::vector<std::string> SensorSeeds() {
  std::vector<std::string> seeds;
  std::istringstream shipped(ShippedFile("resource/settings/sensors.kcfg"));
  std::string head, line;
  for (int i = 0; i < 5 && std::getline(shipped, line); ++i) {
    head += line + "\n";
    if (i > 0) seeds.push_back("\xEF\xBB\xBF" + line + "\r\n");
  }
  seeds.push_back(head);
  const std::string own =
      "7\t1\t温度\t1\ttext\tT\t温度\t*\t\t*\t-20~120℃(0.1℃)\t0.5,1.5\t-20\t120\t1\t℃\t"
      "\"@min+(@max-@min)*@var/4096.0\"\t'a\tb'\t-1\t0\t1\t0\tx\t@var*2\t\t\t\t\t\t\t\t"
      "\t\t\t\t\t\t\t20\t0.001\t12500\t10\t2,体积,V,mL,质量,m,g\n";
  seeds.push_back(Utf8ToCp936(own));
  seeds.push_back("\xEF\xBB\xBF" + own);
  seeds.push_back("\xFF\xFE" + Utf8ToUtf16Le(own));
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
  if (target == "page_part") return PagePartSeeds();
  if (target == "splitter_record") return SplitterRecordSeeds();
  return {};
}

}  // namespace fuzz
