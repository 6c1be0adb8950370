// What the kinds' descriptors share: the reading of numbers and texts as the command line and
// the document give them, the refusals' words, the document's forms of a text and their schema,
// and the rules of the two paths. Only the descriptors in this folder include it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ctl/document_value.hpp"
#include "ctl/fields.hpp"

namespace vozodor::ctl::kinds {

// Each kind's descriptor, defined in the kind's own file of this folder as the specialization
// of its kind and declared here; fields.cpp gathers them in the order of settings::Kind, so that
// a kind without its file is a link error.
template <settings::Kind kind>
struct Descriptor {
  static const KindRules rules;
};
template <>
const KindRules Descriptor<settings::Kind::kInteger>::rules;
template <>
const KindRules Descriptor<settings::Kind::kWeight>::rules;
template <>
const KindRules Descriptor<settings::Kind::kUserFile>::rules;
template <>
const KindRules Descriptor<settings::Kind::kBulletin>::rules;
template <>
const KindRules Descriptor<settings::Kind::kColour>::rules;
template <>
const KindRules Descriptor<settings::Kind::kName>::rules;

using Json = nlohmann::ordered_json;

// A whole argument that is a decimal real as the editors read it, or a decimal integer.
bool is_decimal_real(std::string_view text);
std::optional<long> whole_integer(std::string_view text);

// A text as a message quotes it: in double quotes, its control bytes as they are, cut after
// io::kLongestEcho bytes.
std::string quoted(std::string_view text);
// "users_listed: "x" is not an integer", as a usage problem.
Problem malformed(const Field& field, std::string_view value, const std::string& what);
// ""name" is longer than 30 characters"
std::string longer_than(std::string_view text, std::size_t limit);

// The texts' judgement, whatever their kind: a terminator first, then the kind's own test.
template <typename KindTest>
std::optional<std::string> text_refused(const Field& f, const record::ConfigRecord& r,
                                        KindTest kind_test) {
  const StoredText t = read_text(r, f.text);
  if (!t.terminated) {
    return "has no terminator";
  }
  return kind_test(t.text);
}

bool same_text(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b);
std::optional<Problem> parse_text(const Field& field, std::string_view value,
                                  record::ConfigRecord& record, std::optional<double>& typed);
std::optional<Problem> store_integer(const Field& field, long long n, const std::string& given,
                                     record::ConfigRecord& record);
bool store_bits(const Field& field, std::string_view hex, record::ConfigRecord& record,
                std::optional<double>& typed);
std::optional<std::string> no_warning(io::PathProbe& probe, const std::string& path);

// The document's forms.
void fail(DocumentRead& read, int status, const std::string& message);
std::string text_value(const StoredText& t, bool as_colour, Spacing sp);
std::optional<StoredText> read_text_value(const Field& f, const nlohmann::json& v,
                                          DocumentRead& read);
bool keep_text(const Field& f, std::optional<StoredText> t, DocumentRead& read);
std::string text_exact(const Field& f, const record::ConfigRecord& r);
std::string text_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                          text::Charset charset);
bool read_text_document(const Field& f, const DocumentValue& value, DocumentRead& read);

// The listing's and the schema's forms of a text field.
Json hex_string(std::size_t bytes);
Json text_forms(const Field& f, Json as_string);
void text_limits(std::size_t longest, const Field& f, ListingEntry& entry);
void text_schema(const Field& f, ListingEntry& schema);

// The rules of both paths, which differ only in what a warning says of a new one.
std::string path_range(const Field& f);
std::string path_display(const Field& f, const record::ConfigRecord& r, const ShowSettings& how);
std::optional<std::string> path_refused(const Field& f, const record::ConfigRecord& r,
                                        std::optional<double> typed, const std::string& named_as);
void path_limits(const Field& f, ListingEntry& entry);

// The descriptor of a path, with what its warning says of a new one.
constexpr KindRules path_rules(std::optional<std::string> (*warning)(io::PathProbe& probe,
                                                                     const std::string& path)) {
  return {
      .type_name = "text",
      .text_field = true,
      .in_code_page = false,
      .range = path_range,
      .exact = text_exact,
      .display = path_display,
      .parse = parse_text,
      .refused = path_refused,
      .same = same_text,
      .path_warning = warning,
      .document_value = text_document,
      .read_document = read_text_document,
      .limits = path_limits,
      .schema = text_schema,
  };
}

}  // namespace vozodor::ctl::kinds
