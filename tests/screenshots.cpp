// Writes pictures of the screens: the real binary on a pseudo-terminal, rendered by the
// terminal emulator of the tests, drawn as SVG. Usage: vozodor_screenshots <folder>.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace {

using vozodor::test_support::Cell;
using vozodor::test_support::VtermScreen;

// The emulator gets this size, and svg_of() walks the same number of rows and columns, so the
// picture covers the emulated screen exactly.
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr double kCellWidth = 9.0;
constexpr int kCellHeight = 18;

// The colours of a VGA text console; bold gives the bright half.
const char* colour_of(const Cell& c) {
  static const char* kNormal[] = {"#000000", "#aa0000", "#00aa00", "#aa5500",
                                  "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa"};
  static const char* kBright[] = {"#555555", "#ff5555", "#55ff55", "#ffff55",
                                  "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};
  // A negative foreground stands for no colour of its own and takes index 7, the light grey. The
  // remainder folds 8 to 15 onto the same eight hues, so 9 gives index 1, and only the bold flag
  // picks the bright half.
  const int index = c.foreground < 0 ? 7 : c.foreground % 8;
  return c.bold ? kBright[index] : kNormal[index];
}

// A cell's character in UTF-8, as SVG text.
std::string escaped(const std::string& text) {
  // The comparisons are with the whole string, so this works on one cell's text at a time; a
  // longer string holding one of these characters would come back unchanged.
  if (text == "&") {
    return "&amp;";
  }
  if (text == "<") {
    return "&lt;";
  }
  if (text == ">") {
    return "&gt;";
  }
  return text;
}

// Cuts each row into runs of cells that share bold, blink and foreground, and writes one text
// element for each run that shows something. Rows and columns count from 1. The title goes in as
// it stands, so it must already be valid as XML text.
std::string svg_of(const VtermScreen& screen, const std::string& title) {
  std::ostringstream out;
  // The 16 is a margin of 8 on each side: 80 * 9 + 16 = 736 wide and 25 * 18 + 16 = 466 high.
  const int width = static_cast<int>(kColumns * kCellWidth) + 16;
  const int height = kRows * kCellHeight + 16;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"DejaVu Sans Mono, "
      << "Menlo, Consolas, monospace\" font-size=\"15\" xml:space=\"preserve\">\n"
      << "<title>" << title << "</title>\n"
      << "<style>.b{font-weight:bold}.k{animation:k 1s steps(1) infinite}"
      << "@keyframes k{50%{opacity:0}}</style>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int row = 1; row <= kRows; ++row) {
    int column = 1;
    while (column <= kColumns) {
      const Cell first = screen.cell(row, column);
      std::string text;
      int end = column;
      // The first cell compared is `first` itself, so a run holds at least one cell and `column =
      // end` below always moves forward.
      while (end <= kColumns) {
        const Cell c = screen.cell(row, end);
        if (c.bold != first.bold || c.blink != first.blink || c.foreground != first.foreground) {
          break;
        }
        text += escaped(c.text);
        ++end;
      }
      // A run of nothing but spaces needs no element, as the black rectangle already lies behind
      // it.
      if (text.find_first_not_of(' ') != std::string::npos) {
        // Bold and blinking gives "b k", blinking alone "k", and neither leaves the class
        // attribute out.
        std::string classes = first.bold ? "b" : "";
        if (first.blink) {
          classes += classes.empty() ? "k" : " k";
        }
        // Column 11 starts at x = 8 + 10 * 9 = 98. The y is the text's baseline, 5 units above the
        // cell's lower edge: row 1 ends at 26 and its baseline is at 21.
        out << "<text x=\"" << 8 + (column - 1) * kCellWidth << "\" y=\""
            << 8 + row * kCellHeight - 5 << "\" fill=\"" << colour_of(first) << "\"";
        if (!classes.empty()) {
          out << " class=\"" << classes << "\"";
        }
        out << ">" << text << "</text>\n";
      }
      column = end;
    }
  }
  out << "</svg>\n";
  return out.str();
}

