// Standard streams in memory, for running the companion in process: input from a string,
// output and errors gathered, each stream a terminal or not as the test says.
#pragma once

#include <algorithm>
#include <cerrno>
#include <string>

#include "io/streams.hpp"

namespace vozodor::test_support {

class MemoryStreams final : public io::Streams {
 public:
  std::string input;
  std::string output;
  std::string errors;
  bool output_terminal = false;
  bool errors_terminal = false;
  int output_failure = 0;  // the reason every output write fails with, 0 for none

  std::optional<std::size_t> read_input(std::span<std::uint8_t> bytes) override {
    const std::size_t n = std::min(bytes.size(), input.size() - read_);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read_), n, bytes.begin());
    read_ += n;
    return n;
  }
  bool write_output(std::string_view bytes) override {
    if (output_failure != 0) {
      return fail(output_failure);
    }
    output.append(bytes);
    return true;
  }
  void write_errors(std::string_view bytes) override { errors.append(bytes); }
  bool output_is_terminal() override { return output_terminal; }
  bool errors_are_terminal() override { return errors_terminal; }

 private:
  std::size_t read_ = 0;
};

}  // namespace vozodor::test_support
