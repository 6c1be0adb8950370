// The integers: a whole number that int16 holds, in its setting's own range.
#include <algorithm>
#include <cstdint>

#include "ctl/kinds/shared.hpp"
#include "settings/settings.hpp"

namespace vozodor::ctl::kinds {

namespace {

std::string integer_range(const Field& f) {
  return std::to_string(f.range.least) + ".." + std::to_string(f.range.most);
}

// The one decimal form of an integer, which the display and the document reuse so that they agree.
// It gives the stored number even when that lies outside f.range.
std::string integer_exact(const Field& f, const record::ConfigRecord& r) {
  return std::to_string(r.integer(f.integer));
}

std::string integer_display(const Field& f, const record::ConfigRecord& r, const ShowSettings&) {
  return integer_exact(f, r);
}

// Checks only the form and the 16 bits, not the setting's range: with a range of 1..99, "250" is
// stored and left for integer_refused to judge, while "70000" fails in store_integer with kUsage.
std::optional<Problem> parse_integer(const Field& field, std::string_view value,
                                     record::ConfigRecord& record, std::optional<double>&) {
  const std::optional<long> n = whole_integer(value);
  if (!n) {
    return malformed(field, value, "an integer");
  }
  return store_integer(field, *n, std::string(value), record);
}

std::optional<std::string> integer_refused(const Field& f, const record::ConfigRecord& r,
                                           std::optional<double>, const std::string& named_as) {
  if (!settings::integer_accepted(f.range, r.integer(f.integer))) {
    return named_as + " is outside " + range_text(f);
  }
  return std::nullopt;
}

bool same_integer(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b) {
  return a.integer(f.integer) == b.integer(f.integer);
}

std::string integer_document(const Field& f, const record::ConfigRecord& r, Spacing,
                             text::Charset) {
  return integer_exact(f, r);
}

bool read_integer(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  // "-0" arrives as the real -0.0 (the document reader spells it so), and is the integer 0 all
  // the same.
  if (v.is_number_float() && v.get<double>() == 0.0) {
    read.record.set_integer(f.integer, 0);
    return true;
  }
  // The JSON type decides, not the value: 5.0 is a real and is turned down, though it is whole.
  if (!v.is_number_integer()) {
    fail(read, kUsage, std::string(f.key) + ": " + echoed_value(v) + " is not an integer");
    return false;
  }
  // Beyond what a long long holds is beyond 16 bits all the same.
  const long long n = v.is_number_unsigned()
                          ? static_cast<long long>(std::min<std::uint64_t>(
                                v.get<std::uint64_t>(), static_cast<std::uint64_t>(INT64_MAX)))
                          : static_cast<long long>(v.get<std::int64_t>());
  // A number cut to INT64_MAX above is still far over INT16_MAX, so store_integer refuses it and
  // the record stays as it was. The message is given the document's own number, not the cut one.
  if (std::optional<Problem> p = store_integer(f, n, echoed_value(v), read.record)) {
    read.problems.push_back(*p);
    return false;
  }
  return true;
}

// The editors' range, and what 16 bits hold.
void integer_limits(const Field& f, ListingEntry& entry) {
  entry.json["minimum"] = f.range.least;
  entry.json["maximum"] = f.range.most;
  entry.json["holds"] = {{"minimum", INT16_MIN}, {"maximum", INT16_MAX}};
}
void integer_schema(const Field&, ListingEntry& schema) {
  // The schema takes all that the field can hold, not just f.range, so that the document of a
  // record with an out-of-range number still matches it. The editors' range is integer_refused's
  // affair.
  schema.json = Json{{"type", "integer"}, {"minimum", INT16_MIN}, {"maximum", INT16_MAX}};
}

}  // namespace

// No text field here: read_integer stores straight into the record, where the text kinds leave
// theirs in read.text for later.
template <>
constinit const KindRules Descriptor<settings::Kind::kInteger>::rules{
    .type_name = "integer",
    .text_field = false,
    .in_code_page = false,
    .range = integer_range,
    .exact = integer_exact,
    .display = integer_display,
    .parse = parse_integer,
    .refused = integer_refused,
    .same = same_integer,
    .path_warning = no_warning,
    .document_value = integer_document,
    .read_document = read_integer,
    .limits = integer_limits,
    .schema = integer_schema,
};

}  // namespace vozodor::ctl::kinds
