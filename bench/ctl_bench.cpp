// The companion command: start-up to exit of get, export and import beside the minimal static C
// program, their instruction counts under callgrind, and check over 10 to 10,000 files. Prints
// one table of figures and goals, and fails when a goal is missed.
//
// Usage: bench_ctl <vozodorctl> <baseline>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Only ever goes from false to true, so a missed goal does not stop the later measurements; main
// reads it once, after the last row, to choose the exit status.
bool g_goal_missed = false;

// A figure with no goal of its own passes an empty goal and met as true, so it prints "yes" and
// leaves the flag alone. The column widths match the heading in main: 44 characters and two spaces
// make its 46 dashes.
void row(const std::string& figure, const std::string& value, const std::string& goal, bool met) {
  g_goal_missed = g_goal_missed || !met;
  std::printf("| %-44s | %-22s | %-26s | %-4s |\n", figure.c_str(), value.c_str(), goal.c_str(),
              met ? "yes" : "NO");
}

// The format must take exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string fmt(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: for 58 values, index 29. No values give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the command in `folder` with standard input from `input` (or /dev/null) and output to
// /dev/null; gives the milliseconds from fork to its end.
double run_once(const std::vector<std::string>& argv, const std::string& folder,
                const std::string& input) {
  vozodor::test_support::Launch launch;
  launch.program = argv.front();
  // The program's own path goes in through launch, so the arguments start at the second element.
  // They are copied before the clock starts, which matters for check with its 10,000 names.
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  const auto t0 = Clock::now();
  vozodor::test_support::wait_for(
      vozodor::test_support::start_program(args, folder, launch, {input, "", ""}));
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Median over alternating pairs of the command's time over the C program's.
double start_ratio(const std::vector<std::string>& command, const std::string& input,
                   const std::string& baseline, const std::string& folder, double& ms) {
  std::vector<double> ratios;
  std::vector<double> ours;
  for (int i = 0; i < 61; ++i) {
    const double a = run_once(command, folder, input);
    const double b = run_once({baseline, "zuno.cfg"}, folder, "");
    // 61 rounds less these 3 leave 58 pairs.
    if (i >= 3) {  // the first runs warm the caches
      ours.push_back(a);
      // Divided pair by pair, so a slow spell of the machine that covers both neighbouring runs
      // largely cancels out.
      ratios.push_back(a / b);
    }
  }
  ms = median(ours);
  return median(ratios);
}

// Counts the instructions of one run by way of a shell line. Gives -1 when the shell cannot be
// started or no number comes back, which the caller's n > 0 turns into a missed goal.
long instructions(const std::vector<std::string>& command, const std::string& folder,
                  const std::string& input) {
  std::string line =
      "cd " + folder + " && valgrind --tool=callgrind --callgrind-out-file=/dev/null";
  for (const std::string& a : command) {
    line += " '" + a + "'";
  }
  // Callgrind reports on standard error, so that alone is kept, in a log inside the folder entered
  // by cd. The sed then prints just the digits after "Collected :", for fscanf to read from the
  // pipe.
  line +=
      " < " + (input.empty() ? std::string("/dev/null") : input) +
      " > /dev/null 2> callgrind.log; sed -n 's/.*Collected : \\([0-9]*\\).*/\\1/p' callgrind.log";
  FILE* p = popen(line.c_str(), "r");
  long count = -1;
  if (p != nullptr) {
    if (std::fscanf(p, "%ld", &count) != 1) {
      count = -1;
    }
    pclose(p);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_ctl <vozodorctl> <baseline>\n");
    return 2;
  }
  // Absolute: the runs start in the benchmark's folder.
  char* ctl_path = realpath(argv[1], nullptr);
  char* baseline_path = realpath(argv[2], nullptr);
  if (ctl_path == nullptr || baseline_path == nullptr) {
    std::fprintf(stderr, "bench_ctl: no such program\n");
    return 2;
  }
  const std::string ctl = ctl_path;
  const std::string baseline = baseline_path;
  // realpath allocated both results because it was given no buffer; the strings above hold copies
  // by now.
  std::free(ctl_path);
  std::free(baseline_path);
  // A writable array, since mkdtemp puts the chosen name over the X's.
  char pattern[] = "/tmp/vozodorctl-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::string bytes(1206, '\0');
  bytes[0] = 10;
  // The temporary stream closes at the end of this statement, so the whole file is written before
  // export reads it.
  std::ofstream(folder + "/zuno.cfg", std::ios::binary) << bytes;
  const std::string document = folder + "/doc.json";
  // The export's output becomes the import's standard input below.
  if (std::system((ctl + " export " + folder + "/zuno.cfg > " + document).c_str()) != 0) {
    return 1;
  }

  std::printf("\n| %-44s | %-22s | %-26s | %-4s |\n", "figure", "value", "goal", "met");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(24, '-').c_str(),
              std::string(28, '-').c_str(), std::string(6, '-').c_str());
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    double ratio_goal;
    long instruction_goal;
  } commands[] = {
      {"get", {ctl, "get", "zuno.cfg", "users_listed"}, "", 1.3, 77500},
      {"export", {ctl, "export", "zuno.cfg"}, "", 1.5, 200000},
      {"import", {ctl, "import", "-q", "zuno.cfg"}, document, 1.5, 360000},
  };
  for (const auto& c : commands) {
    double ms = 0;
    const double ratio = start_ratio(c.args, c.input, baseline, folder, ms);
    row(std::string(c.name) + ": start to exit, median", fmt("%.3f ms", ms), "", true);
    row("  ratio to the C program, median of pairs", fmt("%.2f", ratio),
        "at most " + fmt("%.1f", c.ratio_goal), ratio <= c.ratio_goal);
    const long n = instructions(c.args, folder, c.input);
    row("  instructions", std::to_string(n), "at most " + std::to_string(c.instruction_goal),
        n > 0 && n <= c.instruction_goal);
  }
  // check over more and more files: the time per file stays the same.
  std::vector<std::pair<int, double>> per_file;
  // Keep this order: the growth figure below takes 1,000 and 10,000 files by their positions, 2
  // and 3.
  for (const int files : {10, 100, 1000, 10000}) {
    const std::string many = folder + "/many" + std::to_string(files);
    if (std::system(("mkdir -p " + many).c_str()) != 0) {
      return 1;
    }
    // One process gets all the names, so the largest list must fit the system's limit on argument
    // size.
    std::vector<std::string> args{ctl, "check"};
    for (int i = 0; i < files; ++i) {
      const std::string name = many + "/" + std::to_string(i) + ".cfg";
      std::ofstream(name, std::ios::binary) << bytes;
      args.push_back(name);
    }
    // With five runs the median is the third fastest, so a slow first run needs no discarding.
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      times.push_back(run_once(args, folder, ""));
    }
    const double ms = median(times);
    per_file.emplace_back(files, ms / files);
    row("check over " + std::to_string(files) + " files", fmt("%.2f ms", ms), "", true);
  }
  // For example, 10 ms for 1,000 files and 120 ms for 10,000 are 0.010 and 0.012 ms a file, a
  // growth of 1.2, which passes. Quadratic time would come out near 10.
  const double growth = per_file[3].second / per_file[2].second;
  row("  time per file, 10,000 over 1,000", fmt("%.2f", growth), "near 1 (linear)", growth < 1.5);
  // Done before the verdict, so a missed goal does not leave the folder behind.
  if (std::system(("rm -rf " + folder).c_str()) != 0) {
    return 1;
  }
  if (g_goal_missed) {
    std::printf("A goal was missed.\n");
    return 1;
  }
  return 0;
}
