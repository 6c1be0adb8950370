// The open configuration file above the platform: the one owner of its descriptor for both
// front ends, and the one sequence by which either writes a record back in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "io/files.hpp"

namespace vozodor::io {

// A descriptor of the file calls, closed through them when it goes, so that every way out
// leaves nothing open; -1 holds nothing. Neither copied nor moved.
class OpenFile {
 public:
  OpenFile(FileSystem& files, int fd) : files_(files), fd_(fd) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  // Closes now; false when the close fails (a delayed write error, on some file systems), with
  // the reason in the file calls' `error()`. Nothing when nothing is held.
  bool close();

 private:
  FileSystem& files_;
  int fd_;
};

// How a save in place ended: the step that failed, in the order they are taken.
enum class SaveFailure {
  kNone,
  kNameBefore,  // the path names another file or nothing (ESTALE, ENOENT), or the check failed
  kWrite,       // the seek, the write lock or the write: the bytes may be partly in the file
  // From here the new bytes are in the file:
  kSync,       // they could not be brought to the disk
  kReadBack,   // read back, the file held other bytes, also once written again (error 0), or
               // the read failed
  kNameAfter,  // the path was renamed or deleted meanwhile, or the check failed
  kClose,
};

struct Saved {
  SaveFailure failure = SaveFailure::kNone;
  int error = 0;  // the reason of the step that failed

  bool ok() const { return failure == SaveFailure::kNone; }
  // Whether the new bytes were given to the file, whatever failed after them.
  bool in_file() const { return ok() || failure >= SaveFailure::kSync; }
};

// Writes `bytes` over the start of the open file and closes it: a check that the path still
// names the file, then the write at offset 0 under the write lock (readers wait the moment it
// takes, so none of them sees half a record), the sync, the bytes read back through a descriptor
// of its own (where they differ, written once more through another, which has read nothing, and
// read back again), the check again (a file renamed over or deleted meanwhile is not the one the
// path names, and a save into it is lost), and the close. The first step that fails ends it; the
// file is closed whatever happens.
Saved save_in_place(FileSystem& files, OpenFile& file, const std::string& path,
                    std::span<const std::uint8_t> bytes);

}  // namespace vozodor::io
