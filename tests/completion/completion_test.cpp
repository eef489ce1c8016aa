// The bash completion's function, called as bash calls it for the words on
// the line, over a folder that holds names of every kind.
#include <gtest/gtest.h>

#include <string>

#include "support/child.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax {
namespace {

using testing::TempDir;

// What the completion offers for the line "zembrax WORDS..." with the cursor
// at the end of word number cword, sorted, one a line.
std::string Offered(const TempDir& dir, const std::string& words, int cword) {
  const std::string script = ". " + testing::ShellQuoted(ZEMBRAX_COMPLETION) +
                             " && COMP_WORDS=(zembrax " + words +
                             ") && COMP_CWORD=" + std::to_string(cword) +
                             " && _zembrax && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
  const testing::ProgramResult result =
      testing::RunProgram(ZEMBRAX_BASH, {"-c", script}, dir.path());
  EXPECT_EQ(0, result.exit_code) << result.output;
  return result.output;
}

TEST(Completion, OffersComThenBasFilesInAnyCaseAndFolders) {
  if (std::string(ZEMBRAX_BASH).empty()) {
    GTEST_SKIP() << "bash is not installed";
  }
  TempDir dir;
  for (const char* name : {"PROG.COM", "prog.com", "Mixed.Com", "OUT.BAS", "out.bas", "note.txt",
                           "PROG.EXE", "my prog.com", "sub/TOOL.COM", "sub/inner/X.BAS"}) {
    dir.Write(name, "");
  }
  const struct {
    const char* what;
    const char* words;  // as bash splits the line after "zembrax"
    int cword;
    const char* offered;
  } cases[] = {
      {"the first word: .COM files and folders", "''", 1,
       "Mixed.Com\nPROG.COM\nmy prog.com\nprog.com\nsub\n"},
      {"the first word begun", "p", 1, "prog.com\n"},
      {"the first word begun in upper case", "P", 1, "PROG.COM\n"},
      {"the first word inside a folder", "sub/", 1, "sub/TOOL.COM\nsub/inner\n"},
      {"the second word: .BAS files and folders", "prog ''", 2, "OUT.BAS\nout.bas\nsub\n"},
      {"the second word inside a folder", "prog sub/inner/", 2, "sub/inner/X.BAS\n"},
      // An empty reply prints one empty line.
      {"no third word", "prog out ''", 3, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.offered, Offered(dir, c.words, c.cword));
  }
}

}  // namespace
}  // namespace zembrax
