// The include direction of the source tree, read from the sources
// themselves: data/ includes nothing of acquisition/ and of pages/ only the
// leaf pages/fit/, which calls nothing but platform/ and the string table;
// platform/ includes nothing of the program; window-free code includes no
// wxWidgets. A new include against these rules fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TInclude {
  std::string file;  // relative to the source tree
  int line;
  std::string target;
  bool angled;  // <...> rather than "..."
};

const fs::path& SourceDir() {
  static const fs::path dir(VANTREL_SOURCE_DIR);
  return dir;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool IsUnderWindowFolder(const std::string& rel) {
  return rel.find("/gui/") != std::string::npos || StartsWith(rel, "gui/") ||
         rel.find("/main/") != std::string::npos;
}

// Every include of the .h and .cpp files below the folder.
std::vector<TInclude> IncludesUnder(const std::string& folder) {
  std::vector<TInclude> out;
  const fs::path root = SourceDir() / folder;
  if (!fs::exists(root)) return out;
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
    const std::string rel = fs::relative(entry.path(), SourceDir()).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    std::smatch m;
    while (std::getline(in, text)) {
      ++number;
      if (std::regex_search(text, m, kInclude))
        out.push_back({rel, number, m[2].str(), m[1].str() == "<"});
    }
  }
  return out;
}

std::string Where(const TInclude& inc) {
  return inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target;
}

TEST(IncludeRules, TheTreeIsWhereTheRulesLook) {
  for (const char* folder : {"app", "data", "acquisition", "pages/fit", "platform/afx"})
    EXPECT_FALSE(IncludesUnder(folder).empty()) << folder;
}

TEST(IncludeRules, DataIncludesNoAcquisitionAndOfPagesOnlyTheFits) {
  for (const TInclude& inc : IncludesUnder("data")) {
    if (inc.angled || IsUnderWindowFolder(inc.file)) continue;
    EXPECT_FALSE(StartsWith(inc.target, "acquisition/")) << Where(inc);
    if (StartsWith(inc.target, "pages/")) {
      EXPECT_TRUE(StartsWith(inc.target, "pages/fit/")) << Where(inc);
    }
  }
}

TEST(IncludeRules, FitsCallOnlyThePlatformAndTheStringTable) {
  for (const TInclude& inc : IncludesUnder("pages/fit")) {
    if (inc.angled) continue;
    const bool allowed = StartsWith(inc.target, "platform/") ||
                         StartsWith(inc.target, "pages/fit/") ||
                         inc.target == "app/base/StringTable.h" || inc.target == "app/base/StringIds.h";
    EXPECT_TRUE(allowed) << Where(inc);
  }
}

TEST(IncludeRules, PlatformIncludesNothingOfTheProgram) {
  for (const TInclude& inc : IncludesUnder("platform")) {
    if (inc.angled) continue;
    EXPECT_TRUE(StartsWith(inc.target, "platform/")) << Where(inc);
  }
  // The bottom library stands on nothing else.
  for (const TInclude& inc : IncludesUnder("platform/afx")) {
    if (inc.angled) continue;
    EXPECT_TRUE(StartsWith(inc.target, "platform/afx/")) << Where(inc);
  }
}

// The drivers stand on the kit alone; the simulated collector on the kit
// and the drivers' shared definitions, never on the program.
TEST(IncludeRules, DriversAndSimulatorStandOnTheKit) {
  for (const TInclude& inc : IncludesUnder("drivers")) {
    if (inc.angled) continue;
    EXPECT_TRUE(StartsWith(inc.target, "platform/kernel/") ||
                StartsWith(inc.target, "platform/afx/") || StartsWith(inc.target, "drivers/"))
        << Where(inc);
  }
  for (const TInclude& inc : IncludesUnder("sim")) {
    if (inc.angled) continue;
    EXPECT_TRUE(StartsWith(inc.target, "platform/kernel/") ||
                StartsWith(inc.target, "platform/afx/") ||
                StartsWith(inc.target, "drivers/common/") || StartsWith(inc.target, "sim/"))
        << Where(inc);
  }
}

// The chart's panel and renderer are its window part; the rest of the
// chart is window-free.
bool IsWindowFile(const std::string& rel) {
  if (IsUnderWindowFolder(rel)) return true;
  static const char* const kChartWindowFiles[] = {"platform/chart/ChartPanel.",
                                                  "platform/chart/ChartRenderer."};
  for (const char* prefix : kChartWindowFiles)
    if (StartsWith(rel, prefix)) return true;
  return StartsWith(rel, "platform/sheet/");
}

TEST(IncludeRules, WindowFreeCodeIncludesNoWidgets) {
  for (const char* folder : {"app", "data", "acquisition", "pages", "platform", "drivers", "sim"}) {
    for (const TInclude& inc : IncludesUnder(folder)) {
      if (IsWindowFile(inc.file)) continue;
      EXPECT_FALSE(StartsWith(inc.target, "wx/") || inc.target == "wx.h") << Where(inc);
      // Window code of a gui/ folder is not reached from window-free code either.
      EXPECT_EQ(inc.target.find("/gui/"), std::string::npos) << Where(inc);
      EXPECT_FALSE(StartsWith(inc.target, "platform/chart/ChartPanel") ||
                   StartsWith(inc.target, "platform/chart/ChartRenderer"))
          << Where(inc);
    }
  }
}

}  // namespace
