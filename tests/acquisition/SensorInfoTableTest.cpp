/*
 * Checks how tab-separated sensor-type files become records, how damaged files are refused, and
 * whether the two shipped files fit what the program expects of each type code. Most parsing tests
 * build a line with MakeLine and read it through Parse, while whole tables go through LoadStream
 * or LoadFile. The damage cases start mostly from a shipped file with one line or field changed,
 * and expect an empty table plus a reason. The shipped-file tests share one table loaded once per
 * suite, so a test that alters it has to put it back. The English file is compared with the
 * Chinese one twice, first as raw fields and then as loaded records.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SensorTableSupport.h"
#include "app/TempDir.h"
#include "base/StringIds.h"
#include "acquisition/SampleTables.h"
#include "acquisition/SensorInfoTable.h"
#include "base/StringTable.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/TextCodec.h"
#include "support/FifoWriter.h"
#include "vantrel_source_dir.h"

using namespace sensortest;

namespace {

// Every field of every record, one line per record, to compare tables.
std::string Dump(const CSensorInfoTable& table) {
  // Numbers go out with the stream's default precision of six significant digits, so two tables
  // that differ beyond that give the same dump. A field added to the record has to be added here,
  // or a difference in it goes unnoticed.
  std::ostringstream out;
  for (int i = 0; i < table.GetSize(); ++i) {
    const TSensorInfo& t = table.GetAt(i);
    out << t.nIndex << '|' << t.nId << '|' << t.nInterfaceClass << '|' << t.nListed << '|'
        << t.nSmoothing << '|' << t.strName << '|' << t.strText << '|' << t.strSymbol << '|'
        << t.strDescription << '|' << t.nSubjects << '|' << t.nRangeCount << '|' << t.fMinRate
        << '|' << t.fMaxRate << '|' << t.nNoManual << '|' << t.fDefaultRate << '|'
        << t.dDefaultSpan << '|' << t.manual.nCount;
    // Goes over the column slots and not just the first nCount, so text left in an unused slot
    // shows up as a difference.
    for (const TManualColumn& m : t.manual.columns)
      out << '|' << m.strTitle << ',' << m.strSymbol << ',' << m.strUnit;
    for (const TSensorRange& r : t.ranges)
      out << "|[" << r.strName << ';' << r.strLabel << ';' << r.strCalibration << ';' << r.dMin
          << ';' << r.dMax << ';' << r.nDecimals << ';' << r.strUnit << ';' << r.strFormula << ';'
          << r.nCalibKind << ']';
    out << '\n';
  }
  return out.str();
}

// Makes big-endian text by swapping the two bytes of each unit; a surrogate pair keeps its order,
// since just the bytes within a unit change places.
std::string Utf16Be(const std::string& utf8) {
  std::string le = Utf8ToUtf16Le(utf8);
  for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return le;
}

// Without `accepted` the verdict of ParseLine is dropped and a test sees just the record, so a
// test that cares about a refusal must pass the pointer.
TSensorInfo Parse(const std::string& line, BOOL* accepted = nullptr) {
  TSensorInfo info;
  const BOOL ok = CSensorInfoTable::ParseLine(line, 7, info);
  if (accepted) *accepted = ok;
  return info;
}

// Builds a new string instead of replacing in place, so the '\n' inside an inserted "\r\n" is not
// replaced again.
std::string ReplaceNewlines(std::string text, const std::string& eol) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += eol;
    else
      out += c;
  }
  return out;
}

// Covers a row without ranges, a row with one range and a hand-entered column, and a row with two
// ranges. Text added here must exist in code page 936, because one of the encodings below goes
// through Utf8ToCp936.
const std::string kThreeRows =
    MakeLine("0", RowSpec{.listed = "0", .name = "无", .cls = "0", .ranges = {}}) + "\n" +
    MakeLine("1", RowSpec{.name = "温度", .text = "测量温度", .symbol = "T", .description = "温度",
                          .subjects = "PCB",
                          .ranges = {{"-20~120℃(0.1℃)", "0.0", "-20", "120", "1", "℃", ""}},
                          .rate = "1", .span = "120", .manual = "1,体积,V,mL"}) +
    "\n" +
    MakeLine("2", RowSpec{.name = "光电门", .cls = "4",
                          .ranges = {{"计时(0.0001s)", "-1", "0", "1", "4", "s", ""},
                                     {"计数(1次)", "-1", "0", "100", "0", "次", ""}}}) +
    "\n";

TEST(SensorFileReading, EveryMarkAndLineEndGivesTheSameTable) {
  CSensorInfoTable reference;
  {
    // The reference is the UTF-8 helper's text with plain line feeds; the 4 * 3 * 2 = 24 variants
    // below must dump exactly like it.
    std::istringstream in(Utf8File(kThreeRows));
    reference.LoadStream(in);
  }
  ASSERT_EQ(reference.GetSize(), 3);
  const std::string expected = Dump(reference);

  struct Encoding {
    const char* name;
    std::string (*encode)(const std::string&);
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Encoding.
  const Encoding encodings[] = {
      {"no mark (code page)", [](const std::string& s) { return Utf8ToCp936(s); }},
      {"UTF-8", [](const std::string& s) { return std::string("\xEF\xBB\xBF") + s; }},
      {"UTF-16LE", [](const std::string& s) { return std::string("\xFF\xFE") + Utf8ToUtf16Le(s); }},
      {"UTF-16BE", [](const std::string& s) { return std::string("\xFE\xFF") + Utf16Be(s); }},
  };
  for (const Encoding& enc : encodings) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
      for (bool finalEnd : {true, false}) {
        std::string text = ReplaceNewlines(kThreeRows, eol);
        // Cuts the last line end before encoding, while it is still one or two bytes; afterwards
        // it would be up to four bytes in UTF-16, and cutting by this length would leave half a
        // character.
        if (!finalEnd) text.erase(text.size() - std::string(eol).size());
        CSensorInfoTable table;
        std::istringstream in(enc.encode(text));
        table.LoadStream(in);
        EXPECT_EQ(Dump(table), expected)
            << enc.name << ", line end " << (eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF")
            << (finalEnd ? ", with" : ", without") << " a final line end";
      }
    }
  }
}

TEST(SensorFileReading, SingleQuotesKeepATabInOneField) {
  // The tab between quotes does not split the field. A doubled quote is no escape: it closes one
  // quoted piece and opens the next, so 'it''s' reads as its.
  const TSensorInfo info = Parse(MakeLine("3", RowSpec{.name = "'a\tb'", .text = "'it''s'"}));
  EXPECT_EQ(info.strName, "a\tb");
  EXPECT_EQ(info.nInterfaceClass, 1);  // the fields after it stay in place
  EXPECT_EQ(info.strText, "its");
  EXPECT_EQ(info.strSymbol, "X");
}

TEST(SensorFileReading, DefaultFormulaTakesTheRangeTextsLiterally) {
  // An empty formula field gets a straight line from minimum to maximum over 4096 steps. The texts
  // go in unparenthesised, giving "10--10", which the evaluator must read as 10 minus -10 = 20:
  // reading 2048 then gives -10 + 20 * 2048 / 4096 = 0.
  const TSensorInfo info =
      Parse(MakeLine("1", RowSpec{.ranges = {{"±10V(0.01V)", "-1", "-10", "10", "2", "V", ""}}}));
  const TSensorRange& r = info.ranges[0];
  EXPECT_EQ(r.strFormula, "-10+(10--10)*@var/4096.0");
  EXPECT_DOUBLE_EQ(r.EvaluateFormula(0), -10.0);
  EXPECT_DOUBLE_EQ(r.EvaluateFormula(2048), 0.0);
  EXPECT_DOUBLE_EQ(r.EvaluateFormula(4096), 10.0);

  // Also in a formula of the file's own, and with blanks and quotes trimmed.
  const TSensorInfo own = Parse(MakeLine(
      "1", RowSpec{.ranges = {{"R(1)", "-1", " 5", "7.50", "2", "V", " \"(@var-@min)*@max\" "}}}));
  // The range texts keep their own spelling, the blank in " 5" and the last zero in "7.50"
  // included; just the formula field is trimmed. Reading 6 gives (6 - 5) * 7.50 = 7.5.
  EXPECT_EQ(own.ranges[0].strFormula, "(@var- 5)*7.50");
  EXPECT_DOUBLE_EQ(own.ranges[0].EvaluateFormula(6), 7.5);
}

// Whole readings of 12 bits are converted once and then read back: every
// reading, in or out of that span, whole or not, a formula failing at some,
// converts the same the first time and after, and as the formula computes it.
TEST(SensorFileReading, KeptReadingsConvertAsTheFormula) {
  // The formula fails below 100, where the square root has no real value, and a failure must come
  // out as 0.0. At 101 it gives 1 * 3 + ln(102), about 7.62.
  const TSensorInfo info = Parse(MakeLine(
      "1", RowSpec{.ranges = {{"R(1)", "-1", "0", "1", "2", "V", "\"sqrt(@var-100)*3+ln(@var+1)\""}}}));
  const TSensorRange& r = info.ranges[0];
  const auto expected = [](double raw) {
    const double v = std::sqrt(raw - 100) * 3 + std::log(raw + 1);
    return std::isfinite(v) ? v : 0.0;  // the square root of a negative reading
  };
  // Mixes whole readings from 0 to 4095 with fractions and values outside. A fraction such as
  // 2047.5 must not receive the value kept for 2047, and 4096, 65535 and -1 must not be looked up
  // as if they were 12-bit readings.
  for (const double raw : {0.0, 99.0, 100.0, 101.0, 2047.0, 2047.5, 4095.0, 4095.25, 4096.0, 65535.0, -1.0}) {
    SCOPED_TRACE(raw);
    const double first = r.EvaluateFormula(raw);
    EXPECT_DOUBLE_EQ(first, expected(raw));
    // Exact equality on purpose: the second call may be answered from the kept value, which has to
    // be the same double as the first result.
    EXPECT_EQ(r.EvaluateFormula(raw), first);  // to the bit
  }
}

// Two threads converting every reading through one range at once (the
// acquisition worker and a calibration dialog) read what a range of their
// own computes.
TEST(SensorFileReading, KeptReadingsFromTwoThreads) {
  const RowSpec spec{.ranges = {{"R(1)", "-1", "-5", "5", "2", "V", "\"exp(@var/1000)-@min\""}}};
  const TSensorInfo shared = Parse(MakeLine("1", spec));
  // A second parse of the same line gives a range that the threads do not touch, so the expected
  // values do not depend on what the threads do to the shared one.
  const TSensorInfo own = Parse(MakeLine("1", spec));
  std::vector<double> expected(4096);
  for (int raw = 0; raw < 4096; ++raw) expected[static_cast<std::size_t>(raw)] = own.ranges[0].EvaluateFormula(raw);
  std::vector<double> seen[2] = {std::vector<double>(4096), std::vector<double>(4096)};
  {
    // The inner block joins both threads before `seen` is read; without the join the comparison
    // would itself race with the writers.
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        // The second pass overwrites the results of the first, so the comparison at the end sees
        // readings that had already been converted once.
        for (int pass = 0; pass < 2; ++pass)
          for (int raw = 0; raw < 4096; ++raw) {
            // One thread counts up and the other down, so they meet in the middle and each also
            // finds readings that the other may have converted first. Each writes to its own
            // vector, which leaves the range as the one thing shared.
            const int reading = t == 0 ? raw : 4095 - raw;
            seen[t][static_cast<std::size_t>(reading)] = shared.ranges[0].EvaluateFormula(reading);
          }
      });
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(seen[0], expected);
  EXPECT_EQ(seen[1], expected);
}

// A minimum text that holds "@max" is inserted as it is: the formula grows
// by the texts it names once, not by every text inserted into every text.
TEST(SensorFileReading, RangeTextsAreSubstitutedOnce) {
  std::string formula, minText;
  // The minimum text is 350 * 4 = 1400 characters and the formula names it 350 times, so one pass
  // gives 490000 characters. Scanning the inserted text again would replace 122500 "@max" by the
  // nine characters of the maximum.
  for (int i = 0; i < 350; ++i) formula += "@min", minText += "@max";
  const std::string maxText = "12345.678";
  const TSensorInfo info = Parse(MakeLine(
      "1", RowSpec{.ranges = {{"R(1)", "-1", minText, maxText, "2", "V", formula}}}));
  ASSERT_EQ(info.nRangeCount, 1);
  const std::string& f = info.ranges[0].strFormula;
  EXPECT_EQ(f.size(), 350 * minText.size());
  EXPECT_EQ(f.find(maxText), std::string::npos);

  // The same one pass for "@max" before "@min" and texts side by side.
  const TSensorInfo mixed = Parse(MakeLine(
      "1", RowSpec{.ranges = {{"R(1)", "-1", "@max", "@min", "2", "V", "@max-@min@min"}}}));
  // The maximum's text is "@min" and the minimum's is "@max", so a second pass over the result, in
  // either order, would turn some of the names back.
  EXPECT_EQ(mixed.ranges[0].strFormula, "@min-@max@max");
}

// The first three members are the input and the expected count; the rest is what the record should
// hold after splitting and trimming. The kind equals the number of calibration values kept: 0, 1
// or 2.
struct RangeCase {
  std::string nameLabel, calibration;
  int count;
  std::string name, label, storedCalibration;
  int kind;
};

TEST(SensorFileReading, RangeNamesLabelsAndCalibrationKinds) {
  // The text splits at its first '(' and loses closing parentheses and blanks at its end:
  // "a(b(c))" gives the name "a" and the label "b(c". With no '(' the whole text is the label. A
  // calibration of -1 or an empty one is stored as empty.
  const RangeCase cases[] = {
      {"±20V(0.01V)", "-1", 1, "±20V", "0.01V", "", 0},
      {"0~14(0.01)", "4.00,6.86", 1, "0~14", "0.01", "4.00,6.86", 2},
      {"name(unit)  ) ", " 7.00 ", 1, "name", "unit", "7.00", 1},
      {"without parenthesis", "", 1, "", "without parenthesis", "", 0},
      {"a(b(c))", " -1 ", 1, "a", "b(c", "", 0},
      {"  ) ) ", "4.0", 0, "", "", "", 0},  // unused: its fields are skipped
      {"", "4.0", 0, "", "", "", 0},
  };
  for (const RangeCase& c : cases) {
    const TSensorInfo info =
        Parse(MakeLine("1", RowSpec{.ranges = {{c.nameLabel, c.calibration, "-1", "1", "2", "V", ""}}}));
    SCOPED_TRACE(c.nameLabel);
    EXPECT_EQ(info.nRangeCount, c.count);
    EXPECT_EQ(info.ranges[0].strName, c.name);
    EXPECT_EQ(info.ranges[0].strLabel, c.label);
    EXPECT_EQ(info.ranges[0].strCalibration, c.storedCalibration);
    EXPECT_EQ(info.ranges[0].nCalibKind, c.kind);
    // The line did carry a maximum of 1 for this range, so a 0 here shows that the fields were
    // passed over and not stored.
    if (c.count == 0) {
      EXPECT_EQ(info.ranges[0].dMax, 0.0);
      EXPECT_EQ(info.ranges[0].strFormula, "");
    }
  }

  // An unused range between used ones keeps its place.
  const TSensorInfo gap = Parse(MakeLine(
      "1", RowSpec{.ranges = {{"a(1)", "-1", "0", "1", "0", "", ""}, {"", "", "", "", "", "", ""},
                              {"c(3)", "-1", "0", "3", "0", "", ""}}}));
  // The count is the number of used ranges, not the last index plus one: here it is 2 although the
  // second used range sits at index 2. Code that loops up to the count must not assume there are
  // no gaps.
  EXPECT_EQ(gap.nRangeCount, 2);
  EXPECT_EQ(gap.ranges[1].strLabel, "");
  EXPECT_EQ(gap.ranges[2].dMax, 3.0);
}

struct ManualCase {
  std::string field;
  int noManual, count;
  std::vector<std::string> texts;  // title, symbol, unit per column
};

TEST(SensorFileReading, ManualColumns) {
  // An empty field sets nNoManual; a field with any text clears it, even when its count is
  // unusable. The count is trimmed of blanks and quotes and held between 0 and 2, so "3" gives 2
  // while "-1" and "x" give 0. Triples that are missing leave empty texts.
  const ManualCase cases[] = {
      {"", 1, 0, {}},
      {"1,体积,V,mL", 0, 1, {"体积", "V", "mL"}},
      {" \"2\",a,b,c,d,e,f", 0, 2, {"a", "b", "c", "d", "e", "f"}},
      // The record holds two columns: further triples are never stored.
      {"3,a,b,c,d,e,f,g,h,i", 0, 2, {"a", "b", "c", "d", "e", "f"}},
      {"2,a,b,c", 0, 2, {"a", "b", "c", "", "", ""}},
      {"-1,a,b,c", 0, 0, {}},
      {"x", 0, 0, {}},
  };
  for (const ManualCase& c : cases) {
    const TSensorInfo info = Parse(MakeLine("1", RowSpec{.manual = c.field}));
    SCOPED_TRACE(c.field);
    EXPECT_EQ(info.nNoManual, c.noManual);
    EXPECT_EQ(info.manual.nCount, c.count);
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      // The expected texts are one flat list of triples: i / 3 picks the column and i % 3 the
      // part, so text 4 is the symbol of column 1.
      const TManualColumn& m = info.manual.columns[i / 3];
      const std::string& got = i % 3 == 0 ? m.strTitle : i % 3 == 1 ? m.strSymbol : m.strUnit;
      EXPECT_EQ(got, c.texts[i]) << i;
    }
  }
}

TEST(SensorFileReading, MalformedLines) {
  // Lines whose first field is negative, empty or no number are skipped and
  // use up no type code.
  std::string text = MakeLine("0", RowSpec{.name = "a"}) + "\n" + MakeLine("-1", RowSpec{.name = "b"}) +
                     "\n" + MakeLine("", RowSpec{.name = "c"}) + "\n" +
                     MakeLine("abc", RowSpec{.name = "d"}) + "\n\n" +
                     MakeLine("1abc", RowSpec{.name = "e"}) + "\n";
  CSensorInfoTable table;
  std::istringstream in(Utf8File(text));
  ASSERT_TRUE(table.LoadStream(in));
  ASSERT_EQ(table.GetSize(), 2);
  EXPECT_EQ(table.GetAt(1).strName, "e");
  EXPECT_EQ(table.GetAt(1).nIndex, 1);
  EXPECT_EQ(table.GetAt(1).nId, 1);

  // Malformed numbers read as far as they go (the table refuses a file
  // whose class or rates come out unusable: SensorFileDamage).
  RowSpec bad{.listed = "x1", .cls = "9",
              .ranges = {{"R(1)", "-1", "abc", "5V", "2.7", "V", ""}},
              .rate = "fast", .minRate = "", .maxRate = "1e3x", .span = " 12 s"};
  BOOL accepted = FALSE;
  const TSensorInfo info = Parse(MakeLine("3", bad), &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(info.nListed, 0);
  EXPECT_EQ(info.nInterfaceClass, 9);
  EXPECT_EQ(info.ranges[0].dMin, 0.0);
  EXPECT_EQ(info.ranges[0].dMax, 5.0);
  EXPECT_EQ(info.ranges[0].nDecimals, 2);
  EXPECT_EQ(info.fDefaultRate, 0.0f);
  EXPECT_EQ(info.fMinRate, 0.0f);
  EXPECT_EQ(info.fMaxRate, 1000.0f);
  EXPECT_EQ(info.dDefaultSpan, 12.0);
  // The default formula is built from the texts and not from the numbers read out of them, so
  // "abc" ends up in it and the conversion fails to 0.0 instead of using the parsed 0 and 5.
  EXPECT_EQ(info.ranges[0].strFormula, "abc+(5V-abc)*@var/4096.0");
  EXPECT_EQ(info.ranges[0].EvaluateFormula(100), 0.0);  // does not evaluate: 0.0

  // A short line: the missing fields are empty.
  const TSensorInfo shortLine = Parse("5\t1\tshort");
  EXPECT_EQ(shortLine.strName, "short");
  EXPECT_EQ(shortLine.nRangeCount, 0);
  EXPECT_EQ(shortLine.nNoManual, 1);
}

TEST(SensorFileReading, SmoothingFollowsTheTypeCode) {
  CSensorInfoTable table;
  std::istringstream in(Utf8File(MakeTableText({})));
  table.LoadStream(in);
  // These codes are stored with nSmoothing 0 and the other codes of the table, 0 included, with 1.
  // A type that must not be smoothed has to be in this set as well as in the table's own rule.
  const std::set<int> unsmoothed = {2, 4, 9, 10, 11, 16, 23, 27, 28, 56};
  for (int code = 0; code < table.GetSize(); ++code)
    EXPECT_EQ(table.GetAt(code).nSmoothing, unsmoothed.count(code) ? 0 : 1) << code;
}

TEST(SensorFileReading, SummaryAndTypeNames) {
  RowSpec row;
  row.rate = "0.5";
  row.ranges.clear();
  const std::string names[] = {"A", "B", "C", "D"};
  // Indexed by the number of ranges: one range reads as fixed, two or three as adjustable with
  // their names, and with none or all four the range part is left out, leaving the leading blanks.
  const std::string expected[] = {
      "    默认采样频率: 0.5次/秒",
      "固定量程: A    默认采样频率: 0.5次/秒",
      "可调量程: A, B    默认采样频率: 0.5次/秒",
      "可调量程: A, B, C    默认采样频率: 0.5次/秒",
      "    默认采样频率: 0.5次/秒",
  };
  // The check comes before the next range is added, so round n sees exactly n ranges; the bound n
  // < 4 keeps the last round from reading past the four names.
  for (int n = 0; n <= 4; ++n) {
    EXPECT_EQ(Parse(MakeLine("1", row)).GetSummary(), expected[n]) << n;
    if (n < 4) row.ranges.push_back({names[n] + "(x)", "-1", "0", "1", "0", "", ""});
  }

  CSensorInfoTable table;
  std::istringstream in(Utf8File(MakeTableText({})));
  table.LoadStream(in);
  struct NameCase {
    int code;
    std::string name;
  };
  // Code 0 has a record in the table but is no sensor type, so it gets the same error name as -1
  // and 82, which lie just outside the table.
  const NameCase nameCases[] = {{-1, "错误传感器"}, {0, "错误传感器"}, {1, "T1"},
                                {81, "T81"},        {82, "错误传感器"}, {100000, "错误传感器"}};
  for (const NameCase& c : nameCases) {
    EXPECT_EQ(table.GetSensorTypeName(c.code), c.name) << c.code;
    EXPECT_EQ(table.IsSensorType(c.code), c.name != "错误传感器") << c.code;
  }
  // The two lookups differ for a bad code: GetAt throws, while Find returns a null pointer that
  // the caller has to test.
  EXPECT_THROW(table.GetAt(82), CInvalidArgException);
  EXPECT_EQ(table.Find(-1), nullptr);

  // A table shorter than the codes the collector may report.
  CSensorInfoTable shortTable;
  std::istringstream few(Utf8File(MakeLine("0", RowSpec{.name = "n"}) + "\n" + MakeLine("1", RowSpec{.name = "m"})));
  shortTable.LoadStream(few);
  EXPECT_EQ(shortTable.GetSensorTypeName(1), "m");
  // Codes past the end of a short table must give the error name and class 0 instead of throwing,
  // since a collector can report a code the file does not list.
  EXPECT_EQ(shortTable.GetSensorTypeName(50), "错误传感器");
  EXPECT_EQ(shortTable.GetInterfaceClassOf(50), 0);
}

TEST(SensorFileReading, MissingFileLoadsNothing) {
  CSensorInfoTable table;
  EXPECT_FALSE(table.LoadFile("/nonexistent/sensors.kcfg"));
  EXPECT_EQ(table.GetSize(), 0);
  // A missing file is kept apart from a damaged one: there is no damage record, and the failure
  // text is a different string.
  EXPECT_EQ(table.GetDamage(), nullptr);
  EXPECT_EQ(table.GetLoadFailureText(), LoadStr(167));
}

// ---------------------------------------------------------------------------
// Damaged files

std::string ShippedText(const char* name) {
  // Opened in binary mode so that the mark and the carriage returns reach the tests unchanged.
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines (the mark stays on the first) and back.
std::vector<std::string> Lines(const std::string& text) {
  // Splits at '\n' alone, so a '\r' stays at the end of its line and Joined restores the pair.
  // Joined ends the last line too, whether or not the source did.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The shipped file with line `n` (from 1) changed by `change`; an empty
// result deletes the line.
std::string WithLine(const char* file, std::size_t n, const std::function<std::string(std::string)>& change) {
  // `at` throws when the file is shorter than the line asked for, so a shortened file cannot
  // silently turn a damage case into something else. The change may also return two lines joined
  // by '\n', which is how a line is doubled.
  std::vector<std::string> lines = Lines(ShippedText(file));
  std::string changed = change(lines.at(n - 1));
  if (changed.empty())
    lines.erase(lines.begin() + static_cast<long>(n - 1));
  else
    lines[n - 1] = changed;
  return Joined(lines);
}

// Field `f` (from 1) of a line replaced.
std::function<std::string(std::string)> Field(std::size_t f, std::string value) {
  // The value is captured by copy because the returned function outlives this call. Fields are
  // counted by tabs with no regard to quotes, and `at` throws for a field the line does not have.
  return [f, value](std::string line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    fields.at(f - 1) = value;
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
    return out;
  };
}

struct DamageCase {
  const char* name;
  std::string text;
  int line;            // 0: the file as a whole
  const char* reason;  // a part of the reason
};

// Builds the case texts while gtest registers the parameterised tests, so the shipped files are
// read before the first of those tests runs.
std::vector<DamageCase> DamageCases() {
  const auto drop = [](std::string) { return std::string(); };
  std::string random;
  unsigned x = 12345;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 4096 bytes on
  // each run; the top byte of each 32-bit state is taken.
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::string spaces = ShippedText("sensors.kcfg");
  for (char& c : spaces)
    if (c == '\t') c = ' ';
  return {
      {"line 2 deleted", WithLine("sensors.kcfg", 2, drop), 2, "type 2 stands where type 1 belongs"},
      {"line 2 deleted, English", WithLine("sensors_en.kcfg", 2, drop), 2, "type 2 stands where type 1"},
      {"line 2's number garbled", WithLine("sensors.kcfg", 2, Field(1, "x")), 3, "type 2 stands where type 1"},
      {"a line twice", WithLine("sensors.kcfg", 5, [](std::string l) { return l + "\n" + l; }), 6,
       "type 4 stands where type 5"},
      {"class 7", WithLine("sensors.kcfg", 5, Field(4, "7")), 5, "interface class 7"},
      {"default rate 0", WithLine("sensors.kcfg", 3, Field(39, "0")), 3, "default rate 0"},
      {"default rate empty", WithLine("sensors.kcfg", 3, Field(39, "")), 3, "default rate 0"},
      {"default rate beyond a float", WithLine("sensors.kcfg", 3, Field(39, "1e39")), 3, "default rate inf"},
      {"maximum rate -5", WithLine("sensors.kcfg", 4, Field(41, "-5")), 4, "maximum rate -5"},
      {"minimum rate beyond a float", WithLine("sensors.kcfg", 4, Field(40, "-1e39")), 4, "minimum rate"},
      {"empty", "", 0, "no type from 1 to 81"},
      {"only the mark", "\xEF\xBB\xBF", 0, "no type from 1 to 81"},
      {"random bytes", random, 0, ""},
      // Each line reads as one field: its first line has no rates.
      {"tabs turned into spaces", spaces, 1, "type 0 has the default rate 0"},
      {"UTF-16 without its mark", Utf8ToUtf16Le(ShippedText("sensors.kcfg").substr(3)), 1,
       "type 0 has the default rate 0"},
      {"no offered type", Joined({Lines(ShippedText("sensors.kcfg"))[0]}), 0, "no type from 1 to 81"},
  };
}

// Each DamageCase becomes one test of its own, so a failing kind of damage is reported by name and
// does not hide the others.
class SensorFileDamage : public testing::TestWithParam<DamageCase> {};

// A damaged file loads nothing, and the failure names the file and the line:
// a lost or garbled line shifted every later type, and the program recorded
// under the wrong sensors without a word.
TEST_P(SensorFileDamage, LoadsNothingAndNamesTheLine) {
  const DamageCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "sensors.kcfg";
  WriteFileBytes(path, c.text);
  CSensorInfoTable table;
  EXPECT_FALSE(table.LoadFile(path));
  EXPECT_EQ(table.GetSize(), 0);
  const TSensorFileDamage* damage = table.GetDamage();
  ASSERT_NE(damage, nullptr);
  // Where the random bytes first go wrong depends on the noise, so that case pins no line. Its
  // reason part is empty, and an empty string is found in any text, so the next check passes for
  // it as well.
  if (std::string(c.name) != "random bytes") {
    EXPECT_EQ(damage->nLine, c.line);
  }
  EXPECT_NE(damage->strReason.find(c.reason), std::string::npos) << damage->strReason;
  const std::string expected =
      damage->nLine > 0 ? FormatString(LoadStr(IDS_SENSOR_FILE_DAMAGED).c_str(), path.c_str(), damage->nLine)
                        : FormatString(LoadStr(IDS_SENSOR_FILE_UNUSABLE).c_str(), path.c_str());
  EXPECT_EQ(table.GetLoadFailureText(), expected);
  EXPECT_NE(expected.find(path), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorFileDamage, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

// A folder or a FIFO in the file's place is a damaged installation (the
// FIFO is not opened: its read would wait for a writer); a file that is
// not there is a missing one.
TEST(SensorFileDamageKinds, FoldersAndFifosAreDamagedInstallations) {
  TempDir dir;
  CSensorInfoTable table;
  EXPECT_FALSE(table.LoadFile(dir.path()));
  ASSERT_NE(table.GetDamage(), nullptr);
  EXPECT_EQ(table.GetDamage()->nLine, 0);
  EXPECT_EQ(table.GetLoadFailureText(),
            FormatString(LoadStr(IDS_SENSOR_FILE_UNUSABLE).c_str(), dir.path().c_str()));

  // The writer holds real sensor rows, so a load that did open the FIFO would find plausible data;
  // refusing it must come from the kind of file and not from its content.
  testfifo::CFifoWriter fifo(dir / "sensors.kcfg", ShippedText("sensors.kcfg").substr(0, 4000));
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_FALSE(table.LoadFile(dir / "sensors.kcfg"));
  EXPECT_EQ(table.GetSize(), 0);
  ASSERT_NE(table.GetDamage(), nullptr);
  EXPECT_EQ(table.GetDamage()->strReason, "not a regular file");
  EXPECT_FALSE(fifo.WasOpenedToRead());

  // A good load after a failed one forgets the failure.
  EXPECT_TRUE(table.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg"));
  EXPECT_EQ(table.GetDamage(), nullptr);
}

// Both shipped files load whole, every line at its code.
TEST(SensorFileDamageKinds, TheShippedFilesLoad) {
  for (const char* name : {"sensors.kcfg", "sensors_en.kcfg"}) {
    CSensorInfoTable table;
    EXPECT_TRUE(table.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/" + name)) << name;
    EXPECT_EQ(table.GetDamage(), nullptr) << name;
    // Types 0 to 81 make 82 records, the placeholder type 0 included.
    EXPECT_EQ(table.GetSize(), 82) << name;
  }
}

// ---------------------------------------------------------------------------
// The shipped sensor-type file

class ShippedSensorFile : public ::testing::Test {
 protected:
  // Loads the file once for the whole suite. The tests here share the table and can run in any
  // order, so each must leave it as it found it.
  static void SetUpTestSuite() {
    ASSERT_TRUE(m_table.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg"));
  }
  // Empties the static table when the suite ends, so its records do not live on until the
  // program's static objects are destroyed.
  static void TearDownTestSuite() { m_table.RemoveAll(); }
  static CSensorInfoTable m_table;
};
CSensorInfoTable ShippedSensorFile::m_table;

TEST_F(ShippedSensorFile, ListsEveryCodeInOrder) {
  // Asserted and not just expected, because GetAt throws for a code past the end and the loop
  // below would then stop with an exception.
  ASSERT_EQ(m_table.GetSize(), 82);
  for (int code = 0; code < 82; ++code) {
    const TSensorInfo& t = m_table.GetAt(code);
    EXPECT_EQ(t.nIndex, code);
    EXPECT_EQ(t.nId, code);
    EXPECT_EQ(t.strName.find("传感器"), std::string::npos) << code;  // the texts add it
    // Joining the four texts lets one call check them all; a character outside code page 936 in
    // any of them fails the type.
    EXPECT_TRUE(IsCp936Representable(t.strName + t.strText + t.strSymbol + t.strDescription)) << code;
  }
  EXPECT_EQ(m_table.GetAt(0).nInterfaceClass, 0);
  EXPECT_EQ(m_table.GetAt(0).nListed, 0);
}

// Handling tied to a type code relies on the class that the file gives this code, so changing a
// class in the file can break that handling while the file still loads. The reason in each row is
// printed when its check fails.
TEST_F(ShippedSensorFile, SpecialCodesHaveTheClassTheirHandlingNeeds) {
  struct ClassCase {
    int code, cls;
    const char* why;
  };
  const ClassCase cases[] = {
      {2, 4, "photogate events"},
      {3, 2, "echo timing aligns the rows"},
      {26, 2, "echo timing aligns the rows"},
      {9, 1, "analog sound with its level range"},
      {30, 1, "analog AC with its rectified range"},
      {31, 1, "analog AC with its rectified range"},
      {25, 1, "analog beats"},
      {21, 3, "CO2 in extended packets"},
      {24, 3, "humidity in extended packets"},
      {23, 1, "analog transmittance"},
      {18, 1, "analog conductivity"},
      {19, 1, "analog temperature"},
      {10, 6, "double-slit window"},
      {16, 6, "Geiger counter window"},
      {56, 6, "spirometer window"},
      {49, 4, "contact plate as photogate"},
      {40, 4, "timer beside a grating photogate"},
      {29, 1, "timer channel, words dropped"},
  };
  for (const ClassCase& c : cases)
    EXPECT_EQ(m_table.GetAt(c.code).nInterfaceClass, c.cls) << c.code << ": " << c.why;
}

TEST_F(ShippedSensorFile, SpecialCodesHaveTheRangesTheirHandlingNeeds) {
  // Photogate: timing in seconds, counting on range 1.
  const TSensorInfo& gate = m_table.GetAt(2);
  EXPECT_GE(gate.nRangeCount, 2);
  EXPECT_EQ(gate.ranges[0].strUnit, "s");
  // Range 1 scales by a millionth: a raw 3000000 gives 3.0.
  EXPECT_EQ(gate.ConvertRaw(1, 3e6), 3.0);
  // Sound: the level range receives the mean of |raw - 2048| (0 to 2048).
  const TSensorInfo& sound = m_table.GetAt(9);
  EXPECT_GE(sound.nRangeCount, 2);
  // Compares just the two ends, so the level range may have any formula that gives more for the
  // loudest mean than for silence.
  EXPECT_LT(sound.ConvertRaw(1, 0), sound.ConvertRaw(1, 2048));
  // AC quantities: the rectified mean on range 2 gives the effective value;
  // a full-scale sine has the mean 2 x 2048 / pi.
  for (int code : {30, 31}) {
    const TSensorInfo& ac = m_table.GetAt(code);
    EXPECT_GE(ac.nRangeCount, 3) << code;
    EXPECT_EQ(ac.ConvertRaw(2, 0), 0.0) << code;
    // The mean 2 * 2048 / pi is about 1303.8, and the formula of range 2 must turn it into the
    // range's maximum to within 0.01.
    EXPECT_NEAR(ac.ConvertRaw(2, 2 * 2048 / M_PI), ac.ranges[2].dMax, 0.01) << code;
  }
  // Heart rate: range 0 counts beats (maximum above 101), range 1 does not.
  const TSensorInfo& heart = m_table.GetAt(25);
  // The two maxima have to lie on different sides of 101, because that value decides whether a
  // range counts beats; changing either maximum across it changes how the range is handled.
  EXPECT_GT(heart.ranges[0].dMax, 101.0);
  EXPECT_LE(heart.ranges[1].dMax, 101.0);
  EXPECT_LE(heart.fMinRate, 1.0f);
  EXPECT_GE(heart.fMaxRate, 200.0f);
  // CO2: the learnt zero works in ppm, so the reading is the packet's value.
  EXPECT_EQ(m_table.GetAt(21).ranges[0].strFormula, "@var");
  EXPECT_EQ(m_table.GetAt(21).ConvertRaw(0, 450), 450.0);
  // Echo timing: the raw reading is the sound path in millimetres.
  EXPECT_DOUBLE_EQ(m_table.GetAt(3).ConvertRaw(0, 2000), 1.0);   // there and back
  EXPECT_DOUBLE_EQ(m_table.GetAt(26).ConvertRaw(0, 2000), 2.0);  // one way
  // Spirometer: below the recording's start level at rest.
  EXPECT_LT(m_table.GetAt(56).ConvertRaw(0, 2048), 0.01);
  EXPECT_GT(m_table.GetAt(56).ConvertRaw(0, 4095), 0.01);
  // Conductivity and the calibrated types offer their standards.
  for (int code : {4, 6, 18, 23}) EXPECT_EQ(m_table.GetAt(code).ranges[0].nCalibKind, 2) << code;
  for (int code : {7, 17, 19}) EXPECT_EQ(m_table.GetAt(code).ranges[0].nCalibKind, 1) << code;
  // The special windows' types stand alone.
  for (int code : {10, 16, 56}) EXPECT_LT(m_table.GetAt(code).fMinRate, 0.0f) << code;
  // The Boyle's-law experiment proposes its hand-entered volume.
  EXPECT_EQ(m_table.GetAt(7).manual.nCount, 1);
  EXPECT_EQ(m_table.GetAt(7).manual.columns[0].strSymbol, "V");
}

TEST_F(ShippedSensorFile, RatesAndRangesFitTheSamplingRules) {
  for (int code = 1; code <= 81; ++code) {
    const TSensorInfo& t = m_table.GetAt(code);
    SCOPED_TRACE(code);
    // A row below 0 means that the value is not in the sampling tables. Both rows are asserted
    // because the point count below is computed from them.
    const int rateRow = FindRateRow(t.fDefaultRate);
    const int timeRow = FindTimeRow(t.dDefaultSpan);
    ASSERT_GE(rateRow, 0);
    ASSERT_GE(timeRow, 0);
    EXPECT_LE(GetSampleCount(rateRow, timeRow, TRUE), kMaxSamplePoints);
    // A negative minimum marks the types that stand alone, and they skip these checks. The strict
    // test inside rules out 0, so a minimum is either negative or a real rate from the table.
    if (t.fMinRate >= 0.0f) {
      EXPECT_GT(t.fMinRate, 0.0f);
      EXPECT_GE(FindRateRow(t.fMinRate), 0);
      EXPECT_GE(t.fDefaultRate, t.fMinRate);
    }
    EXPECT_GE(FindRateRow(t.fMaxRate), 0);
    EXPECT_LE(t.fDefaultRate, t.fMaxRate);
    if (t.nListed) {
      EXPECT_GE(t.nRangeCount, 1);
    }
    // Indexes by the number of used ranges, which reaches each of them just as long as the shipped
    // file leaves no unused range in between.
    for (int r = 0; r < t.nRangeCount; ++r) {
      const TSensorRange& range = t.ranges[r];
      EXPECT_LT(range.dMin, range.dMax) << r;
      if (code == 2 || code == 24 || code == 40) continue;  // converted by code
      // Tries both ends of the 12-bit span, the value next to zero and the middle, where a
      // division or logarithm in a formula would most likely fail.
      for (double raw : {0.0, 1.0, 2048.0, 4095.0})
        EXPECT_TRUE(std::isfinite(t.ConvertRaw(r, raw))) << r << " " << raw;
    }
  }
}

TEST_F(ShippedSensorFile, EveryRealCodeHasAPicture) {
  // Fills in the picture paths of the shared table; FreeBitmaps at the end clears them again for
  // the other tests of the suite.
  m_table.LoadBitmapsFrom(VANTREL_SOURCE_DIR);
  EXPECT_EQ(m_table.GetAt(0).strPicture, "");
  for (int code = 1; code <= 81; ++code) {
    const std::string& path = m_table.GetAt(code).strPicture;
    ASSERT_FALSE(path.empty()) << code;
    std::ifstream in(path, std::ios::binary);
    // Zeroed first, so a missing or short file fails the comparisons instead of leaving them to
    // stray bytes.
    unsigned char header[30] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    // A bitmap header stores its numbers low byte first, so bytes 18 and 19 give the low half of
    // the width: 48 is 0x30 followed by 0x00.
    EXPECT_EQ(header[18] | header[19] << 8, 48) << code;  // width
    EXPECT_EQ(header[22] | header[23] << 8, 48) << code;  // height
    EXPECT_EQ(header[28], 24) << code;                    // bits per pixel
  }
  m_table.FreeBitmaps();
  EXPECT_EQ(m_table.GetAt(12).strPicture, "");
}

// ---------------------------------------------------------------------------
// The English sensor-type file: the Chinese file's lines with the texts
// translated and nothing else changed.

std::string SensorFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps empty parts, the last one included: n separators give n + 1 parts. Empty fields therefore
// hold their place, and a final line end adds one empty line, which both files must then have.
std::vector<std::string> SplitSensorText(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// A text of the Chinese script (or its full-width forms); the unit
// symbols both files share (℃, μ, Ω, °, ±) are none.
bool HasChineseScript(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the mask keeps its payload bits: 0x1F, 0x0F or 0x07 for
    // two, three or four bytes. For E5 8A 9B this gives 5, then 0x14A, then 0x529B, which lies in
    // the tested span. The input is taken to be valid UTF-8.
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = length == 1 ? c : c & (0x3F >> (length - 1));
    // The bound on the text's size stops a character cut off at the end from reading past the
    // string.
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    // The first span starts above the shared symbols, ℃ being 0x2103, and takes in Chinese
    // punctuation as well as the characters themselves.
    if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF))
      return true;
    i += static_cast<std::size_t>(length);
  }
  return false;
}

const std::string kSensorSettingsDir = std::string(VANTREL_SOURCE_DIR) + "/resource/settings/";

// Field by field: the texts (name, second line, description, a range's
// name, a Chinese label or unit, a hand column's title) may differ, every
// other field is the Chinese file's own.
TEST(EnglishSensorFile, AgreesWithTheChineseFileInAllButItsTexts) {
  const std::string zh = SensorFileBytes(kSensorSettingsDir + "sensors.kcfg");
  const std::string en = SensorFileBytes(kSensorSettingsDir + "sensors_en.kcfg");
  const std::string bom = "\xEF\xBB\xBF";
  ASSERT_EQ(zh.substr(0, 3), bom);
  ASSERT_EQ(en.substr(0, 3), bom);
  EXPECT_EQ(en.find('\''), std::string::npos);  // the tokenizer's quote
  EXPECT_FALSE(HasChineseScript(en));
  const std::vector<std::string> zhLines = SplitSensorText(zh.substr(3), "\r\n");
  const std::vector<std::string> enLines = SplitSensorText(en.substr(3), "\r\n");
  // The size checks here and per line are asserted, because the loops index both files with the
  // Chinese file's counts.
  ASSERT_EQ(enLines.size(), zhLines.size());
  for (std::size_t n = 0; n < zhLines.size(); ++n) {
    SCOPED_TRACE("line " + std::to_string(n + 1));
    const std::vector<std::string> z = SplitSensorText(zhLines[n], "\t");
    const std::vector<std::string> e = SplitSensorText(enLines[n], "\t");
    ASSERT_EQ(e.size(), z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
      SCOPED_TRACE("field " + std::to_string(i + 1));
      const std::size_t f = i + 1;
      // Of the free texts just the presence is compared: a text that is empty in one file must be
      // empty in the other, and the name in field 3 may not be empty at all.
      if (f == 3 || f == 5 || f == 7) {
        EXPECT_EQ(e[i].empty(), z[i].empty());
        EXPECT_FALSE(f == 3 && e[i].empty());
        continue;
      }
      const bool rangeField = f >= 11 && f <= 38;
      // Fields 11 to 38 are four ranges of seven fields. Field 23 gives (23 - 11) % 7 = 5, the
      // unit of the second range. The value 99 keeps fields outside the ranges from matching any
      // of the branches on `sub`.
      const std::size_t sub = rangeField ? (f - 11) % 7 : 99;
      if (sub == 0) {  // a: name(label)
        ASSERT_EQ(e[i].empty(), z[i].empty());
        if (z[i].empty()) continue;
        // Name and label are judged apart, split at the first '('. A part without Chinese must be
        // the same in both files, so "±20V(0.01V)" may not change at all, while a Chinese name
        // before a numeric label leaves the label fixed.
        const std::size_t zp = z[i].find('('), ep = e[i].find('(');
        ASSERT_NE(zp, std::string::npos);
        ASSERT_NE(ep, std::string::npos);
        EXPECT_EQ(e[i].back(), ')');
        if (!HasChineseScript(z[i].substr(0, zp))) EXPECT_EQ(e[i].substr(0, ep), z[i].substr(0, zp));
        if (!HasChineseScript(z[i].substr(zp))) EXPECT_EQ(e[i].substr(ep), z[i].substr(zp));
      } else if (sub == 5 && HasChineseScript(z[i])) {  // f: a Chinese unit
        EXPECT_FALSE(e[i].empty());
      } else if (f == 43 && !z[i].empty()) {  // count, then title,symbol,unit
        const std::vector<std::string> zc = SplitSensorText(z[i], ","), ec = SplitSensorText(e[i], ",");
        ASSERT_EQ(ec.size(), zc.size());
        for (std::size_t k = 0; k < zc.size(); ++k)
          if (k % 3 != 1) EXPECT_EQ(ec[k], zc[k]) << k;
      } else {
        EXPECT_EQ(e[i], z[i]);
      }
    }
  }
}

// Read through the table as the program reads it: the same records in
// everything but the texts, and the texts English.
TEST(EnglishSensorFile, LoadsTheSameRecordsWithEnglishTexts) {
  CSensorInfoTable zh, en;
  ASSERT_TRUE(zh.LoadFile(kSensorSettingsDir + "sensors.kcfg"));
  ASSERT_TRUE(en.LoadFile(kSensorSettingsDir + "sensors_en.kcfg"));
  ASSERT_EQ(en.GetSize(), zh.GetSize());
  for (int code = 0; code < zh.GetSize(); ++code) {
    SCOPED_TRACE(code);
    const TSensorInfo& z = zh.GetAt(code);
    const TSensorInfo& e = en.GetAt(code);
    EXPECT_EQ(e.nId, z.nId);
    EXPECT_EQ(e.nListed, z.nListed);
    EXPECT_EQ(e.nInterfaceClass, z.nInterfaceClass);
    EXPECT_EQ(e.nSmoothing, z.nSmoothing);
    EXPECT_EQ(e.nSubjects, z.nSubjects);
    EXPECT_EQ(e.strSymbol, z.strSymbol);
    EXPECT_EQ(e.fDefaultRate, z.fDefaultRate);
    EXPECT_EQ(e.fMinRate, z.fMinRate);
    EXPECT_EQ(e.fMaxRate, z.fMaxRate);
    EXPECT_EQ(e.dDefaultSpan, z.dDefaultSpan);
    EXPECT_EQ(e.nNoManual, z.nNoManual);
    // The counts here and for the ranges are asserted because the loops below use the Chinese
    // record's count to index the English one.
    ASSERT_EQ(e.manual.nCount, z.manual.nCount);
    for (int m = 0; m < z.manual.nCount; ++m) {
      EXPECT_EQ(e.manual.columns[m].strSymbol, z.manual.columns[m].strSymbol);
      EXPECT_EQ(e.manual.columns[m].strUnit, z.manual.columns[m].strUnit);
      EXPECT_FALSE(e.manual.columns[m].strTitle.empty());
    }
    ASSERT_EQ(e.nRangeCount, z.nRangeCount);
    for (int r = 0; r < z.nRangeCount; ++r) {
      const TSensorRange& zr = z.ranges[r];
      const TSensorRange& er = e.ranges[r];
      EXPECT_EQ(er.strCalibration, zr.strCalibration) << r;
      EXPECT_EQ(er.nCalibKind, zr.nCalibKind) << r;
      EXPECT_EQ(er.dMin, zr.dMin) << r;
      EXPECT_EQ(er.dMax, zr.dMax) << r;
      EXPECT_EQ(er.nDecimals, zr.nDecimals) << r;
      EXPECT_EQ(er.strFormula, zr.strFormula) << r;
      EXPECT_FALSE(er.strName.empty()) << r;
      // Exact equality is right here: equal formulas computed on equal readings must give the same
      // double, with no rounding to allow for.
      for (double raw : {0.0, 1000.0, 4095.0}) EXPECT_EQ(e.ConvertRaw(r, raw), z.ConvertRaw(r, raw)) << r;
    }
    // The messages that name a type add the word themselves.
    std::string lower = e.strName;
    // Lowercased so that "Sensor" and "sensor" are both found; the cast to unsigned char is needed
    // because tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("sensor"), std::string::npos) << e.strName;
    EXPECT_TRUE(IsCp936Representable(e.strName + e.strText + e.strDescription + e.ranges[0].strUnit));
  }
  // The comparisons above accept any non-empty English text, so a name standing at the wrong type
  // would pass them. These few types pin the actual words, and the lines after the loop do so for
  // a second range and a hand-entered column.
  const struct {
    int code;
    const char *name, *description, *range, *unit;
  } cases[] = {
      {4, "Force", "Force", "±10N", "N"},
      {1, "Voltage", "Voltage", "±20V", "V"},
      {2, "Photogate", "Blocking time", "Timing", "s"},
      {16, "Geiger counter", "Counts", "Counting", "counts"},
      {25, "Heart rate", "Heart rate", "Heart rate", "1/min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(en.GetAt(c.code).strName, c.name);
    EXPECT_EQ(en.GetAt(c.code).strDescription, c.description);
    EXPECT_EQ(en.GetAt(c.code).ranges[0].strName, c.range);
    EXPECT_EQ(en.GetAt(c.code).ranges[0].strUnit, c.unit);
  }
  EXPECT_EQ(en.GetAt(2).ranges[1].strUnit, "counts");
  EXPECT_EQ(en.GetAt(2).ranges[1].strLabel, "1 count");
  EXPECT_EQ(en.GetAt(7).manual.columns[0].strTitle, "Volume");
}

}  // namespace
