/*
 * Checks that a transfer area starts out without a search and that a delivery replaces the whole
 * entry before it, state included.
 */
#include "lookup/transfer_area.h"

#include <gtest/gtest.h>

#include <string>

#include "support/transfer_area_name.h"

namespace zembrax {
namespace {

using testing::FoundName;

TEST(TransferArea, HoldsNoSearchUntilAFindDeliversAnEntry) {
  const TransferArea area;
  EXPECT_FALSE(area.search().has_value());
  // The constructor's blank fill still stands at offset 21.
  EXPECT_EQ(' ', static_cast<char>(area.found_attribute()));
}

// The state, the attribute and the name each keep their own bytes, also
// at their widest.
TEST(TransferArea, KeepsTheSearchStateBesideTheEntryFound) {
  TransferArea area;
  SearchState state;
  state.pattern = PatternFields("AB?DEFGH.C*");
  state.attribute_mask = 0xFF;
  state.listing = 0xFFFF;
  state.next_entry = 0xFFFFFFFF;
  // Twelve characters fill offsets 30 to 41, leaving 42 for the zero.
  area.Deliver(state, 0x31, "ABCDEFGH.COM");
  // Deliver zeroes the area through offset 42 first, so "DEFGH.COM" cannot trail this name.
  area.Deliver(state, 0x20, "B.C");

  const auto kept = area.search();
  // Stops here when empty, since kept is dereferenced below.
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(state.pattern, kept->pattern);
  EXPECT_EQ(0xFF, kept->attribute_mask);
  EXPECT_EQ(0xFFFF, kept->listing);
  EXPECT_EQ(0xFFFFFFFF, kept->next_entry);
  EXPECT_EQ(0x20, area.found_attribute());
  EXPECT_EQ("B.C", FoundName(area)) << "a shorter name leaves nothing of the longer one";
}

}  // namespace
}  // namespace zembrax