vozodor::record::ConfigRecord example_record() {
  using namespace vozodor::record;
  ConfigRecord r;
  r.set_users_listed(25);
  r.set_real(kPointsPerKbUp, 2.5f);
  r.set_real(kPointsPerKbDown, -0.5f);
  r.set_real(kPointsPerCall, 1.0f);
  r.set_real(kPointsPerFileUp, 3.0f);
  r.set_real(kPointsPerFileDown, -2.0f);
  r.set_real(kPointsPerMessage, 4.0f);
  r.set_text(kUserFilePath, "/var/bbbs/users.dat");
  r.set_text(kBulletinPath, "/var/bbbs/bulletins/zuno.ans");
  // One sequence for each row colour, slot 1 first. The loop below reads one entry per slot, so
  // the list must be at least kRowColourSlots long. Slot 8 is the one with the blink attribute.
  const char* colours[] = {"\x1b[1;32m", "\x1b[0;32m", "\x1b[1;36m", "\x1b[0;36m",
                           "\x1b[1;33m", "\x1b[0;35m", "\x1b[1;37m", "\x1b[0;5;31m",
                           "\x1b[0;34m", "\x1b[1;31m", "\x1b[0;37m"};
  for (int slot = 1; slot <= kRowColourSlots; ++slot) {
    r.set_text(row_colour(slot), colours[slot - 1]);
  }
  r.set_text(excluded_name(1), "Sysop");
  r.set_text(excluded_name(2), "Guest");
  return r;
}

// The names of a board whose users sign on in code page 437, as its user file stores them.
vozodor::record::ConfigRecord record_in_cp437() {
  using namespace vozodor::record;
  ConfigRecord r = example_record();
  // Takes the place of the "Guest" that example_record() puts in slot 2; slot 1 keeps "Sysop".
  r.set_text(excluded_name(2), "J\x94rg M\x81ller");       // Jörg Müller
  r.set_text(excluded_name(3), "Fran\x87ois Lef\x8avre");  // François Lefèvre
  r.set_text(excluded_name(4),
             "\x8f"
             "sa Str\x94m");  // Åsa Ström
  return r;
}

// The program on a terminal in a UTF-8 locale, with `args` before the file.
bool shoot(const std::string& folder, const std::string& name, const std::string& keys,
           const std::string& prompt, const std::string& title,
           const vozodor::record::ConfigRecord& record = example_record(),
           const std::vector<std::string>& args = {}) {
  // Declared before the session, so it is destroyed after it, and the folder stays while the
  // session object lives.
  const vozodor::test_support::TempDir dir;
  vozodor::test_support::write_file(dir.file("zuno.cfg"), vozodor::test_support::to_bytes(record));
  vozodor::test_support::PtyOptions options;
  options.environment = {"LC_ALL=C.UTF-8"};
  std::vector<std::string> command_line = args;
  command_line.push_back("zuno.cfg");
  vozodor::test_support::PtySession session(command_line, dir.path(), options);
  // Page 1 is awaited for every picture, even one of a later page, so that the keys are sent only
  // once the program has drawn it.
  if (!session.wait_for("to display next page.\r\n")) {
    return false;
  }
  session.send(keys);
  // Without keys the picture is of page 1 itself and there is nothing more to wait for. Several
  // keys go out together, and only the prompt that follows the last of them is awaited.
  if (!keys.empty() && !session.wait_for(prompt)) {
    return false;
  }
  // A new emulator takes in the session's output, and the picture shows only what its screen holds
  // at the end.
  VtermScreen screen(kRows, kColumns, true);
  screen.feed(session.output());
  // The stream is a temporary, so the file is flushed and closed before the function returns.
  std::ofstream(folder + "/" + name) << svg_of(screen, title);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vozodor_screenshots <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The chain stops at the first picture that fails, leaving the earlier ones in the folder. The
  // exit status is then 1, while 2 means wrong usage.
  const bool ok =
      shoot(folder, "page-1.svg", "", "", "vozodor: page 1, the general settings") &&
      shoot(folder, "colour-page.svg", "z", "display previous page.", "vozodor: the colour page") &&
      shoot(folder, "sample-chart.svg", "zn", "[1-31] :", "vozodor: the sample chart") &&
      shoot(folder, "exclusion-page.svg", "\r", "quit&save\r\n", "vozodor: the exclusion page") &&
      shoot(folder, "exclusion-page-cp437.svg", "\r", "quit&save\r\n",
            "vozodor --charset=cp437: the exclusion page, names in code page 437",
            record_in_cp437(), {"--charset=cp437"});
  return ok ? 0 : 1;
}
