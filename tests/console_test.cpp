// The console primitives and the value readers: the parsers, the real display, line and key
// reads, the screen clear.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/values.hpp"
#include "support/scripted_terminal.hpp"

namespace vozodor::console {
namespace {

using settings::format_real;
using settings::parse_int;
using settings::parse_real;
using testing::ScriptedTerminal;

TEST(ParseInt, ReadsTheIntegerAtTheStartAndWraps) {
  const struct {
    std::string text;
    std::int16_t value;
  } cases[] = {
      {"  42abc", 42},
      {"+7", 7},
      {"-12", -12},
      {"7.9", 7},
      {"- 5", 0},
      {"abc", 0},
      {"", 0},
      {"65537", 1},
      {"32768", -32768},
      {"\t\n\v\f\r 9", 9},
      {"--5", 0},
      {"-65535", 1},
      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(parse_int(c.text), c.value);
  }
}

TEST(ParseReal, ReadsTheRealAtTheStart) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"2.5", 2.5},    {" -1.5e1", -15.0},
      {"1d2", 100.0},  {"1D2", 100.0},
      {".5", 0.5},     {"5.", 5.0},
      {"3e", 3.0},     {"3e+", 3.0},
      {"1e2x", 100.0}, {"1.2.3", 1.2},
      {"1,5", 1.0},    {".", 0.0},
      {"-", 0.0},      {"abc", 0.0},
      {"0x10", 0.0},   {"inf", 0.0},
      {"nan", 0.0},    {"", 0.0},
      {"1e400", inf},  {"-1e400", -inf},
      {"+4E-1", 0.4},  {"100.000001", 100.000001},
      {"12 34", 12.0}, {"- 5", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(parse_real(c.text), c.value);
  }
}

TEST(ParseReal, SignOfZero) {
  for (const char* text : {"-0", "-0.000", "-.0e5", "-", "-x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_real(text), 0.0);
    EXPECT_FALSE(std::signbit(parse_real(text)));
  }
  // Too small for double precision keeps its sign, as the C conversion does.
  EXPECT_EQ(parse_real("-1e-400"), 0.0);
  EXPECT_TRUE(std::signbit(parse_real("-1e-400")));
  EXPECT_FALSE(std::signbit(parse_real("1e-400")));
}

TEST(FormatReal, OneDecimalHalfToEvenNoSignOnZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    std::string shown;
  } cases[] = {
      {2.5f, "2.5"},
      {0.25f, "0.2"},
      {0.75f, "0.8"},
      {-2.75f, "-2.8"},
      {-0.04f, "0.0"},
      {-100.0f, "-100.0"},
      {-0.0f, "0.0"},
      {0.05f, "0.1"},
      {0.5f, "0.5"},
      {100.0f, "100.0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
      {1e20f, "100000002004087734272.0"},
      {3.4028235e38f, "340282346638528859811704183484516925440.0"},
      {1e-45f, "0.0"},
      {-1e-45f, "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(format_real(c.value), c.shown);
  }
}

struct LineCase {
  std::string input;
  std::vector<std::string> lines;  // then the end of input
};

TEST(ReadLine, LinesCarriageReturnsAndTheEndOfInput) {
  const LineCase cases[] = {
      {"abc\r\n", {"abc"}},
      {"\n", {""}},
      {"", {}},
      {"abc", {"abc"}},
      {"a\r\rb\n", {"a\rb"}},
      {"a\r\r\n", {"a\r"}},
      {"a\rb\n", {"ab"}},
      {"x\x1ay\n", {"x", "y"}},
      {"\x1a"
       "abc\n",
       {}},
      {"one\ntwo\n\nthree", {"one", "two", "", "three"}},
      {"\r", {}},
      // A longer line keeps its first 64 KiB; the rest up to its end is dropped.
      {std::string(100000, 'q') + "\nnext\n", {std::string(65536, 'q'), "next"}},
      {std::string(65536, 'q') + "\n", {std::string(65536, 'q')}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE("input of " + std::to_string(c.input.size()) + " bytes: " + c.input.substr(0, 20));
    ScriptedTerminal terminal(c.input);
    Console console(terminal);
    for (const std::string& expected : c.lines) {
      ASSERT_EQ(console.read_line(), expected);
    }
    EXPECT_THROW(console.read_line(), EndOfInput);
  }
}

TEST(ReadLine, NulInsideALineIsConsumedWithIt) {
  const std::string input("ab\0cd\nz\n", 8);
  ScriptedTerminal terminal(input);
  Console console(terminal);
  EXPECT_EQ(console.read_line(), "ab");
  EXPECT_EQ(console.read_line(), "z");

  // Whatever follows a zero byte is not kept, so an endless run of them costs no memory.
  ScriptedTerminal zeros("a" + std::string(1000000, '\0'));
  Console zero_console(zeros);
  const std::string line = zero_console.read_line();
  EXPECT_EQ(line, "a");
  EXPECT_LT(line.capacity(), 1000u);
  EXPECT_THROW(zero_console.read_line(), EndOfInput);
}

TEST(ReadKey, GivesEveryCodeAsItComes) {
  ScriptedTerminal terminal(std::string("cC\r\x1a\0P", 6));
  Console console(terminal);
  for (const int expected : {'c', 'C', '\r', '\x1a', '\0', 'P'}) {
    EXPECT_EQ(console.read_key(), expected);
  }
  EXPECT_THROW(console.read_key(), EndOfInput);
}

TEST(Console, ClearScreenIsFourBytesOnAPipeAndHomesOnATerminal) {
  for (const bool tty : {false, true}) {
    ScriptedTerminal terminal("", tty);
    Console console(terminal);
    console.clear_screen();
    console.flush();
    EXPECT_EQ(terminal.output(), tty ? "\x1b[2J\x1b[H" : "\x1b[2J");
  }
}

TEST(Console, EverythingWrittenIsOutInOneWriteBeforeEachRead) {
  ScriptedTerminal terminal("k1\n");
  Console console(terminal);
  console.clear_screen();
  console.print("prompt %d:", 1);
  EXPECT_EQ(terminal.write_count(), 0u);
  console.read_key();
  ASSERT_EQ(terminal.reads().size(), 1u);
  EXPECT_EQ(terminal.reads()[0].output_size, terminal.output().size());
  EXPECT_EQ(terminal.output(), "\x1b[2Jprompt 1:");
  EXPECT_EQ(terminal.write_count(), 1u);
  console.print("line prompt");
  console.read_line();
  EXPECT_EQ(terminal.write_count(), 2u);
  EXPECT_EQ(terminal.reads().back().output_size, terminal.output().size());
}

TEST(Console, TypedTextGoesThroughPercentSUnchanged) {
  ScriptedTerminal terminal("");
  Console console(terminal);
  console.print("Name %s!\n", "%s%n%x");
  console.finish();
  EXPECT_EQ(terminal.output(), "Name %s%n%x!\n");
}

TEST(Console, FinishResetsAttributesOnlyOnATerminal) {
  for (const bool tty : {false, true}) {
    ScriptedTerminal terminal("", tty);
    Console console(terminal);
    console.print("bye\n");
    console.finish();
    EXPECT_EQ(terminal.output(), tty ? "bye\n\x1b[0m" : "bye\n");
  }
}

}  // namespace
}  // namespace vozodor::console
