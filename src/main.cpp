// zembrax: appends the bytes of a DOS .COM program to a BASIC source file
// as DATA lines.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "channels/channels.h"
#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "directories/posix_host_directories.h"
#include "errors/error_table.h"
#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "run/command_line.h"
#include "run/run.h"
#include "run/screens.h"
#include "run/traps.h"
#include "signals/ending_signals.h"
#include "terminal/failure_line.h"
#include "terminal/host_console.h"
#include "text/host_encoding.h"

namespace {

// A standard descriptor the caller left closed would go to the next file the
// run opens, and the screen's output would be written into that file: hold
// each closed one with /dev/null (open takes the lowest free number).
// Answers whether standard output was one: its screen is never seen.
bool HoldStandardDescriptors() {
  bool output_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      output_closed = output_closed || fd == STDOUT_FILENO;
    }
  }
  return output_closed;
}

// Plain lines on standard output: the terminal is not taken over and no
// file is opened.
int PrintPlain(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
    return EXIT_SUCCESS;
  }
  zembrax::TellScriptWhy("standard output could not be written");
  return EXIT_FAILURE;
}

std::string PlainHelp() {
  std::string text;
  for (const std::string_view line : zembrax::kHelpLines) {
    text.append(line);
    text += '\n';
  }
  return text + "zembrax --version prints the version; man zembrax shows the manual.\n";
}

int RunConverter(int argc, char** argv, zembrax::HostEncoding encoding) {
  const std::string command_line = zembrax::CommandLineText(argc, argv, encoding);
  if (zembrax::AsksForHelp(command_line)) {
    return PrintPlain(PlainHelp());
  }
  if (zembrax::AsksForVersion(command_line)) {
    return PrintPlain("zembrax " ZEMBRAX_VERSION "\n");
  }
  // The console's guard takes the ending signals first; the conversion's
  // undo, armed later, takes them over and hands each one on to the guard,
  // which gives the terminal back before the process dies of it. The console
  // is therefore made before the channels. With no names on the command
  // line the run asks for them.
  const bool names_asked = zembrax::ReadCommandLine(command_line).empty();
  zembrax::HostConsole host(encoding, names_asked);
  // One view of where files are, for the channels and the search alike.
  zembrax::PosixHostDirectories directories(encoding);
  zembrax::PosixInterruptionUndo undo;
  zembrax::PosixFileHost files(undo);
  zembrax::Channels channels(files, undo, directories);
  zembrax::HostDosServices dos(directories);
  zembrax::DirectorySearch search(dos);
  const zembrax::RunEnd end = zembrax::Run(command_line, host.console(), channels, search);
  // A completed conversion's lines were kept for good before its report
  // began (an ending signal since then is ignored); from here on every
  // run ends as it reported, ending signals blocked until the exit.
  const bool shown = host.Finish();
  zembrax::BlockEndingSignals();
  // A report nobody could see is no success; the files stay as the run left them.
  if (end.exit_status != EXIT_SUCCESS) {
    zembrax::TellScriptWhy(end.why);
    return end.exit_status;
  }
  if (!shown) {
    zembrax::TellScriptWhy("the screen could not be written");
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

// Memory ran out where no trap covers it (before the run flow arms one, or
// after they stopped): reported as the initial trap reports it, on a console
// of its own, since the run's went with the rest.
int ReportOutOfMemory(zembrax::HostEncoding encoding) {
  try {
    zembrax::HostConsole host(encoding, false);
    zembrax::ReportAsInitialTrap(zembrax::kOutOfMemory, host.console());
  } catch (const std::bad_alloc&) {
    // Not even a console could be had: the line goes out as it is, with
    // nothing more allocated for it.
    for (const std::string_view part :
         {std::string_view(zembrax::kNotEnoughMemory), std::string_view("\n")}) {
      const ssize_t ignored = write(STDOUT_FILENO, part.data(), part.size());
      static_cast<void>(ignored);
    }
  }
  zembrax::TellScriptWhy(zembrax::kNotEnoughMemory);
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool output_closed = HoldStandardDescriptors();
  // Past a file-size limit a write must fail (disk full, reported by the
  // run) rather than kill the process with the terminal still taken over.
  std::signal(SIGXFSZ, SIG_IGN);
  // Likewise a reader that went away must not stop the conversion halfway.
  std::signal(SIGPIPE, SIG_IGN);
  // The locale is read once: it decides how the terminal shows the screen and
  // how the command line and names are spelt on the host.
  const zembrax::HostEncoding encoding = zembrax::EncodingOfLocale(
      std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  int status = EXIT_FAILURE;
  try {
    status = RunConverter(argc, argv, encoding);
  } catch (const std::bad_alloc&) {
    status = ReportOutOfMemory(encoding);
  }
  // Closed, standard output is a screen that could not be written; a run
  // that failed has said why already.
  if (output_closed && status == EXIT_SUCCESS) {
    zembrax::TellScriptWhy("the screen could not be written: standard output is closed");
    status = EXIT_FAILURE;
  }
  return status;
}
