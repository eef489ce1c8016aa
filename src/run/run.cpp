#include "run/run.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "channels/channels.h"
#include "console/console.h"
#include "datalines/convert.h"
#include "errors/error_table.h"
#include "errors/failure.h"
#include "kread/kread.h"
#include "lookup/chkcom.h"
#include "lookup/fsearch.h"
#include "run/command_line.h"
#include "run/last_message.h"
#include "run/screens.h"
#include "run/scrinit.h"
#include "run/stage.h"
#include "run/traps.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

constexpr int kInputChannel = 1;
constexpr int kOutputChannel = 2;
// The pre-check opens the output on the input's channel, free until then.
constexpr int kPreCheckChannel = kInputChannel;

class RunFlow {
 public:
  RunFlow(const std::string& command_line, Console& console, Channels& channels,
          DirectorySearch& search)
      : command_line_(command_line), console_(console), channels_(channels), search_(search) {}

  // Success only when the run ended with its report or the help text.
  RunEnd Execute() {
    traps_.Arm(Trap::kInitial);
    try {
      Steps();
    } catch (const Failure& failure) {
      // A reported failure keeps the lines written until then.
      channels_.KeepOnInterruption();
      if (traps_.Trapping()) {
        traps_.Report(failure.number(), stage_, console_);
      }
    } catch (const std::bad_alloc&) {
      channels_.KeepOnInterruption();
      if (traps_.Trapping()) {
        traps_.Report(kOutOfMemory, stage_, console_);
      }
    } catch (const EndOfInput&) {
      // Input ran out at a prompt: the run ends as it does normally.
      input_ended_ = true;
    }
    EndOfRun();
    if (finished_) {
      return {EXIT_SUCCESS, ""};
    }
    return {EXIT_FAILURE,
            input_ended_ ? "the input ended at a prompt" : LastMessage(console_.model())};
  }

 private:
  // Returns early wherever the run ends by its own message or the help text.
  void Steps() {
    SCRINIT(console_);
    PrintBanner(console_);
    // Kept: a "?" anywhere, also inside a name, asks for the help text.
    if (command_line_.find('?') != std::string::npos) {
      PrintHelp(console_);
      finished_ = true;
      return;
    }
    const bool names_settled = command_line_.empty() ? NamesFromPrompts() : NamesFromCommandLine();
    if (!names_settled) {
      return;
    }
    PreCheckOutput();
    Convert();
  }

  bool NamesFromPrompts() {
    // Kept: limits 65, then 59 less the base name, so each prompt and field end at column 75.
    const std::int16_t input_length_limit = 65;
    if (!KREAD(".COM file:", input_name_, input_length_limit, console_)) {
      return false;
    }
    if (!CHKCOM(input_name_, base_name_, console_, search_)) {
      return false;
    }
    // Kept: no lower bound; a long base name leaves KREAD a limit of zero or below.
    const auto output_length_limit =
        static_cast<std::int16_t>(59 - static_cast<int>(base_name_.size()));
    if (!KREAD(".BAS file[" + base_name_ + ".BAS]:", output_name_, output_length_limit, console_)) {
      return false;
    }
    // Kept: any other answer stays as typed: not trimmed, not upper-cased, no extension added.
    if (TrimBlanks(output_name_).empty()) {
      output_name_ = base_name_ + ".BAS";
    }
    return true;
  }

  bool NamesFromCommandLine() {
    input_name_ = command_line_;
    const auto blank = command_line_.find(' ');
    if (blank != std::string::npos) {
      input_name_ = TrimBlanks(command_line_.substr(0, blank));
      // Kept: all that follows the first blank is the output name, with no extension added.
      output_name_ = TrimBlanks(command_line_.substr(blank));
      return CHKCOM(input_name_, base_name_, console_, search_);
    }
    if (!CHKCOM(input_name_, base_name_, console_, search_)) {
      return false;
    }
    output_name_ = base_name_ + ".BAS";
    return true;
  }

  // Makes sure the output can be opened for appending before anything is
  // read; a missing output file is created empty here.
  void PreCheckOutput() {
    traps_.Arm(Trap::kPreCheck);
    channels_.OpenAppend(output_name_, kPreCheckChannel);
    channels_.CloseChannel(kPreCheckChannel);
    traps_.Arm(Trap::kStaged);
  }

  void Convert() {
    console_.PrintLine("translating in file " + output_name_ + "...");
    console_.PrintLine("");
    item_counter_ = 0;

    stage_ = stage::kOpenInput;
    // Kept: a name holding a zero byte loses its last character, the byte the search added.
    if (input_name_.find('\0') != std::string::npos) {
      input_name_.pop_back();
    }
    channels_.OpenBinary(input_name_, kInputChannel);
    input_length_ = channels_.LengthOf(kInputChannel);

    stage_ = stage::kOpenOutput;
    channels_.OpenAppend(output_name_, kOutputChannel);
    // Interrupted from here to the close, the run leaves no part of its lines.
    channels_.UndoOnInterruption(kOutputChannel);

    stage_ = stage::kTransfer;
    CONVERT(channels_, {kInputChannel, kOutputChannel}, item_counter_);

    stage_ = stage::kCloseOutput;
    channels_.CloseChannel(kOutputChannel);

    stage_ = stage::kCloseInput;
    channels_.CloseChannel(kInputChannel);

    // From before the report's first byte on, the lines stay and the run
    // ends with it: a report on the screen means the lines are stored.
    channels_.KeepForGood();
    console_.PrintLine("data transfer correct terminated (" + std::to_string(input_length_) + ").");
    finished_ = true;
  }

  // The one way every run ends: no trap any more, every channel closed with
  // its buffered output written first.
  void EndOfRun() {
    traps_.StopTrapping();
    try {
      channels_.CloseAll();
    } catch (const Failure& failure) {
      ReportFailureAtEnd(failure.number(), console_);
      finished_ = false;
    }
  }

  const std::string command_line_;
  Console& console_;
  Channels& channels_;
  DirectorySearch& search_;
  FailureTraps traps_;

  std::string input_name_;
  std::string base_name_;
  std::string output_name_;
  Stage stage_ = stage::kBeforeConversion;
  std::int32_t input_length_ = 0;
  std::int16_t item_counter_ = 0;
  bool finished_ = false;     // the report or the help text was printed
  bool input_ended_ = false;  // at a prompt, with no message printed
};

}  // namespace

RunEnd Run(const std::string& command_line_text, Console& console, Channels& channels,
           DirectorySearch& search) {
  return RunFlow(ReadCommandLine(command_line_text), console, channels, search).Execute();
}

}  // namespace zembrax
