// The string numbers of base/StringIds.h against the tables: each name and
// number once in the header, each number defined exactly once in the
// Chinese table and once in the English files, no number defined twice in
// either table, and no bare number left where the code loads a string.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/TempDir.h"
#include "base/StringTable.h"
#include "vantrel_source_dir.h"

namespace {

namespace fs = std::filesystem;

// The root comes in at compile time, so the tests read the same source tree whatever folder they
// are started from.
const fs::path kSource(VANTREL_SOURCE_DIR);

// A file that cannot be opened gives an empty text rather than an error; callers notice it only
// through what they then fail to find.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Name to number, in header order; a name given twice stays twice.
std::vector<std::pair<std::string, UINT>> HeaderNames() {
  std::vector<std::pair<std::string, UINT>> names;
  // Takes only definitions with a plain decimal number, such as "constexpr UINT IDS_X = 401;". A
  // hexadecimal value or an expression does not match and would stay out of every check built on
  // this list.
  static const std::regex kName(R"(constexpr\s+UINT\s+(IDS_\w+)\s*=\s*(\d+)\s*;)");
  const std::string text = ReadText(kSource / "base/StringIds.h");
  for (std::sregex_iterator it(text.begin(), text.end(), kName), end; it != end; ++it)
    names.emplace_back((*it)[1].str(), static_cast<UINT>(std::stoul((*it)[2].str())));
  return names;
}

// Every number the names stand for: a ..._FIRST / ..._LAST pair is a run.
std::set<UINT> NamedNumbers() {
  // The map keeps one entry per name, the later number winning; repeated names are reported by the
  // header test, which reads the unmerged list.
  std::map<std::string, UINT> byName;
  for (const auto& [name, number] : HeaderNames()) byName[name] = number;
  std::set<UINT> numbers;
  for (const auto& [name, number] : byName) {
    numbers.insert(number);
    const std::string suffix = "_FIRST";
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      // With IDS_X_FIRST = 10 and IDS_X_LAST = 13 the loop adds 10, 11, 12 and 13. A _FIRST
      // without its _LAST counts as a single number.
      auto last = byName.find(name.substr(0, name.size() - suffix.size()) + "_LAST");
      if (last != byName.end())
        for (UINT n = number; n <= last->second; ++n) numbers.insert(n);
    }
  }
  return numbers;
}

std::map<UINT, int> CountChinese() {
  std::map<UINT, int> counts;
  for (UINT n : GetChineseNumbers()) ++counts[n];
  return counts;
}

std::map<UINT, int> CountEnglish() {
  std::map<UINT, int> counts;
  // Counts add up over the files, so a number given in two files reaches 2 just like one given
  // twice in the same file.
  for (const auto& entry : fs::directory_iterator(kSource / "resources/strings")) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("en_") || entry.path().extension() != ".txt") continue;
    std::vector<std::pair<UINT, std::string>> rows;
    // EXPECT, because gtest's ASSERT macros can only be used in functions returning void.
    EXPECT_TRUE(ReadEnglishStrings(entry.path().string(), rows)) << name;
    for (const auto& row : rows) ++counts[row.first];
  }
  return counts;
}

TEST(StringIds, EachNameAndNumberOnceInTheHeader) {
  const auto names = HeaderNames();
  // Without this floor an unread header or a pattern that no longer matches would give an empty
  // list, and the loops below would pass without checking anything.
  ASSERT_GT(names.size(), 40u);
  std::map<std::string, int> nameCount;
  std::map<UINT, std::vector<std::string>> numberNames;
  for (const auto& [name, number] : names) {
    ++nameCount[name];
    numberNames[number].push_back(name);
  }
  for (const auto& [name, count] : nameCount) EXPECT_EQ(count, 1) << name;
  for (const auto& [number, list] : numberNames) EXPECT_EQ(list.size(), 1u) << number << " " << list[0];
}

TEST(StringIds, EveryNamedNumberIsDefinedOnceInEachTable) {
  const std::map<UINT, int> chinese = CountChinese();
  const std::map<UINT, int> english = CountEnglish();
  for (UINT n : NamedNumbers()) {
    // A number the table lacks counts as 0 and fails here like a duplicate; at() alone would throw
    // and end the test at the first gap.
    EXPECT_EQ(chinese.count(n) ? chinese.at(n) : 0, 1) << "Chinese " << n;
    EXPECT_EQ(english.count(n) ? english.at(n) : 0, 1) << "English " << n;
  }
}

TEST(StringIds, NoNumberIsDefinedTwiceInATable) {
  for (const auto& [n, count] : CountChinese()) EXPECT_EQ(count, 1) << "Chinese " << n;
  for (const auto& [n, count] : CountEnglish()) EXPECT_EQ(count, 1) << "English " << n;
  // The English files hold nothing the Chinese table lacks.
  const std::map<UINT, int> chinese = CountChinese();
  for (const auto& [n, count] : CountEnglish()) EXPECT_TRUE(chinese.count(n)) << n;
}

// The duplicate check sees a number given twice in one file.
TEST(StringIds, TheEnglishReaderListsADuplicate) {
  TempDir tmp;
  const fs::path file = tmp / "strings_duplicate.txt";
  {
    // The inner block closes the stream, so the rows are on disk before the reader opens the file.
    std::ofstream out(file, std::ios::binary);
    out << "401\tCurrent\n402\tData column\n401\tNow\n";
  }
  std::vector<std::pair<UINT, std::string>> rows;
  ASSERT_TRUE(ReadEnglishStrings(file.string(), rows));
  fs::remove(file);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, 401u);
  EXPECT_EQ(rows[2].first, 401u);
  EXPECT_EQ(rows[2].second, "Now");
}

TEST(StringIds, TheCodeLoadsStringsByName) {
  // Matches a digit starting the first argument or following one plain word, as in LoadStr(166) or
  // ShowMessage(owner, 166). LoadStr(IDS_X) passes, since its argument starts with a letter.
  static const std::regex kBare(
      R"(\b(LoadStr|HasStr|ShowMessage|TellUser|ProgramPath)\(\s*(\w+\s*,\s*)?\d)");
  static const std::regex kOwnName(R"(constexpr\s+UINT\s+IDS_\w+\s*=)");
  int files = 0;
  for (const char* folder : {"app", "data", "acquisition", "pages", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string rel = fs::relative(entry.path(), kSource).generic_string();
      if (rel == "base/StringIds.h") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        // Cuts a trailing comment, so numbers mentioned there are not reported; without "//"
        // find() gives npos and the whole line stays.
        const std::string code = line.substr(0, line.find("//"));
        EXPECT_FALSE(std::regex_search(code, kBare)) << rel << ":" << number << ": " << line;
        EXPECT_FALSE(std::regex_search(code, kOwnName)) << rel << ":" << number << ": " << line;
      }
    }
  }
  // Guards against a scan that finds hardly any sources and so passes with nothing checked.
  EXPECT_GT(files, 50);
}

}  // namespace
