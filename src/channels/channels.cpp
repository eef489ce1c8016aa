#include "channels/channels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "errors/error_table.h"
#include "errors/failure.h"
#include "names/dos_names.h"
#include "names/host_path.h"

namespace zembrax {
namespace {

constexpr std::size_t kBufferSize = 512;
constexpr std::int64_t kAppendSearchLength = 128;
constexpr std::uint8_t kCtrlZ = 0x1A;

enum class Mode { kAppend, kBinary };

// The error number of a host condition met while reading, writing, closing
// or opening an existing file.
int NumberOf(HostCondition condition) {
  switch (condition) {
    case HostCondition::kFileMissing:
      return kFileNotFound;
    case HostCondition::kPathMissing:
      return kPathNotFound;
    case HostCondition::kLocked:
      return kPermissionDenied;
    case HostCondition::kNoRoom:
      return kDiskFull;
    case HostCondition::kIoError:
      return kDeviceIoError;
    case HostCondition::kNameTooLong:
      return kBadFileName;
    case HostCondition::kNoDevice:
      return kDeviceUnavailable;
    case HostCondition::kNone:
    case HostCondition::kAccessRefused:
    case HostCondition::kOther:
      break;
  }
  return kPathFileAccessError;
}

// At creation, no room means the directory has no room for the entry.
int CreationNumberOf(HostCondition condition) {
  return condition == HostCondition::kNoRoom ? kTooManyFiles : NumberOf(condition);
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
    throw Failure(NumberOf(answer.condition));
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
    throw Failure(NumberOf(answer.condition));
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
    throw Failure(NumberOf(read.condition));
  }
  const auto wanted_end =
      std::min<std::int64_t>(offset + static_cast<std::int64_t>(destination.size()), length_taken);
  if (offset + read.value < wanted_end) {
    throw Failure(kInputPastEnd);
  }
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(read.value), destination.end(),
            std::uint8_t{0});
}

// Where an append channel's output starts, and the old bytes from there to
// the end that the output will write over.
struct AppendStart {
  std::int64_t position = 0;
  std::vector<std::uint8_t> overwritten;
};

// Kept: output starts at the first Ctrl-Z among the last 128 bytes, else at
// the end, as DOS editors expect. The handle is left where the output goes.
AppendStart StartOutput(FileHost& host, int handle) {
  const HostAnswer size = host.SizeOf(handle);
  if (!size.ok()) {
    throw Failure(NumberOf(size.condition));
  }
  const std::int64_t from = std::max<std::int64_t>(0, size.value - kAppendSearchLength);
  std::array<std::uint8_t, kAppendSearchLength> tail{};
  const HostAnswer read = host.ReadAt(handle, from, tail);
  if (!read.ok()) {
    throw Failure(NumberOf(read.condition));
  }
  const auto tail_end = tail.begin() + read.value;
  const auto ctrl_z = std::find(tail.begin(), tail_end, kCtrlZ);
  if (ctrl_z == tail_end) {
    // At the end as it is at each write, so what others append meanwhile stays.
    const HostAnswer at_end = host.WriteAtEnd(handle);
    if (!at_end.ok()) {
      throw Failure(NumberOf(at_end.condition));
    }
    return {size.value, {}};
  }
  const std::int64_t position = from + (ctrl_z - tail.begin());
  if (!host.Seek(handle, position).ok()) {
    throw Failure(kBadRecordNumber);
  }
  return {position, std::vector<std::uint8_t>(ctrl_z, tail_end)};
}

}  // namespace

struct Channels::OpenChannel {
  Mode mode;
  int handle;
  ResolvedName name;
  std::optional<FileIdentity> identity;
  std::array<std::uint8_t, kBufferSize> buffer{};
  std::size_t fill = 0;
  // Append only: where output starts, and the old bytes from there to the end.
  std::int64_t append_position = 0;
  std::vector<std::uint8_t> overwritten{};
  // Append after a Ctrl-Z only: the output still goes over the old tail, at write_position.
  bool positioned = false;
  std::int64_t write_position = 0;

  std::int64_t TailEnd() const {
    return append_position + static_cast<std::int64_t>(overwritten.size());
  }
  // Binary only: the length LengthOf answered first, which stands for the
  // channel's life; a reader may count on every byte up to it.
  std::optional<std::int64_t> length_taken{};
};

