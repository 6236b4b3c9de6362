// The include direction of the source tree, read from the sources
// themselves. The folders stand in one order, platform/ -> base/ -> fit/
// and widgets/ -> data/ -> acquisition/ -> pages/ -> app/, and a folder
// reaches only the folders before it: base/ the platform alone, fit/ the
// platform and base/, widgets/ the platform and base/ (and wxWidgets in its
// window files), data/, acquisition/ and pages/ nothing of the roof app/.
// Each rule is checked on everything a file reaches through its includes,
// so a header of an allowed folder cannot carry a later folder in; a small
// fixture tree (layout/fixture/) shows the check failing. Besides: the
// platform includes nothing of the program, the drivers and the simulated
// collector stand on the kit, and window-free code includes no wxWidgets.
// A new include against these rules fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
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

// Every .h and .cpp file below `folder` of a tree, window files included.
std::vector<std::string> FilesUnder(const std::string& folder, const fs::path& tree) {
  std::vector<std::string> files;
  const fs::path root = tree / folder;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(fs::relative(entry.path(), tree).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One folder of the direction and the folders its files may reach, itself
// included. platform/ here means all of it: what a folder may take of the
// platform is the platform's own affair (the platform's tests below).
struct TFolderRule {
  const char* folder;
  std::vector<std::string> reaches;
};

void PrintTo(const TFolderRule& rule, std::ostream* os) { *os << rule.folder; }

// Each folder may reach those before it in the direction. The compiled-in
// Chinese string table (resources/strings/) is data of the ground, not code.
const std::vector<TFolderRule>& FolderRules() {
  static const std::vector<TFolderRule> kRules = [] {
    const std::vector<std::string> ground = {"platform/", "base/", "resources/strings/"};
    std::vector<std::string> fit = ground, widgets = ground;
    fit.push_back("fit/");
    widgets.push_back("widgets/");
    std::vector<std::string> data = fit;
    data.insert(data.end(), {"widgets/", "data/"});
    // The collector drivers' shared definitions (their interface GUID) are
    // acquisition's, which opens the collectors.
    std::vector<std::string> acquisition = data;
    acquisition.insert(acquisition.end(), {"drivers/", "acquisition/"});
    std::vector<std::string> pages = acquisition;
    pages.push_back("pages/");
    return std::vector<TFolderRule>{{"base", ground}, {"fit", fit},
                                    {"widgets", widgets}, {"data", data},
                                    {"acquisition", acquisition}, {"pages", pages}};
  }();
  return kRules;
}

bool MayReach(const TFolderRule& rule, const std::string& file) {
  return std::any_of(rule.reaches.begin(), rule.reaches.end(),
                     [&](const std::string& prefix) { return StartsWith(file, prefix); });
}

// Chains from a file of the rule's folder to a file of the tree outside
// the folders it may reach ("a.h -> b.h -> c.h"), each ending at the first
// such file: what that file includes in turn is not listed again.
std::vector<std::string> ChainsAgainst(const TFolderRule& rule, const fs::path& tree) {
  std::vector<std::string> out;
  CIncludeGraph graph(tree);
  for (const std::string& file : FilesUnder(rule.folder, tree)) {
    for (const auto& [target, chain] : graph.Closure(file)) {
      if (MayReach(rule, target)) continue;
      // The files between the first and the last of the chain.
      bool throughAllowed = true;
      std::size_t from = chain.find(" -> ");
      while (throughAllowed && from != std::string::npos) {
        const std::size_t to = chain.find(" -> ", from + 4);
        if (to == std::string::npos) break;
        throughAllowed = MayReach(rule, chain.substr(from + 4, to - from - 4));
        from = to;
      }
      if (throughAllowed) out.push_back(chain);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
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

// What a window-free file of the folders includes against the rule that
// window-free code includes no wxWidgets: the toolkit itself, window code
// of a gui/ folder, the chart's panel and renderer.
std::vector<std::string> WindowIncludesOfWindowFreeCode(const fs::path& tree) {
  std::vector<std::string> out;
  for (const char* folder : {"base", "fit", "widgets", "app", "data", "acquisition", "pages", "platform",
                             "drivers", "sim"}) {
    for (const TInclude& inc : IncludesUnder(folder, tree)) {
      if (IsWindowFile(inc.file)) continue;
      if (StartsWith(inc.target, "wx/") || inc.target == "wx.h" ||
          inc.target.find("/gui/") != std::string::npos ||
          StartsWith(inc.target, "platform/chart/ChartPanel") ||
          StartsWith(inc.target, "platform/chart/ChartRenderer"))
        out.push_back(Where(inc));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

fs::path FixtureTree() { return SourceDir() / "tests/layout/fixture"; }

TEST(IncludeRules, TheTreeIsWhereTheRulesLook) {
  for (const char* folder : {"base", "fit", "widgets", "widgets/gui", "app", "data", "acquisition",
                             "pages", "platform/afx"})
    EXPECT_FALSE(IncludesUnder(folder).empty()) << folder;
}

// Each folder of the direction on its own, each file's include closure.
class FolderDirection : public testing::TestWithParam<TFolderRule> {};

TEST_P(FolderDirection, ReachesOnlyTheFoldersBeforeIt) {
  for (const std::string& chain : ChainsAgainst(GetParam(), SourceDir())) ADD_FAILURE() << chain;
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderDirection, testing::ValuesIn(FolderRules()),
                         [](const testing::TestParamInfo<TFolderRule>& info) {
                           return std::string(info.param.folder);
                         });

// The fits take of the ground only the string table.
TEST(IncludeRules, FitsCallOnlyThePlatformAndTheStringTable) {
  for (const TInclude& inc : IncludesUnder("fit")) {
    if (inc.angled) continue;
    const bool allowed = StartsWith(inc.target, "platform/") || StartsWith(inc.target, "fit/") ||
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

TEST(IncludeRules, WindowFreeCodeIncludesNoWidgets) {
  for (const std::string& where : WindowIncludesOfWindowFreeCode(SourceDir())) ADD_FAILURE() << where;
}

// The fixture breaks the direction in each way a folder can: base/Ground.h
// includes the roof, so data/Model.h, which includes only the ground, reaches
// it too (a check of direct includes would pass data/Model.h); fit/Solver.h
// includes a widget's rules; widgets/Rules.h, window-free, includes the
// toolkit, while the window file widgets/gui/Combo.h may; pages/Rules.h
// includes the roof directly; acquisition/Clean.h reaches the platform only,
// through a header beside it.
TEST(IncludeRules, TheFixtureBreaksTheDirection) {
  const fs::path tree = FixtureTree();
  ASSERT_TRUE(fs::is_directory(tree / "data"));
  std::map<std::string, std::vector<std::string>> chains;
  for (const TFolderRule& rule : FolderRules()) {
    std::vector<std::string> found = ChainsAgainst(rule, tree);
    if (!found.empty()) chains[rule.folder] = found;
  }
  const std::map<std::string, std::vector<std::string>> expected = {
      {"base", {"base/Ground.h -> app/Roof.h"}},
      {"fit", {"fit/Solver.h -> widgets/Rules.h"}},
      {"data", {"data/Model.h -> base/Ground.h -> app/Roof.h"}},
      {"pages", {"pages/Rules.h -> app/Roof.h"}},
  };
  EXPECT_EQ(chains, expected);
  EXPECT_EQ(WindowIncludesOfWindowFreeCode(tree),
            (std::vector<std::string>{"widgets/Rules.h:3 includes wx/colour.h"}));
}

}  // namespace
