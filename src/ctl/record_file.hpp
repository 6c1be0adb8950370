// The companion's file access: reading a record without the lock, changing one in place under
// the editor's own lock, and creating a new one so that nobody ever sees it short.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/fields.hpp"
#include "record/config_record.hpp"

namespace vozodor::ctl {

struct Loaded {
  std::optional<record::ConfigRecord> record;
  std::vector<Problem> problems;
  bool held_by_another = false;  // an editor may have it open and may still change it
};

// Reads the record from a file, or from standard input for "-". Needs no lock.
Loaded read_record(const std::string& path);

// Reads all of a document: a file, or standard input for "-".
std::optional<std::string> read_all(const std::string& path, std::vector<Problem>& problems);

struct UpdateOptions {
  double wait_seconds = 0;  // how long to wait for the lock; 0: not at all
  bool dry_run = false;
  bool create_if_missing = false;
  // Before the record is changed, the file's old bytes go to this new file; empty: none.
  std::string backup_path;
};

struct UpdateResult {
  std::vector<Problem> problems;
  bool changed = false;  // written, or with a dry run: would be
  bool created = false;
};

// Takes the lock, reads the record under it, lets `change` compute the new one (it gives its
// problems), and writes it in place only when its bytes differ: at offset 0, then fsync, then a
// check that the path still names the locked file. With `create_if_missing`, a missing file is
// made from a zero record. With a `backup_path` and a change, the old bytes are first written to
// that new file under the lock (a name that is taken: status 4); nothing is changed when that
// fails, and a dry run only looks whether the name is free.
using Change = std::function<std::vector<Problem>(record::ConfigRecord& record)>;
UpdateResult update_record(const std::string& path, const UpdateOptions& options,
                           const Change& change);

// Creates the file with the record: written beside it under a temporary name, brought to the
// disk, linked to its name (which fails when the name is taken: status 4), and the folder
// brought to the disk.
std::vector<Problem> create_record(const std::string& path, const record::ConfigRecord& record);

}  // namespace vozodor::ctl
