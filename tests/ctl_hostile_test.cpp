// The companion where its surroundings are not kind: closed and failing standard streams,
// parallel readers and writers, kills, hostile documents and names, files renamed underneath,
// limits, and every failed file call, through the binary where users meet it and in process
// where a double fails the calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "ctl/command_line.hpp"
#include "ctl/document.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "record/config_record.hpp"
#include "support/companion_in_process.hpp"
#include "support/fat_image.hpp"
#include "support/files.hpp"
#include "support/forwarding_files.hpp"
#include "support/in_process.hpp"
#include "support/memory_streams.hpp"
#include "support/open_watch.hpp"
#include "support/process.hpp"
#include "text/charset.hpp"
#include "text/surroundings.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;

test_support::ProcessResult ctl(const std::vector<std::string>& args, const TempDir& dir,
                                const std::string& input = "", test_support::Launch launch = {}) {
  return test_support::run_companion(args, dir.path(), input, std::move(launch));
}

// A walked record with the given list size (250 is one the editors refuse).
record::ConfigRecord sample(std::int16_t users) {
  record::ConfigRecord r = test_support::walked_record("users.dat", "bull.txt");
  r.set_users_listed(users);
  return r;
}

using test_support::write_record;

const std::vector<std::string> kWalk = {
    "users_listed=10",           "points_per_kb_up=2.5", "points_per_kb_down=-1",
    "points_per_call=2",         "points_per_file_up=3", "points_per_file_down=-1",
    "points_per_message=4",      "user_file_path=u.dat", "bulletin_path=b.txt",
    "row_colours.fup=bold-blue", "row_colours.fdown=9",  "row_colours.bup=9",
    "row_colours.bdown=9",       "row_colours.calls=9",  "row_colours.msg=9",
    "row_colours.name=9",        "row_colours.rank=9",   "row_colours.line=9",
    "row_colours.points=9",      "row_colours.end=none",
};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(CtlHostile, ClosedStandardStreamsNeverReceiveTheRecordNorHideAFailure) {
  for (const int fd : {0, 1, 2}) {
    SCOPED_TRACE(fd);
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    test_support::Launch launch;
    launch.in_child = [fd] { close(fd); };
    // -v writes on standard errors: with 2 closed, that must not land in the file.
    const auto r = ctl({"set", "-v", "zuno.cfg", "users_listed=20"}, dir, "", launch);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(20)));
  }
  // Output to a stream that was closed never arrived: a failure, told on standard errors.
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  test_support::Launch launch;
  launch.in_child = [] { close(1); };
  const auto r = ctl({"export", "zuno.cfg"}, dir, "", launch);
  EXPECT_EQ(r.exit_status, 99);
  EXPECT_EQ(r.errors, "vozodorctl: write error: Bad file descriptor\n");
}

// Once the new record is in the file, or the new file has its name, a step that fails after it
// ends with 99 and says that the change is made: "changed, but ...", "created, but ...".
TEST(CtlHostile, AFailureAfterTheChangeSaysThatTheChangeIsMade) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  // The resulting document to a full disk: the record and the backup are made.
  test_support::Launch full;
  full.in_child = [] {
    const int sink = open("/dev/full", O_WRONLY);
    dup2(sink, 1);
  };
  const auto printed =
      ctl({"set", "--print", "--backup=zuno.bak", "zuno.cfg", "users_listed=21"}, dir, "", full);
  EXPECT_EQ(printed.exit_status, 99);
  EXPECT_EQ(printed.errors,
            "vozodorctl: zuno.cfg: changed, but standard output failed: No space left on device\n");
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(21)));
  EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")), test_support::to_bytes(sample(10)));
  // Nothing was changed by a dry run: the failed output is a plain write error.
  const auto dry = ctl({"set", "-n", "--print", "zuno.cfg", "users_listed=22"}, dir, "", full);
  EXPECT_EQ(dry.exit_status, 99);
  EXPECT_EQ(dry.errors, "vozodorctl: write error: No space left on device\n");
  const auto made = ctl(with({"create", "--print", "new.cfg"}, kWalk), dir, "", full);
  EXPECT_EQ(made.exit_status, 99);
  EXPECT_NE(made.errors.find("new.cfg: created, but standard output failed"), std::string::npos)
      << made.errors;
  EXPECT_EQ(test_support::read_file(dir.file("new.cfg")).value_or(Bytes{}).size(),
            record::kRecordSize);
  if (test_support::programs_are_windows()) {
    std::printf("descriptor limits and a folder that cannot be read: the POSIX build's\n");
    return;
  }
  // Four descriptors are enough to create a file: the new one is closed before its folder is
  // opened to bring its name to the disk. (A sanitized build's runtime needs more of its own.)
#ifndef __SANITIZE_ADDRESS__
  if (!test_support::emulated_machine().empty()) {
    std::printf("four descriptors: left out under qemu-user, which needs more of its own\n");
  } else {
    test_support::Launch few;
    few.in_child = [] {
      for (int fd = 3; fd < 1024; ++fd) {
        close(fd);  // the streams' own descriptors, as a shell leaves none behind
      }
      const rlimit four{4, 4};
      setrlimit(RLIMIT_NOFILE, &four);
    };
    const auto limited = ctl(with({"create", "-q", "four.cfg"}, kWalk), dir, "", few);
    EXPECT_EQ(limited.exit_status, 0) << limited.errors;
    EXPECT_EQ(test_support::read_file(dir.file("four.cfg")).value_or(Bytes{}).size(),
              record::kRecordSize);
  }
#endif
  // A folder its user may write but not read: the name cannot be brought to the disk, and the
  // file is there, whole, as the message says.
  if (!test_support::can_drop_privileges()) {
    std::printf("a folder that cannot be read: left out where the tests cannot be another user\n");
    return;
  }
  // Root reads every folder, so it makes the folder and the other user writes there; any other
  // user writes into a folder of its own that its own mode keeps it from reading.
  chmod(dir.path().c_str(), 0755);
  mkdir(dir.file("blind").c_str(), 0733);
  chmod(dir.file("blind").c_str(), geteuid() == 0 ? 0733 : 0333);
  const TempDir programs;  // for the user who may not reach the build folder
  chmod(programs.path().c_str(), 0755);
  const std::string program = programs.file("vozodorctl");
  std::filesystem::copy_file(VOZODORCTL_BINARY, program);
  chmod(program.c_str(), 0755);
  test_support::Launch other;
  other.in_child = test_support::drop_privileges;
  other.program = program;
  const auto blind = test_support::run_binary(with({"create", "-q", "blind/new.cfg"}, kWalk), "",
                                              dir.path(), other);
  EXPECT_EQ(blind.exit_status, 99);
  EXPECT_EQ(blind.errors,
            "vozodorctl: blind/new.cfg: created, but its name cannot be brought to the disk: "
            "Permission denied\n");
  EXPECT_EQ(test_support::read_file(dir.file("blind/new.cfg")).value_or(Bytes{}).size(),
            record::kRecordSize);
  EXPECT_EQ(test_support::run_binary(with({"create", "-q", "blind/new.cfg"}, kWalk), "", dir.path(),
                                     other)
                .exit_status,
            4);
  chmod(dir.file("blind").c_str(), 0755);  // for the folder's removal
}

TEST(CtlHostile, FailedOutputIsReportedWithItsReason) {
  const struct {
    std::string name;
    std::function<void()> sink;
    std::string reason;
    int signal = 0;  // with SIGPIPE at its default, dying of it is the convention
  } sinks[] = {
      {"a full disk",
       [] {
         const int full = open("/dev/full", O_WRONLY);
         dup2(full, 1);
       },
       "No space left on device"},
      {"a reader gone, SIGPIPE ignored",
       [] {
         test_support::output_to_closed_pipe();
         signal(SIGPIPE, SIG_IGN);
       },
       "Broken pipe"},
      {"a reader gone",
       [] {
         test_support::output_to_closed_pipe();
         signal(SIGPIPE, SIG_DFL);
       },
       "", SIGPIPE},
  };
  const std::vector<std::vector<std::string>> commands = {{"export", "zuno.cfg"},
                                                          {"show", "zuno.cfg"},
                                                          {"get", "zuno.cfg", "users_listed"},
                                                          {"keys"},
                                                          {"help"},
                                                          {"--help"},
                                                          {"--version"},
                                                          {"help", "set"},
                                                          {"check", "bad.cfg"}};
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  write_record(dir, "bad.cfg", sample(250));
  for (const auto& sink : sinks) {
    if (sink.signal != 0 && test_support::programs_are_windows()) {
      std::printf(
          "%s: left out on Windows, which has no SIGPIPE: there a write to a pipe without "
          "a reader is always a write error, told as with SIGPIPE ignored\n",
          sink.name.c_str());
      continue;
    }
    for (const auto& command : commands) {
      SCOPED_TRACE(sink.name + ": " + command.front());
      test_support::Launch launch;
      launch.in_child = sink.sink;
      const auto r = ctl(command, dir, "", launch);
      if (sink.signal != 0) {
        EXPECT_EQ(r.signal, sink.signal);
      } else {
        EXPECT_EQ(r.exit_status, 99);
        EXPECT_EQ(r.errors, "vozodorctl: write error: " + sink.reason + "\n");
      }
    }
  }
}

