// The weights: a real, stored in single precision, that gives points or takes them.
#include <bit>
#include <cstdint>

#include "ctl/kinds/shared.hpp"
#include "settings/settings.hpp"
#include "settings/values.hpp"

namespace vozodor::ctl::kinds {

namespace {

// Zero is one end of either range; the field's sign only picks the side on which the limit lies.
// The limit is narrowed to single precision first, so it is written as a stored weight would be.
std::string weight_range(const Field& field) {
  return field.sign == settings::Sign::kPositive
             ? "0.0.." + settings::format_real(static_cast<float>(settings::kWeightLimit))
             : settings::format_real(static_cast<float>(-settings::kWeightLimit)) + "..0.0";
}

// Goes from the stored bits and not from the float, so that two patterns that compare equal, such
// as 0.0 and -0.0, stay apart.
std::string weight_exact(const Field& f, const record::ConfigRecord& r) {
  return real_argument(r.real_bits(f.real));
}

// The editor's one decimal, and the exact value beside it where the two differ.
std::string weight_display(const Field& f, const record::ConfigRecord& r, const ShowSettings&) {
  const std::uint32_t bits = r.real_bits(f.real);
  std::string value = settings::format_real(std::bit_cast<float>(bits));
  // The note is added only where the two texts differ: an editor's form of 0.3 over an exact 0.26
  // would read "0.3 (stored 0.26)".
  if (real_argument(bits) != value) {
    value += " (stored " + real_argument(bits) + ")";
  }
  return value;
}

// Takes either "bits:" with hex digits or a decimal real. The range is not judged here: the caller
// gets the number in typed, and weight_refused tests it.
std::optional<Problem> parse_weight(const Field& field, std::string_view value,
                                    record::ConfigRecord& record, std::optional<double>& typed) {
  // substr cuts to what there is, so a value shorter than five characters simply fails to match
  // and needs no length test.
  if (value.substr(0, 5) == "bits:") {
    if (!store_bits(field, value.substr(5), record, typed)) {
      return malformed(field, value, "a real (bits: takes 8 hex digits)");
    }
    return std::nullopt;
  }
  if (!is_decimal_real(value)) {
    return malformed(field, value, "a real");
  }
  // typed keeps the double as it was read, before the narrowing below can round it.
  typed = settings::parse_real(value);
  // The editor's parser reads "-0.0" as 0.0; here it is the negative zero that get prints, so
  // that a value given back stores the bytes it was printed from.
  const float stored = *typed == 0.0 && value.front() == '-' ? -0.0f : static_cast<float>(*typed);
  record.set_real(field.real, stored);
  return std::nullopt;
}

std::optional<std::string> weight_refused(const Field& f, const record::ConfigRecord& r,
                                          std::optional<double> typed,
                                          const std::string& named_as) {
  // The typed number goes before the stored one because narrowing can hide an excess: 1000.00001
  // becomes 1000.0 in single precision and would pass a limit of 1000. Without a typed number the
  // stored weight is judged.
  const double d = typed.value_or(static_cast<double>(r.real(f.real)));
  if (!settings::weight_accepted(f.sign, d)) {
    return named_as + " is outside " + range_text(f);
  }
  return std::nullopt;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN is the same as itself,
// where == on floats would say the opposite of both.
bool same_weight(const Field& f, const record::ConfigRecord& a, const record::ConfigRecord& b) {
  return a.real_bits(f.real) == b.real_bits(f.real);
}

std::string weight_document(const Field& f, const record::ConfigRecord& r, Spacing sp,
                            text::Charset) {
  const std::uint32_t bits = r.real_bits(f.real);
  if (const std::optional<std::string> text = real_text(std::bit_cast<float>(bits))) {
    return *text;
  }
  return "{\"bits\"" + std::string(sp.colon) + "\"" + bits_text(bits) + "\"}";
}

// The way back from weight_document: a number, or an object whose one member is "bits". Like
// parse_weight it leaves the range to weight_refused.
bool read_weight(const Field& f, const DocumentValue& value, DocumentRead& read) {
  const nlohmann::json& v = value.json;
  if (v.is_number()) {
    // Integers count as numbers too, so 5 and 5.0 in a document store the same weight.
    const double d = v.get<double>();
    read.typed = d;
    read.record.set_real(f.real, static_cast<float>(d));
  } else if (v.is_object() && v.size() == 1 && v.contains("bits") && v.at("bits").is_string()) {
    if (!store_bits(f, v.at("bits").get<std::string>(), read.record, read.typed)) {
      fail(read, kUsage, std::string(f.key) + ": \"bits\" takes 8 hex digits");
      return false;
    }
  } else {
    // An object with a second member or with a "bits" that is no string also ends here, and is
    // reported as "object where a real belongs".
    fail(read, kUsage,
         std::string(f.key) + ": " + std::string(v.type_name()) + " where a real belongs");
    return false;
  }
  return true;
}

void weight_limits(const Field& f, ListingEntry& entry) {
  const bool positive = f.sign == settings::Sign::kPositive;
  entry.json["minimum"] = positive ? 0.0 : -settings::kWeightLimit;
  entry.json["maximum"] = positive ? settings::kWeightLimit : 0.0;
}
// A number, or its bits where it has no decimal form.
void weight_schema(const Field&, ListingEntry& schema) {
  // Has to stay in step with read_weight: the one member allowed here is the size() == 1 tested
  // there.
  Json bits{{"type", "object"},
            {"properties", {{"bits", {{"type", "string"}, {"pattern", "^[0-9a-fA-F]{8}$"}}}}},
            {"required", {"bits"}},
            {"additionalProperties", false}};
  schema.json = Json{{"oneOf", Json::array({{{"type", "number"}}, std::move(bits)})}};
}

}  // namespace

template <>
constinit const KindRules Descriptor<settings::Kind::kWeight>::rules{
    .type_name = "real",
    .text_field = false,
    .in_code_page = false,
    .range = weight_range,
    .exact = weight_exact,
    .display = weight_display,
    .parse = parse_weight,
    .refused = weight_refused,
    .same = same_weight,
    .path_warning = no_warning,
    .document_value = weight_document,
    .read_document = read_weight,
    .limits = weight_limits,
    .schema = weight_schema,
};

}  // namespace vozodor::ctl::kinds
