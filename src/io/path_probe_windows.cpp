// The test opens of the path editors. They deny other programs nothing.
#include "io/path_probe_windows.hpp"

#include <windows.h>

#include "io/handles_windows.hpp"
#include "io/wide_windows.hpp"

namespace vozodor::io {

namespace {

bool opens(const std::string& path, DWORD access, DWORD disposition) {
  const Handle h(CreateFileW(native_path(path).c_str(), access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(h);
}

}  // namespace

bool WindowsPathProbe::can_open_for_reading(const std::string& path) {
  return opens(path, GENERIC_READ, OPEN_EXISTING);
}

bool WindowsPathProbe::create_empty(const std::string& path) {
  // CREATE_NEW: a file that exists but could not be read is never emptied.
  return opens(path, GENERIC_WRITE, CREATE_NEW);
}

bool WindowsPathProbe::exists(const std::string& path) {
  return GetFileAttributesW(native_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace vozodor::io
