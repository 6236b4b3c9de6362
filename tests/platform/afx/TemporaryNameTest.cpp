#include "platform/afx/TemporaryName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The temporary name of a save fits the folder's limit (255 bytes here)
// whatever the target's name, cut only where it must be and never inside
// a character.
TEST(TemporaryNameTest, TheTemporaryNameFitsWhateverTheTargetsName) {
  const std::string folder = testing::TempDir();
  EXPECT_EQ(TemporaryNamePrefix(folder, "doc.kavo", 6), ".doc.kavo.");
  const std::string fits(247, 'a');  // 1 + 247 + 1 + 6 = 255
  EXPECT_EQ(TemporaryNamePrefix(folder, fits, 6), "." + fits + ".");
  EXPECT_EQ(TemporaryNamePrefix(folder, fits + "b", 6), "." + fits + ".");
  EXPECT_EQ(TemporaryNamePrefix(folder, std::string(255, 'c'), 10), "." + std::string(243, 'c') + ".");
  // "实" is three bytes: 82 of them (246 bytes) and the start of another
  // would fit; the cut takes the 82.
  std::string cjk;
  for (int i = 0; i < 85; ++i) cjk += "实";
  const std::string cut = TemporaryNamePrefix(folder, cjk, 6);
  EXPECT_EQ(cut, "." + cjk.substr(0, 246) + ".");
  EXPECT_LE(cut.size() + 6, 255u);
}

}  // namespace
