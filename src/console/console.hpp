// The console primitives: buffered formatted output, the screen clear, key and line reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_record.hpp"
#include "console/terminal.hpp"

namespace vozodor::console {

// A line keeps at most this many bytes, far more than any editor takes; the rest of a longer
// line is read and dropped, so memory stays the same whatever is sent.
inline constexpr std::size_t kLongestLine = 64 * 1024;

// Tells whether the text is one select-graphic-rendition sequence: escape, "[", digits and
// semicolons, "m".
bool is_colour_sequence(std::string_view text);

// Thrown by the reads when standard input has nothing more to give; the run ends on it.
struct EndOfInput {};

class Console {
 public:
  explicit Console(Terminal& terminal);

  // Appends a fixed message; operator texts go in only through "%s".
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A text from outside (the record, a typed line, the command line) as it is to go in through
  // "%s": on a terminal its control bytes are shown, never obeyed; elsewhere it is unchanged.
  std::string for_output(std::string_view text) const;
  // A row colour as the colour page sends it: on a terminal a well-formed colour sequence goes
  // out as it is and anything else is shown like any text.
  std::string colour_for_output(std::string_view sequence) const;
  // Tells whether the output goes to a terminal.
  bool output_is_terminal() const { return output_is_terminal_; }
  // Appends bytes unchanged.
  void write(std::string_view bytes);
  // Appends the screen clear: "\e[2J", and "\e[H" on a terminal so the page starts top left.
  // On a terminal it also begins the screen that a resize or a resume draws again.
  void clear_screen();
  // Sends everything appended so far in one write.
  void flush();
  // Ends the output of the run: normal attributes on a terminal, then the last write.
  void finish();

  // Flushes, then gives the next key's code; throws EndOfInput when there is none. On a
  // terminal the screen since the last clear is drawn again after a resize or a resume. Where
  // the console edits lines, the LF or NUL behind a CR is part of that Enter, and so is the line
  // end behind a key from a client that sends one behind each key.
  unsigned char read_key();
  // Flushes, then reads one whole line without its line end; throws EndOfInput when input ends
  // before any character. Byte 26 ends the line where it stands, and the text ends at its first
  // zero byte. Where the terminal or a pipe gives whole lines, a carriage return is dropped and
  // the byte behind it taken as it is; on a terminal the screen since the last clear is drawn
  // again after a resume, not after a resize, and the line that the terminal echoed is part of
  // that screen from then on. Where the terminal leaves line editing to the console (a terminal
  // whose key mode the console holds, a door), the console echoes and edits the line itself: CR,
  // LF, CR LF and CR NUL each end it; DEL, ^H and the terminal's erase key erase a character, its
  // kill key (^U) the line, its word-erase key (^W) a word, its reprint key (^R) shows the line
  // again and its literal-next key (^V) takes the next byte as it is; its end key (^D) on an empty
  // line ends the input. The typed part is on the screen that a resize or a resume draws again.
  std::string read_line();

  // Takes standard input and output as a board caller's connection; false where the system
  // has no door mode. From then on the output is a terminal's.
  bool enter_door();

 private:
  // What a read drops before the byte it gives, where the console edits lines.
  enum class Skip {
    kNothing,
    kPairOfReturn,  // the LF or NUL that makes one Enter with the CR before it
    kLineEndOfKey,  // the line end that a client in line mode sends behind a key
  };

  void add_to_screen(std::string_view bytes);
  // Tells whether the byte is one that the last read's Enter or key leaves to drop.
  bool skips(unsigned char byte);
  std::string read_edited_line();
  // Shows typed bytes where the line is echoed.
  void echo(const LineEditing& editing, std::string_view shown);
  // Adds the echo since the last time to the screen that a resize or a resume draws again.
  void record_echo();
  // Erases the last character of the line, on the screen too.
  void erase_last(const LineEditing& editing, std::string& line);

  Terminal& terminal_;
  std::string pending_;
  // On a terminal: what the screen shows since the last screen clear, the lines that the
  // terminal echoed included; what a resize or a resume draws again. Empty on other output,
  // which is never drawn again.
  ScreenRecord screen_;
  bool output_is_terminal_;
  bool echoes_lines_;
  Skip skip_ = Skip::kNothing;
  // Where the echo that the screen record has yet to take begins in `pending_`; npos for none.
  std::size_t unrecorded_ = std::string::npos;
};

}  // namespace vozodor::console
