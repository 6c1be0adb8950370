// The tables of the upper halves of the code pages and the conversions to and from UTF-8.
#include "text/charset.hpp"

#include <cstdint>

#include "text/locale.hpp"

namespace vozodor::text {

namespace {

using UpperHalf = std::array<char16_t, 128>;

// The characters of bytes 128 to 255; bytes 0 to 127 are ASCII in every code page.
constexpr UpperHalf kCp437{{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
}};

// An entry's index is its byte minus 0x80, so the order of the entries must not change. Byte 0x9B
// is index 27 and gives U+00F8 here, but U+00A2 in kCp437.
constexpr UpperHalf kCp850{{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
}};

// Null stands for both raw and Latin-1, so a caller must test the pointer before it indexes the
// table.
const UpperHalf* upper_half(Charset charset) {
  switch (charset) {
    case Charset::kCp437:
      return &kCp437;
    case Charset::kCp850:
      return &kCp850;
    case Charset::kRaw:
    case Charset::kLatin1:
      break;
  }
  return nullptr;  // the byte's value is its character
}

// Reads the character at `i` and moves `i` behind it; nothing, with `i` unchanged, when the
// bytes there are no well-formed UTF-8.
std::optional<char32_t> next_character(std::string_view text, std::size_t& i) {
  // The first byte is read without a bounds check: `i` must be below the size, which the loops of
  // visible, encode and is_utf8 ensure.
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t more = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  }
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so the range starts at 0xC2. That is
  // why the overlong check further down needs no case for two bytes.
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
    c = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    c = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    c = b & 0x07u;
  } else {
    return std::nullopt;
  }
  // `i + more` is the index of the sequence's last byte. For E2 82 at the end of a text, `i` = 0
  // and `more` = 2 reach the size 2, so the cut-off character is refused before a read past the
  // end.
  if (i + more >= text.size()) {
    return std::nullopt;
  }
  for (std::size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0u) != 0x80u) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (next & 0x3Fu);
  }
  // The right bit patterns can still carry a forbidden value: E0 80 80 gives 0, which is overlong,
  // ED A0 80 gives the surrogate U+D800, and F4 90 80 80 gives 0x110000, beyond Unicode.
  if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  i += more + 1;
  return c;
}

// The byte of a character in the code page, if it has one.
std::optional<unsigned char> byte_of(Charset charset, char32_t c) {
  if (c < 0x80) {
    return static_cast<unsigned char>(c);
  }
  const UpperHalf* half = upper_half(charset);
  if (half == nullptr) {
    return c < 0x100 ? std::optional<unsigned char>(static_cast<unsigned char>(c)) : std::nullopt;
  }
  // The tables map bytes to characters, so the way back is a search: U+00E9 is found at index 2 of
  // kCp437 and gives byte 0x82.
  for (std::size_t i = 0; i < half->size(); ++i) {
    if ((*half)[i] == c) {
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return std::nullopt;
}

}  // namespace

// The value is not checked, so the caller must pass a valid code point. U+00E9 takes the two-byte
// branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The match is exact, case included: "CP437" gives nothing.
std::optional<Charset> charset_named(std::string_view name) {
  for (const CharsetName& c : kCharsets) {
    if (c.name == name) {
      return c.charset;
    }
  }
  return std::nullopt;
}

const CharsetName& charset_entry(Charset charset) {
  for (const CharsetName& c : kCharsets) {
    if (c.charset == charset) {
      return c;
    }
  }
  // Reached only for a value without a row; the raw row keeps the returned reference valid.
  return kCharsets.front();
}

std::string charset_choices() {
  std::string list;
  for (std::size_t i = 0; i < kCharsets.size(); ++i) {
    if (i > 0) {
      list += i + 1 == kCharsets.size() ? " or " : ", ";
    }
    list += kCharsets[i].name;
  }
  return list;
}

std::string lacking_character(std::string_view code_page) {
  return "has a character that " + std::string(code_page) + " lacks";
}

CharsetRequest charset_request(const std::optional<std::string>& option,
                               const std::optional<std::string>& variable) {
  CharsetRequest request;
  // An option that is given but empty still wins over the variable and ends with no charset,
  // whereas an empty variable counts as unset.
  if (option) {
    request.name = *option;
    request.from_option = true;
  } else if (variable && !variable->empty()) {
    request.name = *variable;
  } else {
    request.name = std::string(kCharsets.front().name);
  }
  // An unknown name is not replaced by raw: `charset` stays empty and `name` keeps what was asked
  // for, so the caller can tell and report it.
  request.charset = charset_named(request.name);
  return request;
}

Charset charset_in_effect(Charset asked, bool (*locale_is_utf8)()) {
  // The order of the tests matters: raw never triggers the locale call, and the pointer is tested
  // before it is called.
  return asked != Charset::kRaw && locale_is_utf8 != nullptr && locale_is_utf8() ? asked
                                                                                 : Charset::kRaw;
}

char32_t character_of(Charset charset, unsigned char byte) {
  const UpperHalf* half = upper_half(charset);
  // Without the test for 0x80, an ASCII byte would wrap the unsigned subtraction into an index far
  // outside the table.
  return half != nullptr && byte >= 0x80 ? (*half)[byte - 0x80u] : byte;
}

std::string decode(Charset charset, std::string_view bytes) {
  if (charset == Charset::kRaw) {
    return std::string(bytes);
  }
  std::string out;
  // Only an estimate: a byte such as 0xB0 in code page 437 becomes U+2591, three bytes in UTF-8,
  // and the string then grows by itself.
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) {
    append_utf8(out, character_of(charset, static_cast<unsigned char>(b)));
  }
  return out;
}

