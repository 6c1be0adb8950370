// UTF-16 documents read as their UTF-8.
#include "ctl/document_text.hpp"

#include "text/charset.hpp"

namespace vozodor::ctl {

namespace {

// The UTF-8 of UTF-16 units in the given byte order; nothing at a lone surrogate or an odd byte
// at the end, with the offset of its unit in `at`.
std::optional<std::string> from_utf16(std::string_view units, bool big_endian, std::size_t& at) {
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(units[i]);
    const auto second = static_cast<unsigned char>(units[i + 1]);
    return static_cast<char32_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  std::string utf8;
  utf8.reserve(units.size());
  for (at = 0; at + 1 < units.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      const char32_t low = at + 3 < units.size() ? unit(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        return std::nullopt;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    text::append_utf8(utf8, c);
  }
  if (at < units.size()) {
    return std::nullopt;
  }
  return utf8;
}

}  // namespace

DocumentText document_text(std::string_view bytes) {
  DocumentText document;
  const bool little = bytes.starts_with("\xff\xfe");
  const bool big = bytes.starts_with("\xfe\xff");
  if (little || big) {
    std::size_t at = 0;
    std::optional<std::string> utf8 = from_utf16(bytes.substr(2), big, at);
    if (!utf8) {
      document.why = "byte " + std::to_string(at + 3) + ": no UTF-16 character (" +
                     (little ? "little" : "big") +
                     "-endian, as its byte order mark says), but half of one";
      return document;
    }
    document.utf8 = std::move(*utf8);
    return document;
  }
  // Zero bytes every other byte from the start: a document of ASCII characters in UTF-16.
  if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) {
    document.why = std::string("the document is UTF-16 (") + (bytes[1] == '\0' ? "little" : "big") +
                   "-endian) without a byte order mark; write it in UTF-8, or in UTF-16 with its "
                   "mark";
    return document;
  }
  document.utf8 = std::string(bytes);
  return document;
}

}  // namespace vozodor::ctl
