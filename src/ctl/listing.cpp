// The listing of the keys and the JSON Schema of the document, from the companion's fields, the
// settings table, the palette and the code pages.
#include "ctl/listing.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "colour/palette.hpp"
#include "ctl/document_value.hpp"
#include "ctl/fields.hpp"
#include "ctl/kinds/shared.hpp"
#include "settings/settings.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {

namespace {

using kinds::hex_string;
using kinds::Json;

// The schema gives both of these as "const", so a document with any other format or version does
// not validate.
constexpr std::string_view kFormat = "zuno-config";
constexpr int kVersion = 1;
constexpr const char* kDraft = "https://json-schema.org/draft/2020-12/schema";

std::string member_of(const Field& f) { return std::string(f.member()); }

// What a key is about, in the words of the editor's pages.
std::string about(const Field& f) {
  if (f.is_general()) {
    std::string_view label = f.general->label;
    // Cuts the label from its last colon on: "Limit: " has 7 characters with the colon at 5, so 2
    // go and "Limit" remains. Each general label must therefore contain a colon.
    label.remove_suffix(label.size() - label.rfind(':'));
    return std::string(label);
  }
  if (f.section == Section::kRowColours) {
    // Slots count from 1 and the table from 0, so slot 1 takes the first row.
    return std::string("The colour of the ") +
           settings::kColourRows[static_cast<std::size_t>(f.slot - 1)].label + " row";
  }
  // Whatever is neither general nor a row colour is taken for an excluded name; a new section
  // needs its own branch here and in document_schema.
  return "Excluded user name " + std::to_string(f.entry);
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
  // The kind writes into an object of its own, which is then merged in. Some kinds assign the
  // whole of schema.json, as weight_schema does, and would wipe out the description if they were
  // handed the schema itself.
  Json forms;
  ListingEntry kind_schema{forms};
  f.rules().schema(f, kind_schema);
  schema.update(forms);
  return schema;
}

}  // namespace

std::string keys_listing() {
  Json keys = Json::array();
  for (const Field& f : fields()) {
    Json entry{{"key", f.key},           {"type", f.rules().type_name},
               {"about", about(f)},      {"range", range_text(f)},
               {"in_walk", f.in_walk()}, {"in_code_page", f.rules().in_code_page}};
    // The kind adds its limits to this same entry, so this must come before the entry is moved
    // into the list.
    ListingEntry limits{entry};
    f.rules().limits(f, limits);
    keys.push_back(std::move(entry));
  }
  Json colours = Json::array();
  for (std::size_t i = 0; i < colour::colour_palette.size(); ++i) {
    colours.push_back({{"number", i + 1}, {"name", colour::colour_palette[i].name}});
  }
  // The last number stands outside the palette, so the loop above does not reach it.
  colours.push_back({{"number", settings::kLastColour}, {"name", colour::kNoColourName}});
  Json charsets = Json::array();
  for (const text::CharsetName& c : text::kCharsets) {
    charsets.push_back({{"name", c.name}, {"about", c.about}});
  }
  const Json listing{{"keys", std::move(keys)},
                     {"colours", std::move(colours)},
                     {"charsets", std::move(charsets)},
                     {kWaitOption, {{"minimum", 0}, {"maximum", kLongestWait}}}};
  return listing.dump(2) + "\n";
}

// One pass over the fields sorts them into top-level properties, members of row_colours and items
// of excluded_names. These make up a shared "settings" definition that demands little; the root
// refers to it and adds what a whole document must have, while "partial" refers to it and adds
// nothing.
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
    } else if (f.section == Section::kRowColours) {
      colours[member_of(f)] = key_schema(f);
      colour_keys.push_back(member_of(f));
    } else {
      // prefixItems judges by position, so the order of fields() decides which name each item of
      // the array is.
      name_items.push_back(key_schema(f));
    }
    if (f.rules().text_field) {
      // The terminator takes one byte of the field, so at most width - 1 can lie behind it: 30 in
      // a field of 31. This applies to a text field of any section, hence outside the branches
      // above.
      tails[f.key] = hex_string(f.text.width - 1);
    }
  }
  const Json row_colours{
      {"type", "object"}, {"properties", std::move(colours)}, {"additionalProperties", false}};
  properties["row_colours"] = {{"$ref", "#/$defs/row_colours"}};
  // Equal minimum and maximum demand an item for every excluded name, in a partial document too if
  // it has the array. name_items is copied, not moved, because its size is still read after it.
  properties["excluded_names"] = {{"type", "array"},
                                  {"prefixItems", name_items},
                                  {"minItems", name_items.size()},
                                  {"maxItems", name_items.size()}};
  // "raw" is never put into required_keys, so even a whole document may go without it.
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
  // In this draft the keywords beside "$ref" apply together with what it refers to. That lets the
  // root require every key and every row colour without repeating their schemas.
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
