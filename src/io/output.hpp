// Standard output gathered and sent in large writes, with every failure kept: a program that
// printed into a full disk or a closed pipe must say so and end with a failure.
#pragma once

#include <string>
#include <string_view>

#include "io/streams.hpp"

namespace vozodor::io {

class Output {
 public:
  explicit Output(Streams& streams) : streams_(streams) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Appends bytes unchanged; sends them once enough are gathered.
  void write(std::string_view bytes);
  // Appends a fixed message with texts inserted through "%s".
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sends everything gathered; false when this or any earlier write failed.
  bool flush();
  // The reason of the first write that failed, 0 when none did.
  int error() const { return error_; }

 private:
  void send();

  Streams& streams_;
  std::string pending_;
  int error_ = 0;
};

}  // namespace vozodor::io
