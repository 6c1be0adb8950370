// What an unlucky or hostile environment does to the editor: closed standard descriptors, paths
// that name no regular file, files renamed underneath, background jobs, broken pipes, size limits,
// non-blocking input, endless lines, and texts that a terminal would obey.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/config_file.hpp"
#include "app/run.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe.hpp"
#include "io/path_probe_posix.hpp"
#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/forwarding_files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/scripted_terminal.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;

// On a pseudo-terminal each newline arrives as CR LF, so texts awaited from a PtySession end in
// "\r\n", while the piped runs below compare against plain "\n".
const std::string kPage1Prompt = "to display next page.\r\n";

// Overwrites the first bytes in place, so the length stays the same. `bytes` must be at least as
// long as `prefix`, because the copy does not check.
Bytes with_prefix(Bytes bytes, const std::string& prefix) {
  std::copy(prefix.begin(), prefix.end(), bytes.begin());
  return bytes;
}

// A text shorter than `size` comes back whole: the unsigned subtraction would otherwise wrap and
// substr would throw. An empty expectation gives size 0 and so an empty tail, which matches any
// output.
std::string tail(const std::string& text, std::size_t size) {
  return text.size() < size ? text : text.substr(text.size() - size);
}

// lstat reports a symbolic link as a link and does not follow it, which the link test depends on.
// A path that cannot be examined gives 0, which equals none of the types compared here, so a
// deleted file shows up as a change.
mode_t file_type(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// open() hands out the lowest free descriptor, so with 0, 1 or 2 closed the configuration file
// could land on that number and be read as keys or receive the screens. Each case closes one of
// the three and expects the file to keep its bytes.
TEST(Hostile, ClosedStandardDescriptorsNeverBecomeTheFile) {
  // A record whose first bytes, read as keys, would save it; a short file whose first byte,
  // read as a key, would delete it.
  const Bytes saves_itself =
      with_prefix(test_support::pattern_bytes(record::kRecordSize, 21), "\r\r");
  // Three bytes are too few for a record, so this file leads to the recovery prompt. If it were
  // taken for the input, its 'x' would count as the "any other key" that deletes it.
  const Bytes short_file = {'x', 'y', 'z'};
  const struct {
    std::string name;
    int closed;
    Bytes start;
    std::string input;
    // In these runs 0 means saved, 3 means aborted or out of input, and 99 means the file could
    // not be opened or written, or was given up at the recovery prompt.
    int status;
    std::string output_end;  // checked when the output is not the one closed
  } cases[] = {
      {"closed input is an ended input", 0, saves_itself, "", 3, "End of input, nothing saved.\n"},
      {"closed input at the recovery prompt gives up", 0, short_file, "", 99,
       "any other key to DELETE it and continue\n"},
      {"closed output, abort", 1, saves_itself, "0", 3, ""},
      {"closed output, save", 1, saves_itself, "\r\r", 0, ""},
      {"closed errors, save", 2, saves_itself, "\r\r", 0, "\x1b[2J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), c.start);
    test_support::Launch launch;
    // Runs in the child, so the test process keeps its own descriptors. The number is captured by
    // value.
    launch.in_child = [fd = c.closed] { close(fd); };
    const auto r = test_support::run_binary({"zuno.cfg"}, c.input, dir.path(), launch);
    EXPECT_EQ(r.exit_status, c.status);
    // This holds for the saving cases too: nothing was edited, so a save must write back the bytes
    // that were loaded.
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), c.start);
    if (c.closed == 1) {
      EXPECT_EQ(r.output, "");
    } else {
      // The piece cut from the output is as long as the expected ending, so whatever the screens
      // printed before it does not matter.
      EXPECT_EQ(tail(r.output, c.output_end.size()), c.output_end);
    }
  }
}

