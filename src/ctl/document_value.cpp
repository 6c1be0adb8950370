// The JSON forms of texts that the document and the kinds share.
#include "ctl/document_value.hpp"

#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {

std::string json_string(std::string_view text) {
  if (!text::is_utf8(text)) {
    return nlohmann::json(std::string(text)).dump();  // which says why it is no JSON string
  }
  // As the library writes a valid string: its short escapes, \u00xx for the other controls,
  // every other character as it is.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b != '"' && b != '\\') {
      continue;
    }
    quoted.append(text, plain, i - plain);
    plain = i + 1;
    switch (b) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        quoted += "\\u00";
        quoted.push_back(kHex[b >> 4]);
        quoted.push_back(kHex[b & 15]);
      }
    }
  }
  quoted.append(text, plain, text.size() - plain);
  quoted.push_back('"');
  return quoted;
}
std::string echoed(std::string_view text) { return json_string(io::cut(text)); }
std::string echoed_value(const nlohmann::json& value) { return io::cut(value.dump()); }

}  // namespace vozodor::ctl