TEST(CtlHostile, ReadersNeverSeeAHalfWriteNorMakeAWriterOrTheEditorFail) {
  const TempDir dir;
  const std::string documents[] = {ctl::export_document(sample(11), false),
                                   ctl::export_document(sample(77), false)};
  for (int i = 0; i < 2; ++i) {
    test_support::write_file(dir.file("doc" + std::to_string(i)),
                             Bytes(documents[i].begin(), documents[i].end()));
  }
  write_record(dir, "zuno.cfg", sample(11));
  std::atomic<bool> writing{true};
  std::atomic<int> exports{0};
  std::atomic<int> torn{0};
  std::atomic<int> refused{0};
  std::mutex first_torn_held;
  std::string first_torn;  // how the first torn read ended, for the failure message
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&, i] {
      while (writing) {
        const auto r = i % 2 == 0 ? ctl({"export", "zuno.cfg"}, dir)
                                  : ctl({"get", "zuno.cfg", "users_listed"}, dir);
        bool is_torn = false;
        if (i % 2 == 0) {
          ++exports;
          is_torn = r.output != documents[0] && r.output != documents[1];
        } else {
          is_torn = r.output != "11\n" && r.output != "77\n";
        }
        if (!is_torn) {
          continue;
        }
        ++torn;
        const std::lock_guard<std::mutex> hold(first_torn_held);
        if (first_torn.empty()) {
          first_torn = "status " + std::to_string(r.exit_status) + ", signal " +
                       std::to_string(r.signal) + (r.hung ? ", hung" : "") + ", errors \"" +
                       r.errors + "\", output \"" + r.output + "\"";
        }
      }
    });
  }
  // Writers in turn: the companion's imports and the editor's saves, none of them refused.
  std::string first_refusal;  // how the first refused write ended, for the failure message
  for (int i = 0; i < 300; ++i) {
    const auto r = i % 3 == 2 ? test_support::run_binary({"zuno.cfg"}, "\r\r", dir.path())
                              : ctl({"import", "zuno.cfg", "doc" + std::to_string(i % 2)}, dir);
    refused += r.exit_status != 0 ? 1 : 0;
    if (r.exit_status != 0 && first_refusal.empty()) {
      first_refusal =
          "write " + std::to_string(i) + ": status " + std::to_string(r.exit_status) +
          (r.hung ? ", hung" : "") + ", errors \"" + r.errors + "\", output ending \"" +
          r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 80)) + "\"";
    }
  }
  writing = false;
  for (std::thread& t : readers) {
    t.join();
  }
  EXPECT_GT(exports.load(), 0);
  EXPECT_EQ(torn.load(), 0) << first_torn;
  EXPECT_EQ(refused.load(), 0) << first_refusal;
}

TEST(CtlHostile, KillsDuringACreateLeaveTheFileWholeOrAbsentAndNothingBeside) {
  const TempDir dir;
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  const std::vector<std::string> creates[] = {
      with({"create", "new.cfg"}, kWalk),
      with({"set", "--create", "new.cfg"}, kWalk),
  };
  for (int i = 0; i < 120; ++i) {
    test_support::Launch launch;
    launch.program = VOZODORCTL_BINARY;
    const pid_t pid = test_support::start_program(creates[i % 2], dir.path(), launch, {});
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(pid, i % 3 == 0 ? SIGTERM : SIGKILL);
    test_support::wait_for(pid);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    ASSERT_TRUE(names.empty() || names == std::set<std::string>{"new.cfg"}) << *names.begin();
    if (!names.empty()) {
      ASSERT_EQ(test_support::read_file(dir.file("new.cfg")).value_or(Bytes{}).size(),
                record::kRecordSize);
      std::filesystem::remove(dir.file("new.cfg"));
    }
  }
}

