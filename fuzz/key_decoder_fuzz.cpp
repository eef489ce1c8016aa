// The key decoder against a list of known keys: input made of typed
// characters, key sequences of the terminal families, lone ESCs, sequences
// no key has, Alt-prefixed sequences, control strings and UTF-8 characters,
// split anywhere into reads, must give exactly the keys of its parts in their
// order; nothing may come out of the middle of a sequence or a string. Raw
// bytes must at least decode to well-formed keys.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "console/scan_codes.h"
#include "terminal/keys/key_decoder.h"

namespace {

using enum zembrax::ScanCode;
using zembrax::ScanKey;

constexpr std::uint8_t kErase = 127;

struct Known {
  const char* bytes;
  zembrax::ScanCode scan;
};

// What xterm, VT220, rxvt, tmux and the Linux console send for the keys.
const Known kKnownSequences[] = {
    {"\x1b[A", kUp},        {"\x1b[B", kDown},      {"\x1b[C", kRight},   {"\x1b[D", kLeft},
    {"\x1b[H", kHome},      {"\x1b[F", kEnd},       {"\x1bOA", kUp},      {"\x1bOB", kDown},
    {"\x1bOC", kRight},     {"\x1bOD", kLeft},      {"\x1bOH", kHome},    {"\x1bOF", kEnd},
    {"\x1bOP", kF1},        {"\x1bOQ", kF2},        {"\x1bOR", kF3},      {"\x1bOS", kF4},
    {"\x1b[1~", kHome},     {"\x1b[2~", kInsert},   {"\x1b[3~", kDelete}, {"\x1b[4~", kEnd},
    {"\x1b[5~", kPageUp},   {"\x1b[6~", kPageDown}, {"\x1b[7~", kHome},   {"\x1b[8~", kEnd},
    {"\x1b[11~", kF1},      {"\x1b[12~", kF2},      {"\x1b[13~", kF3},    {"\x1b[14~", kF4},
    {"\x1b[15~", kF5},      {"\x1b[17~", kF6},      {"\x1b[18~", kF7},    {"\x1b[19~", kF8},
    {"\x1b[20~", kF9},      {"\x1b[21~", kF10},     {"\x1b[[A", kF1},     {"\x1b[[B", kF2},
    {"\x1b[[C", kF3},       {"\x1b[[D", kF4},       {"\x1b[[E", kF5},     {"\x1b[1;2A", kUp},
    {"\x1b[3;2~", kDelete}, {"\x1b[3$", kDelete},   {"\x1b[2$", kInsert},
};

// Sequences that are well formed but name no key of the PC's: with Ctrl or
// Alt, private modes, reports (also those that come late), keys beyond the
// table.
const char* const kKeylessSequences[] = {
    "\x1b[99~",     "\x1b[1;5A",   "\x1b[3;5~",   "\x1b[?25h", "\x1b[>0c",      "\x1b[1;3D",
    "\x1bO5P",      "\x1b[200~",   "\x1b[12;40R", "\x1b[201~", "\x1b[I",        "\x1b[O",
    "\x1b[?25;2$y", "\x1b[?7;1$y", "\x1b[1;2R",   "\x1b[1;1R", "\x1b[?64;1;2c", "\x1b[?6c",
};

// What opens an OSC, DCS, SOS, PM and APC string, and what may end one.
const char* const kStringOpeners[] = {"\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_"};
const char* const kStringEnds[] = {"\x07", "\x1b\\"};
constexpr std::size_t kLongestFuzzedString = 64;

struct Character {
  const char* utf8;
  int cp437;  // -1 when the code page lacks it
};

const Character kCharacters[] = {
    {"\xc3\xa9", 0x82},      // e acute
    {"\xc3\xbc", 0x81},      // u umlaut
    {"\xe2\x96\x91", 0xB0},  // light shade
    {"\xcf\x80", 0xE3},      // pi
    {"\xc2\xa3", 0x9C},      // pound sign
    {"\xe2\x82\xac", -1},    // euro sign
    {"\xc4\x80", -1},        // A with macron
    {"\xf0\x9f\x98\x80", -1},

    {"\xce\xa3", 0xE4},        // capital sigma
    {"\xe0\x83\x87", -1},      // C cedilla, overlong
    {"\xf0\x80\x83\x87", -1},  // C cedilla, overlong
    {"\xed\xa0\x80", -1},      // a surrogate
    {"\xf4\x90\x80\x80", -1},  // past U+10FFFF
};

// The keys of the decoder so far, in order.
void Drain(zembrax::KeyDecoder& decoder, std::vector<std::string>& keys) {
  while (const auto key = decoder.NextKey()) {
    keys.push_back(*key);
  }
}

void FeedInReads(zembrax::KeyDecoder& decoder, FuzzedDataProvider& input,
                 const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, bytes.size() - at);
    decoder.Feed(std::string_view(bytes).substr(at, length));
    at += length;
  }
}

