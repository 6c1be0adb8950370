// Caret notation and cut echoes.
#include "io/text.hpp"

namespace vozodor::io {

void append_caret(std::string& out, unsigned char byte) {
  out.push_back('^');
  out.push_back(static_cast<char>(byte ^ 0x40));  // 27 gives "[", 127 gives "?"
}

std::string visible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      append_caret(shown, byte);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::string for_stream(std::string_view text, bool terminal) {
  return terminal ? visible(text) : std::string(text);
}

std::string cut(std::string_view text) {
  if (text.size() <= kLongestEcho) {
    return std::string(text);
  }
  return std::string(text.substr(0, kLongestEcho)) + "...";
}

}  // namespace vozodor::io
