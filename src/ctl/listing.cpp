// The listing of the keys and the JSON Schema of the document, from the companion's fields, the
// settings table, the palette and the code pages.
#include "ctl/listing.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "colour/palette.hpp"
#include "ctl/fields.hpp"
#include "settings/settings.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "zuno-config";
constexpr int kVersion = 1;
constexpr const char* kDraft = "https://json-schema.org/draft/2020-12/schema";

std::string member_of(const Field& f) { return std::string(f.member()); }

// What a key is about, in the words of the editor's pages.
std::string about(const Field& f) {
  if (f.is_general()) {
    std::string_view label = f.general->label;
    label.remove_prefix(label.find(") ") + 2);
    label.remove_suffix(label.size() - label.rfind(':'));
    return std::string(label);
  }
  if (f.kind == settings::Kind::kColour) {
    return std::string("The colour of the ") +
           settings::kColourRows[static_cast<std::size_t>(f.slot - 1)].label + " row";
  }
  return "Excluded user name " + std::to_string(f.entry);
}

// The hex digits of bytes, at most `bytes` of them.
Json hex_string(std::size_t bytes) {
  return Json{{"type", "string"}, {"pattern", "^([0-9a-fA-F]{2})*$"}, {"maxLength", 2 * bytes}};
}

// A text field's forms: a string, or an object with its text or hex and whether it is
// unterminated.
Json text_forms(const Field& f, Json as_string) {
  Json object{{"type", "object"},
              {"properties",
               {{"text", {{"type", "string"}, {"maxLength", f.text.width}}},
                {"hex", hex_string(f.text.width)},
                {"unterminated", {{"type", "boolean"}}}}},
              {"oneOf", Json::array({{{"required", {"text"}}}, {{"required", {"hex"}}}})},
              {"additionalProperties", false}};
  return Json{{"oneOf", Json::array({std::move(as_string), std::move(object)})}};
}

// How each kind is listed and what its schema is, in the order of settings::Kind.
struct KindListing {
  void (*limits)(const Field& f, Json& entry);
  Json (*schema)(const Field& f);
};

void integer_limits(const Field&, Json& entry) {
  entry["minimum"] = settings::kFewestUsers;
  entry["maximum"] = settings::kMostUsers;
  entry["holds"] = {{"minimum", INT16_MIN}, {"maximum", INT16_MAX}};
}
Json integer_schema(const Field&) {
  return Json{{"type", "integer"}, {"minimum", INT16_MIN}, {"maximum", INT16_MAX}};
}

void real_limits(const Field& f, Json& entry) {
  const bool positive = f.sign == settings::Sign::kPositive;
  entry["minimum"] = positive ? 0.0 : -settings::kWeightLimit;
  entry["maximum"] = positive ? settings::kWeightLimit : 0.0;
}
Json real_schema(const Field&) {
  Json bits{{"type", "object"},
            {"properties", {{"bits", {{"type", "string"}, {"pattern", "^[0-9a-fA-F]{8}$"}}}}},
            {"required", {"bits"}},
            {"additionalProperties", false}};
  return Json{{"oneOf", Json::array({{{"type", "number"}}, std::move(bits)})}};
}

void text_limits(std::size_t longest, const Field& f, Json& entry) {
  entry["longest"] = longest;
  entry["bytes"] = f.text.width;
}
void path_limits(const Field& f, Json& entry) { text_limits(settings::kPathRoom, f, entry); }
void name_limits(const Field& f, Json& entry) { text_limits(settings::kLongestName, f, entry); }
Json text_schema(const Field& f) {
  return text_forms(f, {{"type", "string"}, {"maxLength", f.text.width - 1}});
}

void colour_limits(const Field&, Json& entry) {
  entry["minimum"] = settings::kFirstColour;
  entry["maximum"] = settings::kLastColour;
}
// A colour: its name, or its number as a number or a string, as `set` takes it.
Json colour_schema(const Field& f) {
  Json names = Json::array();
  for (const colour::PaletteEntry& e : colour::colour_palette) {
    names.push_back(e.name);
  }
  names.push_back(colour::kNoColourName);
  const Json number{
      {"type", "integer"}, {"minimum", settings::kFirstColour}, {"maximum", settings::kLastColour}};
  Json forms = text_forms(f, {{"type", "string"}, {"enum", std::move(names)}});
  forms["oneOf"].push_back(number);
  forms["oneOf"].push_back({{"type", "string"}, {"pattern", "^[+]?0*([1-9]|[12][0-9]|3[01])$"}});
  return forms;
}

