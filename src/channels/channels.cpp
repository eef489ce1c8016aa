#include "channels/channels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "channels/host_error_numbers.h"
#include "channels/tail_writer.h"
#include "errors/error_table.h"
#include "errors/failure.h"
#include "names/dos_names.h"
#include "names/host_path.h"

namespace zembrax {
namespace {

constexpr std::size_t kBufferSize = 512;

enum class Mode { kAppend, kBinary };

// At creation, no room means the directory has no room for the entry.
int CreationNumberOf(HostCondition condition) {
  return condition == HostCondition::kNoRoom ? kTooManyFiles : ErrorNumberOf(condition);
}

bool IsRefusal(HostCondition condition) {
  return condition == HostCondition::kAccessRefused || condition == HostCondition::kLocked;
}

int RefusalNumberOf(HostCondition condition) {
  return condition == HostCondition::kLocked ? kPermissionDenied : kPathFileAccessError;
}

// Opens for reading and writing, creating a missing file first; a refusal
// fails, even where writing alone would be allowed, since appending needs
// reading too, to find the append position. Answers the handle.
int OpenForAppending(FileHost& host, const std::string& host_path) {
  HostAnswer answer = host.Open(host_path, HostAccess::kReadWrite);
  if (answer.condition == HostCondition::kFileMissing) {
    const HostAnswer created = host.Create(host_path);
    if (!created.ok()) {
      throw Failure(CreationNumberOf(created.condition));
    }
    answer = host.Open(host_path, HostAccess::kReadWrite);
  }
  if (answer.ok()) {
    return static_cast<int>(answer.value);
  }
  if (!IsRefusal(answer.condition)) {
    throw Failure(ErrorNumberOf(answer.condition));
  }
  const HostAnswer write_only = host.Open(host_path, HostAccess::kWriteOnly);
  if (write_only.ok()) {
    host.Close(static_cast<int>(write_only.value));
    throw Failure(kPathFileAccessError);
  }
  throw Failure(RefusalNumberOf(write_only.condition));
}

// Opens an existing file for reading only: a file that is only read is
// never created, nor opened for writing (which other programs would see as
// a change). Answers the handle.
int OpenForReading(FileHost& host, const std::string& host_path) {
  const HostAnswer answer = host.Open(host_path, HostAccess::kReadOnly);
  if (!answer.ok()) {
    throw Failure(ErrorNumberOf(answer.condition));
  }
  return static_cast<int>(answer.value);
}

// The answer of a read of destination's size at offset, made good: past
// length_taken, the length the channel answered first, bytes that are not
// there read as zeros, but a file cut short since then has lost bytes the
// reader counts on. Inline, as every byte converted passes here.
inline void TakeRead(std::int64_t offset, HostAnswer read, std::span<std::uint8_t> destination,
                     std::int64_t length_taken) {
  if (!read.ok()) {
    throw Failure(ErrorNumberOf(read.condition));
  }
  const auto wanted_end =
      std::min<std::int64_t>(offset + static_cast<std::int64_t>(destination.size()), length_taken);
  if (offset + read.value < wanted_end) {
    throw Failure(kInputPastEnd);
  }
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(read.value), destination.end(),
            std::uint8_t{0});
}

}  // namespace

struct Channels::OpenChannel {
  Mode mode;
  int handle;
  ResolvedName name;
  std::optional<FileIdentity> identity;
  std::array<std::uint8_t, kBufferSize> buffer{};
  std::size_t fill = 0;
  // Append only: where the output goes.
  std::optional<TailWriter> output{};
  // Binary only: the length LengthOf answered first, which stands for the
  // channel's life; a reader may count on every byte up to it.
  std::optional<std::int64_t> length_taken{};
};

Channels::Channels(FileHost& host, OutputUndo& undo, HostDirectories& directories)
    : host_(host), undo_(undo), directories_(directories) {}

Channels::~Channels() {
  try {
    CloseAll();
  } catch (const Failure&) {
    // Nobody is left to tell; the run flow closes everything itself.
  }
  KeepOnInterruption();
}

// Inline, as every item written passes here: the library is compiled as
// position-independent code, where a function the file does not mark inline
// is called, however small.
inline Channels::OpenChannel* Channels::Find(int channel) {
  if (channel < 1 || channel > kChannelCount) {
    return nullptr;
  }
  return channels_[channel].get();
}

inline Channels::OpenChannel& Channels::Require(int channel) {
  OpenChannel* open = Find(channel);
  if (open == nullptr) {
    throw Failure(kBadFileNameOrNumber);
  }
  return *open;
}