// Each case puts something other than a regular file at the path and expects the open to be
// refused before any prompt. Kinds that this system or user cannot create are skipped with a
// printed note, so a pass does not prove that all four were tried.
TEST(Hostile, OnlyRegularFilesAreConfigurationFiles) {
  const struct {
    std::string name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
  } cases[] = {
      {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }},
      {"directory", [](const std::string& p) { return mkdir(p.c_str(), 0777) == 0; }},
      {"socket",
       [](const std::string& p) {
         // It is bind that creates the entry in the file system. The entry outlives the
         // descriptor, so closing the socket at once still leaves something at the path.
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The address starts zeroed and at most size - 1 bytes are copied, so the path is always
         // terminated.
         std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
         const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       }},
      {"character device (the null device's numbers)",
       [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    // Relative to the folder: a socket's address has little room.
    const std::string path = dir.file("zuno.cfg");
    // Making a device node normally needs privileges, so an ordinary user usually sees that case
    // left out here.
    if (!c.make(path)) {
      std::printf("%s: cannot be made here, left out\n", c.name.c_str());
      continue;
    }
    // Taken before the run and compared afterwards: a deleted entry would give 0 and a replacement
    // regular file S_IFREG.
    const mode_t type = file_type(path);
    // "x" would delete whatever stood there at the recovery prompt.
    const auto r = test_support::run_binary({"zuno.cfg"}, "x\r\r", dir.path());
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // blocking open would show up as a hang.
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.exit_status, 99);
    // The whole output is compared, which also proves that the recovery prompt was not shown and
    // the 'x' did not answer it.
    EXPECT_EQ(r.output, "Can't open file zuno.cfg for wb!\n");
    EXPECT_EQ(file_type(path), type);
  }
}

// Permission bits do not hold back a privileged user, so the program has to run as someone else
// for these modes to mean anything.
TEST(Hostile, FilesTheUserMayNotUpdateAreLeftAsTheyAre) {
  if (!test_support::can_drop_privileges()) {
    GTEST_SKIP() << "no unprivileged user to run as";
  }
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "wine runs only as the owner of its prefix, and Windows keeps permissions in "
                    "access lists, not in these modes";
  }
  const struct {
    std::string name;
    bool fifo;
    mode_t mode;
  } cases[] = {
      {"read-only file", false, 0444},
      {"write-only file", false, 0222},
      {"write-only FIFO", true, 0222},
  };
  // The other user may not reach the build folder (a checkout in a private folder): it runs a
  // copy of the program from a folder it may enter.
  const TempDir programs;
  // Lets the other user enter the folder and reach the copied program.
  chmod(programs.path().c_str(), 0755);
  const std::string program = programs.file("vozodor");
  std::filesystem::copy_file(VOZODOR_BINARY, program);
  chmod(program.c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    // Deleting or creating a file depends on the folder's permissions, not the file's. With the
    // folder open to everyone, the program could delete the file, so its survival shows that the
    // program did not try.
    chmod(dir.path().c_str(), 0777);
    const std::string path = dir.file("zuno.cfg");
    const Bytes original = test_support::pattern_bytes(record::kRecordSize, 23);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    } else {
      test_support::write_file(path, original);
    }
    // Set with chmod after creation because the umask trims the mode passed to mkfifo, while chmod
    // applies it exactly.
    chmod(path.c_str(), c.mode);
    test_support::Launch launch;
    launch.in_child = test_support::drop_privileges;
    launch.program = program;
    const auto r = test_support::run_binary({"zuno.cfg"}, "x\r\r", dir.path(), launch);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.exit_status, 99);
    EXPECT_EQ(r.output, "Can't open file zuno.cfg for wb!\n");
    if (c.fifo) {
      EXPECT_EQ(file_type(path), static_cast<mode_t>(S_IFIFO));
    } else {
      // The write-only case leaves its owner without read permission, so the mode is widened
      // before the bytes are read back.
      chmod(path.c_str(), 0600);
      EXPECT_EQ(test_support::read_file(path), original);
    }
  }
}

// Size 0 is tried as well because an empty file is still an existing one. create must return no
// file and must not truncate the 100 bytes on its way to failing.
TEST(Hostile, CreateNeverOpensAFileThatExists) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{100}}) {
    SCOPED_TRACE(size);
    const TempDir dir;
    const Bytes original = test_support::pattern_bytes(size, 4);
    test_support::write_file(dir.file("zuno.cfg"), original);
    io::PosixFileSystem files;
    EXPECT_EQ(files.create(dir.file("zuno.cfg")), std::nullopt);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);
  }
}

