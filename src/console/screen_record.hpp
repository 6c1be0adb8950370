// What a terminal shows since its last clear, kept so that a resize or a resume can draw it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vozodor::console {

// The screen clear on a terminal: "\e[2J", and "\e[H" so that the page starts top left.
inline constexpr std::string_view kClearHome = "\x1b[2J\x1b[H";

// A terminal's size in character cells; zero where it is not known.
struct ScreenSize {
  int rows = 0;
  int columns = 0;
};

// The record keeps at most this many bytes, the oldest dropped first as a terminal scrolls them
// off: room for every row of a 300 by 100 screen, whatever was written before.
inline constexpr std::size_t kKeptScreenBytes = 32 * 1024;

class ScreenRecord {
 public:
  // Starts an empty screen: what a clear leaves.
  void clear() { bytes_.clear(); }
  // Adds bytes as they reach the screen; the oldest go once more than kKeptScreenBytes are kept.
  void add(std::string_view bytes);
  // Takes back the last `count` bytes added, as far as they are kept: a typed character erased.
  void drop_back(std::size_t count) {
    bytes_.resize(bytes_.size() - std::min(count, bytes_.size()));
  }
  // Everything kept, from the oldest line on.
  std::string_view bytes() const { return bytes_; }
  // The one write that draws the screen again on a terminal of `size`: the clear, then the kept
  // bytes from the first row that the terminal still shows, so that it shows what it showed.
  // With a size unknown, all that is kept follows the clear.
  std::string drawn(ScreenSize size = {}) const;

 private:
  std::string bytes_;
};

}  // namespace vozodor::console
