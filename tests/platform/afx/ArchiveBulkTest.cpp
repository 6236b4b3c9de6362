// Runs of doubles: the same bytes as one << / >> per value, and a count the
// bytes left cannot hold is refused before anything is read.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

TEST(ArchiveBulk, DoublesAsOneStepGiveTheBytesOfSingleWrites) {
  const std::vector<double> values = {1.0, -2.5, 1e308, 0.0, 3.25e-300};
  CArchive single;
  for (double v : values) single << v;
  CArchive bulk;
  // Reserving room must not show in the result: the buffer still has to equal the one built by
  // single writes.
  bulk.Reserve(100);
  bulk.WriteDoubles(values.data(), values.size());
  EXPECT_EQ(bulk.GetBuffer(), single.GetBuffer());

  const std::vector<BYTE> bytes = bulk.TakeBuffer();
  EXPECT_TRUE(bulk.GetBuffer().empty());
  CArchive in(bytes.data(), bytes.size());
  std::vector<double> back(values.size());
  in.ReadDoubles(back.data(), back.size());
  EXPECT_EQ(back, values);
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ArchiveBulk, ACountBeyondTheBytesLeftIsRefused) {
  const std::vector<BYTE> bytes(16, 0);
  double out[2];
  // Three doubles need 24 bytes and 16 are there. With a 64-bit size_t the second count is 2^61,
  // whose product with 8 wraps to 0, so a check that multiplies would let it through.
  for (std::size_t count : {std::size_t{3}, std::numeric_limits<std::size_t>::max() / 8 + 1,
                            std::numeric_limits<std::size_t>::max()}) {
    CArchive in(bytes.data(), bytes.size());
    EXPECT_THROW(in.ReadDoubles(out, count), CArchiveException) << count;
    EXPECT_EQ(in.Remaining(), 16u);
  }
  CArchive out2;
  // An archive made without input is for storing, so reading even one double from it throws.
  EXPECT_THROW(out2.ReadDoubles(out, 1), CArchiveException);
}
