// The real terminal: standard input and output, their modes, and the ending signals.
#pragma once

#include <array>
#include <cstddef>

#include "console/terminal.hpp"

namespace vozodor::console {

class PosixTerminal final : public Terminal {
 public:
  // Saves the terminal mode and installs the signal handlers that give it back.
  PosixTerminal();
  // Puts the saved mode back.
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void write(std::string_view bytes) override;
  std::optional<unsigned char> read_byte(ReadMode mode, std::string_view output) override;
  bool output_is_terminal() const override { return output_is_terminal_; }

 private:
  bool fill(ReadMode mode, std::string_view output);

  bool input_is_terminal_;
  bool output_is_terminal_;
  std::array<unsigned char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace vozodor::console
