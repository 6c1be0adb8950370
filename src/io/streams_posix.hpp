// The standard streams of a POSIX process: descriptors 0, 1 and 2.
#pragma once

#include "io/streams.hpp"

namespace vozodor::io {

class PosixStreams final : public Streams {
 public:
  // `closed`: the streams that were closed at the start and now hold the null device.
  explicit PosixStreams(ClosedStreams closed) : closed_(closed) {}
  std::optional<std::size_t> read_input(std::span<std::uint8_t> bytes) override;
  bool write_output(std::string_view bytes) override;
  void write_errors(std::string_view bytes) override;
  bool output_is_terminal() override;
  bool errors_are_terminal() override;

 private:
  ClosedStreams closed_;
};

}  // namespace vozodor::io
