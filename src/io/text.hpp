// Text from outside (the record, a document, a typed line, a file name) made safe for the
// stream it goes to: a terminal is shown its control bytes, never sent them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vozodor::io {

// The text as it may go to a stream: in caret notation on a terminal (text::visible, the one
// rule for both front ends), unchanged elsewhere.
std::string for_stream(std::string_view text, bool terminal);

// Values echoed in messages keep this many bytes, then an ellipsis.
inline constexpr std::size_t kLongestEcho = 60;

// The text cut after `kLongestEcho` bytes with "..." added; shorter texts stay as they are.
std::string cut(std::string_view text);

}  // namespace vozodor::io
