// The calls on the configuration file that both front ends make, behind an interface so that
// tests can watch or fail them, and the lock protocol that keeps them out of each other's way.
//
// The lock protocol
// - The editor's lock: an exclusive `flock` on the file, taken without waiting. The editor holds
//   it for its whole session (a session); a companion change holds it from before its read
//   until after its write (a change), so a change is never lost between the two. The generator
//   and a second editor meet it and stay out.
// - The holder's marks: shared open-file-description locks on bytes far beyond any record,
//   which tell what kind of holder has the editor's lock without anybody trying it. A session
//   holds the session mark for as long as it holds the lock; a change takes the change mark
//   before it tries the lock and keeps it until the lock is let go. A change that meets the lock
//   learns from the marks whether to wait the moment another change takes (it always does), or
//   to meet a session or a holder that is not ours (an error, or a wait that `--wait` asks for).
// - The write lock: every writer, the editor's save included, also holds an exclusive lock of
//   its own open file on the record's bytes (an open-file-description lock) while it writes them.
// - Readers take a shared lock of the same kind on those bytes for the read alone, waiting for
//   a write in progress, which takes microseconds. They never touch the editor's lock, so a
//   reader can never make an editor or a companion write fail, and a read never sees a write
//   half done. The reads' and writes' locks stop short of the marks.
//
// Every call that fails leaves the reason in `error()`: the system's error number, or one of the
// reasons below.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/reason.hpp"

namespace vozodor::io {

// Reasons beyond the system's error numbers.
inline constexpr int kNotRegularFile = -1;  // a device, FIFO, folder or socket where a file belongs
// The editor's lock is held (`EWOULDBLOCK` stands for a holder that shows no mark of ours):
inline constexpr int kHeldBySession = -2;  // by an editor's session
inline constexpr int kHeldByChange = -3;   // by a change of ours, for the moment it takes
// The file may be read but never written, whoever asks (chattr +i, +a):
inline constexpr int kImmutable = -4;
inline constexpr int kAppendOnly = -5;

// Whether an open failed only because somebody holds the editor's lock.
inline bool is_held(int error) {
  return error == kHeldBySession || error == kHeldByChange || error == EWOULDBLOCK;
}

// What the layer's own reasons say, alike on every system; nothing for a system's error number.
constexpr std::optional<std::string_view> own_reason(int error) {
  switch (error) {
    case kNotRegularFile:
      return "is not a regular file";
    case kHeldBySession:
      return "is locked by an editor that has it open";
    case kHeldByChange:
      return "is locked by another change";
    default:
      return std::nullopt;
  }
}

// The reason as a message ends: "No such file or directory", "is not a regular file"; the
// layer's own reasons as own_reason says them, the system's as the system words them.
std::string describe(int error);

class FileSystem : public Reasons {
 public:
  virtual ~FileSystem() = default;

  // ----- the files that are changed: the editor's session and the companion's writes -----

  // Opens an existing regular file for reading and writing and takes the editor's lock for a
  // session without waiting (`EWOULDBLOCK` when another holds it); creates nothing, empties
  // nothing, and never blocks on a device or FIFO. Gives the descriptor.
  virtual std::optional<int> open_for_update(const std::string& path) = 0;
  // The same for a change of the companion, with write access only when `writing`: dry runs and
  // changes that turn out to change nothing need none. When the lock is held it tells by whom:
  // `kHeldBySession`, `kHeldByChange`, or `EWOULDBLOCK` for a holder that shows no mark.
  virtual std::optional<int> open_for_change(const std::string& path, bool writing) = 0;
  // Creates a new, empty regular file (also where a dangling symbolic link points) and takes
  // the editor's lock; a file that exists already is never opened, so never emptied.
  virtual std::optional<int> create(const std::string& path) = 0;
  // Creates the file whole: `bytes` written and brought to the disk before the name appears,
  // which fails with `EEXIST` when it is taken; a dangling symbolic link gets its target made.
  // Nothing is left beside the file when this fails or the program is ended meanwhile. The
  // new name itself is brought to the disk by `sync_name`.
  virtual bool create_complete(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
  // Brings the folder that holds a name just made by `create_complete` to the disk.
  virtual bool sync_name(const std::string& path) = 0;
  // Copies every byte of the open file to a new file at `path`, made exclusively (never through
  // a link, never over a file: `EEXIST`) with the open file's mode, times, and owner and group
  // where the caller may give them, in memory that does not grow with the file; written whole
  // and brought to the disk with its folder, as `create_complete` makes a file. `created` tells
  // whether a new file was there before a later step failed; it is then removed again.
  virtual bool copy_to_new(int fd, const std::string& path, bool& created) = 0;
  // Opens the open file once more, as a descriptor of its own that shares no position and no
  // cache with `fd` (a new open file description), for reading, and for writing too when
  // `writing`; takes no lock. `ESTALE` when what it opened is not the same file.
  virtual std::optional<int> open_again(int fd, const std::string& path, bool writing) = 0;
  // Tells whether the path names anything, a symbolic link to nothing included.
  virtual bool name_taken(const std::string& path) = 0;
  // Holds the write lock of the record's bytes until `end_write`, waiting for readers.
  virtual bool begin_write(int fd) = 0;
  virtual void end_write(int fd) = 0;
  // Writes at the stream's position; a write that the file size limit would cut is not begun
  // (`EFBIG`).
  virtual bool write_all(int fd, std::span<const std::uint8_t> bytes) = 0;
  virtual bool seek_to_start(int fd) = 0;
  // Brings the written bytes to the disk.
  virtual bool sync(int fd) = 0;
  // Tells whether the path still names the open file (the same device and inode); `ESTALE` when
  // it names another, `ENOENT` when it names nothing.
  virtual bool still_names(int fd, const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;

  // ----- the files that are only read -----

  // Opens a regular file, a FIFO or a pipe (as /dev/stdin) for reading, without blocking on it
  // and without any lock; devices and folders are refused.
  virtual std::optional<int> open_for_reading(const std::string& path) = 0;
  // Holds the read lock of the record's bytes until `end_read`; nothing on a pipe.
  virtual bool begin_read(int fd) = 0;
  virtual void end_read(int fd) = 0;
  // Reads bytes from offset 0 until the span is full; false when the file ends first or fails.
  virtual bool read_from_start(int fd, std::span<std::uint8_t> bytes) = 0;
  // Reads from the stream's position until the span is full or the stream ends; gives how many
  // bytes came, nothing on a failure.
  virtual std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> bytes) = 0;
  // Tells whether another program holds the editor's lock for a session on the open file,
  // without trying it.
  virtual bool held_by_another(int fd) = 0;
  // The process that holds the editor's lock on the path, where the system tells it; nothing
  // where it cannot be known.
  virtual std::optional<long> holding_process(const std::string& path) = 0;

  virtual bool close(int fd) = 0;
};

}  // namespace vozodor::io
