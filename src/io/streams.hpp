// The standard streams as both front ends meet them, behind an interface so that a run can be
// driven in process: input to read, output whose every failure counts, and errors to tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/reason.hpp"

namespace vozodor::io {

// Which standard streams were closed when the program started.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool errors = false;
};

// Opens the null device on each of standard input, output and errors that is closed, so that no
// file the program opens later becomes one of them and receives its messages. Nothing when that
// cannot be done: the program then ends before it touches anything.
std::optional<ClosedStreams> open_missing_standard_streams();

class Streams : public Reasons {
 public:
  virtual ~Streams() = default;
  // Reads standard input until the span is full or the input ends; gives how many bytes came,
  // nothing on a failure.
  virtual std::optional<std::size_t> read_input(std::span<std::uint8_t> bytes) = 0;
  // Writes all bytes to standard output; false on a failure, whose reason `error()` gives.
  virtual bool write_output(std::string_view bytes) = 0;
  // Writes to standard errors; a failure there has nowhere to be told.
  virtual void write_errors(std::string_view bytes) = 0;
  virtual bool output_is_terminal() = 0;
  virtual bool errors_are_terminal() = 0;
};

}  // namespace vozodor::io
