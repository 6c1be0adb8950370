// A terminal emulator screen (libvterm), 80x25 unless told, that tests feed the program's
// output into.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace vozodor::test_support {

struct Cell {
  char ch = ' ';     // the character's low byte, enough for ASCII screens
  std::string text;  // the character in UTF-8 on a UTF-8 screen, else `ch`; " " when empty
  bool bold = false;
  bool blink = false;
  int foreground = -1;  // the palette index, -1 for the default colour
};

class VtermScreen {
 public:
  // With `utf8` the bytes are read as UTF-8, as a terminal in a UTF-8 locale reads them; else
  // each byte is one character.
  explicit VtermScreen(int rows = 25, int columns = 80, bool utf8 = false);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Feeds bytes as the terminal receives them from a pseudo-terminal.
  void feed(std::string_view bytes);

  // Row and column count from 1, as on the screen.
  Cell cell(int row, int column) const;
  // The characters of one row in UTF-8, blanks at its end cut.
  std::string row_text(int row) const;
  int cursor_row() const;
  int cursor_column() const;
  int rows() const { return rows_; }

 private:
  int rows_;
  int columns_;
  bool utf8_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
};

// The rows of the screen of `rows` by `columns` that the bytes leave, from row 1.
std::vector<std::string> rendered_rows(std::string_view bytes, int rows = 25, int columns = 80);

}  // namespace vozodor::test_support