void append_caret(std::string& out, unsigned char byte) {
  out.push_back('^');
  out.push_back(static_cast<char>(byte ^ 0x40));  // 27 gives "[", 127 gives "?"
}

std::string visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto append_c1 = [&](char32_t c) {
    out += "M-";
    // Subtracting 0x80 turns a C1 control into the C0 control with the same low bits: 0x9B becomes
    // 0x1B and is shown as "M-^[".
    append_caret(out, static_cast<unsigned char>(c - 0x80));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        append_caret(out, byte);
      } else {
        out.push_back(text[i]);
      }
      ++i;
      continue;
    }
    // A copy, because `i` must still mark the start of the character for substr. A failed read
    // leaves `next` equal to `i`, so the branches without a character must advance it themselves
    // or the loop would never end.
    std::size_t next = i;
    const std::optional<char32_t> c = next_character(text, next);
    if (c && *c >= 0x80 && *c < 0xA0) {
      append_c1(*c);
    } else if (c) {
      out.append(text.substr(i, next - i));
    } else if (byte < 0xA0 && !terminal_shows_bytes_in_code_page()) {
      append_c1(byte);
      next = i + 1;
    } else {
      out.push_back(text[i]);
      // Only one byte is skipped, so what follows a broken sequence is examined afresh: in E2 1B
      // the E2 is copied and the 1B still becomes "^[".
      next = i + 1;
    }
    i = next;
  }
  return out;
}

std::string decode_visible(Charset charset, std::string_view bytes) {
  // Decoding must come first: byte 0x9B of code page 437 is the character U+00A2, but visible
  // would take the undecoded byte for a stray C1 control.
  return visible(decode(charset, bytes));
}

std::string name_for_stream(Charset charset, std::string_view bytes, bool on_terminal) {
  return on_terminal ? decode_visible(charset, bytes) : decode(charset, bytes);
}

std::optional<std::string> encode(Charset charset, std::string_view utf8) {
  if (charset == Charset::kRaw) {
    return std::string(utf8);
  }
  std::string out;
  // Enough for the whole result, as each character takes at least one byte of UTF-8 and gives
  // exactly one byte.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> c = next_character(utf8, i);
    // One bad character refuses the whole text, and the part already converted is dropped. An
    // empty text gives an empty string, not nothing.
    if (!c) {
      return std::nullopt;
    }
    const std::optional<unsigned char> byte = byte_of(charset, *c);
    if (!byte) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A successful read moves `i` forward, which is what ends the loop; an empty text counts as
    // valid.
    if (!next_character(bytes, i)) {
      return false;
    }
  }
  return true;
}

}  // namespace vozodor::text
