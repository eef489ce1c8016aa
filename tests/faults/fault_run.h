// What the fault tests share: running the built program and the screens of
// a run that got that far.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"

namespace zembrax::faults {

// Runs the built program with arguments in dir, standard input empty.
testing::ProgramResult RunZembrax(const std::vector<std::string>& arguments, const std::string& dir,
                                  const testing::ChildLimits& limits = {});

// Banner and progress lines of a run that got past the output pre-check.
std::string Converting(const std::string& output_name);

using testing::BannerLines;
using testing::DataLinesOf;
using testing::RandomBytes;
using testing::StagedFailureLines;

}  // namespace zembrax::faults
