// The standard streams of a Windows process: its three standard handles.
#pragma once

#include <string>

#include "io/streams.hpp"

namespace vozodor::io {

class WindowsStreams final : public Streams {
 public:
  // On a console, turns on its escape sequences for the output, as a terminal here obeys them.
  // `closed`: the streams that were missing at the start and now hold NUL.
  explicit WindowsStreams(ClosedStreams closed);
  // Puts the console's output mode back.
  ~WindowsStreams() override;
  WindowsStreams(const WindowsStreams&) = delete;
  WindowsStreams& operator=(const WindowsStreams&) = delete;

  std::optional<std::size_t> read_input(std::span<std::uint8_t> bytes) override;
  bool write_output(std::string_view bytes) override;
  void write_errors(std::string_view bytes) override;
  bool output_is_terminal() override;
  bool errors_are_terminal() override;

 private:
  // Reads the console line by line, as UTF-8 whatever its code page, until `bytes` is full or
  // the input ends.
  std::optional<std::size_t> read_console(void* input, std::span<std::uint8_t> bytes);

  ClosedStreams closed_;
  std::string typed_;          // what the console gave and `bytes` could not yet take
  bool at_line_start_ = true;  // the next console read begins a line
};

}  // namespace vozodor::io