// The names in a folder.
std::set<std::string> names_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A backup is a copy: the old bytes with the file's mode, times and (where the caller may give
// them) owner and group, made whole or not at all, in memory that does not grow with the file.
TEST(CtlHostile, BackupsAreCopiesMadeWholeInBoundedMemory) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "modes, owners, umasks and address limits are the POSIX build's";
  }
  // Only root changes a file that its mode makes read-only, or another user's file: for any
  // other user, root runs those cases through sudo, where sudo asks for no password.
  const bool root = geteuid() == 0;
  const bool sudo = !root && std::system("sudo -n true >/dev/null 2>&1") == 0;
  const auto by_root = [root](const std::vector<std::string>& args, const TempDir& dir,
                              test_support::Launch launch) {
    if (root) {
      return ctl(args, dir, "", std::move(launch));
    }
    std::vector<std::string> through = {"-n", test_support::companion_program()};
    through.insert(through.end(), args.begin(), args.end());
    launch.program = "/usr/bin/sudo";
    return test_support::run_binary(through, "", dir.path(), std::move(launch));
  };
  for (const auto& [mode, mask] :
       std::vector<std::pair<mode_t, mode_t>>{{0664, 022}, {0640, 077}, {0600, 0}, {0444, 022}}) {
    const bool read_only = (mode & 0200) == 0;
    if (read_only && !root && !sudo) {
      continue;
    }
    SCOPED_TRACE(std::to_string(mode) + " under " + std::to_string(mask));
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    chmod(dir.file("zuno.cfg").c_str(), mode);
    const timespec old_times[2] = {{1500000000, 123456789}, {1600000000, 987654321}};
    utimensat(AT_FDCWD, dir.file("zuno.cfg").c_str(), old_times, 0);
    test_support::Launch launch;
    launch.in_child = [mask = mask] { umask(mask); };
    const std::vector<std::string> args = {"set", "--backup=zuno.bak", "zuno.cfg",
                                           "users_listed=11"};
    const auto r = read_only ? by_root(args, dir, launch) : ctl(args, dir, "", launch);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    struct stat copy {};
    ASSERT_EQ(stat(dir.file("zuno.bak").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, mode);
    EXPECT_EQ(copy.st_mtim.tv_sec, old_times[1].tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, old_times[1].tv_nsec);
    EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")), test_support::to_bytes(sample(10)));
  }
  // Root backing up a board user's file leaves a backup that user owns: nobody's, or for a user
  // with sudo, that user's own.
  if (root || sudo) {
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    chmod(dir.file("zuno.cfg").c_str(), 0600);
    const uid_t owner = root ? 65534 : getuid();
    const gid_t group = root ? 65534 : getgid();
    if (root) {
      ASSERT_EQ(chown(dir.file("zuno.cfg").c_str(), owner, group), 0);
    }
    const auto r = by_root({"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=11"}, dir, {});
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    struct stat copy {};
    ASSERT_EQ(stat(dir.file("zuno.bak").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_uid, owner);
    EXPECT_EQ(copy.st_gid, group);
    EXPECT_EQ(copy.st_mode & 07777, 0600u);
  }
  // A 1 GiB file (sparse, so that the test writes little) under a 256 MiB address limit, which
  // a sanitized build's shadow memory alone exceeds, and so does qemu-user, which reserves the
  // emulated machine's address space within the same limit.
  const bool emulated = !test_support::emulated_machine().empty();
  if (emulated) {
    std::printf("a 256 MiB address limit: left out under qemu-user, which it bounds too\n");
  }
#ifndef __SANITIZE_ADDRESS__
  if (!emulated) {
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    ASSERT_EQ(truncate(dir.file("zuno.cfg").c_str(), off_t{1} << 30), 0);
    const int fd = open(dir.file("zuno.cfg").c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "end", 3, (off_t{1} << 30) - 3), 3);
    close(fd);
    test_support::Launch limited;
    limited.in_child = [] {
      const rlimit quarter{256u << 20, 256u << 20};
      setrlimit(RLIMIT_AS, &quarter);
    };
    const auto r =
        ctl({"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=11"}, dir, "", limited);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    struct stat copy {};
    ASSERT_EQ(stat(dir.file("zuno.bak").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, off_t{1} << 30);
    const int backup = open(dir.file("zuno.bak").c_str(), O_RDONLY);
    Bytes head(record::kRecordSize);
    char end[3] = {};
    EXPECT_EQ(pread(backup, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(pread(backup, end, 3, (off_t{1} << 30) - 3), 3);
    close(backup);
    EXPECT_EQ(head, test_support::to_bytes(sample(10)));
    EXPECT_EQ(std::string(end, 3), "end");
  }
#endif
  // Killed while it copies: the backup is whole or absent, nothing else is left, and a later run
  // is never kept from making it.
  const TempDir dir;
  Bytes big = test_support::to_bytes(sample(10));
  big.resize(16u << 20, 'x');
  test_support::write_file(dir.file("zuno.cfg"), big);
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> delay_us(0, 30000);
  for (int i = 0; i < 24; ++i) {
    test_support::Launch launch;
    launch.program = VOZODORCTL_BINARY;
    const pid_t pid = test_support::start_program(
        {"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=" + std::to_string(20 + i)},
        dir.path(), launch, {});
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(pid, i % 2 == 0 ? SIGTERM : SIGKILL);
    test_support::wait_for(pid);
    const std::set<std::string> names = names_in(dir);
    ASSERT_TRUE(names == std::set<std::string>{"zuno.cfg"} ||
                names == (std::set<std::string>{"zuno.cfg", "zuno.bak"}))
        << *names.rbegin();
    if (names.count("zuno.bak") != 0) {
      EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")).value_or(Bytes{}).size(), big.size());
      std::filesystem::remove(dir.file("zuno.bak"));
    }
  }
  const auto after = ctl({"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=50"}, dir);
  EXPECT_EQ(after.exit_status, 0) << after.errors;
  if (!root && !sudo) {
    GTEST_SKIP() << "the backups of a 0444 file and of another user's file need root, and sudo "
                    "is missing or asks for a password: the rest ran";
  }
}

// Where the file system has no O_TMPFILE, no hard links, no rename that never replaces or no
// modes, a create is still made whole, with the mode an open gives it, and what a killed one
// leaves is recognisable and removed by a later create once nobody holds it. The calls are
// refused by a library preloaded into a dynamically linked companion.
TEST(CtlHostile, CreatesWhereTheFileSystemLacksCalls) {
#ifndef VOZODORCTL_DYNAMIC
  GTEST_SKIP() << "the sanitized build has no dynamically linked companion to preload into";
#else
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "O_TMPFILE, hard links and modes are the POSIX build's";
  }
  for (const std::string refused :
       {"tmpfile", "tmpfile,link", "tmpfile,link,fchmod", "tmpfile,link,fchmod,rename"}) {
    SCOPED_TRACE(refused);
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    chmod(dir.file("zuno.cfg").c_str(), 0640);
    test_support::Launch launch;
    launch.program = VOZODORCTL_DYNAMIC;
    launch.in_child = [] { umask(022); };
    launch.environment = {"LD_PRELOAD=" VOZODOR_REFUSE_CALLS, "VOZODOR_REFUSE=" + refused};
    const auto made =
        test_support::run_binary(with({"create", "-q", "new.cfg"}, kWalk), "", dir.path(), launch);
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    struct stat st {};
    ASSERT_EQ(stat(dir.file("new.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(record::kRecordSize));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(
        test_support::run_binary(with({"create", "-q", "new.cfg"}, kWalk), "", dir.path(), launch)
            .exit_status,
        4);
    const auto backup = test_support::run_binary(
        {"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=11"}, "", dir.path(), launch);
    EXPECT_EQ(backup.exit_status, 0) << backup.errors;
    EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")), test_support::to_bytes(sample(10)));
    ASSERT_EQ(stat(dir.file("zuno.bak").c_str(), &st), 0);
    // Without fchmod the copy keeps the mode its maker gave it, the owner's alone.
    EXPECT_EQ(st.st_mode & 07777, refused.find("fchmod") == std::string::npos ? 0640u : 0600u);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"zuno.cfg", "zuno.bak", "new.cfg"}));
  }
  // Killed during a create without O_TMPFILE: the file is whole or absent; a named temporary
  // that a SIGKILL leaves is ".vozodorctl-" and six characters, and a later create removes it
  // once it is old enough that its maker cannot still be starting on it, and nobody holds it.
  // Where the file is made under its own name, a kill may leave it empty, which is no record:
  // the next create makes it whole.
  const TempDir aside;  // where the first stray of ours waits for the end
  std::string ours;
  for (const auto& [refused, kills] :
       std::vector<std::pair<std::string, int>>{{"tmpfile", 150}, {"tmpfile,link,rename", 100}}) {
    SCOPED_TRACE(refused);
    const TempDir dir;
    test_support::Launch launch;
    launch.program = VOZODORCTL_DYNAMIC;
    launch.environment = {"LD_PRELOAD=" VOZODOR_REFUSE_CALLS, "VOZODOR_REFUSE=" + refused};
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay_us(0, 6000);
    int strays = 0;
    int empty = 0;
    for (int i = 0; i < kills; ++i) {
      const pid_t pid = test_support::start_program(with({"create", "-q", "new.cfg"}, kWalk),
                                                    dir.path(), launch, {});
      usleep(static_cast<useconds_t>(delay_us(random)));
      kill(pid, i % 3 == 0 ? SIGTERM : SIGKILL);
      test_support::wait_for(pid);
      for (const std::string& name : names_in(dir)) {
        if (name == "new.cfg") {
          const std::size_t size = test_support::read_file(dir.file(name)).value_or(Bytes{}).size();
          ASSERT_TRUE(size == record::kRecordSize || size == 0) << size;
          if (size == 0) {
            ++empty;
            const auto made = test_support::run_binary(with({"create", "-q", "new.cfg"}, kWalk), "",
                                                       dir.path(), launch);
            ASSERT_EQ(made.exit_status, 0) << made.errors;
            ASSERT_EQ(test_support::read_file(dir.file(name)).value_or(Bytes{}).size(),
                      record::kRecordSize);
          }
          std::filesystem::remove(dir.file(name));
        } else {
          ASSERT_EQ(name.size(), 18u) << name;
          ASSERT_EQ(name.rfind(".vozodorctl-", 0), 0u) << name;
          // Aged, as if left long ago.
          const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
          utimensat(AT_FDCWD, dir.file(name).c_str(), long_ago, 0);
          if (ours.empty()) {
            ours = name;
            std::filesystem::rename(dir.file(name), aside.file(name));
          }
          ++strays;
        }
      }
    }
    std::printf("%s: %d of %d kills left a named temporary, %d an empty file\n", refused.c_str(),
                strays, kills, empty);
  }
  if (ours.empty()) {
    std::printf("no kill left a temporary: the strays of ours are left out\n");
    return;
  }
  // Files of that name that are not ours stay, however old: a 3 MB file, a 19-byte text; a stray
  // of ours while a maker that lives holds it, while another user owns it, and while it has not
  // the size of a record (or none).
  const TempDir dir;
  test_support::Launch launch;
  launch.program = VOZODORCTL_DYNAMIC;
  launch.environment = {"LD_PRELOAD=" VOZODOR_REFUSE_CALLS, "VOZODOR_REFUSE=tmpfile"};
  std::filesystem::rename(aside.file(ours), dir.file(ours));
  const std::string stray = dir.file(ours);
  test_support::write_file(dir.file(".vozodorctl-abcdef"), Bytes(3u << 20, 'x'));
  test_support::write_file(dir.file(".vozodorctl-notes1"), Bytes(19, 'n'));
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  const auto aged = [&] {
    for (const std::string& name :
         {std::string(".vozodorctl-abcdef"), std::string(".vozodorctl-notes1"), ours}) {
      utimensat(AT_FDCWD, dir.file(name).c_str(), long_ago, 0);
    }
  };
  // Creates new.cfg anew and gives whether the stray stayed; the others always do.
  const auto stray_stays = [&] {
    aged();
    std::filesystem::remove(dir.file("new.cfg"));
    const auto made =
        test_support::run_binary(with({"create", "-q", "new.cfg"}, kWalk), "", dir.path(), launch);
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    std::set<std::string> names = names_in(dir);
    EXPECT_EQ(names.erase(".vozodorctl-abcdef") + names.erase(".vozodorctl-notes1") +
                  names.erase("new.cfg"),
              3u);
    return names == std::set<std::string>{ours};
  };
  const int held = open(stray.c_str(), O_RDONLY);
  flock(held, LOCK_EX);
  EXPECT_TRUE(stray_stays()) << "held";
  close(held);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(stray.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(stray_stays()) << "another user's";
    ASSERT_EQ(chown(stray.c_str(), 0, 0), 0);
  }
  ASSERT_EQ(truncate(stray.c_str(), 19), 0);
  EXPECT_TRUE(stray_stays()) << "19 bytes";
  ASSERT_EQ(truncate(stray.c_str(), 0), 0);
  EXPECT_FALSE(stray_stays()) << "ours, empty, let go";
#endif
}

// A new file, a created record or a backup, is brought to the disk before it gets its name, in
// every way it is made: without a name (O_TMPFILE), under a name of its own then linked, or
// renamed. The calls are watched in their order by the library preloaded into a dynamically
// linked companion.
TEST(CtlHostile, ANewFileIsOnTheDiskBeforeItHasItsName) {
#ifndef VOZODORCTL_DYNAMIC
  GTEST_SKIP() << "the sanitized build has no dynamically linked companion to preload into";
#else
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "O_TMPFILE, hard links and renames are the POSIX build's";
  }
  for (const std::string refused : {"", "tmpfile", "tmpfile,link"}) {
    for (const bool backup : {false, true}) {
      SCOPED_TRACE(refused + (backup ? ": a backup" : ": a create"));
      const TempDir dir;
      write_record(dir, "zuno.cfg", sample(10));
      test_support::Launch launch;
      launch.program = VOZODORCTL_DYNAMIC;
      launch.environment = {"LD_PRELOAD=" VOZODOR_REFUSE_CALLS, "VOZODOR_REFUSE=" + refused,
                            "VOZODOR_RECORD=" + dir.file("calls")};
      const auto r = test_support::run_binary(
          backup
              ? std::vector<std::string>{"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=11"}
              : with({"create", "-q", "new.cfg"}, kWalk),
          "", dir.path(), launch);
      ASSERT_EQ(r.exit_status, 0) << r.errors;
      const Bytes log = test_support::read_file(dir.file("calls")).value_or(Bytes{});
      std::istringstream calls(std::string(log.begin(), log.end()));
      std::set<std::string> synced;
      int named = 0;
      for (std::string call, inode; calls >> call >> inode;) {
        if (call == "sync") {
          synced.insert(inode);
        } else {
          ++named;
          EXPECT_EQ(synced.count(inode), 1u) << "named before it was synced: inode " << inode;
        }
      }
      EXPECT_GT(named, 0);
    }
  }
#endif
}

