// The program run in-process on real files: opening, loading, recovery, creating, saving,
// aborting, the end of input, and failing file calls.
#include "app/run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "io/files_posix.hpp"
#include "io/path_probe.hpp"
#include "io/path_probe_posix.hpp"
#include "support/files.hpp"
#include "support/forwarding_files.hpp"
#include "support/in_process.hpp"
#include "support/scripted_terminal.hpp"

namespace vozodor::app {
namespace {

using test_support::Bytes;
using test_support::Outcome;
using test_support::TempDir;

const std::string kRecoveryPrompt =
    "An error occured when reading ZUNO configuration file %s: Press A to\nabort, any other key "
    "to DELETE it and continue\n";

// The message is a copy, so the shared constant keeps its %s. The text must hold one: find would
// otherwise give npos, and replace would throw std::out_of_range.
std::string with_path(std::string message, const std::string& path) {
  message.replace(message.find("%s"), 2, path);
  return message;
}

TEST(Run, ExactFileOpensOnPage1AndAbortLeavesItUnchanged) {
  const TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 3);
  const Outcome out = test_support::run_in_process(dir, "0", original);
  EXPECT_EQ(out.status, kStatusAborted);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(out.output.rfind("\x1b[2J\n\nYour previous ZUNO configuration is this:\n\n", 0), 0u);
  EXPECT_EQ(out.output.substr(out.output.size() - 4), "\x1b[2J");
  EXPECT_EQ(out.file, original);
}

TEST(Run, LoadAndSaveWithoutEditsWritesTheSameBytesAndKeepsALongerTail) {
  for (const std::size_t size : {record::kRecordSize, record::kRecordSize + 100}) {
    SCOPED_TRACE(size);
    const TempDir dir;
    const Bytes original = test_support::pattern_bytes(size, 11);
    // Return on page 1 leads to the next page, and return there saves.
    const Outcome out = test_support::run_in_process(dir, "\r\r", original);
    EXPECT_EQ(out.status, kStatusSaved);
    EXPECT_EQ(out.file, original);
  }
}

TEST(Run, SaveAfterAnEditChangesOnlyThatField) {
  const TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize + 5, 5);
  const Outcome out = test_support::run_in_process(dir, "b2.5\n\r\r", original);
  ASSERT_EQ(out.status, kStatusSaved);
  Bytes expected = original;
  // 2.5 as a little-endian IEEE 754 single: 0x40200000 is stored as 00 00 20 40, from offset 2 on.
  expected[2] = 0x00;
  expected[3] = 0x00;
  expected[4] = 0x20;
  expected[5] = 0x40;
  EXPECT_EQ(out.file, expected);
}

TEST(Run, ShortFilesBringTheRecoveryPrompt) {
  // 1205 bytes is the longest file still too short, since one of 1206 opens. The kept flag tells
  // whether the old bytes must survive; a discarded file is made anew and empty. Of the keys
  // tried, a and A give up and the others, escape and return among them, discard.
  const struct {
    std::size_t size;
    std::string key;
    int status;
    bool kept;
  } cases[] = {
      {0, "a", kStatusFileError, true},      {1205, "A", kStatusFileError, true},
      {1205, "", kStatusFileError, true},  // the end of input gives up too
      {1205, "b", kStatusAborted, false},    {0, "\r", kStatusAborted, false},
      {1205, "\x1b", kStatusAborted, false}, {1205, "7", kStatusAborted, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " key " + c.key);
    const TempDir dir;
    const Bytes original = test_support::pattern_bytes(c.size, 9);
    // A key that discards the file starts the walk; the list size is asked, then input ends.
    const Outcome out = test_support::run_in_process(dir, c.key, original);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.output.rfind(with_path(kRecoveryPrompt, dir.file("zuno.cfg")), 0), 0u);
    ASSERT_TRUE(out.file.has_value());
    // An empty original looks the same kept or made anew, so for size 0 it is the status that
    // tells the two apart.
    EXPECT_EQ(*out.file, c.kept ? original : Bytes{});
    if (!c.kept) {
      EXPECT_NE(out.output.find("How many users will be listed? [1-99]\n"), std::string::npos);
    }
  }
}

