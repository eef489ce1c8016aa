/*
 * Builds expected screen text and test data from literals and arguments alone. The longer texts
 * are joined from the shorter ones, BannerLines from BannerRows and ConversionLines from
 * ProgressLines and ReportLine, so a wording stands in one place.
 */
#include "support/run_screens.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace zembrax::testing {

std::string BannerLines() {
  const std::vector<std::string> rows = BannerRows();
  return rows[0] + "\n" + rows[1] + "\n\n";
}

std::vector<std::string> BannerRows() {
  return {"ZEMBRAX Converter, Version " ZEMBRAX_VERSION,
          "Free software by the ZEMBRAX developers, for keeping BASIC programs alive."};
}

std::string ProgressLines(const std::string& output_name) {
  return "translating in file " + output_name + "...\n\n";
}

std::string ReportLine(std::size_t length) {
  return "data transfer correct terminated (" + std::to_string(length) + ").\n";
}

std::string ConversionLines(const std::string& output_name, std::size_t length) {
  return ProgressLines(output_name) + ReportLine(length);
}

std::string StagedFailureLines(const std::string& first_line, int error_number) {
  return first_line + "\necode: " + std::to_string(error_number) + " \n";
}

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// 21 bytes give a line of twenty items and a line of one; no bytes give an empty string.
std::string DataLinesOf(const std::string& bytes) {
  std::string lines;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    lines += i % 20 == 0 ? "DATA " : ",";
    // Room for four characters and the zero, as in "&H0A". The cast below keeps a byte such as FF
    // from being widened as a negative number.
    char item[5];
    std::snprintf(item, sizeof item, "&H%02X", static_cast<unsigned char>(bytes[i]));
    lines += item;
    // One test for both cases, so exactly 20 bytes end with a single CR LF.
    if (i % 20 == 19 || i + 1 == bytes.size()) {
      lines += "\r\n";
    }
  }
  return lines;
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  // Draws int because the standard does not allow a character type here.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(count, '\0');
  for (auto& b : bytes) {
    b = static_cast<char>(byte(generator));
  }
  return bytes;
}

}  // namespace zembrax::testing
