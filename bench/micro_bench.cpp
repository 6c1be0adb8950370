// Micro-benchmarks of the hot pieces, and a whole session of N keys in-process.
#include <benchmark/benchmark.h>

#include <string>

#include "app/config_file.hpp"
#include "app/run.hpp"
#include "colour/colour_editor.hpp"
#include "console/console.hpp"
#include "record/config_record.hpp"
#include "settings/values.hpp"
#include "support/memory_files.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using namespace vozodor;

// Copies the record's bytes into a vector, so that the result outlives the local record.
std::vector<std::uint8_t> example_file() {
  record::ConfigRecord r;
  r.set_users_listed(25);
  r.set_real(record::kPointsPerKbUp, 2.5f);
  r.set_real(record::kPointsPerKbDown, -0.5f);
  r.set_text(record::kUserFilePath, "/var/bbbs/users.dat");
  r.set_text(record::kBulletinPath, "/var/bbbs/bulletins/zuno.ans");
  return {r.bytes().begin(), r.bytes().end()};
}

// Each round makes a new ConfigFile, because a save also closes the file it holds. DoNotOptimize
// keeps the compiler from dropping results that nothing else reads.
void BM_RecordLoadAndSave(benchmark::State& state) {
  test_support::MemoryFileSystem files;
  files.content = example_file();
  for (auto _ : state) {
    record::ConfigRecord r;
    app::ConfigFile file(files, 3, "zuno.cfg");
    benchmark::DoNotOptimize(file.load(r));
    benchmark::DoNotOptimize(file.save(r));
  }
}
BENCHMARK(BM_RecordLoadAndSave);

// The input has leading spaces, a sign, a fraction, an exponent and a trailing word; its number is
// -1.2375.
void BM_ParseReal(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings::parse_real("  -12.375e-1 points"));
  }
}
BENCHMARK(BM_ParseReal);

void BM_FormatReal(benchmark::State& state) {
  float value = -2.75f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings::format_real(value));
  }
}
BENCHMARK(BM_FormatReal);

// Page 1 drawn and left with "0": the start of every session.
void BM_DrawPage1(benchmark::State& state) {
  // Built once, outside the timing. Each round copies it into a new file system, so no session
  // starts from what an earlier one left.
  const auto file = example_file();
  for (auto _ : state) {
    test_support::MemoryFileSystem files;
    files.content = file;
    test_support::MemoryPathProbe probe;
    test_support::ScriptedTerminal terminal("0");
    console::Console console(terminal);
    benchmark::DoNotOptimize(app::run({"zuno.cfg"}, console, files, probe));
  }
}
BENCHMARK(BM_DrawPage1);

void BM_SampleChart(benchmark::State& state) {
  test_support::ScriptedTerminal terminal("");
  terminal.set_keep_output(false);
  console::Console console(terminal);
  for (auto _ : state) {
    colour::print_sample_chart(console);
    // Flushed within the round, so that each chart's output is counted in its own time.
    console.flush();
  }
}
BENCHMARK(BM_SampleChart);

// N page turns and "0": time must grow linearly with N.
void BM_SessionOfNKeys(benchmark::State& state) {
  const auto file = example_file();
  // For a range of 10 this makes ten "z" and the closing "0", 11 keys in all.
  std::string keys(static_cast<std::size_t>(state.range(0)), 'z');
  keys.push_back('0');
  for (auto _ : state) {
    test_support::MemoryFileSystem files;
    files.content = file;
    test_support::MemoryPathProbe probe;
    test_support::ScriptedTerminal terminal(keys);
    terminal.set_keep_output(false);
    console::Console console(terminal);
    benchmark::DoNotOptimize(app::run({"zuno.cfg"}, console, files, probe));
  }
  // Hands N to the library, which fits the measured times to a straight line.
  state.SetComplexityN(state.range(0));
}
// The multiplier must be set before Range, which uses it to pick the sizes: 10, 100, 1,000 and so
// on to 1,000,000, six in all.
BENCHMARK(BM_SessionOfNKeys)->RangeMultiplier(10)->Range(10, 1000000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