// On a FAT image mounted through FUSE, which has no O_TMPFILE, no hard links, no modes and no
// rename that never replaces, create and backups work as on any other file system.
TEST(CtlHostile, CreatesAndBackupsOnAFatImage) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "a FUSE mount is the POSIX build's";
  }
  if (const std::string why = test_support::FatImage::unavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TempDir dir;
  test_support::FatImage board(dir);
  if (!board.mounted()) {
    GTEST_SKIP() << "the FAT image could not be mounted through FUSE here";
  }
  const std::string mount = board.path();
  const auto on_board = [&](const std::vector<std::string>& args) {
    return test_support::run_companion(args, mount);
  };
  const auto made = on_board(with({"create", "-q", "zuno.cfg"}, kWalk));
  EXPECT_EQ(made.exit_status, 0) << made.errors;
  EXPECT_EQ(test_support::read_file(mount + "/zuno.cfg").value_or(Bytes{}).size(),
            record::kRecordSize);
  EXPECT_EQ(on_board(with({"create", "-q", "zuno.cfg"}, kWalk)).exit_status, 4);
  const Bytes before = test_support::read_file(mount + "/zuno.cfg").value_or(Bytes{});
  const auto copied = on_board({"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=12"});
  EXPECT_EQ(copied.exit_status, 0) << copied.errors;
  EXPECT_EQ(test_support::read_file(mount + "/zuno.bak"), before);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mount)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"zuno.cfg", "zuno.bak"}));
  // Killed at any moment, a create leaves nothing, the whole file, or (where it is made under its
  // own name) an empty one, which the next create makes whole.
  std::mt19937 random(20270104);
  std::uniform_int_distribution<int> delay_us(0, 8000);
  int empty = 0;
  for (int i = 0; i < 120; ++i) {
    test_support::Launch launch;
    launch.program = VOZODORCTL_BINARY;
    const pid_t pid =
        test_support::start_program(with({"create", "-q", "new.cfg"}, kWalk), mount, launch, {});
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(pid, SIGKILL);
    test_support::wait_for(pid);
    const std::optional<Bytes> left = test_support::read_file(mount + "/new.cfg");
    ASSERT_TRUE(!left || left->size() == record::kRecordSize || left->empty())
        << left->size() << " bytes after kill " << i;
    if (left && left->empty()) {
      ++empty;
      const auto remade = on_board(with({"create", "-q", "new.cfg"}, kWalk));
      ASSERT_EQ(remade.exit_status, 0) << remade.errors;
      ASSERT_EQ(test_support::read_file(mount + "/new.cfg").value_or(Bytes{}).size(),
                record::kRecordSize);
    }
    std::filesystem::remove(mount + "/new.cfg");
  }
  std::printf("%d of 120 kills left an empty file\n", empty);
}

TEST(CtlHostile, HostileDocumentsAreRefusedBeforeAnythingRecurses) {
  const std::string good = ctl::export_document(sample(10), false);
  const struct {
    std::string name;
    std::string document;
    std::string says;
  } cases[] = {
      {"100,000 nested arrays", "{\"users_listed\": " + std::string(100000, '['),
       "nested deeper than any document"},
      {"nested objects", std::string(5000, '{'), "nested deeper"},
      {"more than 1 MiB", good + std::string(std::size_t{1} << 20, ' '), "larger than 1 MiB"},
      {"a zero byte and junk", good + std::string(1, '\0') + "junk", "a zero byte"},
      {"a zero byte inside", "{\"format\"" + std::string(1, '\0') + ": 1}", "line 1, column 10"},
  };
  for (const auto& c : cases) {
    for (const std::string command : {"import", "create"}) {
      SCOPED_TRACE(c.name + ", " + command);
      const TempDir dir;
      write_record(dir, "zuno.cfg", sample(10));
      const std::vector<std::string> args =
          command == "import" ? std::vector<std::string>{"import", "zuno.cfg"}
                              : std::vector<std::string>{"create", "--from=-", "new.cfg"};
      const auto r = ctl(args, dir, c.document);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exit_status, 2);
      EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(10)));
    }
  }
  // An endless input is read no further than the limit.
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  test_support::Launch launch;
  launch.input_fd = open("/dev/zero", O_RDONLY);
  const auto r = ctl({"import", "zuno.cfg"}, dir, "", launch);
  close(launch.input_fd);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_LT(r.peak_memory_kb, 64 * 1024);
}

using InProcess = test_support::CompanionInProcess;

TEST(CtlHostile, OutsideBytesAreShownToATerminalOnEachStreamAndPassedToScripts) {
  const std::string escapes = "\x1b]0;owned\x07\x1b[6n";
  const TempDir dir;
  const std::string odd = dir.file("odd" + escapes + ".cfg");
  write_record(dir, "zuno.cfg", sample(10));
  record::ConfigRecord named = sample(250);
  named.set_text(record::excluded_name(2), escapes);
  test_support::write_file(odd, test_support::to_bytes(named));
  // A path from a document, named in a warning on standard errors.
  const std::string document =
      "{\"format\": \"zuno-config\", \"version\": 1, "
      "\"user_file_path\": \"\\u001b]0;owned\\u0007\\u001b[6n\"}";
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    InProcess p;
    p.streams.output_terminal = terminal;
    p.streams.errors_terminal = terminal;
    p.streams.input = document;
    EXPECT_EQ(p.run({"import", "--partial", dir.file("zuno.cfg")}), 0);
    EXPECT_EQ(p.run({"check", odd}), 1);
    EXPECT_EQ(p.run({"show", odd}), 0);
    EXPECT_EQ(p.run({"get", "nothing" + escapes, "users_listed"}), 4);
    const std::string both = p.streams.output + p.streams.errors;
    if (terminal) {
      // The one escape sequence that goes out is show's own colouring of colour names.
      EXPECT_EQ(p.streams.errors.find('\x1b'), std::string::npos) << p.streams.errors;
      EXPECT_EQ(both.find("\x1b]"), std::string::npos) << both;
      EXPECT_EQ(both.find("\x1b[6n"), std::string::npos) << both;
      EXPECT_EQ(both.find('\x07'), std::string::npos) << both;
      EXPECT_NE(p.streams.errors.find("^[]0;owned^G^[[6n"), std::string::npos);
      EXPECT_NE(p.streams.output.find("odd^[]0;owned^G^[[6n.cfg: users_listed"), std::string::npos);
    } else {
      EXPECT_NE(p.streams.output.find(odd + ": users_listed"), std::string::npos);
      EXPECT_NE(p.streams.errors.find("nothing" + escapes), std::string::npos);
    }
  }
}

