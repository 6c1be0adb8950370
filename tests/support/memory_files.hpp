// In-memory stand-ins for the configuration file and the path editors' file system, for the
// fuzzers and benchmarks that run thousands of sessions.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config_file.hpp"
#include "io/path_probe.hpp"

namespace vozodor::test_support {

// Holds a single file, whatever path is given: the calls ignore their path and descriptor. One
// position serves all opens, so two opens at once would move each other's place.
class MemoryFileSystem final : public io::FileSystem {
 public:
  std::optional<std::vector<std::uint8_t>> content;  // nothing: the file does not exist
  bool locked_by_another = false;

  std::optional<int> open_for_update(const std::string&) override {
    // A missing file is told as ENOENT even when `locked_by_another` is set; EWOULDBLOCK needs a
    // file that is there.
    if (!content || locked_by_another) {
      fail(content ? EWOULDBLOCK : ENOENT);
      return std::nullopt;
    }
    position_ = 0;
    return kFd;
  }
  std::optional<int> open_for_change(const std::string& path, bool) override {
    return open_for_update(path);
  }
  std::optional<int> create(const std::string&) override {
    if (locked_by_another) {
      fail(EWOULDBLOCK);
      return std::nullopt;
    }
    // Content that is already there is replaced by an empty file; a held file was refused above
    // and keeps its bytes.
    content.emplace();
    return kFd;
  }
  bool read_from_start(int, std::span<std::uint8_t> bytes) override {
    // A file shorter than the buffer fails with nothing copied. The read leaves `position_` where
    // it was, unlike read_some().
    if (!content || content->size() < bytes.size()) {
      return false;
    }
    std::copy_n(content->begin(), bytes.size(), bytes.begin());
    return true;
  }
  bool create_complete(const std::string&, std::span<const std::uint8_t> bytes) override {
    // Never replaces a file: one that exists keeps its bytes.
    if (content) {
      return fail(EEXIST);
    }
    content.emplace(bytes.begin(), bytes.end());
    return true;
  }
  bool sync_name(const std::string&) override { return true; }
  bool copy_to_new(int, const std::string&, bool& created) override {
    created = false;
    return fail(EROFS);  // the one file is all there is
  }
  std::optional<int> open_again(int, const std::string&, bool) override {
    position_ = 0;
    return kFd;
  }
  bool name_taken(const std::string&) override { return false; }
  bool begin_write(int) override { return true; }
  void end_write(int) override {}
  std::optional<int> open_for_reading(const std::string&) override {
    if (!content) {
      fail(ENOENT);
      return std::nullopt;
    }
    position_ = 0;
    return kFd;
  }
  bool begin_read(int) override { return true; }
  void end_read(int) override {}
  std::optional<std::size_t> read_some(int, std::span<std::uint8_t> bytes) override {
    // With 10 bytes, the position at 8 and room for 4, this gives 2, and the next call gives 0 for
    // the end. The file must exist and the position must not be past its end, or the unsigned
    // difference would wrap.
    const std::size_t n = std::min(bytes.size(), content->size() - position_);
    std::copy_n(content->begin() + static_cast<std::ptrdiff_t>(position_), n, bytes.begin());
    position_ += n;
    return n;
  }
  bool held_by_another(int) override { return locked_by_another; }
  std::optional<long> holding_process(const std::string&) override { return std::nullopt; }
  bool seek_to_start(int) override {
    position_ = 0;
    return true;
  }
  bool write_all(int, std::span<const std::uint8_t> bytes) override {
    // Writes over the bytes at the position and grows the file only when they pass its end: 4
    // bytes at position 8 of a 10-byte file make it 12 long, with the first 8 kept.
    if (content->size() < position_ + bytes.size()) {
      content->resize(position_ + bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(),
              content->begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += bytes.size();
    return true;
  }
  bool sync(int) override { return true; }
  // Paths are not compared, so this holds for as long as the file exists.
  bool still_names(int, const std::string&) override { return content.has_value(); }
  bool close(int) override { return true; }
  // Succeeds even when there was no file to remove.
  bool remove(const std::string&) override {
    content.reset();
    return true;
  }

 private:
  static constexpr int kFd = 3;
  // Where the next read_some() or write_all() starts; both move it on by the bytes they handle.
  std::size_t position_ = 0;
};

// Paths that exist are those in the set; a path can be created unless it is empty or
// names the folder "missing".
class MemoryPathProbe final : public io::PathProbe {
 public:
  // A test fills this with the paths that are to exist, and create_empty() adds to it.
  std::set<std::string> existing;
  bool can_open_for_reading(const std::string& path) override { return existing.count(path) > 0; }
  bool exists(const std::string& path) override { return existing.count(path) > 0; }
  bool create_empty(const std::string& path) override {
    // The folder is looked for as text anywhere in the path, so "a/missing/b" is refused, while
    // "missing" without a slash can be created. A path that already exists is refused too.
    if (path.empty() || path.find("missing/") != std::string::npos || existing.count(path) > 0) {
      return false;
    }
    existing.insert(path);
    return true;
  }
};

}  // namespace vozodor::test_support
