// Sensor-type files built from known rows, and a fixture that installs such
// a table as theSensorInfoTable for the duration of a test.
#pragma once
#include <gtest/gtest.h>

// Rows are written with designated initializers naming only the fields that
// differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/SensorInfoTable.h"
#include "base/StringTable.h"

namespace sensortest {

// Fields a to g of one range.
struct RangeSpec {
  std::string nameLabel, calibration, min, max, decimals, unit, formula;
};

// One line of the file, fields 1 to 43.
struct RowSpec {
  std::string listed = "1";
  std::string name;
  std::string cls = "1";
  std::string text = "text";
  std::string symbol = "X";
  std::string description = "desc";
  std::string subjects = "P";  // letters P, C, B
  std::vector<RangeSpec> ranges{{"R(0.01)", "-1", "-10", "10", "2", "V", ""}};
  std::string rate = "20", minRate = "0.001", maxRate = "12500", span = "10";
  std::string manual;
};

inline std::string MakeLine(const std::string& id, const RowSpec& r) {
  std::vector<std::string> f = {id, r.listed, r.name, r.cls, r.text, r.symbol, r.description};
  f.push_back(r.subjects.find('P') != std::string::npos ? "*" : "");
  f.push_back(r.subjects.find('C') != std::string::npos ? "*" : "");
  f.push_back(r.subjects.find('B') != std::string::npos ? "*" : "");
  for (std::size_t i = 0; i < 4; ++i) {
    if (i < r.ranges.size()) {
      const RangeSpec& g = r.ranges[i];
      for (const std::string* s : {&g.nameLabel, &g.calibration, &g.min, &g.max, &g.decimals,
                                   &g.unit, &g.formula})
        f.push_back(*s);
    } else {
      f.insert(f.end(), 7, std::string());
    }
  }
  f.insert(f.end(), {r.rate, r.minRate, r.maxRate, r.span, r.manual});
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
  return line;
}

// The text as a file with the UTF-8 mark (without one it would be read in
// the Chinese code page).
inline std::string Utf8File(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// A table of codes 0 to 81: every code an analog type "T<code>" with one
// range of -10 to 10 under the default formula, unless `overrides` says
// otherwise.
inline std::string MakeTableText(const std::map<int, RowSpec>& overrides) {
  std::string text;
  for (int code = 0; code < 82; ++code) {
    auto it = overrides.find(code);
    RowSpec row = it != overrides.end() ? it->second : RowSpec{};
    if (row.name.empty()) row.name = "T" + std::to_string(code);
    text += MakeLine(std::to_string(code), row) + "\n";
  }
  return text;
}

// The rows the sensor and sampling tests rely on.
inline std::map<int, RowSpec> StandardOverrides() {
  std::map<int, RowSpec> o;
  o[0] = RowSpec{.listed = "0", .name = "none", .cls = "0", .ranges = {}};
  o[2] = RowSpec{.name = "光电门", .cls = "4",
                 .ranges = {{"计时(0.0001s)", "-1", "0", "1", "4", "s", ""},
                            {"计数(1次)", "-1", "0", "100", "0", "次", ""},
                            {"单摆(0.0001s)", "-1", "0", "5", "4", "s", ""},
                            {"光栅(0.0001s)", "-1", "0", "1", "4", "s", ""}},
                 .rate = "100", .minRate = "1", .maxRate = "1000"};
  o[3] = RowSpec{.name = "运动", .cls = "2",
                 .ranges = {{"0~10m(1mm)", "-1", "0", "10", "3", "m", "@var/2000"}},
                 .minRate = "1", .maxRate = "50"};
  o[4] = RowSpec{.name = "力", .ranges = {{"±10N(0.01N)", "0,9.80", "-10", "10", "2", "N", ""}}};
  o[6] = RowSpec{.name = "pH", .ranges = {{"0~14(0.01)", "7.00", "0", "14", "2", "", ""}}};
  o[10] = RowSpec{.name = "光强分布", .cls = "6", .rate = "50", .minRate = "-1", .maxRate = "50"};
  o[11] = RowSpec{.name = "低频", .rate = "10", .minRate = "1", .maxRate = "100", .span = "60"};
  o[12] = RowSpec{.name = "高频", .rate = "200", .minRate = "200", .maxRate = "1000"};
  o[13] = RowSpec{.name = "快速", .rate = "5000", .minRate = "1", .maxRate = "12500", .span = "1"};
  o[14] = RowSpec{.name = "坏公式", .ranges = {{"R(1)", "-1", "0", "1", "0", "", "2*(@var"}}};
  o[15] = RowSpec{.name = "高速", .rate = "5000", .minRate = "2500", .maxRate = "12500", .span = "1"};
  o[16] = RowSpec{.name = "盖革计数器", .cls = "6", .rate = "50", .minRate = "-1", .maxRate = "50"};
  o[21] = RowSpec{.name = "二氧化碳", .cls = "3", .rate = "1", .maxRate = "10", .span = "120"};
  o[24] = RowSpec{.name = "湿度", .cls = "3",
                  .ranges = {{"0~100%RH(0.1%RH)", "-1", "0", "100", "1", "%RH", ""}}};
  o[25] = RowSpec{.name = "心率",
                  .ranges = {{"心率(1次/分)", "-1", "0", "200", "0", "次/分", ""},
                             {"脉搏波(0.1%)", "-1", "0", "100", "1", "%", ""}},
                  .rate = "1", .minRate = "1", .maxRate = "500", .span = "60"};
  o[40] = RowSpec{.name = "计时器", .cls = "4",
                  .ranges = {{"计时(0.0001s)", "-1", "0", "10", "4", "s", ""}},
                  .rate = "100", .minRate = "1", .maxRate = "1000"};
  o[49] = RowSpec{.name = "接触", .cls = "4", .rate = "100", .minRate = "1", .maxRate = "1000"};
  o[56] = RowSpec{.name = "肺活量", .cls = "6", .rate = "50", .minRate = "-1", .maxRate = "50"};
  o[57] = RowSpec{.name = "定时", .cls = "5"};
  return o;
}

// Installs a table read from `text` as theSensorInfoTable; the table is
// emptied again after the test.
class SensorTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(MakeTableText(StandardOverrides())); }
  void TearDown() override { theSensorInfoTable.RemoveAll(); }

  static void Install(const std::string& text) {
    theSensorInfoTable.RemoveAll();
    std::istringstream in(Utf8File(text));
    theSensorInfoTable.LoadStream(in);
    ASSERT_GE(theSensorInfoTable.GetSize(), 1);
  }
};

}  // namespace sensortest