void KnownParts(FuzzedDataProvider& input) {
  const bool utf8 = input.ConsumeBool();
  zembrax::KeyDecoder decoder(kErase, utf8);
  std::vector<std::string> expected;
  std::vector<std::string> keys;
  std::string pending;  // bytes of the parts since the last delay
  while (input.remaining_bytes() > 0) {
    bool delay = input.ConsumeBool();
    switch (input.ConsumeIntegralInRange(0, 7)) {
      case 0: {  // a typed character, a control character, the erase key, Ctrl+J
        const auto byte = input.ConsumeIntegralInRange<int>(1, 127);
        if (byte == 27) {
          continue;
        }
        pending += static_cast<char>(byte);
        expected.push_back(byte == kErase ? std::string(1, '\b')
                           : byte == '\n' ? std::string(1, '\r')
                                          : std::string(1, static_cast<char>(byte)));
        break;
      }
      case 1: {
        const auto known = input.PickValueInArray(kKnownSequences);
        pending += known.bytes;
        expected.push_back(ScanKey(known.scan));
        break;
      }
      case 2:  // Esc alone: the delay tells it from a sequence
        pending += '\x1b';
        expected.push_back("\x1b");
        delay = true;
        break;
      case 3:
        pending += input.PickValueInArray(kKeylessSequences);
        break;
      case 4:  // Alt with a key sequence: no key
        pending += '\x1b';
        pending += input.PickValueInArray(kKnownSequences).bytes;
        break;
      case 5: {  // a control string of any bytes but its ends: no key
        pending += input.PickValueInArray(kStringOpeners);
        std::string content = input.ConsumeRandomLengthString(kLongestFuzzedString);
        std::erase_if(content, [](char byte) { return byte == '\x07' || byte == '\x1b'; });
        pending += content;
        pending += input.PickValueInArray(kStringEnds);
        break;
      }
      case 6: {
        if (!utf8) {
          continue;
        }
        const auto c = input.PickValueInArray(kCharacters);
        pending += c.utf8;
        if (c.cp437 >= 0) {
          expected.push_back(std::string(1, static_cast<char>(c.cp437)));
        }
        break;
      }
      default: {  // a byte of the code page's upper half, typed as it is
        if (utf8) {
          continue;
        }
        const auto byte = input.ConsumeIntegralInRange<int>(128, 255);
        pending += static_cast<char>(byte);
        expected.push_back(std::string(1, static_cast<char>(byte)));
        break;
      }
    }
    if (delay) {
      FeedInReads(decoder, input, pending);
      pending.clear();
      decoder.Timeout();
      CHECK(!decoder.Waiting());
      Drain(decoder, keys);
    }
  }
  FeedInReads(decoder, input, pending);
  decoder.Timeout();
  Drain(decoder, keys);
  CHECK(keys == expected);
}

void RawBytes(FuzzedDataProvider& input) {
  zembrax::KeyDecoder decoder(kErase, input.ConsumeBool());
  std::vector<std::string> keys;
  std::size_t fed = 0;
  while (input.remaining_bytes() > 0) {
    const std::string read = input.ConsumeRandomLengthString(16);
    fed += read.size();
    decoder.Feed(read);
    if (input.ConsumeBool()) {
      decoder.Timeout();
      CHECK(!decoder.Waiting());
    }
    Drain(decoder, keys);
  }
  decoder.Timeout();
  Drain(decoder, keys);
  CHECK(keys.size() <= fed);
  for (const auto& key : keys) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool scan = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
    CHECK(character || scan);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    KnownParts(input);
  } else {
    RawBytes(input);
  }
  return 0;
}
