// The palette, the sample chart's bytes, and the colour editor at both of its entries.
#include <gtest/gtest.h>

#include "colour/colour_editor.hpp"
#include "colour/palette.hpp"
#include "support/drive.hpp"

namespace vozodor::colour {
namespace {

using console::Console;
using record::ConfigRecord;
using test_support::ScriptedTerminal;

// Colour n as the palette's rule says: foregrounds blue, green, cyan, red, magenta, yellow, white
// for 1 to 7; bold with black first for 8 to 15; then both again with blink.
std::string colour_by_rule(int n) {
  // The two tables hold the last digit of the foreground code, 30 to 37, in palette order. Only
  // the bold one starts with black, so bold groups have eight colours and plain groups seven. The
  // four groups therefore begin at 1, 8, 16 and 23.
  static const char kPlain[] = "4261537";
  static const char kBold[] = "04261537";
  const bool bold = (n >= 8 && n <= 15) || n >= 23;
  const bool blink = n >= 16;
  // The place of n in its own group, counted from 0. For 26 that is 26 - 23 = 3, which picks '6'
  // from the bold table and gives "\x1b[1;5;36m". Only 1 to 30 may be passed: 0 would index before
  // the table and 31 would pick its terminator.
  const int place = n <= 7 ? n - 1 : n <= 15 ? n - 8 : n <= 22 ? n - 16 : n - 23;
  const char foreground = bold ? kBold[place] : kPlain[place];
  return std::string("\x1b[") + (bold ? "1" : "0") + (blink ? ";5" : "") + ";3" + foreground + "m";
}

TEST(Palette, EntriesFollowTheRuleAndNamesSayWhatTheyAre) {
  const char* colours[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
  for (std::int16_t n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    const std::string sequence = colour_by_rule(n);
    EXPECT_EQ(palette_lookup(n), sequence);
    EXPECT_EQ(palette_number(sequence), n);
    // The name: "bold-", "blink-" as the sequence has 1 and 5, then its foreground 30 to 37.
    const bool bold = sequence[2] == '1';
    // The semicolons on both sides make this the blink parameter alone; the 5 of magenta's ";35m"
    // does not match.
    const bool blink = sequence.find(";5;") != std::string::npos;
    // The digit just before the final 'm' selects the colour, so entry 26, which ends in "36m",
    // becomes "bold-blink-cyan".
    const std::string name = std::string(bold ? "bold-" : "") + (blink ? "blink-" : "") +
                             colours[sequence[sequence.size() - 2] - '0'];
    EXPECT_EQ(colour_palette[static_cast<std::size_t>(n - 1)].name, name);
  }
  // Number 31 is the empty sequence in both directions, while 0 means that a sequence is not in
  // the palette. The last check takes blue with one more byte behind it, so a match on the
  // beginning alone would wrongly give 1.
  EXPECT_EQ(palette_lookup(31), "");
  EXPECT_EQ(palette_number(""), 31);
  EXPECT_EQ(palette_number("\x1b[0;34mX"), 0);
}

TEST(SampleChart, ThirtyNumberedSamplesThenNormalAttributesAtColumnOne) {
  ScriptedTerminal terminal("");
  Console console(terminal);
  print_sample_chart(console);
  console.flush();
  const std::string& out = terminal.output();
  // What each sample looks like is the rendering test's; here: the numbers in order, no sample
  // for 31, no placeholder, and the ending.
  std::size_t at = 0;
  for (int n = 1; n <= 30; ++n) {
    const std::string sample = std::to_string(n) + ". Sample";
    // Each search starts where the last sample was found, which checks the order too. "2. Sample"
    // is also part of "12. Sample", but a missing 2 is still noticed: the search would move on to
    // 12, and 10 would not be found behind it.
    at = out.find(sample, at);
    ASSERT_NE(at, std::string::npos) << n;
  }
  EXPECT_EQ(out.find("31. Sample"), std::string::npos);
  EXPECT_EQ(out.find('%'), std::string::npos);
  // Searching backwards from position 0 can only match there, so this checks how the output
  // begins.
  EXPECT_EQ(out.rfind("\n    \x1b[?7h\x1b[255D\x1b[5C\x1b[0;34m1. Sample", 0), 0u);
  // The ending is 12 bytes: 4 for the reset, 6 for the cursor movement and 2 line feeds.
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[0m\x1b[255D\n\n");
}

// Draws the chart alone on a fresh terminal, so that the editor tests can compare their whole
// output exactly. What the chart itself must hold is checked by the SampleChart test above.
std::string chart() {
  ScriptedTerminal terminal("");
  Console console(terminal);
  print_sample_chart(console);
  console.flush();
  return terminal.output();
}

test_support::Driven drive_slot(ConfigRecord& record, int slot, const std::string& input) {
  return test_support::drive(record, input,
                             [slot](Console& c, ConfigRecord& r) { edit_colour_slot(c, r, slot); });
}

TEST(ColourEditor, NumbersFromOneToThirtyOneAreTaken) {
  // Blanks before the number and text behind it are accepted: "  16" is 16 and "7 blue" is 7.
  // Number 31 is valid and stores an empty text.
  const struct {
    std::string line;
    std::string stored;
  } cases[] = {
      {"1", "\x1b[0;34m"},      {"30", "\x1b[1;5;37m"},   {"31", ""},
      {"7 blue", "\x1b[0;37m"}, {"  16", "\x1b[0;5;34m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ConfigRecord r;
    const test_support::Driven d = drive_slot(r, 5, c.line + "\n");  // key R
    EXPECT_FALSE(d.ended_by_input);
    EXPECT_EQ(r.text(record::row_colour(5)), c.stored);
    // The comparison is exact: one clear, one chart and one prompt, with nothing printed after an
    // accepted number.
    EXPECT_EQ(d.output,
              test_support::kClear + chart() + "\nChoose the color for Calls-row [1-31] :");
  }
}

TEST(ColourEditor, RefusedNumbersAskTheSameSlotAgain) {
  ConfigRecord r;
  // A colour is stored first, so that a refused answer that wrote anything would show at the end.
  r.set_text(record::row_colour(11), "\x1b[1;5;37m");
  const test_support::Driven d = drive_slot(r, 11, "0\n32\n-3\n\nabc\n");
  EXPECT_TRUE(d.ended_by_input);
  const std::string ask = test_support::kClear + chart() +
                          "\nChoose the color which will remain after bulletin has been viewed:\n";
  std::string expected;
  // One round for each of the five input lines, the empty one included. The sixth prompt then
  // meets the end of input.
  for (int i = 0; i < 5; ++i) {
    expected += ask + "\nInvalid color!\n";
  }
  EXPECT_EQ(d.output, expected + ask + test_support::kEnded);
  EXPECT_EQ(r.text(record::row_colour(11)), "\x1b[1;5;37m");
}

TEST(ColourEditor, ShorterSequenceKeepsTheOldTail) {
  ConfigRecord r;
  r.set_text(record::row_colour(2), "\x1b[0;5;32m");
  drive_slot(r, 2, "4\n");
  // The raw bytes are compared, with a length of 10, because zero bytes stand inside the field.
  // The old sequence has 9 bytes and the new one 7, so its terminator lands at index 7 and the old
  // 'm' at index 8 stays. Storing the empty text then changes only the first byte.
  const auto* entry = reinterpret_cast<const char*>(r.bytes().data()) + 846;
  EXPECT_EQ(std::string(entry, 10), std::string("\x1b[0;31m\0m\0", 10));
  drive_slot(r, 2, "31\n");
  EXPECT_EQ(std::string(entry, 10), std::string("\0[0;31m\0m\0", 10));
}

TEST(ColourEditor, TheWalkAsksElevenSlotsWithOneIntroductionAndOneClosing) {
  ConfigRecord r;
  std::string input = "0\n";  // refused for slot 1
  for (int n = 20; n <= 30; ++n) {
    input += std::to_string(n) + "\n";
  }
  ScriptedTerminal terminal(input);
  Console console(terminal);
  run_colour_walk(console, r);
  console.flush();
  // The refused 0 uses up no slot, so slot 1 gets 20 and slot 11 gets 30, which is 19 + s.
  for (int s = 1; s <= 11; ++s) {
    EXPECT_EQ(r.text(record::row_colour(s)), palette_lookup(static_cast<std::int16_t>(19 + s)));
  }
  const std::string& out = terminal.output();
  const std::string intro =
      "\nNow we begin the last part of the configuration. Please make\nsure that your ANSI-driver "
      "has been loaded or you won't see any colors, only\nANSI-code sequences.\n\n\n";
  EXPECT_EQ(
      out.rfind(intro + test_support::kClear + chart() + "\nChoose the color for Fup-row [1-31] :",
                0),
      0u);
  // Starting at 1 skips the introduction at the very beginning; a second one, for instance after
  // the refused answer, would be found.
  EXPECT_EQ(out.find(intro, 1), std::string::npos);
  const std::string closing = "\nColorconfiguration has been completed!\n";
  // Without this stop a shorter output would make the subtraction below wrap around, and substr
  // would throw.
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
  // Ten prompts in slot order. The eleventh slot has a wording of its own and is looked for after
  // them, from the last position found.
  const char* prompts[] = {
      "Fup-row [1-31] :",         "Fdown-row [1-31] :", "Bup-row [1-31] :",  "Bdown-row [1-31] :",
      "Calls-row [1-31] :",       "Msgs-row [1-31] :",  "Name-row [1-31] :", "Rank-row [1-31] :",
      "separator lines [1-31] :", "Points-row [1-31] :"};
  std::size_t at = 0;
  for (const char* p : prompts) {
    SCOPED_TRACE(p);
    at = out.find(std::string("\nChoose the color for ") + p, at);
    ASSERT_NE(at, std::string::npos);
  }
  EXPECT_NE(out.find("\nChoose the color which will remain after bulletin has been viewed:\n", at),
            std::string::npos);
  // Slot 1 is asked twice: once refused, once taken.
  EXPECT_EQ(out.find("Fup-row [1-31] :\nInvalid color!\n" + test_support::kClear),
            out.find("Fup-row"));
}

}  // namespace
}  // namespace vozodor::colour
