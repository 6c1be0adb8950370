// The reasons of the Windows calls as the platform layer gives them: the system's error numbers
// where the front ends act on one, the Windows error code itself everywhere else.
#pragma once

#include <string>

namespace vozodor::io {

// The reason for a Windows error code: ENOENT, EEXIST, EACCES, EWOULDBLOCK (a sharing or lock
// violation: another program holds the file), ENOSPC, EPIPE and the like, or the code kept.
int windows_reason(unsigned long code);

// The reason as a message ends, in the system's words for a kept code.
std::string describe_windows_reason(int reason);

}  // namespace vozodor::io
