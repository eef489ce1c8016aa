// Numbered file channels 1 to 255 over the host's files, in append or
// binary mode; every failure is thrown as a Failure with its error number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "channels/file_host.h"
#include "channels/output_undo.h"
#include "directories/host_directories.h"
#include "names/dos_names.h"

namespace zembrax {

// Takes the bytes of each read of Channels::ReadEach.
class ChannelReads {
 public:
  virtual ~ChannelReads() = default;
  // The bytes read at the 1-based position, as ReadEach gives them.
  virtual void Take(std::int32_t position, std::span<const std::uint8_t> bytes) = 0;
};

class Channels {
 public:
  // Channels over host's files, names found in its directories, the output
  // taken back on an interruption by undo; all three must outlive them.
  Channels(FileHost& host, OutputUndo& undo, HostDirectories& directories);
  // Writes what is still buffered and closes every channel, quietly; an
  // ending signal from then on leaves every file as it is.
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Opens name for appending text, creating it empty when missing; the file
  // stays locked against other appending runs until the channel is closed.
  // Neither open takes the regular file that standard output or standard
  // error writes to (55).
  void OpenAppend(const std::string& name, int channel);
  // Opens the existing file name for positioned reads, only reading it: a
  // missing one fails with 53 and is not created, and the name must mean
  // one file alone (see HostPathOfExisting, 64).
  void OpenBinary(const std::string& name, int channel);
  // At each 1-based position from first to last in turn, copies the bytes
  // from there into destination and hands them to reads before the next
  // read; a first past last reads nothing. Bytes past the end become 0, but
  // a byte up to the length LengthOf took that cannot be read any more (the
  // file was cut meanwhile) fails with 62.
  void ReadEach(int channel, std::int32_t first, std::int32_t last,
                std::span<std::uint8_t> destination, ChannelReads& reads);
  // The file's length in bytes. On a binary channel the first length taken
  // stands: asked again, a file found shorter fails with 62, a longer one
  // answers that first length.
  std::int32_t LengthOf(int channel);
  // Adds the text's bytes, unchanged, to the channel's output.
  void WriteText(int channel, std::string_view text);
  // Writes the buffered output and closes; a channel not open is left alone.
  void CloseChannel(int channel);
  // Closes every open channel as CloseChannel does, then throws the first failure.
  void CloseAll();
  // Until KeepOnInterruption (or the end of these channels), also after the
  // append channel's close, a signal that ends the process first takes the
  // channel's own output back out of its file. Closing the channel then
  // forces the output onto the disk first.
  void UndoOnInterruption(int channel);
  // From now on an ending signal leaves every file as written so far.
  void KeepOnInterruption();
  // The output is settled: until the process exits, an ending signal takes
  // nothing back and is ignored, so that what follows (the report) ends
  // the run as it would without the signal.
  void KeepForGood();

 private:
  struct OpenChannel;
  static constexpr int kChannelCount = 255;

  OpenChannel* Find(int channel);
  OpenChannel& Require(int channel);
  OpenChannel& RequireReadable(int channel, std::int32_t position);
  ResolvedName ResolveForOpen(const std::string& name, int channel);
  void RefuseScreenFile(const std::optional<FileIdentity>& target);
  void RefuseOpenFile(const std::optional<FileIdentity>& target);
  int Flush(OpenChannel& open);
  void WriteBuffer(int channel, OpenChannel& open);
  HostAnswer CloseHandle(const OpenChannel& open);

  FileHost& host_;
  OutputUndo& undo_;
  HostDirectories& directories_;
  std::array<std::unique_ptr<OpenChannel>, kChannelCount + 1> channels_;
  // The one channel whose output an interruption would put back, if any.
  const OpenChannel* undoing_ = nullptr;
};

}  // namespace zembrax
