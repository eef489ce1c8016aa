// How a conversion in a large folder compares with one plain pass over it:
// `zembrax hello` run in a folder of that many entries beside `ls -f`, both
// in turn in the same run, with their elapsed and CPU times and their peak
// memory. A conversion reads its folder three times (the search, the
// input's open, the output's open), each pass as `ls -f` reads it once.
//
//   zembrax_folder_bench [entries ...]   (20000 and 200000 unless given)
//
// It prints figures; it fails only when a run does not do its job.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/example_program.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

constexpr int kRounds = 7;

struct Figure {
  double elapsed_ms = 0;
  double cpu_ms = 0;
  long peak_kib = 0;
};

double Milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Runs the program in folder, its standard input and output /dev/null; its
// figure, or none when it could not run or did not exit with 0.
bool Measure(const std::string& folder, const std::vector<const char*>& argv, Figure& figure) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(folder.c_str()) != 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) {
      _exit(126);
    }
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(),
                   [](const char* arg) { return const_cast<char*>(arg); });
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    return false;
  }
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  figure = {elapsed.count(), Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
            usage.ru_maxrss};
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Figure Median(std::vector<Figure> figures) {
  const auto middle = [&](auto field) {
    std::vector<double> values;
    values.reserve(figures.size());
    for (const Figure& figure : figures) {
      values.push_back(static_cast<double>(figure.*field));
    }
    std::nth_element(values.begin(), values.begin() + kRounds / 2, values.end());
    return values[kRounds / 2];
  };
  return {middle(&Figure::elapsed_ms), middle(&Figure::cpu_ms),
          static_cast<long>(middle(&Figure::peak_kib))};
}

void Print(const char* what, long entries, const Figure& figure) {
  std::printf("%-8s %8ld entries  %8.1f ms elapsed  %8.1f ms CPU  %7ld KiB peak\n", what, entries,
              figure.elapsed_ms, figure.cpu_ms, figure.peak_kib);
}

// The figures for one folder size; false when a run failed.
bool Compare(long entries) {
  testing::TempDir dir;
  for (long i = 0; i < entries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07ld.TXT", i);
    const int fd = open((dir.path() + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      std::perror(name);
      return false;
    }
    close(fd);
  }
  dir.Write("HELLO.COM", testing::ExampleProgram());
  std::vector<Figure> conversions(kRounds);
  std::vector<Figure> listings(kRounds);
  // In turn, so a change in the machine's load falls on both.
  for (int round = 0; round < kRounds; ++round) {
    std::remove((dir / "HELLO.BAS").c_str());
    if (!Measure(dir.path(), {ZEMBRAX_BINARY, "hello"}, conversions[round]) ||
        dir.Read("HELLO.BAS") != testing::ExampleDataLines()) {
      std::fprintf(stderr, "the conversion in %ld entries failed\n", entries);
      return false;
    }
    if (!Measure(dir.path(), {"ls", "-f"}, listings[round])) {
      std::fprintf(stderr, "ls -f in %ld entries failed\n", entries);
      return false;
    }
  }
  const Figure conversion = Median(conversions);
  const Figure listing = Median(listings);
  Print("zembrax", entries, conversion);
  Print("ls -f", entries, listing);
  std::printf("%-8s %8ld entries  %8.2f x elapsed  %8.2f x CPU\n", "ratio", entries,
              conversion.elapsed_ms / listing.elapsed_ms, conversion.cpu_ms / listing.cpu_ms);
  return true;
}

}  // namespace
}  // namespace zembrax

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) {
    sizes = {20000, 200000};
  }
  std::printf("medians of %d runs each, in turn\n", zembrax::kRounds);
  for (const long entries : sizes) {
    if (!zembrax::Compare(entries)) {
      return 1;
    }
  }
  return 0;
}
