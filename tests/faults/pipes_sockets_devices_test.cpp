// Names of things that are no files: a FIFO or a socket is refused as an
// input or an output without waiting for another program, whoever runs
// the tool, and a block device as either, never opened for writing; a
// character device is read and written as before.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

namespace fs = std::filesystem;
using testing::ReportLine;

void MakeFifo(const testing::TempDir& dir, const std::string& name, mode_t mode) {
  ASSERT_EQ(mkfifo((dir / name).c_str(), mode), 0);
  ASSERT_EQ(chmod((dir / name).c_str(), mode), 0);  // whatever the umask took away
}

void MakeSocket(const testing::TempDir& dir, const std::string& name) {
  const std::string path = dir / name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
}

TEST(PipesSocketsDevices, FifosAndSocketsAreRefusedDevicesServe) {
  const std::string input = RandomBytes(100, 14);
  const std::string refused_output = BannerLines() + "incorrect .BAS file !\n";
  struct Case {
    const char* what;
    std::function<void(const testing::TempDir&)> make;  // besides P.COM
    std::vector<std::string> arguments;
    std::string expected_output;
    int expected_exit;
    std::string expected_listing;
  };
  const Case cases[] = {
      {"input a FIFO only to be read",
       [](auto& dir) { MakeFifo(dir, "R.COM", 0444); },
       {"r", "x.bas"},
       Converting("X.BAS") + StagedFailureLines("error in .COM file !", 75),
       1,
       "P.COM R.COM X.BAS"},
      {"input a socket",
       [](auto& dir) { MakeSocket(dir, "S.COM"); },
       {"s", "x.bas"},
       Converting("X.BAS") + StagedFailureLines("error in .COM file !", 75),
       1,
       "P.COM S.COM X.BAS"},
      {"output a FIFO only to be written",
       [](auto& dir) { MakeFifo(dir, "WO.BAS", 0222); },
       {"p", "wo.bas"},
       refused_output,
       1,
       "P.COM WO.BAS"},
      {"output a FIFO open to all",
       [](auto& dir) { MakeFifo(dir, "WO.BAS", 0666); },
       {"p", "wo.bas"},
       refused_output,
       1,
       "P.COM WO.BAS"},
      {"output a socket",
       [](auto& dir) { MakeSocket(dir, "S.BAS"); },
       {"p", "s.bas"},
       refused_output,
       1,
       "P.COM S.BAS"},
      {"input the null device",
       [](auto& dir) { EXPECT_EQ(0, symlink("/dev/null", (dir / "N.COM").c_str())); },
       {"n", "x.bas"},
       Converting("X.BAS") + ReportLine(0),
       0,
       "N.COM P.COM X.BAS"},
      {"output the null device",
       [](auto& dir) { EXPECT_EQ(0, symlink("/dev/null", (dir / "N.BAS").c_str())); },
       {"p", "n.bas"},
       Converting("N.BAS") + ReportLine(input.size()),
       0,
       "N.BAS P.COM"},
  };
  // Root opens a FIFO for reading and writing where others fall back to one
  // direction; both must be refused alike. Without root rights both runs are the same.
  for (const bool drop_root : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (drop_root ? ", without root rights" : ""));
      testing::TempDir dir;
      dir.Write("P.COM", input);
      c.make(dir);

      const auto run = RunZembrax(c.arguments, dir.path(), {.drop_root = drop_root});

      EXPECT_EQ(run.exit_code, c.expected_exit);
      EXPECT_EQ(run.output, c.expected_output);
      EXPECT_EQ(dir.Listing(), c.expected_listing);
      if (dir.Exists("X.BAS")) {
        EXPECT_EQ(dir.Read("X.BAS"), "");
      }
      EXPECT_EQ(dir.Read("P.COM"), input);
    }
  }
}

// A loop device over an image file in a test's folder, detached again at the end.
class LoopDevice {
 public:
  // Attaches the image; device() is empty when losetup could not.
  explicit LoopDevice(const std::string& image) {
    const auto attached = testing::RunProgram(
        "/bin/sh", {"-c", "exec losetup --find --show \"$0\" 2>&1", image}, "/");
    if (attached.exit_code == 0 && attached.output.rfind("/dev/", 0) == 0) {
      device_ = attached.output.substr(0, attached.output.find('\n'));
    } else {
      why_not_ = attached.output;
    }
  }
  ~LoopDevice() {
    if (!device_.empty()) {
      testing::RunProgram("/bin/sh", {"-c", "exec losetup -d \"$0\"", device_}, "/");
    }
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& device() const { return device_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::string device_;
  std::string why_not_;
};

// The opens for writing in a trace of open calls that name one of paths.
std::vector<std::string> WriteOpensOf(const std::string& trace_path,
                                      const std::vector<std::string>& paths) {
  std::vector<std::string> opens;
  std::ifstream trace(trace_path);
  for (std::string line; std::getline(trace, line);) {
    const bool names_one = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
      return line.find('"' + path + '"') != std::string::npos;
    });
    if (names_one &&
        (line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos)) {
      opens.push_back(line);
    }
  }
  return opens;
}

// A block device's size reads as 0, so its first 128 bytes would be taken as
// the tail: a Ctrl-Z there, and the disk's first sector is written over. And
// a block device that was open for writing is read anew by the system when
// it is closed: it is refused before anything opens it so, as the output and
// as the input.
TEST(PipesSocketsDevices, ABlockDeviceIsRefusedBeforeAnyOpenForWriting) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "attaching a loop device needs root rights";
  }
  const std::optional<std::string> strace = StraceThatTraces();
  testing::TempDir dir;
  std::string image = RandomBytes(1 << 16, 15);
  image[100] = '\x1A';
  image[510] = '\x55';
  image[511] = '\xAA';
  dir.Write("DISK.IMG", image);
  dir.Write("P.COM", RandomBytes(100, 16));
  const LoopDevice loop(dir / "DISK.IMG");
  if (loop.device().empty()) {
    GTEST_SKIP() << "losetup could not attach a loop device: " << loop.why_not();
  }
  ASSERT_EQ(symlink(loop.device().c_str(), (dir / "DISK.COM").c_str()), 0);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string expected_output;
  };
  const Case cases[] = {
      {"the output", {"p", loop.device()}, BannerLines() + "incorrect .BAS file !\n"},
      {"the input",
       {"disk", "out.bas"},
       Converting("OUT.BAS") + StagedFailureLines("error in .COM file !", 75)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir trace_dir;
    std::vector<std::string> arguments = c.arguments;
    if (strace) {
      arguments.insert(arguments.begin(),
                       {"-o", trace_dir / "trace", "-E", LeakCheckOffUnderTrace(), "-e",
                        "trace=open,openat,creat", ZEMBRAX_BINARY});
    }
    const auto run = testing::RunProgram(strace ? *strace : ZEMBRAX_BINARY, arguments, dir.path());

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, c.expected_output);
    if (strace) {
      EXPECT_EQ(WriteOpensOf(trace_dir / "trace",
                             {loop.device(), fs::canonical(dir.path()) / "DISK.COM"}),
                std::vector<std::string>{});
    }
  }
  EXPECT_TRUE(dir.Read("DISK.IMG") == image);
  if (!strace) {
    GTEST_SKIP() << "strace is not installed or may not trace here (Debian package strace): "
                    "the refusals were checked, not that nothing opened the device for writing";
  }
}

}  // namespace
}  // namespace zembrax::faults
