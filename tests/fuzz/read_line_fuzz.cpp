// read_line and read_key on arbitrary bytes, with lines as a pipe gives them and as the console
// edits them itself (the first byte chooses): every read ends, lines hold no line end, no zero
// byte and no end mark; the end is reported only when the input is exhausted or an end mark (or
// where the console edits, the end key) stands at the start of a line, and once exhausted every
// read reports it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "support/scripted_terminal.hpp"

using vozodor::console::Console;
using vozodor::console::EndOfInput;
using vozodor::test_support::ScriptedTerminal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const unsigned choice = size > 0 ? data[0] : 0;
  ScriptedTerminal terminal(input, (choice & 1) != 0);
  vozodor::console::LineEditing editing;
  editing.on = (choice & 1) != 0;
  editing.echo = (choice & 2) != 0;
  editing.keys_end_lines = (choice & 4) != 0;
  editing.utf8 = (choice & 8) != 0;
  terminal.set_line_editing(editing);
  Console console(terminal);
  std::size_t reads = 0;
  try {
    for (;;) {
      // Alternate keys and lines by the input's own bytes, as a session does.
      if (terminal.input_left() % 3 == 0) {
        console.read_key();
      } else {
        const std::string line = console.read_line();
        if (line.find_first_of(std::string("\n\0\x1a", 3)) != std::string::npos ||
            (editing.on && line.find('\r') != std::string::npos)) {
          std::abort();
        }
      }
      if (++reads > size + 1) {
        std::abort();  // every read consumes at least one byte
      }
    }
  } catch (const EndOfInput&) {
  }
  const std::size_t consumed = size - terminal.input_left();
  const bool ended_early =
      consumed > 0 && (input[consumed - 1] == '\x1a' ||
                       (editing.on && input[consumed - 1] == static_cast<char>(editing.end)));
  if (terminal.input_left() != 0 && !ended_early) {
    std::abort();
  }
  if (terminal.input_left() != 0) {
    return 0;
  }
  try {
    console.read_line();
    std::abort();
  } catch (const EndOfInput&) {
  }
  return 0;
}
