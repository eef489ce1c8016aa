// A test-only program: drives the host console through the steps given as
// arguments, so tests can watch it on a real terminal or a stream.
//
//   console_probe DUMP STEP...
//   text=T line=T number=N     PrintText, PrintLine, PrintNumber (T may hold \xHH)
//   place=R,C[,V[,S[,E]]]      PlaceCursor; "-" leaves a value out
//   window=T,B                 SetTextWindow
//   start                      the run's start-up: window 1 to 25 from the cursor's row
//   dump                       writes the model (glyph rows, cursor, failures) to DUMP
//   keys                       prints each key's codes on a line until "q"
//   wait                       waits for the key "q"
//   idle                       waits for a key, then prints the CPU time spent waiting
//   throw                      lets an exception escape main
// A refused operation is noted as "failure N" in the dump and the run goes on.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/failure.h"
#include "terminal/host_console.h"
#include "text/cp437.h"

namespace {

using zembrax::Console;

std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::vector<std::optional<int>> Values(const std::string& text) {
  std::vector<std::optional<int>> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, end - start);
    values.push_back(part == "-" ? std::nullopt : std::optional<int>(std::stoi(part)));
    start = end + 1;
  }
  values.resize(5);
  return values;
}

void Dump(const Console& console, const std::string& path, const std::string& failures) {
  const auto& model = console.model();
  std::ofstream out(path + ".part", std::ios::binary);
  out << "pid " << getpid() << "\n";
  out << "cursor " << model.ShownRow() << " " << model.ShownColumn() << " "
      << (model.cursor_visible() ? 1 : 0) << "\n";
  out << "failures" << failures << "\n";
  for (int row = 1; row <= zembrax::kScreenRows; ++row) {
    std::string glyphs;
    for (int column = 1; column <= zembrax::kScreenColumns; ++column) {
      glyphs += zembrax::Cp437Glyph(model.Cell(row, column));
    }
    out << glyphs.substr(0, glyphs.find_last_not_of(' ') + 1) << "\n";
  }
  out.close();
  std::rename((path + ".part").c_str(), path.c_str());
}

std::string NextKey(Console& console) {
  while (true) {
    std::string key = console.PollKey();
    if (!key.empty()) {
      return key;
    }
    console.WaitForKey();
  }
}

std::string Codes(const std::string& key) {
  std::string text;
  for (const char byte : key) {
    text += (text.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(byte));
  }
  return text;
}

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Step(Console& console, const std::string& step, const std::string& dump_path,
          std::string& failures) {
  const std::size_t equals = step.find('=');
  const std::string name = step.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
  try {
    if (name == "text") {
      console.PrintText(Unescaped(value));
    } else if (name == "line") {
      console.PrintLine(Unescaped(value));
    } else if (name == "number") {
      console.PrintNumber(static_cast<std::int16_t>(std::stoi(value)));
    } else if (name == "place") {
      const auto v = Values(value);
      console.PlaceCursor(
          {.row = v[0], .column = v[1], .visibility = v[2], .start_line = v[3], .stop_line = v[4]});
    } else if (name == "window") {
      const auto v = Values(value);
      console.SetTextWindow(v[0].value_or(0), v[1].value_or(0));
    } else if (name == "start") {
      const int row = console.CursorRow();
      console.SetTextWindow(1, 25);
      console.PlaceCursor({.row = row});
    } else if (name == "dump") {
      Dump(console, dump_path, failures);
    } else if (name == "keys") {
      for (std::string key = NextKey(console); key != "q"; key = NextKey(console)) {
        console.PrintLine(Codes(key));
      }
    } else if (name == "wait") {
      while (NextKey(console) != "q") {
      }
    } else if (name == "idle") {
      const double before = CpuSeconds();
      NextKey(console);
      console.PrintLine("cpu " + std::to_string(CpuSeconds() - before));
    } else if (name == "throw") {
      throw std::runtime_error("escaping");
    }
  } catch (const zembrax::Failure& failure) {
    failures += " " + std::to_string(failure.number());
  }
}

}  // namespace

// The "throw" step lets an exception escape on purpose.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (argc < 2) {
    return 2;
  }
  const std::string dump_path = argv[1];
  zembrax::HostConsole host(zembrax::EncodingOfLocale(std::getenv("LC_ALL"),
                                                      std::getenv("LC_CTYPE"), std::getenv("LANG")),
                            false);
  std::string failures;
  try {
    for (int i = 2; i < argc; ++i) {
      Step(host.console(), argv[i], dump_path, failures);
    }
  } catch (const zembrax::EndOfInput&) {
    // the end of redirected input ends the run as its normal end does
  }
  return 0;
}