TEST(Run, DiscardedFileStartsTheWalkFromAClearRecord) {
  const TempDir dir;
  // Bytes of 0xEE would show up in the saved file if the discarded content leaked into the new
  // record.
  Bytes short_file(1000, 0xEE);
  const std::string walk = test_support::walk_input("/dev/null", dir.file("bulletin"));
  // The x answers the recovery prompt, the walk's answers follow, and the two returns pass the
  // pages and save.
  const Outcome out = test_support::run_in_process(dir, "x" + walk + "\r\r", short_file);
  ASSERT_EQ(out.status, kStatusSaved);
  EXPECT_EQ(out.file,
            test_support::to_bytes(test_support::walked_record("/dev/null", dir.file("bulletin"))));
}

TEST(Run, MissingFileIsCreatedAtOnceAndStaysEmptyOnEndOfInput) {
  const TempDir dir;
  const Outcome out = test_support::run_in_process(dir, "", std::nullopt);
  EXPECT_EQ(out.status, kStatusAborted);
  EXPECT_EQ(out.output,
            "\x1b[2JHow many users will be listed? [1-99]\n\nEnd of input, nothing saved.\n");
  // No file was there before the run, so the empty one shows that it is made without waiting for
  // an answer.
  EXPECT_EQ(out.file, Bytes{});
}

TEST(Run, EndOfInputAtAPageEndsWithoutAScreenClear) {
  const TempDir dir;
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 1);
  const Outcome out = test_support::run_in_process(dir, "z", original);
  EXPECT_EQ(out.status, kStatusAborted);
  const std::string tail = "display previous page.\nEnd of input, nothing saved.\n";
  // Guards the unsigned subtraction below: with a shorter output it would wrap round and make
  // substr throw.
  ASSERT_GE(out.output.size(), tail.size());
  EXPECT_EQ(out.output.substr(out.output.size() - tail.size()), tail);
  EXPECT_EQ(out.file, original);
}

TEST(Run, FileInAMissingFolderCannotBeCreated) {
  const TempDir dir;
  const std::string path = dir.file("no/such/zuno.cfg");
  // run is called directly here because run_in_process works on zuno.cfg at the top of the folder.
  test_support::ScriptedTerminal terminal("");
  console::Console console(terminal);
  io::PosixFileSystem files;
  io::PosixPathProbe probe;
  EXPECT_EQ(run({path}, console, files, probe), kStatusFileError);
  EXPECT_EQ(terminal.output(), "Can't open file " + path + " for wb!\n");
  EXPECT_FALSE(test_support::file_exists(dir.file("no")));
}

TEST(Run, FileLockedByAnotherHolderIsNeitherReadNorEmptied) {
  // Sizes 0 and 100 would otherwise bring the recovery prompt, and a full record page 1; under the
  // lock all three must end the same way.
  for (const std::size_t size : {std::size_t{0}, std::size_t{100}, record::kRecordSize}) {
    SCOPED_TRACE(size);
    const TempDir dir;
    const std::string path = dir.file("zuno.cfg");
    const Bytes original = test_support::pattern_bytes(size, 2);
    test_support::write_file(path, original);
    const int holder = open(path.c_str(), O_RDONLY);
    // A flock lock belongs to the open file description, so it keeps out a second open within the
    // same process too. LOCK_NB makes a taken lock fail the test rather than hang it, and a failed
    // open ends here as well, since flock rejects -1.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    // With nullopt the file written above stays in place.
    const Outcome out = test_support::run_in_process(dir, "\r\r", std::nullopt);
    close(holder);
    EXPECT_EQ(out.status, kStatusFileError);
    EXPECT_EQ(out.output, "Can't open file " + path + " for wb!\n");
    EXPECT_EQ(out.file, original);
  }
}

// The real file calls, with one of them made to fail.
class FailingFileSystem final : public test_support::ForwardingFileSystem {
 public:
  // kMoved makes still_names answer no, as if the path now named another file.
  enum class Call { kNone, kSeek, kMoved, kWrite, kSync, kClose, kRemove };
  explicit FailingFileSystem(Call failing) : failing_(failing) {}
  // The && stops before the real call, so a seek, write, sync or remove that is made to fail
  // touches nothing on disk.
  bool seek_to_start(int fd) override { return failing_ != Call::kSeek && real_.seek_to_start(fd); }
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    return failing_ != Call::kWrite && real_.write_all(fd, b);
  }
  bool sync(int fd) override { return failing_ != Call::kSync && real_.sync(fd); }
  bool still_names(int fd, const std::string& p) override {
    return failing_ != Call::kMoved && real_.still_names(fd, p);
  }
  bool close(int fd) override {
    // The real close runs even when a failure is to be reported, so the descriptor and its lock
    // are not left behind.
    const bool closed = real_.close(fd);
    return failing_ != Call::kClose && closed;
  }
  bool remove(const std::string& p) override {
    return failing_ != Call::kRemove && real_.remove(p);
  }

 private:
  // Set once and not cleared, so a repeated call fails again.
  Call failing_;
};

