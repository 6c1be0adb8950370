// read_line and read_key on arbitrary bytes: every read ends, lines hold no line end, no zero
// byte and no end mark; the end is reported only when the input is exhausted or an end mark
// stands at the start of a line, and once exhausted every read reports it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "support/scripted_terminal.hpp"

using vozodor::console::Console;
using vozodor::console::EndOfInput;
using vozodor::testing::ScriptedTerminal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  ScriptedTerminal terminal(input);
  Console console(terminal);
  std::size_t reads = 0;
  try {
    for (;;) {
      // Alternate keys and lines by the input's own bytes, as a session does.
      if (terminal.input_left() % 3 == 0) {
        console.read_key();
      } else {
        const std::string line = console.read_line();
        if (line.find_first_of(std::string("\n\0\x1a", 3)) != std::string::npos) {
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
  if (terminal.input_left() != 0 && (consumed == 0 || input[consumed - 1] != '\x1a')) {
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
