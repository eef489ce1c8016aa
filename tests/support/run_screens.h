// What whole-program tests expect of a run, written independently of the
// program: its screen lines as redirected output, and the DATA lines a
// conversion appends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zembrax::testing {

// The banner every run starts with.
std::string BannerLines();

// The banner's two rows as a terminal shows them.
std::vector<std::string> BannerRows();

// The progress line and the empty line after it.
std::string ProgressLines(const std::string& output_name);

// The final report of a conversion of length bytes.
std::string ReportLine(std::size_t length);

// The progress lines, then the final report, of a conversion of length bytes
// into output_name.
std::string ConversionLines(const std::string& output_name, std::size_t length);

// The two lines of a failure during the conversion: its step, then the number.
std::string StagedFailureLines(const std::string& first_line, int error_number);

// A host path written the DOS way, with backslashes.
std::string WithBackslashes(std::string path);

// The DATA lines for bytes, twenty items a line, CR LF line ends.
std::string DataLinesOf(const std::string& bytes);

// count pseudo-random bytes, the same for the same seed.
std::string RandomBytes(std::size_t count, unsigned seed);

}  // namespace zembrax::testing