// Runs the editor on a record to its save through `files`, and expects the save's failure.
Outcome expect_failed_save(const TempDir& dir, io::FileSystem& files) {
  // The file is a whole record, so two returns reach the save; the message is looked for at the
  // end, after the pages.
  const Outcome out = test_support::run_in_process(
      dir, "\r\r", test_support::pattern_bytes(1206, 4), {false, &files});
  EXPECT_EQ(out.status, kStatusFileError);
  const std::string message = "Can't write file " + dir.file("zuno.cfg") + "!\n";
  EXPECT_TRUE(out.output.ends_with(message)) << out.output;
  return out;
}

TEST(Run, EveryFailedSaveStepIsReported) {
  using Call = FailingFileSystem::Call;
  for (const Call call : {Call::kSeek, Call::kMoved, Call::kWrite, Call::kSync, Call::kClose}) {
    SCOPED_TRACE(static_cast<int>(call));
    const TempDir dir;
    FailingFileSystem files(call);
    expect_failed_save(dir, files);
  }
  // Writes that the storage takes and drops, as read back through a descriptor of its own: the
  // first is made once more, and a save that stays dropped is a failed save.
  const TempDir dir;
  const Bytes start = test_support::pattern_bytes(1206, 4);
  // One write is dropped here; the -1 below drops every one.
  test_support::DroppedWrites once(1);
  // The edit matters: without it the old file would already equal the record, and a dropped write
  // would read back as a good one.
  const Outcome saved = test_support::run_in_process(dir, "b7.5\n\r\r", start, {false, &once});
  EXPECT_EQ(saved.status, 0) << saved.output;
  EXPECT_NE(saved.file, start);
  test_support::DroppedWrites always(-1);
  const Outcome lost = test_support::run_in_process(dir, "b7.5\n\r\r", start, {false, &always});
  EXPECT_EQ(lost.status, kStatusFileError);
  EXPECT_TRUE(lost.output.ends_with("Can't write file " + dir.file("zuno.cfg") + "!\n"))
      << lost.output;
  EXPECT_EQ(lost.file, start);
}

// A file renamed away while the save writes it is not the file that the path names: the save is
// lost for whoever reads the path, and says so.
TEST(Run, ASaveIntoAFileRenamedAwayMeanwhileIsReported) {
  const TempDir dir;
  test_support::RenamedWhileWritten files(dir.file("zuno.cfg"), dir.file("moved.cfg"));
  // The path names nothing after the rename, so no file is read back from it.
  EXPECT_FALSE(expect_failed_save(dir, files).file.has_value());
}

TEST(Run, FailedDeleteLeavesTheFile) {
  const TempDir dir;
  FailingFileSystem files(FailingFileSystem::Call::kRemove);
  const Bytes original(10, 1);
  const Outcome out = test_support::run_in_process(dir, "d", original, {false, &files});
  EXPECT_EQ(out.status, kStatusFileError);
  // Comparing the whole output shows that the run stops here and the walk does not begin.
  EXPECT_EQ(out.output, with_path(kRecoveryPrompt, dir.file("zuno.cfg")) + "Can't remove file " +
                            dir.file("zuno.cfg") + "! Terminating...\n");
  EXPECT_EQ(out.file, original);
}

TEST(Run, NoArgumentWritesTheUsage) {
  test_support::ScriptedTerminal terminal("");
  console::Console console(terminal);
  io::PosixFileSystem files;
  io::PosixPathProbe probe;
  // The list holds no program name: an empty one means that no file was given.
  EXPECT_EQ(run({}, console, files, probe), kStatusNoArgument);
  EXPECT_EQ(terminal.output(), "Error: Not enough parameters!\nUSAGE: VOZODOR <cfgfile>\n");
}

}  // namespace
}  // namespace vozodor::app
