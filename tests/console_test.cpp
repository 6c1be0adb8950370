// The console primitives: line and key reads, the screen clear, one write before each read.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include "console/telnet.hpp"
#include "support/scripted_terminal.hpp"
#include "text/charset.hpp"

namespace vozodor::console {
namespace {

using test_support::ScriptedTerminal;

struct LineCase {
  std::string input;
  std::vector<std::string> lines;  // then the end of input
};

TEST(ReadLine, LinesCarriageReturnsAndTheEndOfInput) {
  // A CR is dropped and the byte behind it is taken, even if that is another CR, so "a\r\rb" keeps
  // one. The byte 0x1a ends a line that has text, but at the start of a line it ends the input. A
  // last line without LF still counts, though a lone CR leaves nothing to give.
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
    // Only the first 20 bytes are shown, because two of the inputs are longer than 64 KiB.
    SCOPED_TRACE("input of " + std::to_string(c.input.size()) + " bytes: " + c.input.substr(0, 20));
    ScriptedTerminal terminal(c.input);
    Console console(terminal);
    for (const std::string& expected : c.lines) {
      ASSERT_EQ(console.read_line(), expected);
    }
    // The throw shows that no further line, not even an empty one, follows the expected ones.
    EXPECT_THROW(console.read_line(), EndOfInput);
  }
}

TEST(ReadLine, NulInsideALineIsConsumedWithIt) {
  // The length is given because the zero byte would otherwise end the string at "ab". The line
  // read stops there too, but "cd" and the LF are consumed with it, so the next read starts at
  // 'z'.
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
  // Checking the text alone would not be enough: a reader that stored the million zero bytes and
  // cut them off later would also give "a", but with a large capacity.
  EXPECT_LT(line.capacity(), 1000u);
  EXPECT_THROW(zero_console.read_line(), EndOfInput);
}

TEST(ReadKey, GivesEveryCodeAsItComes) {
  ScriptedTerminal terminal(std::string("cC\r\x1a\0P", 6));
  Console console(terminal);
  // Unlike in a line, CR, 0x1a and the zero byte have no special meaning here: each is given as a
  // key, and only the real end of input throws.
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
    // Erasing the screen leaves the cursor where it is, so a terminal also gets the sequence that
    // moves it to the top left corner.
    EXPECT_EQ(terminal.output(), tty ? "\x1b[2J\x1b[H" : "\x1b[2J");
  }
}

