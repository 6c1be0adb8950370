// The console primitives: buffered formatted output, the screen clear, key and line reads.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal.hpp"

namespace vozodor::console {

// Thrown by the reads when standard input has nothing more to give; the run ends on it.
struct EndOfInput {};

class Console {
 public:
  explicit Console(Terminal& terminal);

  // Appends a fixed message; operator texts go in only through "%s".
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends bytes unchanged.
  void write(std::string_view bytes);
  // Appends the screen clear: "\e[2J", and "\e[H" on a terminal so the page starts top left.
  void clear_screen();
  // Sends everything appended so far in one write.
  void flush();
  // Ends the output of the run: normal attributes on a terminal, then the last write.
  void finish();

  // Flushes, then gives the next key's code; throws EndOfInput when there is none.
  unsigned char read_key();
  // Flushes, then reads one whole line without its line end; throws EndOfInput when input ends
  // before any character. A carriage return is dropped and the byte behind it taken as it is;
  // byte 26 ends the line where it stands. The text ends at its first zero byte.
  std::string read_line();

  bool output_is_terminal() const { return output_is_terminal_; }

 private:
  Terminal& terminal_;
  std::string pending_;
  bool output_is_terminal_;
};

}  // namespace vozodor::console
