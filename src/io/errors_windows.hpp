// The reasons of the Windows calls as the platform layer gives them: the system's error numbers
// where the front ends act on one, the Windows error code itself everywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vozodor::io {

// The reason for a Windows error code: ENOENT, EEXIST, EACCES, EWOULDBLOCK (a sharing or lock
// violation: another program holds the file), ENOSPC, EPIPE and the like, or the code kept.
int windows_reason(unsigned long code);

// The reason as a message ends, in the system's words for a kept code.
std::string describe_windows_reason(int reason);

// Reads from the handle until the span is full or it ends (a pipe whose writer has gone ends
// too); gives how many bytes came, or nothing with the Windows error code in `code`.
std::optional<std::size_t> read_until_full(void* handle, std::span<std::uint8_t> bytes,
                                           unsigned long& code);

// Writes every byte, in pieces a console takes where the handle is a `console`'s; false with the
// Windows error code for GetLastError (ERROR_WRITE_FAULT where the handle takes nothing).
bool write_whole(void* handle, std::string_view bytes, bool console = false);

}  // namespace vozodor::io
