// The output, or the input, on a read-only file system: a tmpfs mounted
// read-only in a private mount namespace, so nothing outside the test sees
// it. Its content is copied out after the run to check every byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

// In dir: makes RO a tmpfs holding a copy of SEED, makes it read-only, runs
// program with arguments, then copies what RO holds into AFTER. Read-only
// comes from a bind remount: in a user namespace remounting the tmpfs itself
// is refused, since mount hands back its uid= and gid=, which are not mapped.
testing::ProgramResult RunOnReadOnlyMount(const testing::TempDir& dir, const std::string& program,
                                          const std::vector<std::string>& arguments) {
  const std::string script =
      "mount -t tmpfs -o size=1m tmpfs RO && cp -a SEED/. RO/ && mount -o remount,bind,ro RO && "
      "{ \"$0\" \"$@\"; status=$?; cp -a RO/. AFTER/ && exit $status; }";
  std::vector<std::string> command = {geteuid() == 0 ? "-m" : "-rm", "sh", "-c", script, program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing::RunProgram("/usr/bin/unshare", command, dir.path());
}

// Why this machine cannot give the test its read-only mount, or "" when it
// can: every step of the mount is tried, around a program that does nothing.
std::string ReadOnlyMountRefusal() {
  testing::TempDir probe;
  probe.Write("SEED/FILE", "x");
  probe.MakeDir("RO");
  probe.MakeDir("AFTER");
  const auto run = RunOnReadOnlyMount(probe, "/bin/true", {});
  return run.exit_code == 0 ? "" : run.output.empty() ? "unshare failed" : run.output;
}

TEST(ReadOnlyFileSystem, OutputRefusedInputRead) {
  const std::string refusal = ReadOnlyMountRefusal();
  if (!refusal.empty()) {
    GTEST_SKIP() << "no read-only tmpfs in a private mount namespace: " << refusal;
  }

  const std::string input = RandomBytes(45, 3);
  const std::string program = "10 PRINT \"OLD\"\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int exit_status;
    std::string expected_output;
    std::string expected_on_mount;  // listing of the tmpfs afterwards
    std::string expected_out_bas;   // OUT.BAS beside the mount, "" when absent
  };
  const Case cases[] = {
      {"existing output on the mount",
       {"in", "ro/prog.bas"},
       1,
       BannerLines() + "incorrect .BAS file !\n",
       "IN.COM PROG.BAS",
       ""},
      {"new output on the mount",
       {"in", "ro/new.bas"},
       1,
       BannerLines() + "incorrect .BAS file !\n",
       "IN.COM PROG.BAS",
       ""},
      {"input on the mount, output beside it",
       {"ro/in", "out.bas"},
       0,
       Converting("OUT.BAS") + "data transfer correct terminated (45).\n",
       "IN.COM PROG.BAS",
       DataLinesOf(input)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    dir.Write("SEED/IN.COM", input);
    dir.Write("SEED/PROG.BAS", program);
    dir.MakeDir("RO");
    dir.MakeDir("AFTER");

    const auto run = RunOnReadOnlyMount(dir, ZEMBRAX_BINARY, c.arguments);

    EXPECT_EQ(run.exit_code, c.exit_status) << run.output;
    EXPECT_EQ(run.output, c.expected_output);
    EXPECT_EQ(dir.Listing("AFTER"), c.expected_on_mount);
    EXPECT_EQ(dir.Read("AFTER/PROG.BAS"), program);
    EXPECT_EQ(dir.Read("AFTER/IN.COM"), input);
    EXPECT_EQ(dir.Read("IN.COM"), input);
    EXPECT_EQ(dir.Exists("OUT.BAS"), !c.expected_out_bas.empty());
    if (!c.expected_out_bas.empty()) {
      EXPECT_EQ(dir.Read("OUT.BAS"), c.expected_out_bas);
    }
  }
}

}  // namespace
}  // namespace zembrax::faults
