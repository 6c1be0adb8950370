// What must hold whatever happens: killed runs, two editors on one file, bad files, hostile input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;

// Starts the binary on `folder`/zuno.cfg with `input`, kills it after `delay` (never, when
// negative), waits for it, and gives how long it ran.
std::chrono::microseconds run_and_kill(const std::string& folder, const std::string& input_file,
                                       std::chrono::microseconds delay) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = test_support::start_program({"zuno.cfg"}, folder, {}, {input_file, "", ""});
  if (delay.count() >= 0) {
    usleep(static_cast<useconds_t>(delay.count()));
    kill(pid, SIGKILL);
  }
  test_support::wait_for(pid);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(Reliability, KilledAtAnyMomentTheFileIsAsBeforeOrWhollySaved) {
  const TempDir dir;
  test_support::write_file(dir.file("USERS.DAT"), {1});
  std::mt19937 random(20261220);
  // The kills fall anywhere from the start to a little after a whole session would end, however
  // fast this build runs.
  const std::string walk = test_support::walk_input("USERS.DAT", "BULL") + "\r\r";
  test_support::write_file(dir.file("input"), Bytes(walk.begin(), walk.end()));
  const auto whole = run_and_kill(dir.path(), dir.file("input"), std::chrono::microseconds(-1));
  std::uniform_int_distribution<long> delay(0, whole.count() * 5 / 4);
  int kept = 0;
  int saved = 0;
  // Under wine every start costs ten times a Linux one: the Windows build gets a third as many.
  const int runs = test_support::programs_are_windows() ? 100 : 300;
  for (int i = 0; i < runs; ++i) {
    const bool created = i % 2 == 1;
    const Bytes before = test_support::pattern_bytes(record::kRecordSize + (i % 3) * 50, i);
    record::ConfigRecord expected_record;
    std::string input;
    Bytes expected;
    if (created) {
      input = test_support::walk_input("USERS.DAT", "BULL" + std::to_string(i)) + "\r\r";
      std::remove(dir.file("zuno.cfg").c_str());
    } else {
      input = "b2.5\nzn9\n\r\r";
      test_support::write_file(dir.file("zuno.cfg"), before);
      expected = before;
      expected[2] = 0x00;
      expected[3] = 0x00;
      expected[4] = 0x20;
      expected[5] = 0x40;
      const std::string bold_blue = "\x1b[1;34m";
      std::copy(bold_blue.begin(), bold_blue.end(), expected.begin() + 826);
      expected[826 + 7] = 0;
    }
    test_support::write_file(dir.file("input"), Bytes(input.begin(), input.end()));
    run_and_kill(dir.path(), dir.file("input"), std::chrono::microseconds(delay(random)));
    const std::optional<Bytes> after = test_support::read_file(dir.file("zuno.cfg"));
    SCOPED_TRACE("run " + std::to_string(i));
    if (created) {
      if (!after) {
        continue;  // killed before the file was created
      }
      ASSERT_TRUE(after->empty() || after == test_support::to_bytes(test_support::walked_record(
                                                 "USERS.DAT", "BULL" + std::to_string(i))));
      if (after->empty()) {
        ++kept;
      } else {
        ++saved;
      }
    } else {
      ASSERT_TRUE(after == before || after == expected);
      (after == before ? kept : saved) += 1;
    }
  }
  RecordProperty("kept", kept);
  RecordProperty("saved", saved);
  std::printf("%d runs killed: %d left as before or empty, %d wholly saved\n", runs, kept, saved);
  EXPECT_GT(kept, 0);
  EXPECT_GT(saved, 0);
}

TEST(Reliability, TwoEditorsNeverShareAFile) {
  if (test_support::programs_are_windows()) {
    GTEST_SKIP() << test_support::kConsoleHostBytes;
  }
  for (const bool walk : {false, true}) {
    SCOPED_TRACE(walk ? "during the first-run walk" : "on the pages");
    const TempDir dir;
    const Bytes original = test_support::pattern_bytes(record::kRecordSize, 17);
    if (!walk) {
      test_support::write_file(dir.file("zuno.cfg"), original);
    }
    test_support::PtySession first({"zuno.cfg"}, dir.path());
    ASSERT_TRUE(first.wait_for(walk ? "[1-99]\r\n" : "to display next page.\r\n"));
    const Bytes held = test_support::read_file(dir.file("zuno.cfg")).value();

    const auto second = test_support::run_binary({"zuno.cfg"}, "\r\r", dir.path());
    EXPECT_EQ(second.exit_status, 99);
    EXPECT_EQ(second.output, "Can't open file zuno.cfg for wb!\n");
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), held);

    first.send(walk ? "\x04" : "0");  // end of input on the line, or abort on page 1
    EXPECT_EQ(first.wait_exit().exit_status, 3);
    // Free again: the empty file left by the walk is offered for discarding, the record saved.
    const auto third = test_support::run_binary({"zuno.cfg"}, walk ? "x" : "a42\n\r\r", dir.path());
    EXPECT_EQ(third.exit_status, walk ? 3 : 0);
    // The discarded empty file was made anew, empty; the record was saved with its edit.
    Bytes expected = walk ? Bytes{} : original;
    if (!walk) {
      expected[0] = 42;
      expected[1] = 0;
    }
    EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), expected);
  }
}