TEST(Hostile, SymbolicLinksKeepWorking) {
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 25);
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "link to a missing file: the walk creates it" : "link to a record");
    if (dangling && test_support::programs_are_windows()) {
      std::printf(
          "a link to a missing file: left out on Windows, whose create makes no file "
          "where a link points\n");
      continue;
    }
    const TempDir dir;
    // Gives the walk's answers a user file that exists; the "BULL" file is left missing.
    test_support::write_file(dir.file("USERS.DAT"), {1});
    if (!dangling) {
      test_support::write_file(dir.file("real.cfg"), original);
    }
    // The target is relative and resolves from the link's own folder, so it means real.cfg in this
    // directory whatever the program's working directory is.
    ASSERT_EQ(symlink("real.cfg", dir.file("zuno.cfg").c_str()), 0);
    const std::string input =
        dangling ? test_support::walk_input("USERS.DAT", "BULL") + "\r\r" : "\r\r";
    const auto r = test_support::run_binary({"zuno.cfg"}, input, dir.path());
    EXPECT_EQ(r.exit_status, 0);
    // A save that wrote a new file and renamed it into place would have replaced the link with a
    // regular file. The link must remain and the record must appear behind it.
    EXPECT_EQ(file_type(dir.file("zuno.cfg")), static_cast<mode_t>(S_IFLNK));
    const std::optional<Bytes> after = test_support::read_file(dir.file("real.cfg"));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), record::kRecordSize);
    if (!dangling) {
      EXPECT_EQ(after, original);
    }
  }
}

// The real file calls, noting whether the file was still locked when it was deleted.
class LockWatchingFileSystem final : public test_support::ForwardingFileSystem {
 public:
  // Stays false when remove is not called, or when the file cannot be opened for the check, so the
  // test cannot pass without a real observation.
  bool locked_at_remove = false;
  bool remove(const std::string& p) override {
    const int other = ::open(p.c_str(), O_RDONLY);
    // flock ties a lock to the open file, not to the process, so this second open competes with
    // the editor's own lock even in one process. LOCK_NB makes a held lock an immediate failure
    // instead of a wait. If the lock is obtained, the file was not locked, and the close releases
    // it again.
    locked_at_remove = other >= 0 && flock(other, LOCK_EX | LOCK_NB) != 0;
    ::close(other);
    return real_.remove(p);
  }
};

// Ten bytes are too short for a record, so "x" answers the recovery prompt: the file is deleted
// and created anew. The input then ends in the walk, which leaves the new file empty.
TEST(Hostile, TheRecoveryDeleteHappensUnderTheLock) {
  const TempDir dir;
  LockWatchingFileSystem files;
  const auto out = test_support::run_in_process(dir, "x", Bytes(10, 1), {false, &files});
  EXPECT_EQ(out.status, app::kStatusAborted);  // the walk begins, then the input ends
  EXPECT_TRUE(files.locked_at_remove);
  EXPECT_EQ(out.file, Bytes{});
}

// An open descriptor follows the file, not its name, so after a rename or delete a write through
// it could succeed and still never reach the path the user gave. Such a save must report failure
// with 99 and leave the checked file untouched.
TEST(Hostile, ASaveReachesTheFileThePathNamesOrFails) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << test_support::kConsoleHostBytes;
  }
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 27);
  const Bytes other = test_support::pattern_bytes(record::kRecordSize, 28);
  const struct {
    std::string name;
    // Runs once page 1 is on the screen, so the record has been loaded and the change falls
    // between load and save.
    std::function<void(const TempDir&)> meanwhile;
    std::string check_path;  // the file that must keep its bytes
    Bytes check_bytes;
  } cases[] = {
      {"another file renamed over it",
       [&](const TempDir& d) {
         test_support::write_file(d.file("new.cfg"), other);
         std::rename(d.file("new.cfg").c_str(), d.file("zuno.cfg").c_str());
       },
       "zuno.cfg", other},
      {"renamed away",
       [](const TempDir& d) { std::rename(d.file("zuno.cfg").c_str(), d.file("old.cfg").c_str()); },
       "old.cfg", original},
      {"deleted", [](const TempDir& d) { std::remove(d.file("zuno.cfg").c_str()); }, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), original);
    test_support::PtySession s({"zuno.cfg"}, dir.path());
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    c.meanwhile(dir);
    s.send("b");
    ASSERT_TRUE(s.wait_for("[0.0-100.0]\r\n"));
    // Changes a weight, so the record in memory differs from the original and a stray write would
    // show in the compared bytes.
    s.send("2.5\r");
    ASSERT_TRUE(s.wait_for(kPage1Prompt));
    s.send("\r");
    ASSERT_TRUE(s.wait_for("quit&save\r\n"));
    s.send("\r");
    const auto r = s.wait_exit();
    EXPECT_EQ(r.exit_status, 99);
    EXPECT_NE(r.output.find("Can't write file zuno.cfg!\r\n"), std::string::npos);
    // In the deleted case no file is left to compare, so only the status and the message are
    // checked.
    if (!c.check_path.empty()) {
      EXPECT_EQ(test_support::read_file(dir.file(c.check_path)), c.check_bytes);
    }
  }
}