// DEL and the C1 controls, as a UTF-8 character (U+009B, the one-character CSI that terminals
// obey) and as a lone byte, reach a terminal in caret notation from every command and message
// under every charset; scripts get the bytes.
TEST(CtlHostile, DelAndC1ControlsAreShownToATerminalUnderEveryCharset) {
  const std::string csi =
      "\xc2\x9b"
      "6n";  // U+009B in UTF-8
  const std::string lone =
      "\x9b"
      "6n\x85";  // bytes that are no UTF-8
  const std::string del =
      "a\x7f"
      "b";
  const TempDir dir;
  record::ConfigRecord r = sample(10);
  r.set_text(record::excluded_name(1), csi);
  r.set_text(record::excluded_name(2), lone);
  r.set_text(record::excluded_name(3), del);
  r.set_text(record::kBulletinPath, csi + del);
  write_record(dir, "zuno.cfg", r);
  write_record(dir, "other.cfg", sample(10));
  const std::string file = dir.file("zuno.cfg");
  // In process, the locale is this process's: a UTF-8 one, so that every code page is shown.
  const std::string saved_locale = std::getenv("LC_ALL") != nullptr ? std::getenv("LC_ALL") : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  // Each line of what a terminal got holds no control but its colours; visible() would leave it.
  const auto shows_no_control = [](const std::string& stream) {
    std::size_t at = 0;
    while (at < stream.size()) {
      const std::size_t end = std::min(stream.find('\n', at), stream.size());
      const std::string line = stream.substr(at, end - at);
      if (text::visible(line) != line) {
        return ::testing::AssertionFailure() << "a control in: " << text::visible(line);
      }
      at = end + 1;
    }
    return ::testing::AssertionSuccess();
  };
  for (const std::string charset : {"raw", "cp437", "cp850", "latin1"}) {
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(charset + (terminal ? " on a terminal" : " to a pipe"));
      const std::vector<std::vector<std::string>> commands = {
          {"show", "--color=never", file},
          {"show", "--json", file},
          {"get", file, "excluded_names.1", "excluded_names.2", "excluded_names.3",
           "bulletin_path"},
          {"get", "--json", file, "excluded_names.1", "bulletin_path"},
          {"export", file},
          {"diff", file, dir.file("other.cfg")},
          {"check", file},
          {"set", "-n", "-v", "--print", file, "bulletin_path=" + csi + del},
          {"get", dir.file("missing" + csi + ".cfg"), "users_listed"},
          {"set", file, "excluded_names.4=" + csi + "\x7f"},
      };
      InProcess p;
      p.streams.output_terminal = terminal;
      p.streams.errors_terminal = terminal;
      for (const auto& command : commands) {
        std::vector<std::string> args = command;
        args.push_back("--charset=" + charset);
        p.run(args);
      }
      if (terminal) {
        EXPECT_TRUE(shows_no_control(p.streams.output));
        EXPECT_TRUE(shows_no_control(p.streams.errors));
        EXPECT_NE(p.streams.output.find("M-^[6n"), std::string::npos) << p.streams.output;
        EXPECT_NE(p.streams.output.find("a^?b"), std::string::npos) << p.streams.output;
        EXPECT_NE(p.streams.output.find("\\u009b6n"), std::string::npos) << p.streams.output;
        EXPECT_NE(p.streams.errors.find("missingM-^[6n.cfg"), std::string::npos)
            << p.streams.errors;
      } else {
        EXPECT_NE(p.streams.output.find(csi + del), std::string::npos);
        EXPECT_NE(p.streams.errors.find("missing" + csi + ".cfg"), std::string::npos);
      }
    }
  }
  if (saved_locale.empty()) {
    unsetenv("LC_ALL");
  } else {
    setenv("LC_ALL", saved_locale.c_str(), 1);
  }
}

TEST(CtlHostile, WaitLocksTheFileThePathNamesWhenTheLockIsWon) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "the editor here is a Linux flock, which no Windows sharing mode sees, and "
                    "no Windows program can rename over a held file";
  }
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  write_record(dir, "new.cfg", sample(30));
  // An editor holds the old file; while the companion waits, a new file is renamed over the
  // path and the old one stays held.
  const int editor = open(dir.file("zuno.cfg").c_str(), O_RDWR);
  ASSERT_EQ(flock(editor, LOCK_EX), 0);
  test_support::OpenWatch opens(dir.file("zuno.cfg"));
  test_support::ProcessResult r;
  std::thread waiting([&] { r = ctl({"set", "--wait=20", "zuno.cfg", "users_listed=7"}, dir); });
  // The companion holds nothing while it waits, but it opens the path afresh at each try: the
  // try that met the lock, the read that judged the change, and the next try.
  EXPECT_TRUE(opens.wait_for_opens(3, std::chrono::seconds(10)));
  ASSERT_EQ(rename(dir.file("new.cfg").c_str(), dir.file("zuno.cfg").c_str()), 0);
  waiting.join();
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(7)));
  Bytes held(record::kRecordSize);
  ASSERT_EQ(pread(editor, held.data(), held.size(), 0), static_cast<ssize_t>(held.size()));
  EXPECT_EQ(held, test_support::to_bytes(sample(10)));
  close(editor);
}

TEST(CtlHostile, SmallerMends) {
  const TempDir programs;  // for the user who may not reach the build folder
  chmod(programs.path().c_str(), 0755);
  const std::string program = programs.file("vozodorctl");
  std::filesystem::copy_file(VOZODORCTL_BINARY, program);
  chmod(program.c_str(), 0755);
  record::ConfigRecord longer_record = sample(10);
  const struct {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string says;        // on standard errors, or on standard output where `on_output`
    bool on_output = false;  //
    std::function<void()> in_child = nullptr;
  } cases[] = {
      {"the errno of a write beyond the size limit",
       {"set", "zuno.cfg", "users_listed=7"},
       99,
       "cannot be written: File too large",
       false,
       [] {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit one{1024, 1024};
         setrlimit(RLIMIT_FSIZE, &one);
       }},
      {"options after the command under POSIXLY_CORRECT",
       {"get", "zuno.cfg", "users_listed", "--json"},
       0,
       "\"users_listed\": 10",
       true,
       [] { setenv("POSIXLY_CORRECT", "1", 1); }},
      {"-0 is the integer 0",
       {"import", "--partial", "zuno.cfg", "minus0.json"},
       3,
       "0 is outside"},
      {"a long value is echoed cut",
       {"set", "zuno.cfg", "users_listed=" + std::string(100000, '9') + "x"},
       2,
       "users_listed: \"" + std::string(60, '9') + "...\" is not"},
      {"bytes are counted as bytes",
       {"set", "zuno.cfg", "excluded_names.1=" + std::string(34, 'n')},
       2,
       "34 bytes do not fit its 32-byte field"},
      {"malformed and refused values together",
       {"set", "zuno.cfg", "users_listed=5abc", "points_per_kb_up=500"},
       2,
       "points_per_kb_up: 500"},
      {"diff sees bytes after the record",
       {"diff", "zuno.cfg", "longer.cfg"},
       1,
       "after the record: 0 bytes in zuno.cfg, 20 in longer.cfg\n",
       true},
      {"export warns of bytes after the record",
       {"export", "longer.cfg"},
       0,
       "longer.cfg: warning: 20 bytes follow the record"},
      {"colour names in any case", {"set", "zuno.cfg", "row_colours.fup=BOLD-White"}, 0, ""},
      {"a dry run needs read access only",
       {"set", "-n", "--exit-code", "readonly.cfg", "users_listed=7"},
       1,
       "",
       false,
       test_support::drop_privileges},
      {"a change that changes nothing needs read access only",
       {"set", "readonly.cfg", "users_listed=10"},
       0,
       "",
       false,
       test_support::drop_privileges},
      {"a change needs write access",
       {"set", "readonly.cfg", "users_listed=7"},
       99,
       "readonly.cfg: cannot be written: Permission denied",
       false,
       test_support::drop_privileges},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool as_another_user = c.args.size() > 2 && c.args[c.args.size() - 2] == "readonly.cfg";
    if (as_another_user && !test_support::can_drop_privileges()) {
      continue;
    }
    const TempDir dir;
    chmod(dir.path().c_str(), 0777);
    write_record(dir, "zuno.cfg", sample(10));
    write_record(dir, "readonly.cfg", sample(10));
    chmod(dir.file("readonly.cfg").c_str(), 0444);
    Bytes longer = test_support::to_bytes(longer_record);
    longer.resize(longer.size() + 20, 7);
    test_support::write_file(dir.file("longer.cfg"), longer);
    const std::string minus_zero =
        "{\"format\": \"zuno-config\", \"version\": 1, "
        "\"users_listed\": -0}";
    test_support::write_file(dir.file("minus0.json"), Bytes(minus_zero.begin(), minus_zero.end()));
    test_support::Launch launch;
    launch.program = program;
    launch.in_child = c.in_child;
    const auto r = test_support::run_binary(c.args, "", dir.path(), launch);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_NE((c.on_output ? r.output : r.errors).find(c.says), std::string::npos)
        << r.output << r.errors;
    EXPECT_LT(r.errors.size(), 400u);
    if (c.status >= 2) {
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(10)));
      EXPECT_EQ(test_support::read_file(dir.file("readonly.cfg")),
                test_support::to_bytes(sample(10)));
    }
  }
}