constexpr KindListing kListings[] = {
    {integer_limits, integer_schema}, {real_limits, real_schema},     {path_limits, text_schema},
    {path_limits, text_schema},       {colour_limits, colour_schema}, {name_limits, text_schema},
};
static_assert(std::size(kListings) == settings::kKindCount);

const KindListing& listing_of(const Field& f) {
  return kListings[static_cast<std::size_t>(f.kind)];
}

Json charset_names() {
  Json names = Json::array();
  for (const text::CharsetName& c : text::kCharsets) {
    names.push_back(c.name);
  }
  return names;
}

// The schema of a key: its kind's forms, and what it is about.
Json key_schema(const Field& f) {
  Json schema{{"description", about(f) + " (the editors accept " + range_text(f) + ")"}};
  schema.update(listing_of(f).schema(f));
  return schema;
}

}  // namespace

std::string keys_listing() {
  Json keys = Json::array();
  for (const Field& f : fields()) {
    Json entry{{"key", f.key},           {"type", f.rules().type_name},
               {"about", about(f)},      {"range", range_text(f)},
               {"in_walk", f.in_walk()}, {"in_code_page", f.rules().in_code_page}};
    listing_of(f).limits(f, entry);
    keys.push_back(std::move(entry));
  }
  Json colours = Json::array();
  for (std::size_t i = 0; i < colour::colour_palette.size(); ++i) {
    colours.push_back({{"number", i + 1}, {"name", colour::colour_palette[i].name}});
  }
  colours.push_back({{"number", settings::kLastColour}, {"name", colour::kNoColourName}});
  Json charsets = Json::array();
  for (const text::CharsetName& c : text::kCharsets) {
    charsets.push_back({{"name", c.name}, {"about", c.about}});
  }
  const Json listing{{"keys", std::move(keys)},
                     {"colours", std::move(colours)},
                     {"charsets", std::move(charsets)},
                     {"wait", {{"minimum", 0}, {"maximum", kLongestWait}}}};
  return listing.dump(2) + "\n";
}

std::string document_schema() {
  Json properties{
      {"format", {{"const", kFormat}}},
      {"version", {{"const", kVersion}}},
      {"charset",
       {{"description", "The code page of the excluded names"}, {"enum", charset_names()}}}};
  Json required_keys = Json::array({"format", "version"});
  Json colours = Json::object();
  Json colour_keys = Json::array();
  Json name_items = Json::array();
  Json tails = Json::object();
  for (const Field& f : fields()) {
    if (f.is_general()) {
      properties[f.key] = key_schema(f);
      required_keys.push_back(f.key);
    } else if (f.kind == settings::Kind::kColour) {
      colours[member_of(f)] = key_schema(f);
      colour_keys.push_back(member_of(f));
    } else {
      name_items.push_back(key_schema(f));
    }
    if (f.rules().text_field) {
      tails[f.key] = hex_string(f.text.width - 1);
    }
  }
  const Json row_colours{
      {"type", "object"}, {"properties", std::move(colours)}, {"additionalProperties", false}};
  properties["row_colours"] = {{"$ref", "#/$defs/row_colours"}};
  properties["excluded_names"] = {{"type", "array"},
                                  {"prefixItems", name_items},
                                  {"minItems", name_items.size()},
                                  {"maxItems", name_items.size()}};
  properties["raw"] = {
      {"description",
       "The bytes that no setting shows: the reserved block and what lies behind "
       "each text's terminator"},
      {"type", "object"},
      {"properties",
       {{"reserved", hex_string(record::kReservedSize)},
        {"tails",
         {{"type", "object"}, {"properties", std::move(tails)}, {"additionalProperties", false}}}}},
      {"additionalProperties", false}};
  required_keys.push_back("row_colours");
  required_keys.push_back("excluded_names");
  const Json settings{{"type", "object"},
                      {"properties", std::move(properties)},
                      {"additionalProperties", false},
                      {"required", {"format", "version"}}};
  const Json schema{
      {"$schema", kDraft},
      {"title", "The settings of the ZUNO bulletin generator, as vozodorctl exports them"},
      {"description",
       "A whole document, as export writes it and import reads it; "
       "#/$defs/partial is a document for import --partial"},
      {"$ref", "#/$defs/settings"},
      {"required", std::move(required_keys)},
      {"properties", {{"row_colours", {{"required", std::move(colour_keys)}}}}},
      {"$defs",
       {{"settings", settings},
        {"row_colours", row_colours},
        {"partial",
         {{"description", "A document for import --partial: any of the keys"},
          {"$ref", "#/$defs/settings"}}}}}};
  return schema.dump(2) + "\n";
}

}  // namespace vozodor::ctl
