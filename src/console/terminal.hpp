// The platform edge of the console: bytes out, bytes in, and whether output is a terminal.
#pragma once

#include <optional>
#include <string_view>

#include "console/screen_record.hpp"

namespace vozodor::console {

enum class ReadMode {
  kKey,   // one key, without echo and without Enter
  kLine,  // a line, with the terminal's own echo and editing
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
};

}  // namespace vozodor::console
