// The companion's file access on the platform layer: reading a record while others may write it,
// changing one in place under the editor's own lock, and creating a new one so that nobody ever
// sees it short. The lock protocol is the platform layer's (io/files.hpp).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/fields.hpp"
#include "io/files.hpp"
#include "io/path_probe.hpp"
#include "io/streams.hpp"
#include "record/config_record.hpp"

namespace vozodor::ctl {

// What the companion runs on: the file calls, the standard streams and the path questions.
struct Platform {
  io::FileSystem& files;
  io::Streams& streams;
  io::PathProbe& probe;
};

// Documents larger than this are refused before they are parsed.
inline constexpr std::size_t kLargestDocument = std::size_t{1} << 20;
// Bytes after the record are kept up to this many for comparisons; more are only counted as
// "more than".
inline constexpr std::size_t kLongestTail = std::size_t{1} << 20;

struct Loaded {
  std::optional<record::ConfigRecord> record;
  std::vector<Problem> problems;
  bool held_by_another = false;  // an editor may have it open and may still change it
  bool empty = false;            // the file holds no byte, which is no record
  std::string after;             // the bytes that follow the record, up to kLongestTail
  bool after_cut = false;        // more than kLongestTail bytes follow
};

// Reads the record from a file, a FIFO or a pipe, or from standard input for "-". Takes no lock
// that anyone else could meet; never sees a write half done.
Loaded read_record(Platform& platform, const std::string& path);

// Reads a whole document: a file, a FIFO or a pipe, or standard input for "-". One larger than
// kLargestDocument is refused (2); one that cannot be opened has `unopened` as its status where
// given (else 4 when it is missing, 99).
std::optional<std::string> read_document(Platform& platform, const std::string& path,
                                         std::vector<Problem>& problems,
                                         std::optional<int> unopened = std::nullopt);

// A change of the record: it gives its problems, and nothing is written when there are any.
using Change = std::function<std::vector<Problem>(record::ConfigRecord& record)>;

// How long a change waits for another change of ours when `--wait` gives no time: one that holds
// the lock for longer is stopped or hung, not busy.
inline constexpr double kLongestChangeWait = 30;

struct UpdateOptions {
  double wait_seconds = 0;  // how long to wait for the lock; 0: not at all, but for a change
  bool dry_run = false;
  bool create_if_missing = false;
  // What makes a missing file's record from the zero one instead of the change, so that a new
  // file is judged as one; the change itself when empty.
  Change new_file;
  // Before the record is changed, the file's old bytes go to this new file; empty: none.
  std::string backup_path;
};

struct UpdateResult {
  std::vector<Problem> problems;
  bool changed = false;  // written, or with a dry run: would be
  bool created = false;
  // The new bytes are in the file, or the new file is there, whatever failed after that.
  bool written = false;
  // The record as it was read, under the lock when one was taken (nothing when the file was
  // created), and as it resulted, or with a dry run would result.
  std::optional<record::ConfigRecord> before;
  record::ConfigRecord after;
  bool judged = false;           // the change was made on the record without a problem
  bool held_by_another = false;  // judged as it is while an editor holds it, which may change it
};

// Takes the editor's lock for a change, reads the record under it, lets `change` compute the
// new one (it gives its problems), and writes it in place only when its bytes differ: at offset
// 0 under the write lock, then fsync, and a check before and after that the path still names
// the locked file. `change` may be asked more than once, each time of the record as read.
// When another holds the lock, the change is first judged on the file as it is now: one that
// changes no byte, and a dry run, are done without waiting. Otherwise it waits for as long as
// another change of ours holds the lock, and for an editor's session or a holder that is not
// ours only `wait_seconds`; the path is opened afresh on every attempt. Another change is waited
// for as long as `wait_seconds` too, or kLongestChangeWait when that is 0. With
// `create_if_missing`, a missing file, or an empty one that nobody holds, is made from a zero
// record, by `new_file` where given. A dry run, and a change that changes nothing, need only read
// access.
// With a `backup_path` and a change, the old bytes are first written to that new file under the
// lock (a name that is taken: status 4); nothing is changed when that fails, and a dry run only
// looks whether the name is free. A change that fails before its record reaches the file removes
// the backup it made.
UpdateResult update_record(Platform& platform, const std::string& path,
                           const UpdateOptions& options, const Change& change);

// Tells whether the path names something that a create leaves as it is: anything but nothing,
// a dangling symbolic link, or an empty file, which is no record.
bool name_is_taken(Platform& platform, const std::string& path);

// Creates the file with the record, whole or not at all (4 when the name is taken by anything but
// an empty file that nobody holds, which is filled in place); `made` tells whether it is there,
// also when a later step failed ("created, but ...").
std::vector<Problem> create_record(Platform& platform, const std::string& path,
                                   const record::ConfigRecord& record, bool& made);

}  // namespace vozodor::ctl
