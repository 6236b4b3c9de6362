#include "platform/afx/SettingsFile.h"

#include <gtest/gtest.h>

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

}  // namespace
