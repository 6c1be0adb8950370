// A terminal made of a script: input bytes in, every written byte captured.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/terminal.hpp"

namespace vozodor::test_support {

class ScriptedTerminal final : public console::Terminal {
 public:
  explicit ScriptedTerminal(std::string input, bool is_terminal = false)
      : input_(std::move(input)), is_terminal_(is_terminal) {}

  void write(std::string_view bytes) override;
  std::optional<unsigned char> read_byte(console::ReadMode mode, std::string_view output,
                                         const console::ScreenRecord& screen) override;
  bool output_is_terminal() const override { return is_terminal_; }
  console::LineEditing line_editing() const override { return editing_; }
  // Has the console edit the lines, as on a terminal whose key mode it holds.
  void set_line_editing(const console::LineEditing& editing) { editing_ = editing; }

  // With keep_output off only the counts are kept, for very long sessions.
  void set_keep_output(bool keep) { keep_output_ = keep; }

  const std::string& output() const { return output_; }
  // What a terminal would show: the output, and on a terminal the echo of every byte read in
  // line mode, a control byte but the line feed in caret notation.
  const std::string& shown() const { return shown_; }
  std::size_t write_count() const { return write_count_; }
  std::size_t input_left() const { return input_.size() - position_; }
  // How much output had been written and shown when each read began, in which mode, and the
  // screen that a resize or a resume would have drawn again, without its clear.
  struct Read {
    console::ReadMode mode;
    std::size_t output_size;
    std::size_t shown_size;
    std::string screen;
  };
  const std::vector<Read>& reads() const { return reads_; }

 private:
  std::string input_;
  std::size_t position_ = 0;
  bool is_terminal_;
  console::LineEditing editing_;
  bool keep_output_ = true;
  std::string output_;
  std::string shown_;
  std::size_t write_count_ = 0;
  std::vector<Read> reads_;
};

}  // namespace vozodor::test_support