Channels::Channels(FileHost& host, HostDirectories& directories)
    : host_(host), directories_(directories) {}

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
  AppendStart start;
  try {
    // Checked on the file opened, which a rename may have put in the name's
    // place since the name was looked at.
    RefuseOpenFile(identity);
    // Locked before the append position is measured, so that another run's
    // lines cannot land after it meanwhile.
    const HostAnswer locked = host_.Lock(handle);
    if (!locked.ok()) {
      throw Failure(NumberOf(locked.condition));
    }
    start = StartOutput(host_, handle);
  } catch (const Failure&) {
    host_.Close(handle);
    throw;
  }

  auto open = std::make_unique<OpenChannel>(
      OpenChannel{Mode::kAppend, handle, std::move(resolved), identity});
  open->append_position = start.position;
  open->write_position = start.position;
  open->positioned = !start.overwritten.empty();
  open->overwritten = std::move(start.overwritten);
  channels_[channel] = std::move(open);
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
    throw Failure(NumberOf(size.condition));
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
// answers. Answers the failure's number, or 0: a write that stores less than
// the buffer holds means the disk is full.
int Channels::Flush(OpenChannel& open) {
  std::span<const std::uint8_t> bytes(open.buffer.data(), std::exchange(open.fill, 0));
  if (open.positioned) {
    if (const int failure = WriteOverTheTail(open, bytes); failure != 0) {
      return failure;
    }
  }
  return bytes.empty() ? 0 : WriteWhole(open.handle, bytes);
}

int Channels::WriteWhole(int handle, std::span<const std::uint8_t> bytes) {
  const HostAnswer written = host_.Write(handle, bytes);
  if (!written.ok()) {
    return NumberOf(written.condition);
  }
  return static_cast<std::size_t>(written.value) < bytes.size() ? kDiskFull : 0;
}

// Kept: after a Ctrl-Z the output overwrites the old tail from the mark on.
// Only while its position is inside the file as it is at the write, though:
// a file that another program cut below it gets the output at its end,
// never a hole; and what goes past the old tail goes to the end like any
// run's output, so what another program appended meanwhile stays. Writes
// the part of bytes that goes over the tail and leaves the rest in bytes.
int Channels::WriteOverTheTail(OpenChannel& open, std::span<const std::uint8_t>& bytes) {
  const HostAnswer size = host_.SizeOf(open.handle);
  if (!size.ok()) {
    return NumberOf(size.condition);
  }
  if (open.write_position == open.append_position) {
    if (const int failure = KeepWhatIsLeftOfTheTail(open, size.value); failure != 0) {
      return failure;
    }
  }
  const std::int64_t tail_end = std::min(open.TailEnd(), size.value);
  if (open.write_position < tail_end) {
    const auto inside = static_cast<std::size_t>(
        std::min(tail_end - open.write_position, static_cast<std::int64_t>(bytes.size())));
    if (const int failure = WriteWhole(open.handle, bytes.first(inside)); failure != 0) {
      return failure;
    }
    open.write_position += static_cast<std::int64_t>(inside);
    bytes = bytes.subspan(inside);
    if (open.write_position < tail_end) {
      return 0;
    }
  }
  open.positioned = false;
  const HostAnswer at_end = host_.WriteAtEnd(open.handle);
  return at_end.ok() ? 0 : NumberOf(at_end.condition);
}

// Before the first write: a file cut meanwhile to size keeps only that much
// of the tail to write over, and one cut below the mark none, the output
// then starting at its end. Answers the failure's number, or 0.
int Channels::KeepWhatIsLeftOfTheTail(OpenChannel& open, std::int64_t size) {
  if (size >= open.TailEnd()) {
    return 0;
  }
  if (size < open.append_position) {
    open.append_position = size;
    open.write_position = size;
  }
  open.overwritten.resize(static_cast<std::size_t>(size - open.append_position));
  if (undoing_ != &open) {
    return 0;
  }
  const HostAnswer armed =
      host_.UndoOnInterruption(open.handle, open.append_position, open.overwritten);
  return armed.ok() ? 0 : NumberOf(armed.condition);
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
      throw Failure(NumberOf(synced.condition));
    }
  }
  const HostAnswer closed = CloseHandle(*open);
  if (!closed.ok()) {
    throw Failure(NumberOf(closed.condition));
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
          host_.UndoOnInterruption(open.handle, open.append_position, open.overwritten);
      !armed.ok()) {
    throw Failure(NumberOf(armed.condition));
  }
  undoing_ = &open;
}

void Channels::KeepOnInterruption() {
  host_.KeepOnInterruption();
  undoing_ = nullptr;
}

void Channels::KeepForGood() { host_.KeepForGood(); }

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
