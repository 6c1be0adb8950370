// Start-up, key-to-redraw, writes and system calls per screen, and memory, measured on a real
// pseudo-terminal, side by side with the minimal C program and, when installed, a whiptail menu
// of the same nine lines. Prints one table of figures, ratios and goals.
//
// Usage: bench_pty <vozodor> <baseline> <instructions-session> <instructions-start>
//   <instructions-read-back>
//
// With --linking, the start-up alone of the static and the dynamically linked build (the Debian
// package's linking) beside the C program linked each way, in alternating rounds:
//        bench_pty --linking <vozodor> <dynamic vozodor> <baseline> <dynamic baseline>
#include <fcntl.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/pty_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

const char kPage1End[] = "to display next page.\r\n";
const char kColourEnd[] = "display previous page.";

// The program on a pseudo-terminal of its own, as the tests run it.
std::unique_ptr<vozodor::test_support::PtySession> spawn(const std::vector<std::string>& argv,
                                                         const std::string& folder) {
  vozodor::test_support::PtyOptions options;
  options.program = argv.front();
  return std::make_unique<vozodor::test_support::PtySession>(
      std::vector<std::string>(argv.begin() + 1, argv.end()), folder, options);
}

// Sends the key that ends it and waits a little; the session kills it when it goes.
void finish(vozodor::test_support::PtySession& s, const std::string& key) {
  s.send(key);
  s.wait_exit(1000);
}

long vm_hwm_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Start {
  double ms;
  long hwm_kb;
};

// Time from the start of the program to its complete first screen.
Start time_start(const std::vector<std::string>& argv, const std::string& folder,
                 const std::string& end_marker, const std::string& quit_key) {
  const auto t0 = Clock::now();
  const auto c = spawn(argv, folder);
  if (!c->wait_for(end_marker)) {
    std::fprintf(stderr, "no first screen from %s\n", argv[0].c_str());
    std::exit(1);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  const long hwm = vm_hwm_kb(c->pid());
  finish(*c, quit_key);
  return {ms, hwm};
}

std::string whiptail_path() {
  for (const char* p : {"/usr/bin/whiptail", "/bin/whiptail"}) {
    if (access(p, X_OK) == 0) {
      return p;
    }
  }
  return "";
}

std::vector<std::string> whiptail_menu(const std::string& path) {
  return {path,
          "--title",
          "ZUNO",
          "--menu",
          "Your previous ZUNO configuration is this:",
          "20",
          "78",
          "9",
          "A",
          "Users listed: 25",
          "B",
          "Points given for each KB uploaded: 2.5",
          "C",
          "Points taken for each KB downloaded: -0.5",
          "D",
          "Points given for each call to BBS: 1.0",
          "E",
          "Points given for each file uploaded: 3.0",
          "F",
          "Points taken for each file downloaded: -2.0",
          "G",
          "Points given for each written message: 4.0",
          "H",
          "BBBS user file: /var/bbbs/users.dat",
          "I",
          "Bulletin name: /var/bbbs/bulletins/zuno.ans"};
}

struct Trace {
  int first_screen_writes = 0;
  long first_screen_bytes = 0;
  int max_writes_per_screen = 0;
  long max_bytes_per_screen = 0;
  int max_calls_per_step = 0;
  double median_calls_per_step = 0;
};

// Runs a session of page turns under strace and counts the calls between two key reads.
Trace trace_session(const std::string& vozodor, const std::string& folder) {
  const std::string log = folder + "/strace.log";
  const auto c = spawn(
      {"/usr/bin/strace", "-qq", "-e", "signal=none", "-o", log, vozodor, "zuno.cfg"}, folder);
  c->wait_for(kPage1End);
  for (int i = 0; i < 20; ++i) {
    c->send("z");
    c->wait_for(i % 2 == 0 ? kColourEnd : kPage1End);
  }
  finish(*c, "0");
  Trace t;
  std::ifstream in(log);
  std::string line;
  std::vector<int> calls_per_step;
  int calls = 0;
  int writes = 0;
  long bytes = 0;
  bool before_first_key = true;
  while (std::getline(in, line)) {
    const std::size_t paren = line.find('(');
    if (paren == std::string::npos || line.rfind("+++", 0) == 0) {
      continue;
    }
    const std::string name = line.substr(0, paren);
    const bool key_read = name == "read" && line.compare(paren + 1, 2, "0,") == 0;
    if (key_read) {
      if (before_first_key) {
        t.first_screen_writes = writes;
        t.first_screen_bytes = bytes;
        before_first_key = false;
      } else {
        calls_per_step.push_back(calls);
      }
      t.max_writes_per_screen = std::max(t.max_writes_per_screen, writes);
      t.max_bytes_per_screen = std::max(t.max_bytes_per_screen, bytes);
      calls = 0;
      writes = 0;
      bytes = 0;
    }
    ++calls;
    if (name == "write" && line.compare(paren + 1, 2, "1,") == 0) {
      ++writes;
      const std::size_t eq = line.rfind(" = ");
      bytes += eq == std::string::npos ? 0 : std::atol(line.c_str() + eq + 3);
    }
  }
  if (!calls_per_step.empty()) {
    t.max_calls_per_step = *std::max_element(calls_per_step.begin(), calls_per_step.end());
    std::vector<double> d(calls_per_step.begin(), calls_per_step.end());
    t.median_calls_per_step = median(d);
  }
  return t;
}

struct Long {
  long keys;
  double ms;
  long max_rss_kb;
};

// Waits for a program that asked to be traced before its exec, and gives its own peak resident
// memory, read at the stop before its exit. The wait's figure would not do: it also counts the
// pages of this bench that the fork copied before the exec, which vary with what the bench
// holds at that moment. Gives the wait's figure, saying so, where tracing was refused.
long own_peak_at_exit(pid_t pid) {
  long peak = -1;
  bool started = false;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) == pid && WIFSTOPPED(status)) {
    int forwarded = 0;
    if (!started && WSTOPSIG(status) == SIGTRAP) {
      // The stop at the exec: from here on only its exit stops it, and it dies with the bench.
      started = true;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(long{PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL}));
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = vm_hwm_kb(pid);
    } else {
      forwarded = WSTOPSIG(status);  // a signal of its own, delivered as it came
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long{forwarded}));
  }
  if (peak < 0) {
    std::fprintf(stderr, "the editor could not be traced: its peak memory includes the bench's\n");
    return usage.ru_maxrss;
  }
  return peak;
}

