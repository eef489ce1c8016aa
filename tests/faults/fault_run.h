// What the fault tests share: running the built program, the screens it
// prints, and an independent model of the DATA lines for checking files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/child.h"

namespace zembrax::faults {

// Runs the built program with arguments in dir, standard input empty.
testing::ProgramResult RunZembrax(const std::vector<std::string>& arguments, const std::string& dir,
                                  const testing::ChildLimits& limits = {});

// The banner every run starts with, as redirected output.
std::string Banner();

// Banner and progress lines of a run that got past the output pre-check.
std::string Converting(const std::string& output_name);

// The two lines of a failure in the conversion: its step, then the number.
std::string StagedFailure(const std::string& first_line, int error_number);

// The DATA lines the conversion of bytes appends, CR LF line ends.
std::string DataLinesOf(const std::string& bytes);

// count pseudo-random bytes, the same for the same seed.
std::string RandomBytes(std::size_t count, unsigned seed);

}  // namespace zembrax::faults
