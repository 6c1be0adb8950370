// The excluded names: a user name in the board's code page, which --charset converts.
#include "ctl/kinds/shared.hpp"
#include "settings/settings.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl::kinds {

namespace {

std::string name_range(const Field&) {
  return "at most " + std::to_string(settings::kLongestName) + " characters";
}

std::string name_display(const Field& f, const record::ConfigRecord& r, const ShowSettings& how) {
  return text::name_for_stream(how.names, read_text(r, f.text).text, how.terminal);
}

std::optional<std::string> name_refused(const Field& f, const record::ConfigRecord& r,
                                        std::optional<double>, const std::string&) {
  return text_refused(f, r, [](const std::string& name) -> std::optional<std::string> {
    if (!settings::name_accepted(name)) {
      return longer_than(name, settings::kLongestName);
    }
    return std::nullopt;
  });
}

// In a code page, its characters, which every byte has: always a string unless it is
// unterminated.
std::string name_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                          text::Charset charset) {
  // Decoding has to come before text_value, which tests for UTF-8: a lone byte E9 is not valid
  // UTF-8 and would go out as hex, but once decoded it is a character in a plain string. With kRaw
  // the bytes go as they are.
  StoredText t = read_text(r, f.text);
  if (charset != text::Charset::kRaw) {
    t.text = text::decode(charset, t.text);
  }
  return text_value(t, false, sp);
}

void name_limits(const Field& f, ListingEntry& entry) {
  // Two limits are listed: the longest name the editors accept, and the width of the field in
  // bytes.
  text_limits(settings::kLongestName, f, entry);
}

}  // namespace

// With in_code_page set, read_text_value encodes a document's text back into the code page, the
// reverse of name_document, but takes hex as it stands. text_exact converts nothing and gives the
// stored bytes.
template <>
constinit const KindRules Descriptor<settings::Kind::kName>::rules{
    .type_name = "text",
    .text_field = true,
    .in_code_page = true,
    .range = name_range,
    .exact = text_exact,
    .display = name_display,
    .parse = parse_text,
    .refused = name_refused,
    .same = same_text,
    .path_warning = no_warning,
    .document_value = name_document,
    .read_document = read_text_document,
    .limits = name_limits,
    .schema = text_schema,
};

}  // namespace vozodor::ctl::kinds