TEST(CtlHostile, SourcesMayBePipesAndDanglingLinksGetTheirTarget) {
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  const std::string document = ctl::export_document(sample(42), false);
  const auto piped = [](const std::string& bytes) {
    int ends[2];
    // The writing end must not reach the program through a fork meanwhile: it would never see
    // the end of its input.
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::thread([fd = ends[1], bytes] {
      (void)!write(fd, bytes.data(), bytes.size());
      close(fd);
    }).detach();
    return ends[0];
  };
  test_support::ProcessResult r;
  if (test_support::programs_are_windows()) {
    std::printf("/dev/stdin: left out on Windows, which has no such name (- is standard input)\n");
  } else {
    test_support::Launch launch;
    launch.input_fd = piped(document);
    r = ctl({"import", "zuno.cfg", "/dev/stdin"}, dir, "", launch);
    close(launch.input_fd);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    const Bytes record = test_support::to_bytes(sample(42));
    launch.input_fd = piped(std::string(record.begin(), record.end()));
    r = ctl({"diff", "zuno.cfg", "/dev/stdin"}, dir, "", launch);
    close(launch.input_fd);
    EXPECT_EQ(r.exit_status, 0) << r.output << r.errors;
  }
  // A named FIFO with a writer, as a source. The writer has come and gone before the program
  // starts (a reader of the test's own keeps what it wrote): a FIFO whose writer has not come yet
  // reads as ended, never as a wait, so a writer racing the program would make the test flaky.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  {
    const int keeper = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int fd = open(dir.file("fifo").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(keeper, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, document.data(), document.size()), static_cast<ssize_t>(document.size()));
    close(fd);
    r = ctl({"create", "--from=fifo", "from-fifo.cfg"}, dir);
    close(keeper);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
  }
  // A dangling link: its target is made, as the editor makes it, by either command.
  if (test_support::programs_are_windows()) {
    std::printf(
        "a link to a missing file: left out on Windows, whose create makes no file "
        "where a link points\n");
    return;
  }
  for (const std::string command : {"create", "set"}) {
    SCOPED_TRACE(command);
    const std::string link = command + "-link.cfg";
    const std::string target = command + "-target.cfg";
    ASSERT_EQ(symlink(target.c_str(), dir.file(link).c_str()), 0);
    const auto args = command == "create" ? with({"create", link}, kWalk)
                                          : with({"set", "--create", link}, kWalk);
    r = ctl(args, dir);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_EQ(test_support::read_file(dir.file(target))->size(), record::kRecordSize);
    struct stat st {};
    EXPECT_EQ(lstat(dir.file(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

// Fails one kind of file call, every time it is made, with EIO.
class FailingFiles final : public test_support::ForwardingFileSystem {
 public:
  enum class Call {
    kOpenForReading,
    kBeginRead,
    kReadSome,
    kOpenForChange,
    kStillNames,
    kSeek,
    kBeginWrite,
    kWrite,
    kSync,
    kClose,
    kCreateComplete,
    kSyncName,
    kCopyToNew,
  };
  explicit FailingFiles(Call failing) : failing_(failing) {}
  std::optional<int> open_for_reading(const std::string& p) override {
    return when(Call::kOpenForReading, [&] { return real_.open_for_reading(p); });
  }
  bool begin_read(int fd) override {
    return when(Call::kBeginRead, [&] { return real_.begin_read(fd); });
  }
  std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> b) override {
    return when(Call::kReadSome, [&] { return real_.read_some(fd, b); });
  }
  std::optional<int> open_for_change(const std::string& p, bool writing) override {
    return when(Call::kOpenForChange, [&] { return real_.open_for_change(p, writing); });
  }
  bool still_names(int fd, const std::string& p) override {
    return when(Call::kStillNames, [&] { return real_.still_names(fd, p); });
  }
  bool seek_to_start(int fd) override {
    return when(Call::kSeek, [&] { return real_.seek_to_start(fd); });
  }
  bool begin_write(int fd) override {
    return when(Call::kBeginWrite, [&] { return real_.begin_write(fd); });
  }
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    return when(Call::kWrite, [&] { return real_.write_all(fd, b); });
  }
  bool sync(int fd) override {
    return when(Call::kSync, [&] { return real_.sync(fd); });
  }
  bool close(int fd) override {
    const bool closed = real_.close(fd);
    return failing_ == Call::kClose ? fail(EIO) : forwarded(closed);
  }
  bool create_complete(const std::string& p, std::span<const std::uint8_t> b) override {
    return when(Call::kCreateComplete, [&] { return real_.create_complete(p, b); });
  }
  bool sync_name(const std::string& p) override {
    return when(Call::kSyncName, [&] { return real_.sync_name(p); });
  }
  bool copy_to_new(int fd, const std::string& p, bool& created) override {
    created = false;
    return when(Call::kCopyToNew, [&] { return real_.copy_to_new(fd, p, created); });
  }

 private:
  template <typename Real>
  auto when(Call call, Real real) -> decltype(real()) {
    if (call == failing_) {
      fail(EIO);
      return {};
    }
    return forwarded(real());
  }
  Call failing_;
};

TEST(CtlHostile, EveryFailedFileCallIsToldAndLeavesTheFileWhole) {
  using Call = FailingFiles::Call;
  const struct {
    Call call;
    std::vector<std::string> args;  // FILE stands for the record's path, NEW for a new one
  } cases[] = {
      {Call::kOpenForReading, {"get", "FILE", "users_listed"}},
      {Call::kBeginRead, {"export", "FILE"}},
      {Call::kReadSome, {"show", "FILE"}},
      {Call::kOpenForReading, {"import", "FILE", "DOC"}},
      {Call::kReadSome, {"create", "--from=DOC", "NEW"}},
      {Call::kOpenForChange, {"set", "FILE", "users_listed=7"}},
      {Call::kReadSome, {"set", "FILE", "users_listed=7"}},
      {Call::kStillNames, {"set", "FILE", "users_listed=7"}},
      {Call::kSeek, {"set", "FILE", "users_listed=7"}},
      {Call::kBeginWrite, {"set", "FILE", "users_listed=7"}},
      {Call::kWrite, {"set", "FILE", "users_listed=7"}},
      {Call::kSync, {"import", "FILE", "DOC"}},
      {Call::kClose, {"set", "FILE", "users_listed=7"}},
      {Call::kCreateComplete, {"create", "--from=DOC", "NEW"}},
      {Call::kCreateComplete, with({"set", "--create", "NEW"}, kWalk)},
      {Call::kCopyToNew, {"set", "--backup=NEW", "FILE", "users_listed=7"}},
  };
  const std::string document = ctl::export_document(sample(7), false);
  // The arguments with FILE, DOC and NEW as paths in the folder.
  const auto in_folder = [](std::vector<std::string> args, const TempDir& dir) {
    for (std::string& a : args) {
      for (const auto& [name, path] : {std::pair<std::string, std::string>{"FILE", "zuno.cfg"},
                                       {"DOC", "doc.json"},
                                       {"NEW", "new.cfg"}}) {
        if (const std::size_t at = a.find(name); at != std::string::npos) {
          a.replace(at, name.size(), dir.file(path));
        }
      }
    }
    return args;
  };
  // The folder with the record (sample 10) and the document, and the arguments placed in it.
  const auto prepared = [&](const std::vector<std::string>& args, const TempDir& dir) {
    write_record(dir, "zuno.cfg", sample(10));
    test_support::write_file(dir.file("doc.json"), Bytes(document.begin(), document.end()));
    return in_folder(args, dir);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + std::to_string(static_cast<int>(c.call)));
    const TempDir dir;
    const std::vector<std::string> args = prepared(c.args, dir);
    FailingFiles files(c.call);
    InProcess p;
    const int status = p.run(args, &files);
    EXPECT_EQ(status, 99) << p.streams.errors;
    EXPECT_NE(p.streams.errors.find("Input/output error"), std::string::npos) << p.streams.errors;
    // As before, or the whole new record where the write itself went through.
    const std::optional<Bytes> now = test_support::read_file(dir.file("zuno.cfg"));
    EXPECT_TRUE(now == test_support::to_bytes(sample(10)) ||
                now == test_support::to_bytes(sample(7)));
    const std::optional<Bytes> made = test_support::read_file(dir.file("new.cfg"));
    EXPECT_TRUE(!made || made->size() == record::kRecordSize);
  }
  // A step that fails once the new record is in the file, or the new file has its name, says
  // so, and the file is as changed.
  const struct {
    Call call;
    std::vector<std::string> args;
    std::string says;
  } after_the_change[] = {
      {Call::kSync,
       {"set", "FILE", "users_listed=7"},
       "changed, but cannot be brought to the disk"},
      {Call::kClose, {"set", "FILE", "users_listed=7"}, "changed, but cannot be closed"},
      {Call::kSyncName, {"create", "--from=DOC", "NEW"}, "created, but its name cannot be"},
      {Call::kSyncName, with({"set", "--create", "NEW"}, kWalk), "created, but its name"},
  };
  for (const auto& c : after_the_change) {
    SCOPED_TRACE(c.says);
    const TempDir dir;
    const std::vector<std::string> args = prepared(c.args, dir);
    FailingFiles files(c.call);
    InProcess p;
    EXPECT_EQ(p.run(args, &files), 99);
    EXPECT_NE(p.streams.errors.find(c.says + ""), std::string::npos) << p.streams.errors;
    const std::string changed = c.args.front() == "create" || c.args[1] == "--create"
                                    ? dir.file("new.cfg")
                                    : dir.file("zuno.cfg");
    const std::optional<Bytes> now = test_support::read_file(changed);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->size(), record::kRecordSize);
    EXPECT_NE(*now, test_support::to_bytes(sample(10)));
  }
  // A file renamed away just as it was written, or while it was brought to the disk: the new
  // record is in it, but the path no longer names it, which the editor's save and the
  // companion's change say alike; the change is made, in the moved file.
  for (const bool at_sync : {false, true}) {
    SCOPED_TRACE(at_sync ? "renamed during the sync" : "renamed after the write");
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    test_support::RenamedWhileWritten files(dir.file("zuno.cfg"), dir.file("moved.cfg"), at_sync);
    InProcess p;
    EXPECT_EQ(p.run({"set", dir.file("zuno.cfg"), "users_listed=7"}, &files), 99);
    EXPECT_NE(p.streams.errors.find("changed, but was renamed or deleted while it was written"),
              std::string::npos)
        << p.streams.errors;
    EXPECT_EQ(test_support::read_file(dir.file("moved.cfg")), test_support::to_bytes(sample(7)));
  }
  // A failed output write in process: the same report as on a full disk.
  InProcess p;
  p.streams.output_failure = ENOSPC;
  EXPECT_EQ(p.run({"keys"}), 99);
  EXPECT_EQ(p.streams.errors, "vozodorctl: write error: No space left on device\n");
}