// Nobody holds the other end of the FIFO, so a path check that opened it for reading in the
// ordinary way would wait forever. The ten-second limit turns that into a failure.
TEST(Hostile, PathEditorsTakeAFifoWithoutWaiting) {
  const TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
  const Bytes original = test_support::pattern_bytes(record::kRecordSize, 29);
  test_support::write_file(dir.file("zuno.cfg"), original);
  test_support::Launch launch;
  launch.time_limit_ms = 10000;
  // H takes it at once; I asks whether to overwrite it, and c keeps it.
  const auto r = test_support::run_binary({"zuno.cfg"}, "hfifo\nififo\nc\r\r", dir.path(), launch);
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("\nFile fifo already exist!\n"), std::string::npos);
  // The expectation is the original record with just the two paths replaced, so the final
  // comparison also catches changes to any other field or to the reserved bytes.
  record::ConfigRecord expected(record::ConfigRecord::Bytes{});
  std::copy(original.begin(), original.end(), expected.bytes().begin());
  expected.set_text(record::kUserFilePath, "fifo");
  expected.set_text(record::kBulletinPath, "fifo");
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
  EXPECT_EQ(file_type(dir.file("fifo")), static_cast<mode_t>(S_IFIFO));
}

TEST(Hostile, AReaderThatHasGoneChangesNothing) {
  // On a terminal, as `vozodor zuno.cfg | head -c 0`: the keys still work and the run ends as
  // its keys say, with the terminal given back.
  if (test_support::programs_are_windows()) {
    std::printf(
        "on a terminal: left out on Windows, where wine's console host keeps the terminal "
        "in raw mode and edits lines itself\n");
  } else {
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), Bytes(record::kRecordSize, 0));
    test_support::PtyOptions options;
    // Writing to a pipe without a reader raises SIGPIPE, which ends a program by default; the
    // checks for signal 0 below rule that out.
    options.output_to_closed_pipe = true;
    test_support::PtySession s({"zuno.cfg"}, dir.path(), options);
    // There is no output to wait for in this run, so the test follows the editor by the terminal's
    // mode and by its going to sleep.
    ASSERT_TRUE(s.wait_for_key_mode());
    s.send("a");  // the list-size editor: a line, in line mode
    ASSERT_TRUE(s.wait_for_line_mode());
    s.send("42\r");
    ASSERT_TRUE(s.wait_for_key_mode());  // page 1 again
    s.send("\r");
    // Page 1 and the exclusion page both use key mode, so the mode alone cannot tell that the
    // first CR was taken.
    ASSERT_TRUE(s.wait_sleeping());  // the exclusion page waits for its key
    ASSERT_TRUE(s.wait_for_key_mode());
    s.send("\r");
    const auto r = s.wait_exit();
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(test_support::same_mode(s.mode(), s.initial_mode()));
    // The record started as zeros, so 42 in its first byte can only come from the typed list size,
    // which proves that the save took place.
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")).value()[0], 42);
  }
  // Scripted: the save happens and says so in the status, whatever reads the output.
  for (int run = 0; run < 5; ++run) {
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), Bytes(record::kRecordSize, 0));
    test_support::Launch launch;
    launch.in_child = test_support::output_to_closed_pipe;
    const auto r = test_support::run_binary({"zuno.cfg"}, "a42\n\r\r", dir.path(), launch);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")).value()[0], 42);
  }
}

TEST(Hostile, ABackgroundJobCanBeEnded) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "Windows has no job control and no signals";
  }
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const TempDir dir;
    const Bytes original = test_support::pattern_bytes(record::kRecordSize, 31);
    test_support::write_file(dir.file("zuno.cfg"), original);
    test_support::PtyOptions options;
    options.job = test_support::Job::kBackground;
    test_support::PtySession s({"zuno.cfg"}, dir.path(), options);
    // Stopped by the terminal as it takes key mode for page 1, as a background job that wants a
    // key is.
    ASSERT_TRUE(s.wait_stopped());
    // As `timeout` and shells end a stopped job: the signal, then a continue.
    kill(s.pid(), sig);
    // A stopped process acts on a caught signal only once it is continued. Sending the signal
    // first means it is already pending when the job wakes, before the job can ask for the
    // terminal again and be stopped once more.
    kill(s.pid(), SIGCONT);
    const auto r = s.wait_exit();
    // The job must be reported as killed by the signal itself, not as exiting with a status, so
    // that its parent sees why it ended.
    EXPECT_EQ(r.signal, sig);
    EXPECT_TRUE(test_support::same_mode(s.mode(), s.initial_mode()));
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), original);
    // The lock went with it.
    EXPECT_EQ(test_support::run_binary({"zuno.cfg"}, "0", dir.path()).exit_status, 3);
  }
}

