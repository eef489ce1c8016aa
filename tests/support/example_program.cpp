/*
 * Reads whole files from the examples directory that the build names in ZEMBRAX_EXAMPLES.
 */
#include "support/example_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zembrax::testing {
namespace {

std::string ReadExample(const std::string& name) {
  std::ifstream file(std::string(ZEMBRAX_EXAMPLES) + "/" + name, std::ios::binary);
  // The test goes on after this failure, and the caller then gets an empty string.
  EXPECT_TRUE(file) << "missing example " << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string ExampleProgram() { return ReadExample("HELLO.COM"); }

std::string ExampleDataLines() { return ReadExample("HELLO.BAS.expected"); }

}  // namespace zembrax::testing
