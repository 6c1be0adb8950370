// The platform edge of the console: bytes out, bytes in, and whether output is a terminal.
#pragma once

#include <optional>
#include <string_view>

#include "console/screen_record.hpp"

namespace vozodor::console {

enum class ReadMode {
  kKey,         // one key, without echo and without Enter
  kLine,        // a line, with the terminal's own echo and editing
  kEditedLine,  // a line typed in key mode, that the console echoes and edits itself
};

// How the console edits the lines typed at a terminal that leaves it to the console: the keys
// that edit, as the terminal's own settings name them (-1 for a key that is switched off), and
// what is shown.
struct LineEditing {
  bool on = false;          // line reads give the bytes as typed, and the console edits them
  bool echo = false;        // what is typed is shown
  bool utf8 = false;        // a character erased is a whole UTF-8 character
  int erase = 0x7F;         // erases a character, as DEL and ^H always do
  int kill = 0x15;          // ^U: erases the line
  int word_erase = 0x17;    // ^W: erases a word
  int end = 0x04;           // ^D: on an empty line ends the input
  int reprint = 0x12;       // ^R: shows the line again
  int literal_next = 0x16;  // ^V: the next byte is taken as it is
  // The other end sends a line end behind each key, as a telnet client in line mode does; the
  // line end that directly follows a key is part of that key.
  bool keys_end_lines = false;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes all bytes to standard output in as few writes as the system allows.
  virtual void write(std::string_view bytes) = 0;
  // Writes `output` (nothing when empty), then reads the next byte of standard input; gives
  // nothing at the end of input or on a read error. A key read takes key mode before the output
  // goes out, so a key pressed as soon as the prompt shows is already read as a key.
  // `screen` holds what the screen shows once the output is out, from its last clear on. On a
  // terminal it is drawn again for the terminal's size, in one write, after a resize during a
  // key read and after a resume during any read; other output never gets it.
  virtual std::optional<unsigned char> read_byte(ReadMode mode, std::string_view output,
                                                 const ScreenRecord& screen) = 0;
  // Tells whether standard output is a terminal.
  virtual bool output_is_terminal() const = 0;
  // Tells whether a line typed at a line read is echoed on the screen, as a terminal's own
  // line editing does.
  virtual bool echoes_lines() const { return output_is_terminal(); }
  // How lines are edited; off where the terminal edits them itself, and on other input.
  virtual LineEditing line_editing() const { return {}; }
  // Tells whether bytes already read wait to be given, so that a read gives one at once.
  virtual bool has_buffered() const { return false; }
  // Takes the caller's connection on standard input and output as a board's door: a telnet
  // stream, its commands taken out and answered, output line feeds sent as CR LF. False where
  // the system has no door mode.
  virtual bool enter_door() { return false; }
};

}  // namespace vozodor::console
