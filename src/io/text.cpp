// Caret notation and cut echoes.
#include "io/text.hpp"

#include "text/charset.hpp"

namespace vozodor::io {

// Prepares text for streams and messages, always as a new string: 60 bytes pass through cut
// unchanged, 61 come out as 63.
std::string for_stream(std::string_view text, bool terminal) {
  return terminal ? text::visible(text) : std::string(text);
}

std::string cut(std::string_view text) {
  if (text.size() <= kLongestEcho) {
    return std::string(text);
  }
  return std::string(text.substr(0, kLongestEcho)) + "...";
}

}  // namespace vozodor::io
