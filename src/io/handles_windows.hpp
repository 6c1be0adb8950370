// Windows handles: the one owner of a handle, and the whole reads and writes of one, for the
// file calls, the standard streams and the terminal alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vozodor::io {

// Owns one handle and closes it when it goes, so that every way out of a call closes it once.
// Built from what a Windows call gave: INVALID_HANDLE_VALUE (and null) owns nothing.
class Handle {
 public:
  Handle() = default;
  explicit Handle(void* handle);
  // Closes the handle it owns, leaving GetLastError as it was: a way out after a failure still
  // reads the failure's reason.
  ~Handle();
  Handle(Handle&& other) noexcept;
  // Closes the handle it owned, as the destructor does, and takes the other's.
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  // Tells whether it owns a handle.
  explicit operator bool() const { return handle_ != nullptr; }
  // Gives the handle it owns, which it keeps; null when it owns none.
  void* get() const { return handle_; }
  // Gives the handle up to a new owner (the C runtime, the process's standard handles), which
  // closes it from now on; null when it owned none.
  void* release();
  // Closes the handle now, where the order of the calls matters or the close's failure does;
  // false with the reason in GetLastError. Owns nothing afterwards, whatever the answer.
  bool close();

 private:
  void* handle_ = nullptr;
};

// Reads from the handle until the span is full or it ends (a pipe whose writer has gone ends
// too); gives how many bytes came, or nothing with the Windows error code in `code`.
std::optional<std::size_t> read_until_full(void* handle, std::span<std::uint8_t> bytes,
                                           unsigned long& code);

// Writes every byte, in pieces a console takes where the handle is a `console`'s; false with the
// Windows error code for GetLastError (ERROR_WRITE_FAULT where the handle takes nothing).
bool write_whole(void* handle, std::string_view bytes, bool console = false);

}  // namespace vozodor::io