TEST(Console, EverythingWrittenIsOutInOneWriteBeforeEachRead) {
  ScriptedTerminal terminal("k1\n");
  Console console(terminal);
  console.clear_screen();
  console.print("prompt %d:", 1);
  // The clear and the prompt are still held back; it is the read that sends them, together in a
  // single write.
  EXPECT_EQ(terminal.write_count(), 0u);
  console.read_key();
  ASSERT_EQ(terminal.reads().size(), 1u);
  // The terminal notes how much output it had at each read. Equality with the final size means
  // that the whole prompt was out before the key was waited for.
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
  // The typed text is an argument and never the format, so its percent signs come out as they are
  // and are not expanded again.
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

// Where the console edits lines itself: what each line gives and what its echo shows, the screen
// drawn again included.
TEST(EditedLine, EditsAndEndsLinesAsTyped) {
  const struct {
    std::string name;
    std::string input;
    std::vector<std::string> lines;  // then the end of input
    // Erasing one column is "\b \b": step back, overwrite with a blank, step back again. A control
    // byte shown as ^A takes two columns and needs this twice, while a two-byte UTF-8 character
    // takes one column and needs it once.
    std::string echo;
    // Off unless a case sets it; then each byte from 128 on is a character of its own.
    bool utf8 = false;
  } cases[] = {
      {"CR", "abc\r", {"abc"}, "abc\n"},
      {"CR LF, CR NUL and LF, each one line end",
       std::string("a\r\nb\r\0c\n", 8),
       {"a", "b", "c"},
       "a\nb\nc\n"},
      {"an empty line, then CR CR", "\r\r", {"", ""}, "\n\n"},
      {"^H", "ab\bc\r", {"ac"}, "ab\b \bc\n"},
      {"DEL, and erasing past the start", "ab\x7f\x7f\x7fz\n", {"z"}, "ab\b \b\b \bz\n"},
      {"a control byte shown and erased in caret notation", "a\x01\b\r", {"a"}, "a^A\b \b\b \b\n"},
      {"^U", "abc\x15x\r", {"x"}, "abc\b \b\b \b\b \bx\n"},
      {"^W and the blanks before the word",
       "one two \x17three\r",
       {"one three"},
       "one two \b \b\b \b\b \b\b \bthree\n"},
      {"^D on an empty line ends the input", "\x04", {}, ""},
      {"^D inside a line does nothing",
       "ab\x04"
       "c\r",
       {"abc"},
       "abc\n"},
      {"^V takes the next byte as it is", "a\x16\bb\r", {"a\bb"}, "a^Hb\n"},
      {"^R shows the line again", "x\x12y\r", {"xy"}, "x^R\nxy\n"},
      {"an arrow key's bytes", "a\x1b[A\r", {"a\x1b[A"}, "a^[[A\n"},
      {"the text ends at a zero byte", std::string("ab\0cd\r", 6), {"ab"}, "ab^@cd\n"},
      {"the end mark", "x\x1ay\r\x1a", {"x", "y"}, "xy\n"},
      {"the end of input in a line", "ab", {"ab"}, "ab"},
      {"a UTF-8 character erased whole", "a\xc3\xa4\b\r", {"a"}, "a\xc3\xa4\b \b\n", true},
      {"a byte from 128 on, erased as one", "a\x94\b\r", {"a"}, "a\x94\b \b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal(c.input, true);
    LineEditing editing;
    editing.on = true;
    editing.echo = true;
    editing.utf8 = c.utf8;
    terminal.set_line_editing(editing);
    Console console(terminal);
    for (const std::string& expected : c.lines) {
      ASSERT_EQ(console.read_line(), expected);
    }
    EXPECT_THROW(console.read_line(), EndOfInput);
    console.flush();
    EXPECT_EQ(terminal.output(), c.echo);
    // What a resize or a resume would draw: the echo as it stands, erased bytes gone.
    if (c.lines.size() == 1 && c.echo.find('\b') != std::string::npos) {
      EXPECT_EQ(terminal.reads().back().screen, text::visible(c.lines.front()) + "\n");
    }
  }
}

// The LF or NUL behind a CR is part of that Enter; a client that sends a line end behind each
// key has it dropped, and one that sends keys alone keeps every key.
TEST(EditedLine, KeysAndTheLineEndsBehindThem) {
  // Without line mode, an LF or NUL is dropped only behind a CR, and a lone LF is a key. In line
  // mode the line end behind any key is dropped, so "x\r\nz\r\n" gives "xz", while an Enter with
  // its LF still gives one CR.
  const struct {
    std::string name;
    std::string input;
    bool keys_end_lines;
    std::string keys;
  } cases[] = {
      {"Enter as CR NUL", std::string("\r\0z", 3), false, "\rz"},
      {"Enter as CR LF", "\r\nz", false, "\rz"},
      {"a lone LF is a key", "x\nz", false, "x\nz"},
      {"line mode: a key and CR LF", "x\r\nz\r\n", true, "xz"},
      {"line mode: a key and LF", "x\nz\n", true, "xz"},
      {"line mode: Enter alone", "\r\nz\r\n", true, "\rz"},
      {"line mode: keys without a line end", "xz", true, "xz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal(c.input, true);
    LineEditing editing;
    editing.on = true;
    editing.keys_end_lines = c.keys_end_lines;
    terminal.set_line_editing(editing);
    Console console(terminal);
    std::string keys;
    try {
      // No key value can mark the end, since the zero byte is a key too, so the loop runs until
      // read_key throws.
      for (;;) {
        keys.push_back(static_cast<char>(console.read_key()));
      }
    } catch (const EndOfInput&) {
    }
    EXPECT_EQ(keys, c.keys);
  }
}

// A key answer in line mode, then the line of the next prompt: the line end behind the key goes,
// the line keeps its own.
TEST(EditedLine, ALineAfterAKeyInLineMode) {
  ScriptedTerminal terminal("b\r\n7.5\r\n", true);
  LineEditing editing;
  editing.on = true;
  editing.keys_end_lines = true;
  terminal.set_line_editing(editing);
  Console console(terminal);
  // The CR LF behind 'b' must not stay for the next read, or read_line would return an empty line
  // instead of "7.5".
  EXPECT_EQ(console.read_key(), 'b');
  EXPECT_EQ(console.read_line(), "7.5");
  // The line has used up its own CR LF, so no stray Enter is left to be read as a key.
  EXPECT_THROW(console.read_key(), EndOfInput);
}

// The telnet stream of a door's caller: data, the byte 255, the commands left out, the answers.
TEST(TelnetFilter, TakesOutCommandsAndAnswersRequests) {
  // In these bytes 255 begins a command, 251 and 252 are the client's will and won't, and 253 and
  // 254 its do and don't. Agreeing to what the door offered needs no answer. A request for another
  // option is refused with won't, and an offer from the client with don't.
  const struct {
    std::string name;
    std::string input;
    std::string data;
    std::string answers;
    // Turned on when the client agrees to option 3 and off again when it withdraws that. Only the
    // first withdrawal is answered, as a repeated one changes nothing.
    bool character_mode;
    // On from the start, because the door offers to echo; only a refusal of option 1 turns it off.
    bool door_echoes;
  } cases[] = {
      {"plain data", "b\r\n", "b\r\n", "", false, true},
      {"the client agrees", "\xff\xfd\x01\xff\xfd\x03x", "x", "", true, true},
      {"the client refuses echo and go-ahead", "\xff\xfe\x01\xff\xfe\x03x", "x", "", false, false},
      {"agreed, then refused: answered once", "\xff\xfd\x03\xff\xfe\x03\xff\xfe\x03", "",
       "\xff\xfc\x03", false, true},
      {"an option the door does not perform", "\xff\xfd\x18", "", "\xff\xfc\x18", false, true},
      {"an option the client offers", "\xff\xfb\x1f", "", "\xff\xfe\x1f", false, true},
      {"what the client will not do", "\xff\xfc\x1f", "", "", false, true},
      {"IAC IAC is 255",
       "a\xff\xff"
       "b",
       "a\xff"
       "b",
       "", false, true},
      {"a subnegotiation, with 255 inside",
       std::string("a\xff\xfa\x1f\x00\xff\xff\x19\xff\xf0z", 11), "az", "", false, true},
      {"a command inside a subnegotiation ends it", "\xff\xfa\x18\x01\xff\xfd\x03z", "z", "", true,
       true},
      {"NOP, go-ahead, interrupt and break",
       "\xff\xf1"
       "a\xff\xf9\xff\xf4\xff\xf3"
       "b",
       "ab", "", false, true},
      {"the negotiation's 03 is no Ctrl-C", "\xff\xfd\x03", "", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each input is fed in pieces of every size from one byte up to the whole, so that commands
    // are cut at different places. With pieces of two, the doubled 255 in "a\xff\xff" "b" is split
    // between two calls, and the filter must remember the first half.
    for (std::size_t piece = 1; piece <= c.input.size(); ++piece) {
      // A new filter for each size, because an option agreed to in one round would change the
      // answers of the next. The data and answers of one round collect over all its calls.
      TelnetFilter filter;
      std::string data;
      std::string answers;
      for (std::size_t at = 0; at < c.input.size(); at += piece) {
        filter.take(std::string_view(c.input).substr(at, piece), data, answers);
      }
      EXPECT_EQ(data, c.data) << piece;
      EXPECT_EQ(answers, c.answers) << piece;
      EXPECT_EQ(filter.character_mode(), c.character_mode);
      EXPECT_EQ(filter.door_echoes(), c.door_echoes);
    }
  }
  // The opening offers options 1 and 3, echo and suppressed go-ahead, which is why the client's
  // agreement to them above goes unanswered.
  EXPECT_EQ(TelnetFilter::opening(), "\xff\xfb\x01\xff\xfb\x03");
}

}  // namespace
}  // namespace vozodor::console
