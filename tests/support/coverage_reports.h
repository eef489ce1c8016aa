// A coverage build's runtime names, at a program's exit and on its standard
// error, each file of counts it cannot write (the program ran as a user who
// may not write the build tree, or under a file size limit):
// "profiling:NAME.gcda:Cannot open", "libgcov profiling error:NAME.gcda:Error
// writing" and the like. Those lines are the build's, not the program's.
#pragma once

#include <string>

namespace zembrax::testing {

// What a program wrote, without those lines. One may follow the program's
// unfinished last line on the same line; what the program wrote before it
// stays.
std::string WithoutCoverageReports(const std::string& output);

}  // namespace zembrax::testing
