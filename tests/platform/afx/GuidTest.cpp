/*
 * Checks that a GUID keeps its value through its byte and text forms, and that generated ones are
 * well formed. One sample with distinct bytes in each field serves the byte and text tests, so a
 * swapped byte shows.
 */
#include "platform/afx/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

GUID Sample() {
  GUID g;
  g.Data1 = 0x5EF97154;
  g.Data2 = 0xC8AA;
  g.Data3 = 0x4E6E;
  const BYTE d4[8] = {0xB9, 0x4D, 0x16, 0x97, 0xCE, 0x0C, 0xD2, 0x32};
  std::copy(d4, d4 + 8, g.Data4);
  return g;
}

TEST(Guid, BytesInWindowsMemoryOrder) {
  // The three integer fields are laid out low byte first, so 0x5EF97154 becomes 54 71 F9 5E, while
  // the eight Data4 bytes keep their order.
  const std::array<BYTE, 16> expected{0x54, 0x71, 0xF9, 0x5E, 0xAA, 0xC8, 0x6E, 0x4E,
                                      0xB9, 0x4D, 0x16, 0x97, 0xCE, 0x0C, 0xD2, 0x32};
  EXPECT_EQ(Sample().ToBytes(), expected);
  EXPECT_EQ(GUID::FromBytes(expected.data()), Sample());
}

TEST(Guid, TextForm) {
  EXPECT_EQ(Sample().ToString(), "{5EF97154-C8AA-4E6E-B94D-1697CE0CD232}");
  EXPECT_EQ(GUID().ToString(), "{00000000-0000-0000-0000-000000000000}");
  for (const char* text : {"{5EF97154-C8AA-4E6E-B94D-1697CE0CD232}",
                           "5ef97154-c8aa-4e6e-b94d-1697ce0cd232"}) {
    GUID g;
    ASSERT_TRUE(GUID::FromString(text, g)) << text;
    EXPECT_EQ(g, Sample()) << text;
  }
  // In turn: a digit short, no hyphens, an unclosed brace, a plus for a hyphen, a non-hex letter,
  // a digit too many.
  for (const char* bad : {"", "{5EF97154-C8AA-4E6E-B94D-1697CE0CD23}", "5EF97154C8AA4E6EB94D1697CE0CD232",
                          "{5EF97154-C8AA-4E6E-B94D-1697CE0CD232", "5EF97154-C8AA-4E6E-B94D+1697CE0CD232",
                          "5EF97154-C8AA-4E6E-B94D-1697CE0CD23G", "{5EF97154-C8AA-4E6E-B94D-1697CE0CD2321}"}) {
    GUID g = Sample();
    EXPECT_FALSE(GUID::FromString(bad, g)) << bad;
    EXPECT_EQ(g, Sample()) << "left unchanged: " << bad;
  }
}

TEST(Guid, NewGuidsAreRandomVersion4) {
  std::set<GUID> seen;
  for (int i = 0; i < 100; ++i) {
    GUID g = NewGuid();
    EXPECT_FALSE(g.IsNull());
    // The top four bits of Data3 carry the version; the top two of Data4[0] must be binary 10, so
    // that byte lies in 0x80 to 0xBF.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    GUID back;
    ASSERT_TRUE(GUID::FromString(g.ToString(), back));
    EXPECT_EQ(back, g);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(GUID().IsNull());
}

}  // namespace
