#include "platform/afx/SettingsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/FifoWriter.h"

namespace {

// Two sections sharing a key name: the chart and table files never do,
// so only a table of our own shows that a key is counted per section.
struct TPair {
  LONG a = 0;
  LONG b = 0;
  bool operator==(const TPair&) const = default;
};

TSettingsSetter<TPair> Field(LONG TPair::*field) {
  return [=](const std::string& v, TPair& s) { return SettingsParseWholeNumber(v, 0, 99, s.*field); };
}

const TSettingsTable<TPair> kTable = {
    {"one", {{"size", Field(&TPair::a)}}},
    {"two", {{"size", Field(&TPair::b)}}},
};

TEST(SettingsFile, KeysAreCountedPerSectionAndALaterValueWinsWhenAllowed) {
  struct Case {
    const char* text;
    bool eachKeyOnce;
    bool ok;
    TPair expected;  // when ok
    const char* error;
  };
  const Case cases[] = {
      {"[one]\nsize = 1\n[two]\nsize = 2\n", true, true, {1, 2}, ""},
      {"[one]\nsize = 1\n[two]\nsize = 2\n[ONE]\nsize = 3\n", true, false, {}, "line 6: \"size\" is given twice"},
      {"[one]\nsize = 1\nsize = 3\n[two]\nsize = 2\n", false, true, {3, 2}, ""},
      // A fault after good lines leaves nothing of them behind.
      {"[one]\nsize = 1\n[two]\nsize = 100\n", false, false, {}, "line 4: size: expected a whole number from 0 to 99"},
  };
  const TPair before{7, 8};
  for (const Case& c : cases) {
    TPair settings = before;
    std::string error = "stale";
    EXPECT_EQ(ReadSettingsInto(c.text, kTable, c.eachKeyOnce, settings, error), c.ok ? TRUE : FALSE) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(settings, c.ok ? c.expected : before) << c.text;
  }
}

// The file layer reads only a regular file: a FIFO under the file's name is
// refused at once (it would have waited for a writer), as is a folder.
TEST(SettingsFile, OnlyARegularFileIsRead) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-settings-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/good.kcfg") << "[one]\nsize = 4\n";
  testfifo::CFifoWriter fifo(dir + "/fifo.kcfg", "[one]\nsize = 5\n");
  ASSERT_TRUE(fifo.IsMade());
  struct Case {
    std::string path;
    bool ok;
    std::string error;
  };
  const Case cases[] = {
      {dir + "/good.kcfg", true, ""},
      {dir + "/fifo.kcfg", false, "cannot open \"" + dir + "/fifo.kcfg\": not a regular file"},
      {dir, false, "cannot open \"" + dir + "\": " + std::strerror(EISDIR)},
      {dir + "\\none.kcfg", false, "cannot open \"" + dir + "/none.kcfg\": " + std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    TPair settings;
    std::string error;
    const BOOL ok = LoadSettingsFile(
        c.path,
        [&](const std::string& text, std::string& reason) {
          return ReadSettingsInto(text, kTable, true, settings, reason);
        },
        error);
    EXPECT_EQ(ok, c.ok ? TRUE : FALSE) << c.path;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(settings.a, c.ok ? 4 : 0) << c.path;
  }
  EXPECT_FALSE(fifo.WasOpenedToRead());
  std::filesystem::remove_all(dir);
}

}  // namespace
