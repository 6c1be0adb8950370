// The console primitives: line and key reads, the screen clear, one write before each read.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include "support/scripted_terminal.hpp"

namespace vozodor::console {
namespace {

using testing::ScriptedTerminal;

// Each test builds a ScriptedTerminal from fixed input bytes, puts a Console on it, and checks
// both the values read and the bytes the terminal received. Input is consumed in order, so
// successive reads share one position and a test ends by expecting EndOfInput where exhaustion
// matters. Output stays in the console until a read, flush or finish, so the tests call one of
// these before they look at it.
struct LineCase {
  std::string input;
  std::vector<std::string> lines;  // then the end of input
};

// A carriage return is dropped but one right after it is kept, so "a\r\r\n" gives "a\r". Byte 0x1a
// ends a line that has text, yet at the start of a line it ends the input, even with "abc" behind
// it.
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
      // Stops at the first mismatch, since one wrong line would shift the ones after it.
      ASSERT_EQ(console.read_line(), expected);
    }
    EXPECT_THROW(console.read_line(), EndOfInput);
  }
}

TEST(ReadLine, NulInsideALineIsConsumedWithIt) {
  // The explicit length of 8 keeps the bytes after the zero, where a plain literal would end at
  // "ab".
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
  // A small capacity shows that the million zeros were never stored, which comparing the text
  // alone would miss.
  EXPECT_LT(line.capacity(), 1000u);
  EXPECT_THROW(zero_console.read_line(), EndOfInput);
}

TEST(ReadKey, GivesEveryCodeAsItComes) {
  ScriptedTerminal terminal(std::string("cC\r\x1a\0P", 6));
  Console console(terminal);
  // Unlike in a line read, 0x1a and the carriage return are ordinary codes here.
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
  // The output size noted at the read is already the full 13 bytes, 4 for the clear and 9 for the
  // prompt, so the write came first.
  EXPECT_EQ(terminal.reads()[0].output_size, terminal.output().size());
  EXPECT_EQ(terminal.output(), "\x1b[2Jprompt 1:");
  EXPECT_EQ(terminal.write_count(), 1u);
  console.print("line prompt");
  // Takes the "1" and newline that the key read left behind.
  console.read_line();
  EXPECT_EQ(terminal.write_count(), 2u);
  EXPECT_EQ(terminal.reads().back().output_size, terminal.output().size());
}

TEST(Console, TypedTextGoesThroughPercentSUnchanged) {
  ScriptedTerminal terminal("");
  Console console(terminal);
  // The text must stay an argument: used as the format, its %n would write through a pointer
  // nobody passed.
  console.print("Name %s!\n", "%s%n%x");
  console.finish();
  EXPECT_EQ(terminal.output(), "Name %s%n%x!\n");
}

TEST(Console, FinishResetsAttributesOnlyOnATerminal) {
  for (const bool tty : {false, true}) {
    ScriptedTerminal terminal("", tty);
    Console console(terminal);
    console.print("bye\n");
    // No flush comes before this, so finish itself must send the pending text, with the reset
    // after it.
    console.finish();
    EXPECT_EQ(terminal.output(), tty ? "bye\n\x1b[0m" : "bye\n");
  }
}

}  // namespace
}  // namespace vozodor::console
