// A document's value as the kinds' readers are given it, a kind's entry of the listing as its
// descriptor fills it in, and the JSON forms of texts that the document and the kinds share: for
// the sources of the companion that build with the JSON library (the document, the listing, the
// keys and the kinds' descriptors), never for the commands or the command line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vozodor::ctl {

struct DocumentValue {
  const nlohmann::json& json;
};

struct ListingEntry {
  nlohmann::ordered_json& json;
};

// A text as a JSON string; a text or a document's value as a message echoes it, cut after
// io::kLongestEcho bytes.
std::string json_string(std::string_view text);
std::string echoed(std::string_view text);
std::string echoed_value(const nlohmann::json& value);

}  // namespace vozodor::ctl
