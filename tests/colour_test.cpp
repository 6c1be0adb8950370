// The palette, the sample chart's bytes, and the colour editor at both of its entries.
#include <gtest/gtest.h>

#include "colour/colour_editor.hpp"
#include "colour/palette.hpp"
#include "console/scripted_terminal.hpp"

namespace vozodor::colour {
namespace {

using console::Console;
using console::ScriptedTerminal;
using record::ConfigRecord;

TEST(Palette, EntriesAndLookup) {
  const char* expected[] = {
      "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",   "\x1b[0;31m",   "\x1b[0;35m",
      "\x1b[0;33m",   "\x1b[0;37m",   "\x1b[1;30m",   "\x1b[1;34m",   "\x1b[1;32m",
      "\x1b[1;36m",   "\x1b[1;31m",   "\x1b[1;35m",   "\x1b[1;33m",   "\x1b[1;37m",
      "\x1b[0;5;34m", "\x1b[0;5;32m", "\x1b[0;5;36m", "\x1b[0;5;31m", "\x1b[0;5;35m",
      "\x1b[0;5;33m", "\x1b[0;5;37m", "\x1b[1;5;30m", "\x1b[1;5;34m", "\x1b[1;5;32m",
      "\x1b[1;5;36m", "\x1b[1;5;31m", "\x1b[1;5;35m", "\x1b[1;5;33m", "\x1b[1;5;37m",
  };
  for (std::int16_t n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(palette_lookup(n), expected[n - 1]);
    EXPECT_EQ(palette_lookup(n).size(), n <= 15 ? 7u : 9u);
  }
  EXPECT_EQ(palette_lookup(31), "");
}

TEST(SampleChart, WritesItsSevenTextsUnchanged) {
  ScriptedTerminal terminal("");
  Console console(terminal);
  print_sample_chart(console);
  console.flush();
  EXPECT_EQ(
      terminal.output(),
      "\n    \x1b[?7h\x1b[255D\x1b[5C\x1b[0;34m1. Sample\x1b[5C\x1b[32m2. Sample\x1b[5C\x1b[36m3. "
      "Sample\x1b[5C\x1b[31m4. Sample\x1b[5C\x1b[35m5. Sample\n"
      "\x1b[5C\x1b[33m6. Sample\x1b[5C\x1b[37m7. Sample\x1b[5C\x1b[1;30m8. Sample     \x1b[34m9. "
      "Sample    \x1b[32m10. Sample\n"
      "    \x1b[36m11. Sample    \x1b[31m12. Sample    \x1b[35m13. Sample    \x1b[33m14. Sample    "
      "\x1b[37m15. Sample\n"
      "    \x1b[0;5;34m16. Sample    \x1b[32m17. Sample    \x1b[36m18. Sample    \x1b[31m19. "
      "Sample "
      "   \x1b[35m20. Sample\n"
      "    \x1b[33m21. Sample    \x1b[37m22. Sample    \x1b[1;30m23. Sample    \x1b[34m24. Sample  "
      "  \x1b[32m25. Sample\n"
      "    \x1b[36m26. Sample    \x1b[31m27. Sample    \x1b[35m28. Sample    \x1b[33m29. Sample  "
      "  \x1b[37m30. Sample\n"
      "\x1b[0m\x1b[255D\n\n");
}

std::string chart() {
  ScriptedTerminal terminal("");
  Console console(terminal);
  print_sample_chart(console);
  console.flush();
  return terminal.output();
}

const std::string kClear = "\x1b[2J";

struct Driven {
  std::string output;
  bool ended_by_input = false;
};

Driven drive_slot(ConfigRecord& record, std::int16_t& slot, const std::string& input) {
  ScriptedTerminal terminal(input);
  Console console(terminal);
  Driven d;
  try {
    edit_colour_slot(console, record, slot);
  } catch (const console::EndOfInput&) {
    d.ended_by_input = true;
  }
  console.flush();
  d.output = terminal.output();
  return d;
}

TEST(ColourEditor, NumbersFromOneToThirtyOneAreTaken) {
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
    std::int16_t slot = 4;  // key R: slot 5
    const Driven d = drive_slot(r, slot, c.line + "\n");
    EXPECT_FALSE(d.ended_by_input);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(r.text(record::row_colour(5)), c.stored);
    EXPECT_EQ(d.output, kClear + chart() + "\nChoose the color for Calls-row [1-31] :");
  }
}

TEST(ColourEditor, RefusedNumbersAskTheSameSlotAgain) {
  ConfigRecord r;
  r.set_text(record::row_colour(11), "\x1b[1;5;37m");
  std::int16_t slot = 10;
  const Driven d = drive_slot(r, slot, "0\n32\n-3\n\nabc\n");
  EXPECT_TRUE(d.ended_by_input);
  EXPECT_EQ(slot, 11);
  const std::string ask =
      kClear + chart() + "\nChoose the color which will remain after bulletin has been viewed:\n";
  std::string expected;
  for (int i = 0; i < 5; ++i) {
    expected += ask + "\nInvalid color!\n";
  }
  EXPECT_EQ(d.output, expected + ask);
  EXPECT_EQ(r.text(record::row_colour(11)), "\x1b[1;5;37m");
}

TEST(ColourEditor, ShorterSequenceKeepsTheOldTail) {
  ConfigRecord r;
  r.set_text(record::row_colour(2), "\x1b[0;5;32m");
  std::int16_t slot = 1;
  drive_slot(r, slot, "4\n");
  const auto* entry = reinterpret_cast<const char*>(r.bytes().data()) + 846;
  EXPECT_EQ(std::string(entry, 10), std::string("\x1b[0;31m\0m\0", 10));
  slot = 1;
  drive_slot(r, slot, "31\n");
  EXPECT_EQ(std::string(entry, 10), std::string("\0[0;31m\0m\0", 10));
}

TEST(ColourEditor, TheWalkAsksElevenSlotsWithOneIntroductionAndOneClosing) {
  ConfigRecord r;
  std::int16_t slot = 0;
  std::string input = "0\n";  // refused for slot 1
  for (int n = 20; n <= 30; ++n) {
    input += std::to_string(n) + "\n";
  }
  ScriptedTerminal terminal(input);
  Console console(terminal);
  run_colour_walk(console, r, slot);
  console.flush();
  EXPECT_EQ(slot, 11);
  for (int s = 1; s <= 11; ++s) {
    EXPECT_EQ(r.text(record::row_colour(s)), palette_lookup(static_cast<std::int16_t>(19 + s)));
  }
  const std::string& out = terminal.output();
  const std::string intro =
      "\nNow we begin the last part of the configuration. Please make\nsure that your ANSI-driver "
      "has been loaded or you won't see any colors, only\nANSI-code sequences.\n\n\n";
  EXPECT_EQ(out.rfind(intro + kClear + chart() + "\nChoose the color for Fup-row [1-31] :", 0), 0u);
  EXPECT_EQ(out.find(intro, 1), std::string::npos);
  const std::string closing = "\nColorconfiguration has been completed!\n";
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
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
  EXPECT_EQ(out.find("Fup-row [1-31] :\nInvalid color!\n" + kClear), out.find("Fup-row"));
}

}  // namespace
}  // namespace vozodor::colour
