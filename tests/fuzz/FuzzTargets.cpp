#include "FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/base/Utilities.h"
#include "app/ZubApp.h"
#include "tests/support/AppStandIns.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/ExprParser.h"
#include "data/StyleSlots.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/TextCodec.h"
#include "platform/chart/ChartSettings.h"

namespace fuzz {
namespace {

// A document that only takes the modified marks.
class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

CQuietDocument g_document;

[[noreturn]] void Broken(const char* target, const char* what) {
  std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
  std::abort();
}

std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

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
  } catch (const CArchiveException&) {
    theDataManager.RemoveAll();
    return;
  }
  for (CDataGroup* group : theDataManager.GetGroups()) {
    for (CDataItem* item : group->GetItems()) Touch(item);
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

}  // namespace

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSerialClasses();
  ResetStyleSlots();
  theApp.SetActiveDocument(&g_document);
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
}

const std::vector<TTarget>& Targets() {
  static const std::vector<TTarget> targets = {
      {"document_body", DocumentBody},   {"column", SingleColumn},
      {"sensor_file", SensorFile},       {"chart_settings", ChartSettingsText},
      {"formula", Formula},              {"number", NumberText},
      {"codepage", CodePageText},
  };
  return targets;
}

const TTarget* FindTarget(const std::string& name) {
  for (const TTarget& t : Targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
