// The texts the Windows calls take: UTF-16. Inside, the programs carry their arguments and paths
// as UTF-8, as on a UTF-8 Linux terminal; these conversions are the one place where the two
// meet, and where a path is turned into the form that any length of path can be opened by.
#pragma once

#include <string>
#include <string_view>

namespace vozodor::io {

// Gives the UTF-16 text of `text`: read as UTF-8 when it is UTF-8, else as bytes of the
// system's OEM code page, that of the DOS programs whose records hold such bytes; everything the
// programs take from the command line and the console is UTF-8.
std::wstring to_wide(std::string_view text);

// Gives the UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view text);

// Reads up to `units` UTF-16 units from a console, never half of a pair, and gives them as
// UTF-8 in `utf8`, so that what is typed arrives as on a UTF-8 terminal whatever the console's
// code page; false with the reason in GetLastError, as ReadConsoleW fails.
bool read_console_utf8(void* console, std::size_t units, std::string& utf8);

// Writes to a console: UTF-8 as its characters, whatever the console's code page, and each byte
// that is no part of a UTF-8 character as its character in the console's code page (in the
// system's DOS code page where the console's is UTF-8); a byte that the code page makes a C1
// control is shown in caret notation, never obeyed. False with the reason in GetLastError.
bool write_console(void* console, std::string_view bytes);

// Gives the path as the wide file calls are to take it, judged by what it names:
// - `\\?\...` is taken as typed, as Windows takes it (no folder or dot is resolved);
// - everything else is made full (the current folder and drive, "." and "..", "/" as "\",
//   and the rule of every Windows program that a name's trailing dots and spaces are dropped:
//   "zuno.cfg." and "zuno.cfg " name zuno.cfg), then written in the `\\?\` form, which holds
//   any length, so that no path is refused for being longer than 260 characters;
// - a device (NUL, CON, COM1, `\\.\NUL`, `\\.\C:`) stays the device's name `\\.\NAME`, and a
//   file reached through `\\.\` (`\\.\C:\bbs\zuno.cfg`) is the file, in the `\\?\` form.
std::wstring native_path(const std::string& path);
std::wstring native_path(const std::wstring& path);

// Tells whether a path that `native_path` gave names a device rather than a file or a folder:
// one name behind `\\.\` or `\\?\`, with no folder in it.
bool names_device(const std::wstring& native);

}  // namespace vozodor::io
