// Buffered output and the key and line reads above the terminal.
#include "console/console.hpp"

#include <cstdarg>
#include <cstdio>

#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::console {

namespace {
constexpr std::string_view kClear = "\x1b[2J";
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEndOfFileMark = 26;
}  // namespace

bool is_colour_sequence(std::string_view text) {
  if (text.size() < 3 || text[0] != '\x1b' || text[1] != '[' || text.back() != 'm') {
    return false;
  }
  for (const char c : text.substr(2, text.size() - 3)) {
    if (!((c >= '0' && c <= '9') || c == ';')) {
      return false;
    }
  }
  return true;
}

// A screen drawn before the first clear, the question about an unreadable file, is drawn again
// on a cleared screen, as every screen is.
Console::Console(Terminal& terminal)
    : terminal_(terminal),
      output_is_terminal_(terminal.output_is_terminal()),
      echoes_lines_(output_is_terminal_ && terminal.echoes_lines()) {}

void Console::print(const char* format, ...) {
  const std::size_t start = pending_.size();
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // Most messages fit a small buffer and are formatted once; a longer one is formatted again
  // into room of its measured size.
  char small[512];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
    pending_.append(small, static_cast<std::size_t>(length));
  } else if (length > 0) {
    const std::size_t old_size = pending_.size();
    pending_.resize(old_size + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(pending_.data() + old_size, static_cast<std::size_t>(length) + 1, format, again);
    pending_.resize(old_size + static_cast<std::size_t>(length));
  }
  va_end(again);
  va_end(args);
  add_to_screen(std::string_view(pending_).substr(start));
}

void Console::write(std::string_view bytes) {
  pending_.append(bytes);
  add_to_screen(bytes);
}

void Console::add_to_screen(std::string_view bytes) {
  if (output_is_terminal_) {
    screen_.add(bytes);
  }
}

std::string Console::for_output(std::string_view text) const {
  return io::for_stream(text, output_is_terminal_);
}

std::string Console::colour_for_output(std::string_view sequence) const {
  return output_is_terminal_ && !is_colour_sequence(sequence) ? text::visible(sequence)
                                                              : std::string(sequence);
}

void Console::clear_screen() {
  if (output_is_terminal_) {
    pending_.append(kClearHome);
    screen_.clear();
  } else {
    pending_.append(kClear);
  }
}

void Console::flush() {
  if (!pending_.empty()) {
    terminal_.write(pending_);
    pending_.clear();
  }
}

void Console::finish() {
  if (output_is_terminal_) {
    pending_.append("\x1b[0m");
  }
  flush();
}

unsigned char Console::read_key() {
  const std::optional<unsigned char> key = terminal_.read_byte(ReadMode::kKey, pending_, screen_);
  pending_.clear();
  if (!key) {
    throw EndOfInput{};
  }
  return *key;
}

std::string Console::read_line() {
  std::string line;
  bool after_dropped_return = false;
  bool ended_by_line_feed = false;
  bool ended_by_zero = false;  // the text ends at a zero byte; the rest of the line is dropped
  while (const std::optional<unsigned char> byte =
             terminal_.read_byte(ReadMode::kLine, pending_, screen_)) {
    pending_.clear();
    const unsigned char c = *byte;
    if (c == kCarriageReturn && !after_dropped_return) {
      after_dropped_return = true;
      continue;
    }
    after_dropped_return = false;
    if (c == kLineFeed) {
      ended_by_line_feed = true;
      break;
    }
    if (c == kEndOfFileMark) {
      break;
    }
    ended_by_zero = ended_by_zero || c == 0;
    if (!ended_by_zero && line.size() < kLongestLine) {  // the rest of a longer line is dropped
      line.push_back(static_cast<char>(c));
    }
  }
  pending_.clear();  // written by the first read, also when it found the end of input
  if (line.empty() && !ended_by_zero && !ended_by_line_feed) {
    throw EndOfInput{};
  }
  // What the terminal echoed stays on the screen: the line as typed, its control bytes in caret
  // notation as the echo shows them, and the line end that Enter echoed.
  if (echoes_lines_) {
    screen_.add(text::visible(line));
    if (ended_by_line_feed) {
      screen_.add("\n");
    }
  }
  return line;
}

}  // namespace vozodor::console