// The checks every open makes, in their order; answers the resolved name.
ResolvedName Channels::ResolveForOpen(const std::string& name, int channel) {
  if (name.empty()) {
    throw Failure(kBadFileNameOrNumber);
  }
  const std::optional<std::string> cwd =
      DirectoryToResolveIn(name, [this] { return directories_.WorkingDirectory(); });
  if (!cwd) {
    throw Failure(kPathNotFound);
  }
  ResolvedName resolved = ResolveName(name, *cwd);
  if (channel < 1 || channel > kChannelCount) {
    throw Failure(kBadFileNameOrNumber);
  }
  if (channels_[channel]) {
    throw Failure(kFileAlreadyOpen);
  }
  return resolved;
}

void Channels::OpenAppend(const std::string& name, int channel) {
  ResolvedName resolved = ResolveForOpen(name, channel);
  const std::string host_path = HostPathOf(resolved, directories_);
  for (const auto& open : channels_) {
    if (open && open->name == resolved) {
      throw Failure(kFileAlreadyOpen);
    }
  }

  const int handle = OpenForAppending(host_, host_path);
  const std::optional<FileIdentity> identity = host_.IdentityOf(handle);
  std::optional<TailWriter> output;
  try {
    // Checked on the file opened, which a rename may have put in the name's
    // place since the name was looked at.
    RefuseOpenFile(identity);
    // Locked before the append position is measured, so that another run's
    // lines cannot land after it meanwhile.
    const HostAnswer locked = host_.Lock(handle);
    if (!locked.ok()) {
      throw Failure(ErrorNumberOf(locked.condition));
    }
    output.emplace(host_, handle);
  } catch (const Failure&) {
    host_.Close(handle);
    throw;
  }

  channels_[channel] = std::make_unique<OpenChannel>(OpenChannel{.mode = Mode::kAppend,
                                                                 .handle = handle,
                                                                 .name = std::move(resolved),
                                                                 .identity = identity,
                                                                 .output = std::move(output)});
}

void Channels::OpenBinary(const std::string& name, int channel) {
  ResolvedName resolved = ResolveForOpen(name, channel);
  const std::string host_path = HostPathOfExisting(resolved, directories_, EntryKind::kFile);
  const int handle = OpenForReading(host_, host_path);
  const std::optional<FileIdentity> identity = host_.IdentityOf(handle);
  try {
    RefuseScreenFile(identity);
  } catch (const Failure&) {
    host_.Close(handle);
    throw;
  }
  channels_[channel] = std::make_unique<OpenChannel>(
      OpenChannel{Mode::kBinary, handle, std::move(resolved), identity});
}

// The screen's own output would be mixed into the lines, or read as the
// program's bytes.
void Channels::RefuseScreenFile(const std::optional<FileIdentity>& target) {
  const std::vector<FileIdentity> screen_files = host_.StandardOutputFiles();
  if (target &&
      std::find(screen_files.begin(), screen_files.end(), *target) != screen_files.end()) {
    throw Failure(kFileAlreadyOpen);
  }
}

// An output may be neither a file another channel has open nor the screen's.
void Channels::RefuseOpenFile(const std::optional<FileIdentity>& target) {
  for (const auto& open : channels_) {
    if (open && target && open->identity == target) {
      throw Failure(kFileAlreadyOpen);
    }
  }
  RefuseScreenFile(target);
}

Channels::OpenChannel& Channels::RequireReadable(int channel, std::int32_t position) {
  if (position <= 0) {
    throw Failure(kBadRecordNumber);
  }
  OpenChannel& open = Require(channel);
  if (open.mode != Mode::kBinary) {
    throw Failure(kBadFileMode);
  }
  return open;
}

void Channels::ReadEach(int channel, std::int32_t first, std::int32_t last,
                        std::span<std::uint8_t> destination, ChannelReads& reads) {
  if (first > last) {
    return;
  }
  const OpenChannel& open = RequireReadable(channel, first);

  // Each host read checked, then handed on.
  class CheckedReads final : public PositionedReads {
   public:
    CheckedReads(std::span<std::uint8_t> destination, std::int64_t length_taken,
                 ChannelReads& reads)
        : destination_(destination), length_taken_(length_taken), reads_(reads) {}
    void Take(std::int64_t offset, HostAnswer read) override {
      TakeRead(offset, read, destination_, length_taken_);
      reads_.Take(static_cast<std::int32_t>(offset + 1), destination_);
    }

   private:
    std::span<std::uint8_t> destination_;
    std::int64_t length_taken_;
    ChannelReads& reads_;
  };
  CheckedReads checked(destination, open.length_taken.value_or(0), reads);
  host_.ReadEachAt(open.handle, std::int64_t{first} - 1, std::int64_t{last} - 1, destination,
                   checked);
}