// A write that crosses RLIMIT_FSIZE can store the part that still fits, so simply trying the save
// could leave a mix of new and old bytes. The test wants the failure reported with nothing
// written.
TEST(Hostile, ASaveBeyondTheFileSizeLimitIsAFailedSave) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "Windows sets no file size limit on a program";
  }
  for (const bool created : {false, true}) {
    SCOPED_TRACE(created ? "new file" : "existing file");
    const TempDir dir;
    test_support::write_file(dir.file("USERS.DAT"), {1});
    const Bytes original = test_support::pattern_bytes(record::kRecordSize, 33);
    if (!created) {
      test_support::write_file(dir.file("zuno.cfg"), original);
    }
    test_support::Launch launch;
    launch.in_child = [] {
      // Soft and hard limit are both 1000 bytes, which is less than a record.
      const rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      // The screens would meet the limit too; the message is checked where no limit is set.
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
    };
    const std::string input =
        created ? test_support::walk_input("USERS.DAT", "BULL") + "\r\r" : "b2.5\n\r\r";
    const auto r = test_support::run_binary({"zuno.cfg"}, input, dir.path(), launch);
    // Going past the limit raises SIGXFSZ, which ends a program by default; the run must end with
    // its own status instead.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 99);
    // Nothing was begun: the file is whole, as before.
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), created ? Bytes{} : original);
  }
}

// With O_NONBLOCK a read from an empty pipe fails at once with EAGAIN. The editor must wait for
// more and not take that for the end of input, which would end the run with 3.
TEST(Hostile, NonBlockingInputIsWaitedFor) {
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), Bytes(record::kRecordSize, 0));
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  std::thread typist([write_end = ends[1]] {
    // The pauses leave the pipe empty between parts, and the first gap falls inside the number:
    // "4" and "2" arrive in separate writes and must still give 42.
    for (const char* part : {"a4", "2\n", "\r", "\r"}) {
      usleep(100000);
      [[maybe_unused]] const ssize_t put = write(write_end, part, std::strlen(part));
    }
    close(write_end);
  });
  test_support::Launch launch;
  launch.input_fd = ends[0];
  // The child inherits the write end as well. If it kept that open, its own input could never
  // reach an end, even after the typist closes its copy.
  launch.in_child = [write_end = ends[1]] { close(write_end); };
  const auto r = test_support::run_binary({"zuno.cfg"}, "", dir.path(), launch);
  // The read end is closed only after the typist has finished. While this process holds it open, a
  // write after an early exit of the editor cannot raise SIGPIPE here.
  typist.join();
  close(ends[0]);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")).value()[0], 42);
}

TEST(Hostile, AnEndlessLineTakesNoMoreMemory) {
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), Bytes(record::kRecordSize, 0));
  {
    // Written a piece at a time: the program's memory counts from the fork on, so this process
    // must not hold the line itself.
    std::FILE* input = std::fopen(dir.file("input").c_str(), "wb");
    ASSERT_NE(input, nullptr);
    // 1 << 20 characters make one MiB, and the loop writes it 64 times without a line end, giving
    // a single 64 MiB line.
    const std::string piece(1 << 20, '9');
    std::fputs("a", input);
    for (int i = 0; i < 64; ++i) {
      std::fputs(piece.c_str(), input);
    }
    std::fputs("\n5\n0", input);
    std::fclose(input);
  }
  test_support::Launch launch;
  launch.input_fd = open(dir.file("input").c_str(), O_RDONLY);
  // 64 MiB a byte at a time take the sanitized build some 20 s: the limit only tells a hang.
  launch.time_limit_ms = 90000;
  const auto r = test_support::run_binary({"zuno.cfg"}, "", dir.path(), launch);
  close(launch.input_fd);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.errors, "");
  std::printf("peak memory after a 64 MiB line: %ld KiB\n", r.peak_memory_kb);
  // The bound is 48 MiB, below the 64 MiB of the line, so a program that stored the whole line
  // could not pass.
  EXPECT_LT(r.peak_memory_kb, 48 * 1024);
}

