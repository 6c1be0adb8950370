// Gathered output and its first failure.
#include "io/output.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace vozodor::io {

namespace {
constexpr std::size_t kGathered = 64 * 1024;
}  // namespace

void Output::write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kGathered) {
    send();
  }
}

void Output::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (size > 0) {
    const std::size_t at = pending_.size();
    pending_.resize(at + static_cast<std::size_t>(size) + 1);
    std::vsnprintf(pending_.data() + at, static_cast<std::size_t>(size) + 1, format, again);
    pending_.pop_back();  // the terminator vsnprintf wrote
  }
  va_end(again);
  if (pending_.size() >= kGathered) {
    send();
  }
}

void Output::send() {
  // After a failure nothing more is sent: what follows would only be a torn rest.
  if (error_ == 0 && !pending_.empty() && !streams_.write_output(pending_)) {
    error_ = streams_.error() != 0 ? streams_.error() : EIO;
  }
  pending_.clear();
}

bool Output::flush() {
  send();
  return error_ == 0;
}

}  // namespace vozodor::io
