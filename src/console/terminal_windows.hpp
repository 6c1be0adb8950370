// The real terminal on Windows: the console's modes, reads and writes on the standard handles,
// and the console control handler that gives the modes back before the program ends.
#pragma once

#include <array>
#include <cstddef>

#include "console/terminal.hpp"

namespace vozodor::console {

class WindowsTerminal final : public Terminal {
 public:
  // Saves the console's modes, turns on the escape sequences of the output, and installs the
  // control handler that gives the modes back.
  WindowsTerminal();
  // Puts the saved modes back.
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  void write(std::string_view bytes) override;
  // The console keeps what it shows through a resize, and Windows has no suspend: `screen` is
  // never needed.
  std::optional<unsigned char> read_byte(ReadMode mode, std::string_view output,
                                         const ScreenRecord& screen) override;
  bool output_is_terminal() const override { return output_is_terminal_; }

 private:
  bool fill(ReadMode mode, std::string_view output);

  bool input_is_console_;
  bool output_is_terminal_;
  std::array<unsigned char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace vozodor::console