// Caret notation flips bit 0x40 of a control byte: ESC is 0x1b, and 0x1b ^ 0x40 is 0x5b, '['. Each
// escape thus takes two characters, so 31 of them show as 62.
std::string caret_escapes(int count) {
  std::string shown;
  for (int i = 0; i < count; ++i) {
    shown += "^[";
  }
  return shown;
}

// Every case runs twice on the same record and keys, once as a terminal and once piped. The
// terminal must get control bytes in caret form so that it does not obey them, while a pipe gets
// the bytes as they are.
TEST(Hostile, ControlBytesFromOutsideAreShownOnATerminalAndPassedWhenPiped) {
  record::ConfigRecord r;
  r.set_text(record::excluded_name(1), "\x1b[6n");
  // DEL becomes "^?" on a terminal, but 0xe9 is a letter in the old 8-bit character sets and
  // passes unchanged in both runs.
  r.set_text(record::excluded_name(2), std::string("caf\xe9\x7f", 5));
  r.set_text(record::kUserFilePath, "\x1b]0;owned\a");
  // Row colours are the exception: a text that is exactly one colour sequence reaches the terminal
  // raw. The next two rows hold another kind of sequence and a colour with an 'X' behind it, and
  // both must be shown in caret form.
  r.set_text(record::row_colour(1), "\x1b[0;31m");
  r.set_text(record::row_colour(2), "\x1b]52;c;aGk=\a");
  r.set_text(record::row_colour(3), "\x1b[0;31mX");
  const struct {
    std::string name;
    std::string input;
    std::string on_terminal;
    std::string piped;
  } cases[] = {
      {"a name", "\r\r", "A) ^[[6n\nB) caf\xe9^?\n", "A) \x1b[6n\nB) caf\xe9\x7f\n"},
      {"a path", "\r\r", "H) BBBS user file: ^[]0;owned^G\n",
       "H) BBBS user file: \x1b]0;owned\a\n"},
      {"a colour that is a colour", "z\r\r", "\x1b[0mN) \x1b[0;31mThis",
       "\x1b[0mN) \x1b[0;31mThis"},
      {"a colour that is not", "z\r\r", "\x1b[0mO) ^[]52;c;aGk=^GThis",
       "\x1b[0mO) \x1b]52;c;aGk=\aThis"},
      {"a colour with more behind it", "z\r\r", "\x1b[0mP) ^[[0;31mXThis",
       "\x1b[0mP) \x1b[0;31mXThis"},
      {"a typed path", "h\x1b[2J\nc\r\r", "\nFile ^[[2J doesn't exist!\n",
       "\nFile \x1b[2J doesn't exist!\n"},
      {"a typed name", "\ra" + std::string(31, '\x1b') + "\n\n\r",
       "Name " + caret_escapes(31) + " is", "Name " + std::string(31, '\x1b') + " is"},
  };
  for (const auto& c : cases) {
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(c.name + (terminal ? " on a terminal" : " piped"));
      const TempDir dir;
      const auto out =
          test_support::run_in_process(dir, c.input, test_support::to_bytes(r), {terminal});
      EXPECT_NE(out.output.find(terminal ? c.on_terminal : c.piped), std::string::npos);
    }
  }
}

TEST(Hostile, ThePathArgumentIsShownOnATerminal) {
  const TempDir dir;
  // The escape sequence is part of a real file name, so the prompt that names the file would send
  // it to the terminal.
  const std::string path = dir.file("a\x1b[6nb");
  test_support::write_file(path, Bytes(3, 1));
  // The "a" gives up at the recovery prompt, which the three-byte file brings up, and `true` makes
  // the scripted terminal count as a real one.
  test_support::ScriptedTerminal terminal("a", true);
  console::Console console(terminal);
  io::PosixFileSystem files;
  io::PosixPathProbe probe;
  EXPECT_EQ(app::run({path}, console, files, probe), app::kStatusFileError);
  EXPECT_NE(terminal.output().find("file " + dir.file("a^[[6nb") + ": Press A"), std::string::npos);
  // Finding the caret form is not enough, since the raw name could be printed elsewhere as well;
  // the sequence must be absent from the whole output.
  EXPECT_EQ(terminal.output().find("\x1b[6n"), std::string::npos);
}

}  // namespace
}  // namespace vozodor