// A redirected session of N page turns: time and the editor's own peak memory.
Long long_session(const std::string& vozodor, const std::string& folder, long keys) {
  const std::string input = folder + "/keys";
  {
    std::ofstream out(input, std::ios::binary);
    out << std::string(static_cast<std::size_t>(keys), 'z') << '0';
  }
  vozodor::test_support::Launch launch;
  launch.program = vozodor;
  launch.in_child = [] {
    // At the same addresses each time: where the program and its stack and heap fall moves
    // which pages around each touched one come in with it, some tens of kB from one start to
    // the next, more than the sessions' lengths change.
    personality(ADDR_NO_RANDOMIZE);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  };
  const auto t0 = Clock::now();
  const long peak = own_peak_at_exit(
      vozodor::test_support::start_program({"zuno.cfg"}, folder, launch, {input, "", ""}));
  return {keys, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), peak};
}

struct Refusals {
  long names;
  long max_rss_kb;
  long resume_bytes;
};

// A terminal session at the exclusion page that has `names` names of `length` bytes refused, one
// below the other with no clear between them, then a resume: peak memory, and the bytes of the
// screen drawn again.
Refusals refusal_session(const std::string& vozodor, const std::string& folder, long names,
                         std::size_t length) {
  const std::string prompt = "max. 30 characters.\r\n";
  const auto c = spawn({vozodor, "zuno.cfg"}, folder);
  c->wait_for(kPage1End);
  c->send("\r");
  c->wait_for("quit&save\r\n");
  c->send("a");
  c->wait_for(prompt);
  for (long i = 0; i < names; ++i) {
    c->send(std::string(length, static_cast<char>('a' + i % 26)) + "\r");
    c->wait_for("Please re-enter.\r\n");
    c->wait_for(prompt);
  }
  c->wait_sleeping();
  const long hwm = vm_hwm_kb(c->pid());
  const std::size_t mark = c->output().size();
  kill(c->pid(), SIGCONT);
  c->wait_for(prompt);
  // Whatever else the resume wrote arrives meanwhile.
  c->wait_until([](const std::string&) { return false; }, 300);
  const auto resume_bytes = static_cast<long>(c->output().size() - mark);
  finish(*c, "\r\r");
  return {names, hwm, resume_bytes};
}

