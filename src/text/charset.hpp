// The code pages of the excluded names: their names, their tables, and the conversions between
// a code page's bytes and UTF-8. Paths and colours are never converted. Both front ends read
// this one module, which needs nothing but the standard library; the caret notation that makes
// outside text safe on a terminal is here too, and io/text.hpp hands it on.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vozodor::text {

enum class Charset {
  kRaw,     // no conversion: the bytes as they are
  kCp437,   // DOS code page 437
  kCp850,   // DOS code page 850
  kLatin1,  // ISO 8859-1, whose characters are the bytes' own values
};

struct CharsetName {
  std::string_view name;  // as the option, the variable and the document spell it
  Charset charset;
  const char* title;  // how the editor's messages call it
  const char* about;  // one line for the list of charsets
};

inline constexpr std::array<CharsetName, 4> kCharsets{{
    {"raw", Charset::kRaw, "raw", "the bytes as they are, the default"},
    {"cp437", Charset::kCp437, "code page 437", "DOS code page 437, most boards"},
    {"cp850", Charset::kCp850, "code page 850", "DOS code page 850, Western Europe"},
    {"latin1", Charset::kLatin1, "Latin-1", "ISO 8859-1"},
}};

// The environment variable that names the charset when the option does not.
inline constexpr const char* kCharsetVariable = "VOZODOR_CHARSET";

// The charset asked for, and where its name came from.
struct CharsetRequest {
  std::string name;                // "raw" when neither the option nor the variable names one
  bool from_option = false;        // the command line named it
  std::optional<Charset> charset;  // nothing when the name is no charset's
};

// Gives the charset of a name, nothing for an unknown one.
std::optional<Charset> charset_named(std::string_view name);
// Gives the row of kCharsets that holds the charset.
const CharsetName& charset_entry(Charset charset);
// "raw, cp437, cp850 or latin1", for the messages.
std::string charset_choices();
// What a refusal says of a text that the code page cannot hold: "has a character that cp437
// lacks", with the code page as the message names it (its name, or its title on a screen).
std::string lacking_character(std::string_view code_page);

// Gives the request of the option when it is given, else of the variable when it is set and not
// empty, else of raw.
CharsetRequest charset_request(const std::optional<std::string>& option,
                               const std::optional<std::string>& variable);

// Gives the code page in effect where names are typed, given as arguments and printed: the one
// asked for where the locale is UTF-8 (`locale_is_utf8`, which may be missing), raw elsewhere.
// The locale is asked only for a code page, so that a run without one spends nothing on it.
Charset charset_in_effect(Charset asked, bool (*locale_is_utf8)());

// Gives the Unicode character of a byte in a code page; raw counts as Latin-1 here.
char32_t character_of(Charset charset, unsigned char byte);

// Gives the bytes as the code page's characters in UTF-8; raw gives them unchanged.
std::string decode(Charset charset, std::string_view bytes);

// Gives outside text as a terminal is to show it, so that it never reaches the terminal as a
// control sequence: each control character in caret notation, the C0 controls and DEL as "^["
// and "^?", the C1 controls as "M-^[" (as cat -v shows the byte 155), whether a C1 control comes
// as a UTF-8 character U+0080 to U+009F or as a byte 0x80 to 0x9F that is no part of a UTF-8
// character; such a byte stays as it is where the terminal shows it as a character of its code
// page (text/locale.hpp: the Windows console). Everything else stays as it is. Both front ends
// show outside text through it.
std::string visible(std::string_view text);
// Appends a C0 control or DEL in caret notation: "^[" for 27, "^?" for 127.
void append_caret(std::string& out, unsigned char byte);

// Gives the text as a terminal is to show it: decoded, then visible.
std::string decode_visible(Charset charset, std::string_view bytes);

// Gives a name's bytes as they may go to a stream: for a terminal decode_visible, else decode.
std::string name_for_stream(Charset charset, std::string_view bytes, bool on_terminal);

// Gives the code page's bytes of a UTF-8 text; nothing when the text is not UTF-8 or holds a
// character that the code page lacks. Raw gives the text unchanged, whatever it holds.
std::optional<std::string> encode(Charset charset, std::string_view utf8);

// Tells whether the bytes are valid UTF-8: no overlong forms, no surrogates, nothing beyond
// U+10FFFF.
bool is_utf8(std::string_view bytes);

// Appends the character in UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace vozodor::text
