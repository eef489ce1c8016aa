// Memory runs out before the run flow has armed a trap (here while the
// command line is put together from huge arguments): the run says so as
// the initial trap would, and opens no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(OutOfMemory, BeforeTheTrapsIsReportedAsTheInitialTrapDoes) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  }
  testing::TempDir dir;
  const std::vector<std::string> arguments(20, std::string(100000, 'a'));

  const auto run = RunZembrax(arguments, dir.path(), {.address_space_limit = 10'000'000});

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "not enough memory !\n");
  EXPECT_EQ(dir.Listing(), "");
}

}  // namespace
}  // namespace zembrax::faults