std::int32_t Channels::LengthOf(int channel) {
  OpenChannel& open = Require(channel);
  if (open.mode == Mode::kAppend && open.fill > 0) {
    WriteBuffer(channel, open);
  }
  const HostAnswer size = host_.SizeOf(open.handle);
  if (!size.ok()) {
    throw Failure(ErrorNumberOf(size.condition));
  }
  // Asked again, the file has lost bytes the reader counts on, or what it
  // gained is not to be read: the count it was given must stay true.
  if (open.length_taken) {
    if (size.value < *open.length_taken) {
      throw Failure(kInputPastEnd);
    }
    return static_cast<std::int32_t>(*open.length_taken);
  }
  // A length past the largest 32-bit count cannot be given; it must not wrap.
  if (size.value > std::numeric_limits<std::int32_t>::max()) {
    throw Failure(kBadRecordNumber);
  }
  if (open.mode == Mode::kBinary) {
    open.length_taken = size.value;
  }
  return static_cast<std::int32_t>(size.value);
}

void Channels::WriteText(int channel, std::string_view text) {
  OpenChannel& open = Require(channel);
  if (open.mode != Mode::kAppend) {
    throw Failure(kBadFileMode);
  }
  // Most texts fit in what is left of the buffer.
  if (text.size() <= kBufferSize - open.fill) {
    std::memcpy(open.buffer.data() + open.fill, text.data(), text.size());
    open.fill += text.size();
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    // A full buffer goes out only when another byte is to be added.
    if (open.fill == kBufferSize) {
      WriteBuffer(channel, open);
    }
    const std::size_t take = std::min(kBufferSize - open.fill, text.size() - done);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(done), take,
                open.buffer.begin() + static_cast<std::ptrdiff_t>(open.fill));
    open.fill += take;
    done += take;
  }
}

// Writes the buffer with one host write and empties it, whatever the host
// answers. Answers the failure's number, or 0.
int Channels::Flush(OpenChannel& open) {
  return open.output->Write(std::span(open.buffer.data(), std::exchange(open.fill, 0)),
                            undoing_ == &open ? &undo_ : nullptr);
}

// A full disk closes the channel (its handle is dropped, the bytes are lost);
// any other refusal keeps the channel open and drops the buffer's bytes.
void Channels::WriteBuffer(int channel, OpenChannel& open) {
  const int failure = Flush(open);
  if (failure == kDiskFull) {
    CloseHandle(open);
    channels_[channel].reset();
  }
  if (failure != 0) {
    throw Failure(failure);
  }
}

void Channels::CloseChannel(int channel) {
  if (Find(channel) == nullptr) {
    return;
  }
  // The channel is free from here on, whatever the close answers.
  const std::unique_ptr<OpenChannel> open = std::move(channels_[channel]);
  if (open->fill > 0) {
    if (const int failure = Flush(*open); failure != 0) {
      CloseHandle(*open);
      throw Failure(failure);
    }
  }
  // The lines a completed conversion keeps are on the disk before the close
  // reports them kept, and an interruption meanwhile still takes them back.
  if (open.get() == undoing_) {
    if (const HostAnswer synced = host_.Sync(open->handle); !synced.ok()) {
      CloseHandle(*open);
      throw Failure(ErrorNumberOf(synced.condition));
    }
  }
  const HostAnswer closed = CloseHandle(*open);
  if (!closed.ok()) {
    throw Failure(ErrorNumberOf(closed.condition));
  }
}

// The handle is never touched again, whatever the close answers; an undo
// armed on it stays armed until KeepOnInterruption.
HostAnswer Channels::CloseHandle(const OpenChannel& open) {
  if (&open == undoing_) {
    undoing_ = nullptr;
  }
  return host_.Close(open.handle);
}

void Channels::UndoOnInterruption(int channel) {
  OpenChannel& open = Require(channel);
  if (open.mode != Mode::kAppend) {
    throw Failure(kBadFileMode);
  }
  if (const HostAnswer armed =
          undo_.UndoOnInterruption(open.handle, open.output->start(), open.output->overwritten());
      !armed.ok()) {
    throw Failure(ErrorNumberOf(armed.condition));
  }
  undoing_ = &open;
}

void Channels::KeepOnInterruption() {
  undo_.KeepOnInterruption();
  undoing_ = nullptr;
}

void Channels::KeepForGood() { undo_.KeepForGood(); }

void Channels::CloseAll() {
  std::optional<Failure> first;
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    try {
      CloseChannel(channel);
    } catch (const Failure& failure) {
      if (!first) {
        first = failure;
      }
    }
  }
  if (first) {
    throw *first;
  }
}

}  // namespace zembrax
