// Reading, changing in place under the lock, and creating the record's file.
#include "ctl/record_file.hpp"

#include <cerrno>
#include <chrono>
#include <thread>

#include "io/open_file.hpp"

namespace vozodor::ctl {

namespace {

Problem short_file() {
  return {kMissing, "is shorter than " + std::to_string(record::kRecordSize) + " bytes"};
}

Problem failed(const std::string& what, int error) {
  return {kIoError, what + ": " + io::describe(error)};
}

// The busy problem of a lock that stayed held, by whom it is held.
Problem busy(int holder) {
  if (holder == io::kHeldBySession) {
    return {kBusy, "is locked by an editor that has it open"};
  }
  if (holder == io::kHeldByChange) {
    return {kBusy, "is locked by another change"};
  }
  return {kBusy, "is locked by another program"};
}

// The same, with the holder's process where the system tells it.
Problem busy(io::FileSystem& files, const std::string& path, int holder) {
  Problem p = busy(holder);
  if (const std::optional<long> process = files.holding_process(path)) {
    p.message += " (pid " + std::to_string(*process) + ")";
  }
  return p;
}

// The problem of an open that failed; a file that another program holds without sharing it is
// held as by the editor's lock.
Problem not_opened(int error) {
  if (error == ENOENT) {
    return {kMissing, "no such file"};
  }
  if (io::is_held(error)) {
    return busy(error);
  }
  if (error == io::kNotRegularFile) {
    return {kIoError, io::describe(error)};
  }
  return failed("cannot be opened", error);
}

// The problem of a save in place that failed; from the sync on, the new record was given to the
// file, and the message says so: `done` is "changed" or, for an empty file filled, "created".
Problem not_saved(const io::Saved& saved, const std::string& done = "changed") {
  const bool renamed = saved.error == ESTALE || saved.error == ENOENT;
  const std::string but = done + ", but ";
  switch (saved.failure) {
    case io::SaveFailure::kNameBefore:
      return renamed ? Problem{kIoError, "was renamed or deleted while it was locked"}
                     : failed("cannot be written", saved.error);
    case io::SaveFailure::kSync:
      return failed(but + "cannot be brought to the disk", saved.error);
    case io::SaveFailure::kReadBack:
      return saved.error == 0 ? Problem{kIoError, but + "the file does not hold the new bytes"}
                              : failed(but + "cannot be read back", saved.error);
    case io::SaveFailure::kNameAfter:
      // The new record is in the file that was renamed away, or deleted.
      return renamed ? Problem{kIoError, but + "was renamed or deleted while it was written"}
                     : failed(but + "its name cannot be checked", saved.error);
    case io::SaveFailure::kClose:
      return failed(but + "cannot be closed", saved.error);
    case io::SaveFailure::kWrite:
    case io::SaveFailure::kNone:
      break;
  }
  return failed("cannot be written", saved.error);
}

// Reads up to `bytes.size()` bytes from a descriptor, or from standard input for -1.
std::optional<std::size_t> read_some(Platform& platform, int fd, std::span<std::uint8_t> bytes,
                                     int& error) {
  const std::optional<std::size_t> got =
      fd < 0 ? platform.streams.read_input(bytes) : platform.files.read_some(fd, bytes);
  if (!got) {
    error = fd < 0 ? platform.streams.error() : platform.files.error();
  }
  return got;
}

// Reads from a descriptor, or standard input for -1, until it ends or more than `limit` bytes
// are there. Nothing on a failure.
std::optional<std::string> read_until(Platform& platform, int fd, std::size_t limit, int& error) {
  std::string text;
  std::uint8_t chunk[16384];
  while (text.size() <= limit) {
    const std::optional<std::size_t> got = read_some(platform, fd, chunk, error);
    if (!got) {
      return std::nullopt;
    }
    text.append(reinterpret_cast<const char*>(chunk), *got);
    if (*got < sizeof chunk) {
      break;  // read_some gives less than it was asked for only at the end
    }
  }
  return text;
}

// Reads the record and what follows it into `loaded`.
void read_into(Platform& platform, int fd, Loaded& loaded) {
  record::ConfigRecord record;
  int error = 0;
  const std::optional<std::size_t> got = read_some(platform, fd, record.bytes(), error);
  if (!got) {
    loaded.problems.push_back(failed("cannot be read", error));
    return;
  }
  if (*got < record::kRecordSize) {
    loaded.empty = *got == 0;
    loaded.problems.push_back(short_file());
    return;
  }
  std::optional<std::string> after = read_until(platform, fd, kLongestTail, error);
  if (!after) {
    loaded.problems.push_back(failed("cannot be read", error));
    return;
  }
  loaded.after_cut = after->size() > kLongestTail;
  if (loaded.after_cut) {
    after->resize(kLongestTail);
  }
  loaded.after = std::move(*after);
  loaded.record = record;
}

// Copies the locked file's old bytes to the new file `path` before the record is touched; with
// a dry run, only looks whether the name is free.
std::optional<Problem> write_backup(io::FileSystem& files, int fd, const std::string& path,
                                    bool dry_run) {
  if (dry_run) {
    return files.name_taken(path)
               ? std::optional<Problem>(Problem{kAlreadyThere, "already exists", path})
               : std::nullopt;
  }
  bool created = false;
  if (files.copy_to_new(fd, path, created)) {
    return std::nullopt;
  }
  if (files.error() == EEXIST) {
    return Problem{kAlreadyThere, "already exists", path};
  }
  return Problem{
      kIoError,
      (created ? "cannot be written: " : "cannot be created: ") + io::describe(files.error()),
      path};
}

}  // namespace

namespace {

// Reads the record of a file, never of standard input, under the read lock alone.
Loaded read_file(Platform& platform, const std::string& path) {
  Loaded loaded;
  io::FileSystem& files = platform.files;
  const std::optional<int> fd = files.open_for_reading(path);
  if (!fd) {
    loaded.problems.push_back(not_opened(files.error()));
    return loaded;
  }
  io::OpenFile held(files, *fd);
  // The read lock waits for a write in progress and leaves the editor's lock alone.
  if (!files.begin_read(held.fd())) {
    loaded.problems.push_back(io::is_held(files.error()) ? busy(files.error())
                                                         : failed("cannot be read", files.error()));
    return loaded;
  }
  read_into(platform, held.fd(), loaded);
  files.end_read(held.fd());
  loaded.held_by_another = loaded.record && files.held_by_another(held.fd());
  return loaded;
}

}  // namespace

Loaded read_record(Platform& platform, const std::string& path) {
  if (path == "-") {
    Loaded loaded;
    read_into(platform, -1, loaded);
    return loaded;
  }
  return read_file(platform, path);
}

std::optional<std::string> read_document(Platform& platform, const std::string& path,
                                         std::vector<Problem>& problems,
                                         std::optional<int> unopened) {
  io::FileSystem& files = platform.files;
  std::optional<int> fd;
  if (path != "-") {
    fd = files.open_for_reading(path);
    if (!fd) {
      problems.push_back(not_opened(files.error()));
      problems.back().status = unopened.value_or(problems.back().status);
      return std::nullopt;
    }
  }
  io::OpenFile held(files, fd.value_or(-1));
  int error = 0;
  std::optional<std::string> text = read_until(platform, held.fd(), kLargestDocument, error);
  if (!text) {
    problems.push_back(failed("cannot be read", error));
    return std::nullopt;
  }
  if (text->size() > kLargestDocument) {
    problems.push_back({kUsage, "is larger than " + std::to_string(kLargestDocument >> 20) +
                                    " MiB, which no document of a record needs"});
    return std::nullopt;
  }
  return text;
}

namespace {

// How long a holder of the editor's lock that shows no mark is given before it counts as a
// program that is not ours: the moment between an editor's lock and its mark.
constexpr auto kMarkGrace = std::chrono::milliseconds(100);

// The change judged on the file as it is now, while another holds its lock: the result when
// that is the end (a problem, no byte to change, a dry run), nothing when it is to be written.
std::optional<UpdateResult> judged_as_it_is(Platform& platform, const std::string& path,
                                            const UpdateOptions& options, const Change& change) {
  UpdateResult result;
  const Loaded now = read_file(platform, path);
  if (now.empty && options.create_if_missing) {
    // No record yet, held by an editor that may be making it: waited for as for a record, and
    // judged as a file that is to be made.
    if (!options.dry_run) {
      return std::nullopt;
    }
    result.problems = (options.new_file ? options.new_file : change)(result.after);
    result.judged = result.problems.empty();
    result.changed = result.created = result.judged;
    return result;
  }
  // Held by a program that keeps readers out too: judged once it can be read.
  if (!now.record && !now.problems.empty() && now.problems.front().status == kBusy) {
    return std::nullopt;
  }
  if (!now.record) {
    result.problems = now.problems;
    return result;
  }
  result.before = *now.record;
  result.after = *now.record;
  result.held_by_another = now.held_by_another;
  result.problems = change(result.after);
  result.judged = result.problems.empty();
  if (!result.problems.empty() || result.after.bytes() == now.record->bytes()) {
    return result;
  }
  result.changed = true;
  if (!options.dry_run) {
    return std::nullopt;
  }
  if (!options.backup_path.empty()) {
    if (std::optional<Problem> p = write_backup(platform.files, -1, options.backup_path, true)) {
      result.problems.push_back(*p);
    }
  }
  return result;
}

std::chrono::steady_clock::time_point after(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

}  // namespace

UpdateResult update_record(Platform& platform, const std::string& path,
                           const UpdateOptions& options, const Change& change) {
  io::FileSystem& files = platform.files;
  UpdateResult result;
  const auto deadline = after(options.wait_seconds);
  const auto change_deadline =
      after(options.wait_seconds > 0 ? options.wait_seconds : kLongestChangeWait);
  std::optional<std::chrono::steady_clock::time_point> unmarked_since;
  bool made_by_another = false;
  bool judged = false;  // judged as it is, while another held the lock
  for (unsigned attempt = 0;; ++attempt) {
    // Write access only where a write may follow; without it the change is still judged, and
    // only a write that is needed fails.
    int write_denied = 0;
    std::optional<int> fd = files.open_for_change(path, !options.dry_run);
    if (!fd && !options.dry_run &&
        (files.error() == EACCES || files.error() == EROFS || files.error() == io::kImmutable ||
         files.error() == io::kAppendOnly)) {
      write_denied = files.error();
      fd = files.open_for_change(path, false);
    }
    if (!fd && io::is_held(files.error())) {
      const int holder = files.error();
      if (!judged) {
        judged = true;
        if (std::optional<UpdateResult> done = judged_as_it_is(platform, path, options, change)) {
          return *done;
        }
      }
      const auto now = std::chrono::steady_clock::now();
      if (holder != EWOULDBLOCK || !unmarked_since) {
        // A holder without a mark counts as one only when it stays so: a holder of ours may go
        // between the open that met it and the look at its marks.
        unmarked_since = holder == EWOULDBLOCK ? std::optional(now) : std::nullopt;
      }
      if (holder == io::kHeldByChange) {
        // Another change of ours, which holds it for a read and a write: waited for, but not for
        // ever, since one that is stopped holds it for as long as it is.
        if (now >= change_deadline) {
          result.problems.push_back(busy(files, path, holder));
          return result;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 500 * (attempt % 4)));
        continue;
      }
      if (now >= deadline && !(holder == EWOULDBLOCK && now < *unmarked_since + kMarkGrace)) {
        result.problems.push_back(busy(files, path, holder));
        return result;
      }
      // Opened afresh on the next attempt, so that a file renamed over the path meanwhile is
      // the one locked.
      std::this_thread::sleep_for(std::chrono::milliseconds(holder == EWOULDBLOCK ? 5 : 20));
      continue;
    }
    if (!fd && files.error() == ENOENT && options.create_if_missing && !made_by_another) {
      result = UpdateResult{};
      result.problems = (options.new_file ? options.new_file : change)(result.after);
      if (!result.problems.empty()) {
        return result;
      }
      result.judged = true;
      result.changed = true;
      result.created = true;
      if (options.dry_run) {
        return result;
      }
      std::vector<Problem> made = create_record(platform, path, result.after, result.written);
      if (!made.empty() && made.front().status == kAlreadyThere) {
        made_by_another = true;  // somebody else made it meanwhile: change that one
        continue;
      }
      result.problems = made;
      return result;
    }
    result = UpdateResult{};
    if (!fd) {
      result.problems.push_back(not_opened(files.error()));
      return result;
    }
    io::OpenFile held(files, *fd);
    record::ConfigRecord before;
    const std::optional<std::size_t> got = files.read_some(held.fd(), before.bytes());
    // An empty file is no record: with `create_if_missing`, it is made here, under the lock.
    const bool making = got && *got == 0 && options.create_if_missing;
    if (!got || (*got < record::kRecordSize && !making)) {
      result.problems.push_back(got ? short_file() : failed("cannot be read", files.error()));
      return result;
    }
    if (!making) {
      result.before = before;
      result.after = before;
    }
    result.problems = (making && options.new_file ? options.new_file : change)(result.after);
    result.judged = result.problems.empty();
    if (!result.problems.empty() || (!making && result.after.bytes() == before.bytes())) {
      return result;  // nothing to write: the modification time stays
    }
    result.changed = true;
    result.created = making;
    if (!options.dry_run && write_denied != 0) {
      result.problems.push_back(failed("cannot be written", write_denied));
      return result;
    }
    if (!options.backup_path.empty() && !making) {
      if (std::optional<Problem> p =
              write_backup(files, held.fd(), options.backup_path, options.dry_run)) {
        result.problems.push_back(*p);
        return result;
      }
    }
    if (options.dry_run) {
      return result;
    }
    const io::Saved saved = io::save_in_place(files, held, path, result.after.bytes());
    result.written = saved.in_file();
    if (!saved.ok()) {
      result.problems.push_back(not_saved(saved, making ? "created" : "changed"));
      // Nothing of the change reached the file: the backup made for it goes, so that the change
      // can be tried again.
      if (saved.failure == io::SaveFailure::kNameBefore && !options.backup_path.empty() &&
          !making) {
        files.remove(options.backup_path);
      }
    }
    return result;
  }
}

bool name_is_taken(Platform& platform, const std::string& path) {
  if (!platform.probe.exists(path)) {
    return false;
  }
  const Loaded now = read_file(platform, path);
  return !now.empty;
}

namespace {

// The create of a name that is taken: an empty file that nobody holds is no record and gets the
// record in place, under the lock; anything else is there already.
std::vector<Problem> fill_empty(io::FileSystem& files, const std::string& path,
                                const record::ConfigRecord& record, bool& made) {
  const std::vector<Problem> taken = {{kAlreadyThere, "already exists"}};
  const std::optional<int> fd = files.open_for_change(path, true);
  if (!fd) {
    return taken;
  }
  io::OpenFile held(files, *fd);
  std::uint8_t first[1];
  const std::optional<std::size_t> got = files.read_some(held.fd(), first);
  if (!got || *got != 0) {
    return taken;
  }
  const io::Saved saved = io::save_in_place(files, held, path, record.bytes());
  made = saved.in_file();
  if (!saved.ok()) {
    return {not_saved(saved, "created")};
  }
  return {};
}

}  // namespace

std::vector<Problem> create_record(Platform& platform, const std::string& path,
                                   const record::ConfigRecord& record, bool& made) {
  made = platform.files.create_complete(path, record.bytes());
  if (made) {
    if (!platform.files.sync_name(path)) {
      return {
          failed("created, but its name cannot be brought to the disk", platform.files.error())};
    }
    return {};
  }
  if (platform.files.error() == EEXIST) {
    return fill_empty(platform.files, path, record, made);
  }
  return {failed("cannot be created", platform.files.error())};
}

}  // namespace vozodor::ctl
