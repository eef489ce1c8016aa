#include "lookup/data_segment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/failure_number.h"

namespace zembrax {
namespace {

int FailureOf(void (*operation)(DataSegment&)) {
  DataSegment segment(0x1000);
  return testing::FailureNumber([&] { operation(segment); });
}

TEST(DataSegment, PlacedBytesStayApartAboveThePrefix) {
  DataSegment segment(0x1000);
  const DataSegment::Block first = segment.Place(std::string("ab\0", 3));
  // An empty text still gets an offset of its own, different from its neighbour's.
  const DataSegment::Block empty = segment.Place("");
  const DataSegment::Block second = segment.Place("xyz");
  EXPECT_GE(first.offset(), DataSegment::kPrefixSize);
  EXPECT_NE(first.offset(), empty.offset());
  EXPECT_EQ(std::string("ab\0", 3), segment.Read(first.offset(), 3));
  EXPECT_EQ("ab", segment.ReadTerminated(first.offset()));
  EXPECT_EQ("xyz", segment.Read(second.offset(), 3));
}

TEST(DataSegment, ReleasedBlocksMakeRoomAgain) {
  DataSegment segment(0x1000);
  const std::string half(0x7000, 'h');
  // Both blocks end with the loop body. Together they take 0xE000 bytes, so the next round finds
  // room only if they were given back.
  for (int round = 0; round < 100; ++round) {
    const DataSegment::Block a = segment.Place(half);
    const DataSegment::Block b = segment.Place(std::string(0x7000, 'b'));
    EXPECT_EQ(half, segment.Read(a.offset(), half.size()));
  }
  // Everything was given back: the whole segment above the prefix is free.
  const DataSegment::Block all =
      segment.Place(std::string(DataSegment::kSize - DataSegment::kPrefixSize, 'x'));
  EXPECT_EQ(DataSegment::kPrefixSize, all.offset());
}

TEST(DataSegment, AGapLeftByAReleaseIsFilledFirst) {
  DataSegment segment(0x1000);
  // The optional lets reset() release this block while the later one stays placed.
  std::optional<DataSegment::Block> first = segment.Place("12345678");
  const DataSegment::Block keep = segment.Place("k");
  const std::uint16_t gap = first->offset();
  first.reset();
  const DataSegment::Block again = segment.Place("abcd");
  EXPECT_EQ(gap, again.offset());
  EXPECT_EQ("k", segment.Read(keep.offset(), 1));
}

TEST(DataSegment, RefusesWhatDoesNotFit) {
  struct Case {
    const char* what;
    void (*operation)(DataSegment&);
    int failure;
  } cases[] = {
      {"a text longer than the free room",
       [](DataSegment& s) { s.Place(std::string(DataSegment::kSize, 'x')); }, 14},
      {"a second block when the first took all",
       [](DataSegment& s) {
         // The name all keeps the block alive; an unnamed result would be released before the
         // second placement.
         const auto all = s.Place(std::string(DataSegment::kSize - DataSegment::kPrefixSize, 'x'));
         s.Place("y");
       },
       14},
      {"a read past the end", [](DataSegment& s) { s.Read(0xFFFF, 2); }, 5},
      {"a write past the end", [](DataSegment& s) { s.Write(0xFFFE, "abc"); }, 5},
      {"a read that ends at the last byte", [](DataSegment& s) { s.Read(0xFFFE, 2); }, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.failure, FailureOf(c.operation)) << c.what;
  }
}

}  // namespace
}  // namespace zembrax