// A change is read back from the disk through a descriptor of its own: a write that the storage
// took and dropped is made once more, and one dropped again is told, never reported as done.
TEST(CtlHostile, AChangeIsReadBackAndAWriteTheStorageDroppedIsMadeAgainOrTold) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the companion in process, on this system's file calls";
  }
  const std::string partial = "{\"format\": \"zuno-config\", \"version\": 1, \"users_listed\": 7}";
  const std::vector<std::vector<std::string>> changes = {
      {"set", "FILE", "users_listed=7"},
      {"set", "--exclude=Guest", "FILE"},
      {"import", "--partial", "FILE", "DOC"},
  };
  for (const int dropped : {1, -1}) {
    for (const auto& change : changes) {
      SCOPED_TRACE(change[1] + (dropped > 0 ? ", the first write dropped" : ", every write"));
      const TempDir dir;
      write_record(dir, "zuno.cfg", sample(10));
      test_support::write_file(dir.file("doc.json"), Bytes(partial.begin(), partial.end()));
      std::vector<std::string> args = change;
      for (std::string& a : args) {
        a = a == "FILE" ? dir.file("zuno.cfg") : a == "DOC" ? dir.file("doc.json") : a;
      }
      test_support::DroppedWrites files(dropped);
      InProcess p;
      const int status = p.run(args, &files);
      const Bytes now = test_support::read_file(dir.file("zuno.cfg")).value_or(Bytes{});
      if (dropped > 0) {
        EXPECT_EQ(status, 0) << p.streams.errors;
        EXPECT_NE(now, test_support::to_bytes(sample(10)));
      } else {
        EXPECT_EQ(status, 99);
        EXPECT_NE(p.streams.errors.find(": changed, but the file does not hold the new bytes\n"),
                  std::string::npos)
            << p.streams.errors;
        EXPECT_EQ(now, test_support::to_bytes(sample(10)));
      }
    }
  }
}

// On a FAT image through FUSE, which drops a write that follows a read on the same descriptor,
// the companion's changes and the editor's save are on the image, also after it is mounted again.
TEST(CtlHostile, ChangesAndTheEditorsSaveReachAFatImage) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "a FUSE mount is the POSIX build's";
  }
  if (const std::string why = test_support::FatImage::unavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TempDir dir;
  test_support::FatImage board(dir);
  if (!board.mounted()) {
    GTEST_SKIP() << "the FAT image could not be mounted through FUSE here";
  }
  const auto on_board = [&](const std::vector<std::string>& args, const std::string& input = "") {
    return test_support::run_companion(args, board.path(), input);
  };
  ASSERT_EQ(on_board(with({"create", "-q", "zuno.cfg"}, kWalk)).exit_status, 0);
  const auto set = on_board({"set", "zuno.cfg", "users_listed=12"});
  EXPECT_EQ(set.exit_status, 0) << set.errors;
  const auto excluded = on_board({"set", "--exclude=Guest", "zuno.cfg"});
  EXPECT_EQ(excluded.exit_status, 0) << excluded.errors;
  const auto imported =
      on_board({"import", "--partial", "zuno.cfg"},
               "{\"format\": \"zuno-config\", \"version\": 1, \"points_per_call\": 7}");
  EXPECT_EQ(imported.exit_status, 0) << imported.errors;
  const auto saved = test_support::run_binary({"zuno.cfg"}, "b7.5\n\r\r", board.path());
  EXPECT_EQ(saved.exit_status, 0) << saved.output;
  ASSERT_TRUE(board.remount());
  const Bytes now = test_support::read_file(board.file("zuno.cfg")).value_or(Bytes{});
  ASSERT_EQ(now.size(), record::kRecordSize);
  record::ConfigRecord r;
  std::copy(now.begin(), now.end(), r.bytes().begin());
  EXPECT_EQ(r.users_listed(), 12);
  EXPECT_EQ(r.text(record::excluded_name(1)), "Guest");
  EXPECT_EQ(r.real(record::kPointsPerCall), 7.0f);
  EXPECT_EQ(r.real(record::kPointsPerKbUp), 7.5f);
}

// The real file calls, with another file renamed over the path just after a backup is made, as
// while the backup is brought to the disk.
class ReplacedWhileBackedUp final : public test_support::ForwardingFileSystem {
 public:
  ReplacedWhileBackedUp(std::string path, std::string other)
      : path_(std::move(path)), other_(std::move(other)) {}
  bool copy_to_new(int fd, const std::string& p, bool& created) override {
    const bool copied = forwarded(real_.copy_to_new(fd, p, created));
    std::rename(other_.c_str(), path_.c_str());
    return copied;
  }

