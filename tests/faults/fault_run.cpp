#include "faults/fault_run.h"

namespace zembrax::faults {

testing::ProgramResult RunZembrax(const std::vector<std::string>& arguments, const std::string& dir,
                                  const testing::ChildLimits& limits) {
  return testing::RunProgram(ZEMBRAX_BINARY, arguments, dir, "", limits);
}

std::string Converting(const std::string& output_name) {
  return testing::BannerLines() + testing::ProgressLines(output_name);
}

}  // namespace zembrax::faults
