/*
 * Copies captured output line by line, cutting each line where a coverage report starts, so
 * "abcprofiling:x.gcda:Cannot open" and its newline leave just "abc".
 */
#include "support/coverage_reports.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zembrax::testing {
namespace {

// Where in line (its newline included) a coverage report starts, or npos.
std::size_t ReportStart(std::string_view line) {
  constexpr std::array<std::string_view, 2> kPrefixes = {"libgcov profiling error:", "profiling:"};
  for (const std::string_view prefix : kPrefixes) {
    const std::size_t at = line.find(prefix);
    // The prefix alone does not count: ".gcda:" must follow it on the line, so ordinary text with
    // "profiling:" stays.
    if (at != std::string_view::npos && line.find(".gcda:", at) != std::string_view::npos) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string WithoutCoverageReports(const std::string& output) {
  std::string kept;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t newline = output.find('\n', start);
    const std::size_t end = newline == std::string::npos ? output.size() : newline + 1;
    const std::string_view line(output.data() + start, end - start);
    // For a line without a report npos is the length, which keeps the line whole.
    kept += line.substr(0, ReportStart(line));
    start = end;
  }
  return kept;
}

}  // namespace zembrax::testing