 private:
  std::string path_;
  std::string other_;
};

// A change that fails before its record reaches the file leaves no backup of its own behind, so
// that running it again makes the change and its backup.
TEST(CtlHostile, AChangeThatFailsRemovesTheBackupItMade) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "runs the companion in process, on this system's file calls";
  }
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  write_record(dir, "other.cfg", sample(30));
  const std::vector<std::string> args = {"set", "--backup=" + dir.file("zuno.bak"),
                                         dir.file("zuno.cfg"), "users_listed=7"};
  ReplacedWhileBackedUp files(dir.file("zuno.cfg"), dir.file("other.cfg"));
  InProcess p;
  EXPECT_EQ(p.run(args, &files), 99);
  EXPECT_NE(p.streams.errors.find("was renamed or deleted while it was locked"), std::string::npos)
      << p.streams.errors;
  EXPECT_FALSE(test_support::file_exists(dir.file("zuno.bak")));
  InProcess again;
  EXPECT_EQ(again.run(args), 0) << again.streams.errors;
  EXPECT_EQ(test_support::read_file(dir.file("zuno.bak")), test_support::to_bytes(sample(30)));
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(7)));
}

// Sets or clears a file attribute with chattr; false where the file system or the user cannot.
bool chattr(const std::string& flag, const std::string& path) {
  return std::system(("chattr " + flag + " " + path + " 2>/dev/null").c_str()) == 0;
}

// Immutable and append-only files (chattr +i, +a) may be read, not written: what changes no
// byte and a dry run end 0, a change says which of the two keeps it out.
TEST(CtlHostile, ImmutableAndAppendOnlyFilesAreJudgedAndNamed) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "chattr is Linux's";
  }
  for (const auto& [flag, says] : std::vector<std::pair<std::string, std::string>>{
           {"i", "cannot be written: the file is immutable"},
           {"a", "cannot be written: the file is append-only"}}) {
    SCOPED_TRACE(flag);
    const TempDir dir;
    write_record(dir, "zuno.cfg", sample(10));
    if (!chattr("+" + flag, dir.file("zuno.cfg"))) {
      GTEST_SKIP() << "chattr +" << flag << " needs root and a file system that has it "
                   << "(ext4, xfs, btrfs; not tmpfs)";
    }
    const struct {
      std::vector<std::string> args;
      int status;
      std::string says;
    } cases[] = {
        {{"set", "zuno.cfg", "users_listed=10"}, 0, ""},
        {{"set", "-n", "zuno.cfg", "users_listed=7"}, 0, ""},
        {{"set", "-n", "--exit-code", "zuno.cfg", "users_listed=7"}, 1, ""},
        {{"set", "zuno.cfg", "users_listed=7"}, 99, "zuno.cfg: " + says},
        {{"set", "--backup=zuno.bak", "zuno.cfg", "users_listed=7"}, 99, "zuno.cfg: " + says},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[1] + " " + c.args.back());
      const auto r = ctl(c.args, dir);
      EXPECT_EQ(r.exit_status, c.status) << r.errors;
      EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    }
    EXPECT_FALSE(test_support::file_exists(dir.file("zuno.bak")));
    EXPECT_TRUE(chattr("-" + flag, dir.file("zuno.cfg")));
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(10)));
  }
}

// Whether the kernel's table of locks shows a line on the file that holds all of `words`. The
// table names a file by its device and inode ("08:01:1234"): the inode alone may be another
// file's on another file system, whose locks a test running beside this one holds.
bool locks_show(const struct stat& file, const std::vector<std::string>& words) {
  const Bytes table = test_support::read_file("/proc/locks").value_or(Bytes{});
  const std::string text(table.begin(), table.end());
  char device[32];
  std::snprintf(device, sizeof device, " %02x:%02x:", major(file.st_dev), minor(file.st_dev));
  const std::string at = device + std::to_string(file.st_ino) + " ";
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string line = text.substr(from, end - from) + " ";
    from = end + 1;
    if (line.find(at) != std::string::npos &&
        std::all_of(words.begin(), words.end(), [&](const std::string& word) {
          return line.find(" " + word + " ") != std::string::npos;
        })) {
      return true;
    }
  }
  return false;
}

// A writer of ours that is stopped while it holds the lock is waited for only as long as --wait
// allows; then the change ends 5 naming it, with its process id. Whoever holds the lock is named
// with its process id too.
TEST(CtlHostile, AStoppedWriterIsWaitedForNoLongerThanWaitAllowsAndIsNamed) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << "stopping a process and the kernel's table of locks are the POSIX build's";
  }
  const TempDir dir;
  write_record(dir, "zuno.cfg", sample(10));
  struct stat st {};
  ASSERT_EQ(stat(dir.file("zuno.cfg").c_str(), &st), 0);
  // A reader's lock of the record's bytes holds the writer between its lock and its write.
  const int reader = open(dir.file("zuno.cfg").c_str(), O_RDONLY | O_CLOEXEC);
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_len = off_t{1} << 62;
  ASSERT_EQ(fcntl(reader, F_OFD_SETLK, &range), 0);
  test_support::Launch launch;
  launch.program = VOZODORCTL_BINARY;
  const pid_t writer =
      test_support::start_program({"set", "zuno.cfg", "users_listed=7"}, dir.path(), launch, {});
  // Seen holding the editor's lock and waiting for the write lock.
  while (!locks_show(st, {"FLOCK", std::to_string(writer)}) ||
         !locks_show(st, {"->", "OFDLCK", "WRITE"})) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stopped before the reader lets go, so that it holds the editor's lock and nothing more.
  ASSERT_EQ(kill(writer, SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(waitpid(writer, &stopped, WUNTRACED), writer);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  close(reader);
  test_support::Launch limited;
  limited.time_limit_ms = 8000;
  const auto started = std::chrono::steady_clock::now();
  const auto waited = ctl({"set", "--wait=2", "zuno.cfg", "users_listed=8"}, dir, "", limited);
  const auto took = std::chrono::steady_clock::now() - started;
  kill(writer, SIGKILL);
  test_support::wait_for(writer);
  EXPECT_FALSE(waited.hung);
  EXPECT_EQ(waited.exit_status, 5) << waited.errors;
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_NE(waited.errors.find("zuno.cfg: is locked by another change (pid " +
                               std::to_string(writer) + ")"),
            std::string::npos)
      << waited.errors;
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(sample(10)));
  // A holder that is not ours, named by its process too.
  const int other = open(dir.file("zuno.cfg").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  const auto busy = ctl({"set", "zuno.cfg", "users_listed=8"}, dir);
  close(other);
  EXPECT_EQ(busy.exit_status, 5);
  EXPECT_NE(busy.errors.find("zuno.cfg: is locked by another program (pid " +
                             std::to_string(getpid()) + ")"),
            std::string::npos)
      << busy.errors;
}

// An empty file is no record: one that nobody holds is made whole by create and by --create,
// which it counts as missing; one held by an editor that is making it is let be.
TEST(CtlHostile, AnEmptyFileIsNoRecord) {
  for (const std::vector<std::string>& args :
       {with({"create", "-q", "zuno.cfg"}, kWalk), with({"set", "--create", "zuno.cfg"}, kWalk),
        std::vector<std::string>{"import", "--create", "zuno.cfg", "doc.json"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), {});
    const std::string document = ctl::export_document(sample(10), false);
    test_support::write_file(dir.file("doc.json"), Bytes(document.begin(), document.end()));
    if (args[0] != "create") {
      const auto dry =
          ctl(with({args[0], "-n", "--exit-code"}, {args.begin() + 1, args.end()}), dir);
      EXPECT_EQ(dry.exit_status, 1) << dry.errors;
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), Bytes{});
    }
    const auto made = ctl(args, dir);
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")).value_or(Bytes{}).size(),
              record::kRecordSize);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"zuno.cfg", "doc.json"}));
  }
  // Held by somebody (an editor in its first-run walk): create leaves it, --create waits for it.
  if (test_support::programs_are_windows()) {
    std::printf("an empty file held by a Linux flock: left out on Windows\n");
    return;
  }
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), {});
  const int editor = open(dir.file("zuno.cfg").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(editor, LOCK_EX), 0);
  EXPECT_EQ(ctl(with({"create", "-q", "zuno.cfg"}, kWalk), dir).exit_status, 4);
  EXPECT_EQ(ctl(with({"set", "--create", "zuno.cfg"}, kWalk), dir).exit_status, 5);
  close(editor);
  EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), Bytes{});
}

}  // namespace
}  // namespace vozodor
