// The scripted terminal that tests, fuzzers and benchmarks drive the program with.
#include "support/scripted_terminal.hpp"

#include "text/charset.hpp"

namespace vozodor::test_support {

void ScriptedTerminal::write(std::string_view bytes) {
  ++write_count_;
  if (keep_output_) {
    output_.append(bytes);
    shown_.append(bytes);
  }
}

std::optional<unsigned char> ScriptedTerminal::read_byte(console::ReadMode mode,
                                                         std::string_view output,
                                                         const console::ScreenRecord& screen) {
  if (!output.empty()) {
    write(output);
  }
  // Record each read that follows new output or a change of mode, with what was on screen.
  if (keep_output_ && (reads_.empty() || reads_.back().mode != mode ||
                       reads_.back().output_size != output_.size())) {
    reads_.push_back({mode, output_.size(), shown_.size(), std::string(screen.bytes())});
  }
  if (position_ >= input_.size()) {
    return std::nullopt;
  }
  const auto byte = static_cast<unsigned char>(input_[position_]);
  ++position_;
  if (keep_output_ && is_terminal_ && mode == console::ReadMode::kLine) {
    if (byte == '\n') {
      shown_.push_back('\n');
    } else {
      shown_.append(text::visible(std::string_view(&input_[position_ - 1], 1)));
    }
  }
  return byte;
}

}  // namespace vozodor::test_support
