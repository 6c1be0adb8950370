/*
 * Runs program output through a libvterm emulator and reads back cells, row texts and the cursor.
 * One emulator lives as long as the object, so output may be fed in pieces and a read shows the
 * screen as the bytes so far left it. Callers count from 1 and libvterm from 0; the shift is made
 * here.
 */
#include "support/vterm_screen.hpp"

#include <vterm.h>

#include <cstdint>

#include "text/charset.hpp"

namespace vozodor::test_support {

VtermScreen::VtermScreen(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns), utf8_(utf8), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  // libvterm needs this reset before the screen is used; 1 makes it a hard one.
  vterm_screen_reset(screen_, 1);
}

// The screen and the state belong to the emulator and go with it.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

Cell VtermScreen::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  cell.ch = raw.chars[0] == 0 ? ' ' : static_cast<char>(raw.chars[0]);
  if (!utf8_ || raw.chars[0] == 0) {
    cell.text = std::string(1, cell.ch);
  } else {
    // A base character and its combining marks; a full array has no 0 to end it.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
      text::append_utf8(cell.text, raw.chars[i]);
    }
  }
  cell.bold = raw.attrs.bold != 0;
  cell.blink = raw.attrs.blink != 0;
  // The default flag can sit beside either colour type, so it is tested first.
  if (VTERM_COLOR_IS_DEFAULT_FG(&raw.fg)) {
    cell.foreground = -1;
  } else if (VTERM_COLOR_IS_INDEXED(&raw.fg)) {
    cell.foreground = raw.fg.indexed.idx;
  } else {
    cell.foreground = -2;
  }
  return cell;
}

std::string VtermScreen::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    text += cell(row, column).text;
  }
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int VtermScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

std::vector<std::string> rendered_rows(std::string_view bytes, int rows, int columns) {
  VtermScreen screen(rows, columns);
  screen.feed(bytes);
  std::vector<std::string> text;
  for (int row = 1; row <= rows; ++row) {
    text.push_back(screen.row_text(row));
  }
  return text;
}

}  // namespace vozodor::test_support
