// Numbered file channels 1 to 255 over the host's files, in append or
// binary mode; every failure is thrown as a Failure with its error number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zembrax {

class Channels {
 public:
  // Opens name for appending text, creating it empty when missing.
  void OpenAppend(const std::string& name, int channel);
  // Opens name for positioned reads, creating it empty when missing.
  void OpenBinary(const std::string& name, int channel);
  // Copies bytes from the 1-based position; bytes past the end become 0.
  void ReadAt(int channel, std::int32_t position, std::span<std::uint8_t> destination);
  // The file's length in bytes.
  std::int32_t LengthOf(int channel);
  // Adds the text's bytes, unchanged, to the channel's output.
  void WriteText(int channel, const std::string& text);
  // As WriteText, then CR LF.
  void WriteLine(int channel, const std::string& text);
  // Writes the buffered output and closes; a channel not open is left alone.
  void CloseChannel(int channel);
  // Closes every open channel as CloseChannel does.
  void CloseAll();
};

}  // namespace zembrax
