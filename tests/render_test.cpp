// What a terminal shows: the binary's output on a pseudo-terminal, rendered by libvterm.
#include <gtest/gtest.h>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::Cell;
using test_support::VtermScreen;

// The foreground is the last digit of the terminal's colour code, so ESC[34m gives 4; -1 stands
// for the default colour, as in kNormal.
struct Attributes {
  bool bold;
  bool blink;
  int foreground;
};

// What palette entry 1 to 30 looks like when applied to normal attributes.
Attributes palette_attributes(int n) {
  static const int kForegroundOrder[] = {4, 2, 6, 1, 5, 3, 7};
  // Black comes first here, which makes eight bold entries per group: 8 to 15 steady and 23 to 30
  // blinking. Entry 10 takes index 2 and is bold 2, green. The list above leaves black out and has
  // seven.
  static const int kBoldOrder[] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (n <= 7) {
    return {false, false, kForegroundOrder[n - 1]};
  }
  if (n <= 15) {
    return {true, false, kBoldOrder[n - 8]};
  }
  if (n <= 22) {
    return {false, true, kForegroundOrder[n - 16]};
  }
  // Reached with n from 23 to 30, so the index runs from 0 to 7; a greater n would read past the
  // array.
  return {true, true, kBoldOrder[n - 23]};
}

void expect_cell(const VtermScreen& screen, int row, int column, char ch, Attributes a) {
  const Cell c = screen.cell(row, column);
  SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
  EXPECT_EQ(c.ch, ch);
  EXPECT_EQ(c.bold, a.bold);
  EXPECT_EQ(c.blink, a.blink);
  EXPECT_EQ(c.foreground, a.foreground);
}

constexpr Attributes kNormal{false, false, -1};

// Runs the binary on a terminal until `prompt` after `keys`, and renders all it wrote.
class Rendered : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from show alone, so after a failed wait the calling test still goes on to
  // its own checks, on a screen that was fed nothing.
  void show(const record::ConfigRecord& r, const std::string& keys, const std::string& prompt) {
    test_support::write_file(dir_.file("zuno.cfg"), test_support::to_bytes(r));
    test_support::PtySession s({"zuno.cfg"}, dir_.path());
    ASSERT_TRUE(s.wait_for("to display next page.\r\n"));
    for (const char k : keys) {
      s.send(std::string(1, k));
    }
    ASSERT_TRUE(s.wait_for(prompt)) << s.output();
    // Rendering starts at the first byte, so colours and cursor moves left by earlier pages act on
    // the last one.
    screen_.feed(s.output());
  }
  test_support::TempDir dir_;
  VtermScreen screen_;
};

TEST_F(Rendered, SampleChartShowsEachSampleInItsOwnColourAtItsColumn) {
  record::ConfigRecord r;
  // A blinking colour is in force when the chart begins: the colour page ends in slot 11's.
  r.set_text(record::row_colour(11), "\x1b[0;5;31m");
  show(r, "zn", "[1-31] :");
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE("sample " + std::to_string(n));
    // Five samples to a row from row 2: entry 12 gives row 2 + 11 / 5 = 4 and place 1, thus sample
    // column 9 + 14 = 23.
    const int row = 2 + (n - 1) / 5;
    const int place = (n - 1) % 5;
    const int sample_column = 9 + 14 * place;
    const std::string number = std::to_string(n) + ". ";
    // The number is right-aligned against the sample: "7. " starts three columns before it, "12. "
    // four, which puts entry 12 at column 19.
    const int start = sample_column - static_cast<int>(number.size());
    const std::string text = number + "Sample";
    for (std::size_t i = 0; i < text.size(); ++i) {
      expect_cell(screen_, row, start + static_cast<int>(i), text[i], palette_attributes(n));
    }
  }
  EXPECT_EQ(screen_.row_text(11), "Choose the color for Fup-row [1-31] :");
  expect_cell(screen_, 11, 1, 'C', kNormal);
  expect_cell(screen_, 11, 37, ':', kNormal);
  EXPECT_EQ(screen_.cursor_row(), 11);
  // The prompt is 37 characters long with no newline after it, so the cursor waits in column 38.
  EXPECT_EQ(screen_.cursor_column(), 38);
}