// Set when any goal is missed: `make bench` then ends with a failing status.
bool g_goal_missed = false;

void row(const char* figure, const std::string& value, const std::string& goal, bool met) {
  g_goal_missed = g_goal_missed || !met;
  std::printf("| %-44s | %-22s | %-26s | %-4s |\n", figure, value.c_str(), goal.c_str(),
              met ? "yes" : "NO");
}

std::string fmt(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

}  // namespace

// The example record of the pictures: 25 users, a few weights, two paths, in a new folder.
std::string example_folder() {
  char folder_template[] = "/tmp/vozodor-bench-XXXXXX";
  const std::string folder = mkdtemp(folder_template);
  std::vector<unsigned char> record(1206, 0);
  record[0] = 25;
  const float weights[] = {2.5f, -0.5f, 1.0f, 3.0f, -2.0f, 4.0f};
  std::memcpy(record.data() + 2, weights, sizeof weights);
  const std::string users = "/var/bbbs/users.dat";
  const std::string bulletin = "/var/bbbs/bulletins/zuno.ans";
  std::copy(users.begin(), users.end(), record.begin() + 26);
  std::copy(bulletin.begin(), bulletin.end(), record.begin() + 226);
  std::ofstream(folder + "/zuno.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()), 1206);
  return folder;
}

// What linking against the system's libraries costs at start: each round starts the four
// programs once, in an order that turns from round to round, and the first rounds only warm
// the caches. The cost is the median of the rounds' differences, the editor's and the floor's.
int linking(const std::vector<std::string>& programs) {
  const std::string folder = example_folder();
  constexpr int kRounds = 201;
  std::vector<std::vector<double>> ms(programs.size());
  std::vector<double> ours_cost;
  std::vector<double> floor_cost;
  for (int round = 0; round < kRounds + 4; ++round) {
    std::vector<double> t(programs.size());
    for (std::size_t k = 0; k < programs.size(); ++k) {
      const std::size_t which = (k + static_cast<std::size_t>(round)) % programs.size();
      t[which] = time_start({programs[which], "zuno.cfg"}, folder, kPage1End, "0").ms;
    }
    if (round >= 4) {
      for (std::size_t k = 0; k < programs.size(); ++k) {
        ms[k].push_back(t[k]);
      }
      ours_cost.push_back(t[1] - t[0]);
      floor_cost.push_back(t[3] - t[2]);
    }
  }
  std::printf("\n| %-52s | %-10s |\n|%s|%s|\n", "start-up to page 1 on a pty, median", "value",
              std::string(54, '-').c_str(), std::string(12, '-').c_str());
  const char* names[] = {"vozodor, static PIE", "vozodor, dynamic PIE (the package's linking)",
                         "the minimal C program, static", "the minimal C program, dynamic PIE"};
  for (std::size_t k = 0; k < programs.size(); ++k) {
    std::printf("| %-52s | %7.3f ms |\n", names[k], median(ms[k]));
  }
  std::printf("| %-52s | %7.3f ms |\n", "dynamic linking's cost to vozodor, median of rounds",
              median(ours_cost));
  std::printf("| %-52s | %7.3f ms |\n", "dynamic linking's cost to the C program, median",
              median(floor_cost));
  std::printf("| %-52s | %10.2f |\n", "dynamic vozodor to the dynamic C program",
              median(ms[1]) / median(ms[3]));
  std::printf("| %-52s | %10.2f |\n", "static vozodor to the static C program",
              median(ms[0]) / median(ms[2]));
  std::printf("\n%ld cores, %d rounds.\n", sysconf(_SC_NPROCESSORS_ONLN), kRounds);
  const std::string cleanup = "rm -rf " + folder;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--linking") == 0) {
    return linking({argv[2], argv[3], argv[4], argv[5]});
  }
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: bench_pty <vozodor> <baseline> <instr-session> <instr-start> "
                 "<instr-read-back>\n");
    return 2;
  }
  const std::string vozodor = argv[1];
  const std::string baseline = argv[2];
  const long instructions_session = std::atol(argv[3]);
  const long instructions_start = std::atol(argv[4]);
  const long instructions_read_back = std::atol(argv[5]);

  const std::string folder = example_folder();

  constexpr int kPairs = 41;
  std::vector<double> ours;
  std::vector<double> floor;
  std::vector<double> ratios;
  long our_hwm = 0;
  long floor_hwm = 0;
  for (int i = 0; i < kPairs + 2; ++i) {
    // Alternate which goes first; the first two pairs warm the caches and are not counted.
    Start a{};
    Start b{};
    if (i % 2 == 0) {
      a = time_start({vozodor, "zuno.cfg"}, folder, kPage1End, "0");
      b = time_start({baseline, "zuno.cfg"}, folder, kPage1End, "0");
    } else {
      b = time_start({baseline, "zuno.cfg"}, folder, kPage1End, "0");
      a = time_start({vozodor, "zuno.cfg"}, folder, kPage1End, "0");
    }
    if (i >= 2) {
      ours.push_back(a.ms);
      floor.push_back(b.ms);
      ratios.push_back(a.ms / b.ms);
    }
    our_hwm = std::max(our_hwm, a.hwm_kb);
    floor_hwm = std::max(floor_hwm, b.hwm_kb);
  }
  const std::string whiptail = whiptail_path();
  std::vector<double> whip;
  long whip_hwm = 0;
  if (!whiptail.empty()) {
    for (int i = 0; i < 15; ++i) {
      const Start w = time_start(whiptail_menu(whiptail), folder, "<Cancel>", "");
      whip.push_back(w.ms);
      whip_hwm = std::max(whip_hwm, w.hwm_kb);
    }
  }

  // Key to redraw: page turns in one session.
  std::vector<double> redraw;
  {
    const auto c = spawn({vozodor, "zuno.cfg"}, folder);
    c->wait_for(kPage1End);
    for (int i = 0; i < 400; ++i) {
      const auto t0 = Clock::now();
      c->send("z");
      c->wait_for(i % 2 == 0 ? kColourEnd : kPage1End);
      redraw.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    our_hwm = std::max(our_hwm, vm_hwm_kb(c->pid()));
    finish(*c, "0");
  }

  const bool have_strace = access("/usr/bin/strace", X_OK) == 0;
  const Trace trace = have_strace ? trace_session(vozodor, folder) : Trace{};

  std::vector<Long> longs;
  for (const long n : {10L, 1000L, 100000L, 1000000L}) {
    longs.push_back(long_session(vozodor, folder, n));
  }

  // Names of 4,000 bytes: a line that the terminal still takes whole.
  const Refusals refusals = refusal_session(vozodor, folder, 10000, 4000);
  our_hwm = std::max(our_hwm, refusals.max_rss_kb);

  const double start_ratio = median(ratios);
  std::printf("\n| %-44s | %-22s | %-26s | %-4s |\n", "figure", "value", "goal", "met");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(24, '-').c_str(),
              std::string(28, '-').c_str(), std::string(6, '-').c_str());
  row("start-up to page 1 on a pty, median", fmt("%.3f ms", median(ours)), "", true);
  row("  minimal static C program, median", fmt("%.3f ms", median(floor)), "", true);
  row("  ratio to the C program, median of pairs", fmt("%.2f", start_ratio), "at most 1.25",
      start_ratio <= 1.25);
  if (!whip.empty()) {
    row("  whiptail menu of the same lines, median", fmt("%.3f ms", median(whip)), "", true);
    row("  ratio of whiptail to vozodor", fmt("%.2f", median(whip) / median(ours)),
        "well ahead (above 1.5)", median(whip) / median(ours) > 1.5);
  } else {
    row("  whiptail menu", "not installed", "", true);
  }
  row("key to redraw on a pty, median", fmt("%.3f ms", median(redraw)), "", true);
  if (have_strace) {
    row("writes for the first screen", std::to_string(trace.first_screen_writes), "exactly 1",
        trace.first_screen_writes == 1);
    row("bytes of the first screen", std::to_string(trace.first_screen_bytes), "", true);
    row("writes per screen, most", std::to_string(trace.max_writes_per_screen), "exactly 1",
        trace.max_writes_per_screen == 1);
    row("system calls per key step, most", std::to_string(trace.max_calls_per_step), "at most 8",
        trace.max_calls_per_step <= 8);
  } else {
    row("writes and system calls", "strace not installed", "", true);
  }
  row("instructions, page turns, B 2.5 and save", std::to_string(instructions_session),
      "at most 140,000", instructions_session > 0 && instructions_session <= 140000);
  row("  of them the save's read-back", std::to_string(instructions_read_back), "",
      instructions_read_back > 0);
  row("instructions, start to page 1 and 0", std::to_string(instructions_start), "at most 100,000",
      instructions_start > 0 && instructions_start <= 100000);
  row("peak resident memory (VmHWM)", fmt("%.0f kB", static_cast<double>(our_hwm)),
      "at most 1024 kB", our_hwm <= 1024);
  row("  the C program", fmt("%.0f kB", static_cast<double>(floor_hwm)), "", true);
  row("  10,000 refused names of 4,000 bytes, pty",
      fmt("%.0f kB", static_cast<double>(refusals.max_rss_kb)), "at most 1024 kB",
      refusals.max_rss_kb > 0 && refusals.max_rss_kb <= 1024);
  // One 80 by 25 screenful: its cells, a line end a row, and the clear.
  constexpr long kScreenful = 25 * (80 + 2) + 7;
  row("  the resume after them, bytes written", std::to_string(refusals.resume_bytes),
      "a screenful, at most " + std::to_string(kScreenful),
      refusals.resume_bytes > 0 && refusals.resume_bytes <= kScreenful);
  if (!whip.empty()) {
    row("  whiptail", fmt("%.0f kB", static_cast<double>(whip_hwm)), "", true);
  }
  const double per_key_small = longs[2].ms / static_cast<double>(longs[2].keys);
  const double per_key_large = longs[3].ms / static_cast<double>(longs[3].keys);
  for (const Long& l : longs) {
    char name[64];
    std::snprintf(name, sizeof name, "redirected session of %ld keys", l.keys);
    row(name, fmt("%.1f ms, ", l.ms) + std::to_string(l.max_rss_kb) + " kB", "", true);
  }
  row("  time per key, 1,000,000 keys over 100,000", fmt("%.2f", per_key_large / per_key_small),
      "near 1 (linear)", per_key_large / per_key_small < 2.0);
  row("  peak memory, 1,000,000 keys over 10",
      fmt("%.2f",
          static_cast<double>(longs[3].max_rss_kb) / static_cast<double>(longs[0].max_rss_kb)),
      "near 1 (constant)",
      static_cast<double>(longs[3].max_rss_kb) <= 1.1 * static_cast<double>(longs[0].max_rss_kb));
  std::printf("\n%ld cores, %d pairs of start-ups.\n", sysconf(_SC_NPROCESSORS_ONLN), kPairs);

  std::string cleanup = "rm -rf " + folder;
  const bool cleaned = std::system(cleanup.c_str()) == 0;
  if (g_goal_missed) {
    std::printf("A goal was missed.\n");
  }
  return cleaned && !g_goal_missed ? 0 : 1;
}
