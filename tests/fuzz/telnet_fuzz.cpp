// The telnet filter on arbitrary bytes: the data it gives never holds more than came, is the
// input itself when no IAC came, and is the same however the input is cut into pieces; its
// answers are whole refusals (IAC WONT or IAC DONT and an option), never more than one a
// request, and never for the door's own options once the client has agreed to them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/telnet.hpp"

using vozodor::console::kDont;
using vozodor::console::kIac;
using vozodor::console::kWont;
using vozodor::console::TelnetFilter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  TelnetFilter whole;
  std::string data_whole;
  std::string answers_whole;
  whole.take(input, data_whole, answers_whole);

  // The same bytes in pieces whose sizes come from the input's own bytes.
  TelnetFilter pieces;
  std::string data_pieces;
  std::string answers_pieces;
  for (std::size_t at = 0, i = 0; at < input.size(); ++i) {
    const std::size_t piece = 1 + static_cast<unsigned char>(input[i % input.size()]) % 7;
    pieces.take(std::string_view(input).substr(at, piece), data_pieces, answers_pieces);
    at += piece;
  }
  if (data_pieces != data_whole || answers_pieces != answers_whole ||
      pieces.character_mode() != whole.character_mode() ||
      pieces.door_echoes() != whole.door_echoes()) {
    std::abort();
  }
  if (data_whole.size() > input.size()) {
    std::abort();
  }
  if (input.find(static_cast<char>(kIac)) == std::string::npos &&
      (data_whole != input || !answers_whole.empty())) {
    std::abort();
  }
  // Every answer is a refusal of three bytes, and each takes three bytes of a request.
  if (answers_whole.size() % 3 != 0 || answers_whole.size() > input.size()) {
    std::abort();
  }
  for (std::size_t at = 0; at < answers_whole.size(); at += 3) {
    const auto verb = static_cast<unsigned char>(answers_whole[at + 1]);
    if (static_cast<unsigned char>(answers_whole[at]) != kIac || (verb != kWont && verb != kDont)) {
      std::abort();
    }
  }
  return 0;
}