TEST_F(Rendered, ColourPageShowsEachLineInItsSlotsAttributes) {
  record::ConfigRecord r;
  r.set_text(record::row_colour(1), "\x1b[0;34m");
  r.set_text(record::row_colour(8), "\x1b[1;30m");
  r.set_text(record::row_colour(9), "\x1b[0;5;36m");
  r.set_text(record::row_colour(11), "\x1b[1;5;33m");
  show(r, "z", "display previous page.");
  EXPECT_EQ(screen_.row_text(2), "Your previous ZUNO color configuration is this:");
  // Indexed by slot - 1. Slots left without a colour text must look normal, which shows that no
  // slot's colour runs on into the next line.
  const Attributes slot_attributes[] = {
      {false, false, 4}, kNormal,          kNormal,          kNormal, kNormal,        kNormal,
      kNormal,           {true, false, 0}, {false, true, 6}, kNormal, {true, true, 3}};
  for (int slot = 1; slot <= 11; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const int row = 3 + slot;
    expect_cell(screen_, row, 1, static_cast<char>('N' + slot - 1), kNormal);
    expect_cell(screen_, row, 2, ')', kNormal);
    expect_cell(screen_, row, 4, 'T', slot_attributes[slot - 1]);
    expect_cell(screen_, row, 22, 'u', slot_attributes[slot - 1]);
  }
  EXPECT_EQ(screen_.row_text(18), "Press letters N-X to change, 0 to abort, enter to quit&save or");
  // Slot 11's colour is still in force after its line, so the prompt below takes it too.
  expect_cell(screen_, 18, 1, 'P', slot_attributes[10]);
  expect_cell(screen_, 19, 2, 'a', slot_attributes[10]);
}

TEST_F(Rendered, Page1StartsTopLeftAfterAnotherPage) {
  record::ConfigRecord r;
  r.set_text(record::row_colour(11), "\x1b[1;5;33m");
  r.set_users_listed(25);
  show(r, "zz", "to display next page.\r\n");
  EXPECT_EQ(screen_.row_text(1), "");
  EXPECT_EQ(screen_.row_text(2), "");
  // ESC[2J clears without moving the cursor; the heading lands on row 3 only if the cursor was
  // back at the top before the page's two newlines.
  EXPECT_EQ(screen_.row_text(3), "Your previous ZUNO configuration is this:");
  EXPECT_EQ(screen_.row_text(5), "A) Users listed: 25");
  EXPECT_EQ(screen_.row_text(13), "I) Bulletin name:");
  EXPECT_EQ(screen_.row_text(16),
            "Press letters A-I to change, 0 to abort, enter to save or any other key");
  EXPECT_EQ(screen_.row_text(17), "to display next page.");
  // The colour page's prompt reached rows 18 and 19, so leftovers of it would show here.
  for (int row = 18; row <= 25; ++row) {
    EXPECT_EQ(screen_.row_text(row), "") << row;
  }
}

TEST_F(Rendered, TextsThatHoldEscapesAreShownNotObeyed) {
  record::ConfigRecord r;
  // A name that would clear the screen and paint over the top line; a path that would retitle
  // the window.
  r.set_text(record::excluded_name(1), "\x1b[2J\x1b[1;1HSaved");
  r.set_text(record::kUserFilePath, "\x1b]0;x\a/bbs");
  show(r, "\r", "quit&save\r\n");
  EXPECT_EQ(screen_.row_text(1), "");
  EXPECT_EQ(screen_.row_text(4), "These persons will NOT be listed in KORVALD bulletin:");
  // The escape byte is drawn as the two characters ^[, and the rest of the name follows as plain
  // text.
  EXPECT_EQ(screen_.row_text(6), "A) ^[[2J^[[1;1HSaved");
  EXPECT_EQ(screen_.row_text(7), "B)");
}

}  // namespace
}  // namespace vozodor
