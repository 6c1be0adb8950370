// A document's value as the kinds' readers are given it, and the JSON forms of texts that the
// document and the kinds share: for the companion's document code alone, which alone builds with
// the JSON library.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vozodor::ctl {

struct DocumentValue {
  const nlohmann::json& json;
};

// A text as a JSON string; a text or a document's value as a message echoes it, cut after
// io::kLongestEcho bytes.
std::string json_string(std::string_view text);
std::string echoed(std::string_view text);
std::string echoed_value(const nlohmann::json& value);

}  // namespace vozodor::ctl
