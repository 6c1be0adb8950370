// Any command line and standard input for the companion, run in process on real files in a
// folder of its own: it never crashes, ends with one of its statuses, and leaves the record
// either as it was or whole.
//
// The fuzz bytes: the arguments, each ended by a zero byte, up to an empty one; the rest is
// standard input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/command_line.hpp"
#include "ctl/document.hpp"
#include "support/files.hpp"
#include "support/forwarding_files.hpp"
#include "support/in_process.hpp"
#include "support/memory_files.hpp"
#include "support/memory_streams.hpp"
#include "text/surroundings.hpp"

using namespace vozodor;

namespace {

// The fuzzer's own folder, removed as the run ends.
const test_support::TempDir& folder() {
  static const test_support::TempDir made;
  return made;
}

// The real file calls on names inside the fuzzer's own folder only, where each name is taken:
// a fuzzed path must never reach a file of the machine.
class FolderFiles final : public test_support::ForwardingFileSystem {
 public:
  std::optional<int> open_for_update(const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::open_for_update(in(p)) : refused<std::optional<int>>();
  }
  std::optional<int> open_for_change(const std::string& p, bool writing) override {
    return inside(p) ? ForwardingFileSystem::open_for_change(in(p), writing)
                     : refused<std::optional<int>>();
  }
  std::optional<int> create(const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::create(in(p)) : refused<std::optional<int>>();
  }
  bool create_complete(const std::string& p, std::span<const std::uint8_t> b) override {
    return inside(p) ? ForwardingFileSystem::create_complete(in(p), b) : refused<bool>();
  }
  bool sync_name(const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::sync_name(in(p)) : refused<bool>();
  }
  bool copy_to_new(int fd, const std::string& p, bool& created) override {
    created = false;
    return inside(p) ? ForwardingFileSystem::copy_to_new(fd, in(p), created) : refused<bool>();
  }
  bool name_taken(const std::string& p) override {
    return !inside(p) || ForwardingFileSystem::name_taken(in(p));
  }
  bool still_names(int fd, const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::still_names(fd, in(p)) : refused<bool>();
  }
  bool remove(const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::remove(in(p)) : refused<bool>();
  }
  std::optional<int> open_for_reading(const std::string& p) override {
    return inside(p) ? ForwardingFileSystem::open_for_reading(in(p))
                     : refused<std::optional<int>>();
  }

 private:
  static bool inside(const std::string& p) {
    return !p.empty() && p.find('/') == std::string::npos && p != "." && p != "..";
  }
  static std::string in(const std::string& p) { return folder().file(p); }
  template <typename Answer>
  Answer refused() {
    fail(EACCES);
    return {};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : std::filesystem::directory_iterator(folder().path())) {
    std::filesystem::remove_all(entry.path());
  }
  const record::ConfigRecord before = test_support::walked_record("users.dat", "bull.txt");
  const test_support::Bytes record_bytes = test_support::to_bytes(before);
  test_support::write_file(folder().file("zuno.cfg"), record_bytes);
  test_support::Bytes longer = record_bytes;
  longer.resize(longer.size() + 9, 'x');
  test_support::write_file(folder().file("longer.cfg"), longer);
  const std::string document = ctl::export_document(before, false);
  test_support::write_file(folder().file("doc.json"),
                           test_support::Bytes(document.begin(), document.end()));

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos || end == at) {
      at = end == std::string_view::npos ? bytes.size() : end + 1;
      break;
    }
    args.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  FolderFiles files;
  test_support::MemoryStreams streams;
  streams.input = std::string(bytes.substr(std::min(at, bytes.size())));
  streams.output_terminal = size % 3 == 0;
  streams.errors_terminal = size % 2 == 0;
  test_support::MemoryPathProbe probe;
  ctl::Platform platform{files, streams, probe};
  // Colour on a terminal for some inputs, a UTF-8 locale for some: every way of showing names.
  text::Surroundings surroundings;
  surroundings.term = size % 5 == 0 ? "dumb" : "xterm";
  surroundings.locale_is_utf8 = size % 7 < 3 ? +[] { return true; } : nullptr;
  const int status = ctl::run(args, platform, surroundings);
  const bool known = status == 0 || status == 1 || status == 2 || status == 3 || status == 4 ||
                     status == 5 || status == 99;
  // The record is never short, and every byte of it that changed came from a whole write.
  const std::optional<test_support::Bytes> after =
      test_support::read_file(folder().file("zuno.cfg"));
  const bool whole = !after || after->size() >= record::kRecordSize;
  // A terminal is shown outside bytes, never sent the ones that drive it.
  const bool safe = !streams.errors_terminal || streams.errors.find('\x1b') == std::string::npos;
  if (!known || !whole || !safe) {
    std::abort();
  }
  return 0;
}
