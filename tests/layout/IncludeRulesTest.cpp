// The include direction of the source tree, read from the sources
// themselves: data/ includes nothing of acquisition/ and of pages/ only the
// leaf fit/, which calls nothing but platform/ and the string table;
// platform/ includes nothing of the program; window-free code includes no
// wxWidgets; the ground of app/ (base/) stands on platform/ alone, and
// the window-free code of data/, acquisition/ and pages/ reaches nothing of
// the roof (app/ outside base/). The last two are checked on what a
// file includes through its includes too, so a header of an allowed folder
// cannot carry the roof in; a small fixture tree (layout/fixture/) shows
// that check failing. A new include against these rules fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include "vantrel_source_dir.h"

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

// Every include of the .h and .cpp files below the folder of a tree (the
// source tree unless another is given).
std::vector<TInclude> IncludesUnder(const std::string& folder, const fs::path& tree = SourceDir()) {
  std::vector<TInclude> out;
  const fs::path root = tree / folder;
  if (!fs::exists(root)) return out;
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
    const std::string rel = fs::relative(entry.path(), tree).generic_string();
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

bool IsRoof(const std::string& rel) {
  return StartsWith(rel, "app/") && !StartsWith(rel, "base/");
}

// The include graph of a tree: each file's quoted includes, found from the
// tree's root or, failing that, beside the including file. Includes that
// name no file of the tree (system and library headers) end there.
class CIncludeGraph {
 public:
  explicit CIncludeGraph(fs::path tree) : m_tree(std::move(tree)) {}

  // Every file of the tree `file` reaches through its includes, each with
  // the chain that reaches it ("a.h -> b.h -> c.h").
  std::map<std::string, std::string> Closure(const std::string& file) {
    std::map<std::string, std::string> reached;
    std::vector<std::pair<std::string, std::string>> todo = {{file, file}};
    while (!todo.empty()) {
      auto [current, chain] = todo.back();
      todo.pop_back();
      for (const std::string& next : DirectIncludes(current)) {
        if (reached.count(next) != 0 || next == file) continue;
        const std::string path = chain + " -> " + next;
        reached[next] = path;
        todo.push_back({next, path});
      }
    }
    return reached;
  }

 private:
  const std::vector<std::string>& DirectIncludes(const std::string& file) {
    auto found = m_direct.find(file);
    if (found != m_direct.end()) return found->second;
    std::vector<std::string>& out = m_direct[file];
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::ifstream in(m_tree / file);
    std::string text;
    std::smatch m;
    const fs::path dir = fs::path(file).parent_path();
    while (std::getline(in, text)) {
      if (!std::regex_search(text, m, kInclude)) continue;
      const std::string target = m[1].str();
      if (fs::is_regular_file(m_tree / target)) {
        out.push_back(fs::path(target).lexically_normal().generic_string());
      } else if (fs::is_regular_file(m_tree / dir / target)) {
        out.push_back((dir / target).lexically_normal().generic_string());
      }
    }
    return out;
  }

  fs::path m_tree;
  std::map<std::string, std::vector<std::string>> m_direct;
};

// The window-free files below `folder` of a tree.
std::vector<std::string> WindowFreeFilesUnder(const std::string& folder, const fs::path& tree) {
  std::set<std::string> files;
  for (const TInclude& inc : IncludesUnder(folder, tree))
    if (!IsUnderWindowFolder(inc.file)) files.insert(inc.file);
  return {files.begin(), files.end()};
}

// Chains from a window-free file of data/, acquisition/ or pages/ to a file
// of the roof.
std::vector<std::string> RoofReachedFromTheSubsystems(const fs::path& tree) {
  std::vector<std::string> out;
  CIncludeGraph graph(tree);
  for (const char* folder : {"data", "acquisition", "pages"}) {
    for (const std::string& file : WindowFreeFilesUnder(folder, tree)) {
      for (const auto& [target, chain] : graph.Closure(file))
        if (IsRoof(target)) out.push_back(chain);
    }
  }
  return out;
}

// Chains from a file of base/ to a file outside base/ and platform/.
std::vector<std::string> GroundReachingUp(const fs::path& tree) {
  std::vector<std::string> out;
  CIncludeGraph graph(tree);
  for (const std::string& file : WindowFreeFilesUnder("base", tree)) {
    for (const auto& [target, chain] : graph.Closure(file))
      if (!StartsWith(target, "base/") && !StartsWith(target, "platform/") &&
          !StartsWith(target, "resources/strings/"))
        out.push_back(chain);
  }
  return out;
}

fs::path FixtureTree() { return SourceDir() / "tests/layout/fixture"; }

TEST(IncludeRules, TheTreeIsWhereTheRulesLook) {
  for (const char* folder : {"app", "data", "acquisition", "fit", "platform/afx"})
    EXPECT_FALSE(IncludesUnder(folder).empty()) << folder;
}

TEST(IncludeRules, DataIncludesNoAcquisitionAndOfPagesOnlyTheFits) {
  for (const TInclude& inc : IncludesUnder("data")) {
    if (inc.angled || IsUnderWindowFolder(inc.file)) continue;
    EXPECT_FALSE(StartsWith(inc.target, "acquisition/")) << Where(inc);
    if (StartsWith(inc.target, "pages/")) {
      EXPECT_TRUE(StartsWith(inc.target, "fit/")) << Where(inc);
    }
  }
}

TEST(IncludeRules, FitsCallOnlyThePlatformAndTheStringTable) {
  for (const TInclude& inc : IncludesUnder("fit")) {
    if (inc.angled) continue;
    const bool allowed = StartsWith(inc.target, "platform/") ||
                         StartsWith(inc.target, "fit/") ||
                         inc.target == "base/StringTable.h" || inc.target == "base/StringIds.h";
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

TEST(IncludeRules, TheGroundIncludesOnlyThePlatform) {
  // The compiled-in Chinese string table is data, not code.
  for (const TInclude& inc : IncludesUnder("base")) {
    if (inc.angled) continue;
    EXPECT_TRUE(StartsWith(inc.target, "base/") || StartsWith(inc.target, "platform/") ||
                StartsWith(inc.target, "resources/strings/"))
        << Where(inc);
  }
  for (const std::string& chain : GroundReachingUp(SourceDir())) ADD_FAILURE() << chain;
}

TEST(IncludeRules, TheSubsystemsReachNothingOfTheRoof) {
  for (const std::string& chain : RoofReachedFromTheSubsystems(SourceDir())) ADD_FAILURE() << chain;
}

// The fixture: data/Model.h includes only the ground (base/Ground.h),
// which itself includes the roof (app/Roof.h); pages/Rules.h includes the
// roof directly; acquisition/Clean.h reaches the platform only. A check of
// direct includes would pass data/Model.h.
TEST(IncludeRules, TheTransitiveCheckFindsTheRoofBehindAnAllowedHeader) {
  const fs::path tree = FixtureTree();
  ASSERT_TRUE(fs::is_directory(tree / "data"));
  for (const TInclude& inc : IncludesUnder("data", tree)) EXPECT_FALSE(IsRoof(inc.target)) << Where(inc);
  std::vector<std::string> chains = RoofReachedFromTheSubsystems(tree);
  std::sort(chains.begin(), chains.end());
  EXPECT_EQ(chains, (std::vector<std::string>{
                        "data/Model.h -> base/Ground.h -> app/Roof.h",
                        "pages/Rules.h -> app/Roof.h",
                    }));
  EXPECT_EQ(GroundReachingUp(tree),
            (std::vector<std::string>{"base/Ground.h -> app/Roof.h"}));
}

}  // namespace