TEST(Reliability, BadFilesAreShownAndSavedBackByteExactly) {
  // Random bytes everywhere, then reals that are NaNs with payloads and infinities, and text
  // fields without terminators.
  const std::uint32_t odd_reals[] = {0x7FC00001, 0xFFBFFFFF, 0x7F800001, 0x7F800000,
                                     0xFF800000, 0x80000000, 0x00000001, 0x7F7FFFFF};
  int cases = 0;
  for (unsigned seed = 0; seed < 150; ++seed) {
    Bytes bytes = test_support::pattern_bytes(record::kRecordSize + (seed % 4) * 97, seed);
    for (std::size_t f = 0; f < 6; ++f) {
      const std::uint32_t raw = odd_reals[(seed + f) % 8];
      std::memcpy(bytes.data() + 2 + 4 * f, &raw, 4);
    }
    if (seed % 2 == 0) {
      std::fill(bytes.begin() + 26, bytes.begin() + 1206, 'Q');  // no terminator anywhere
    }
    const TempDir dir;
    // Every page shown, then the save.
    const auto out = test_support::run_in_process(dir, "z\r\r", bytes);
    ASSERT_EQ(out.status, 0) << seed;
    ASSERT_EQ(out.file, bytes) << seed;
    ++cases;
  }
  std::printf("%d bad files shown and saved back unchanged\n", cases);
}

TEST(Reliability, UnterminatedFieldsShowNoMoreThanTheirWidth) {
  record::ConfigRecord r;
  std::fill(r.bytes().begin() + 26, r.bytes().end(), 'Q');
  const TempDir dir;
  const auto out = test_support::run_in_process(dir, "z\r\r", test_support::to_bytes(r));
  EXPECT_NE(out.output.find("H) BBBS user file: " + std::string(200, 'Q') +
                            "\nI) Bulletin name: " + std::string(200, 'Q') + "\n"),
            std::string::npos);
  EXPECT_NE(out.output.find("\x1b[0mN) " + std::string(20, 'Q') + "This is"), std::string::npos);
  EXPECT_NE(out.output.find("A) " + std::string(32, 'Q') + "\nB) "), std::string::npos);
}

TEST(Reliability, HostileInputIsSurvived) {
  const std::string megabyte(1 << 20, '9');
  std::string noise;
  std::mt19937 random(5);
  for (int i = 0; i < 200000; ++i) {
    noise.push_back(static_cast<char>(random() % 256));
  }
  const struct {
    std::string name;
    std::string input;
    int status;
  } cases[] = {
      {"megabyte line at every editor",
       "a" + megabyte + "\n5\nb" + megabyte + "\n1\nh" + megabyte + "\n/dev/null\n\rb" + megabyte +
           "\nx\n\r",
       0},
      {"megabyte number of digits", "b0." + std::string(1 << 20, '0') + "1\n\r\r", 0},
      {"format directives", "h%s%n%x%p\nc\r\r%n%s%d\n\r", 0},
      {"zero bytes in lines",
       std::string("a1\0"
                   "5\n\rA\0\0\n\r",
                   12),
       0},
      {"random bytes", noise, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const Bytes start = test_support::pattern_bytes(record::kRecordSize, 1);
    const auto out = test_support::run_in_process(dir, c.input, start);
    EXPECT_EQ(out.status, c.status);
    ASSERT_TRUE(out.file.has_value());
    if (c.status != 0) {
      EXPECT_EQ(*out.file, start);  // nothing saved: the file as it was
      continue;
    }
    // A whole record, and the bytes that no editor writes as they were.
    ASSERT_EQ(out.file->size(), start.size());
    const auto reserved = [](const Bytes& b) {
      return Bytes(b.begin() + record::kReservedOffset,
                   b.begin() + record::kReservedOffset + record::kReservedSize);
    };
    EXPECT_EQ(reserved(*out.file), reserved(start));
  }
}

}  // namespace
}  // namespace vozodor
