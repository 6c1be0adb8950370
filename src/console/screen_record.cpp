// The kept screen: its bound, and the rows that a terminal of a given size still shows.
#include "console/screen_record.hpp"

#include <optional>

namespace vozodor::console {

namespace {

constexpr char kLineFeed = '\n';

// A byte that continues a UTF-8 character rather than starting a cell of its own.
bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The cells a line takes when all it holds is text, one a character; nothing when it holds an
// escape or another control byte, whose effect on the screen is not counted here.
std::optional<std::size_t> cells_of(std::string_view line) {
  std::size_t cells = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      return std::nullopt;
    }
    cells += continues_character(c) ? 0U : 1U;
  }
  return cells;
}

// Where the cell numbered `cell` (from 0) of a text-only line starts.
std::size_t offset_of_cell(std::string_view line, std::size_t cell) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < line.size(); ++at) {
    if (!continues_character(line[at]) && seen++ == cell) {
      break;
    }
  }
  return at;
}

// Where the bytes begin that fill the terminal's last `size.rows` rows. Every line takes one row
// at least and a text-only line one more for each `size.columns` cells beyond its first; the
// front of a text-only line that fills more rows than are left is dropped by whole rows, so the
// rest wraps as it did. Lines that hold colours or other sequences are never cut or dropped
// behind, as a colour set before the first row shown would be lost with them.
std::size_t first_shown(std::string_view bytes, ScreenSize size) {
  const auto columns = static_cast<std::size_t>(size.columns);
  auto rows_left = static_cast<std::size_t>(size.rows);
  std::size_t stop = bytes.size();  // the end of the line looked at, its line feed not counted
  for (;;) {
    const std::size_t feed = stop == 0 ? std::string_view::npos : bytes.rfind(kLineFeed, stop - 1);
    const std::size_t start = feed == std::string_view::npos ? 0 : feed + 1;
    const std::optional<std::size_t> cells = cells_of(bytes.substr(start, stop - start));
    if (!cells) {
      return 0;
    }
    const std::size_t rows = *cells == 0 ? 1 : (*cells + columns - 1) / columns;
    if (rows >= rows_left) {
      const std::size_t begin =
          start + offset_of_cell(bytes.substr(start, stop - start), (rows - rows_left) * columns);
      // Nothing dropped may hold a colour that the rows shown still wear.
      return bytes.substr(0, begin).find('\x1b') == std::string_view::npos ? begin : 0;
    }
    if (start == 0) {
      return 0;
    }
    rows_left -= rows;
    stop = start - 1;
  }
}

}  // namespace

void ScreenRecord::add(std::string_view bytes) {
  // The room is taken once, so that the kept bytes never need more.
  if (bytes_.capacity() < kKeptScreenBytes) {
    bytes_.reserve(kKeptScreenBytes);
  }
  const std::size_t over = bytes_.size() + bytes.size();
  if (over <= kKeptScreenBytes) {
    bytes_.append(bytes);
    return;
  }
  // The oldest bytes go, and of a line cut in two its front, by whole characters.
  if (bytes.size() >= kKeptScreenBytes) {
    bytes_.clear();
    bytes.remove_prefix(bytes.size() - kKeptScreenBytes);
  } else {
    bytes_.erase(0, over - kKeptScreenBytes);
  }
  bytes_.append(bytes);
  std::size_t from = 0;
  while (from < bytes_.size() && continues_character(bytes_[from])) {
    ++from;
  }
  bytes_.erase(0, from);
}

std::string ScreenRecord::drawn(ScreenSize size) const {
  const std::string_view shown = size.rows > 0 && size.columns > 0
                                     ? std::string_view(bytes_).substr(first_shown(bytes_, size))
                                     : std::string_view(bytes_);
  std::string out;
  out.reserve(kClearHome.size() + shown.size());
  out.append(kClearHome).append(shown);
  return out;
}

}  // namespace vozodor::console
