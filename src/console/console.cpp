// Buffered output and the key and line reads above the terminal.
#include "console/console.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "io/text.hpp"
#include "text/charset.hpp"

namespace vozodor::console {

namespace {
constexpr std::string_view kClear = "\x1b[2J";
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEndOfFileMark = 26;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kDelete = 127;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// How a typed character is echoed, as a terminal's echo shows it: a control byte in caret
// notation, the bytes from 128 on as they are.
std::string shown_of(std::string_view character) {
  if (static_cast<unsigned char>(character.front()) >= 0x80) {
    return std::string(character);
  }
  return text::visible(character);
}

// The bytes of the line's last character: in UTF-8 its lead byte and what continues it.
std::size_t last_character_size(std::string_view line, bool utf8) {
  std::size_t size = 1;
  if (utf8) {
    while (size < line.size() && size < 4 &&
           (static_cast<unsigned char>(line[line.size() - size]) & 0xC0) == 0x80) {
      ++size;
    }
    if ((static_cast<unsigned char>(line[line.size() - size]) & 0xC0) != 0xC0) {
      size = 1;  // a stray continuation byte is a character of its own
    }
  }
  return size;
}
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

bool Console::enter_door() {
  if (!terminal_.enter_door()) {
    return false;
  }
  output_is_terminal_ = terminal_.output_is_terminal();
  return true;
}

bool Console::skips(unsigned char byte) {
  const Skip skip = skip_;
  skip_ = Skip::kNothing;
  switch (skip) {
    case Skip::kNothing:
      return false;
    case Skip::kPairOfReturn:
      return byte == kLineFeed || byte == 0;
    case Skip::kLineEndOfKey:
      if (byte == kCarriageReturn) {
        skip_ = Skip::kPairOfReturn;
        return true;
      }
      return byte == kLineFeed;
  }
  return false;
}

unsigned char Console::read_key() {
  for (;;) {
    const std::optional<unsigned char> key = terminal_.read_byte(ReadMode::kKey, pending_, screen_);
    pending_.clear();
    if (!key) {
      throw EndOfInput{};
    }
    const LineEditing editing = terminal_.line_editing();
    if (!editing.on) {
      return *key;
    }
    if (skips(*key)) {
      continue;
    }
    if (*key == kCarriageReturn) {
      skip_ = Skip::kPairOfReturn;
    } else if (editing.keys_end_lines && *key != kLineFeed) {
      skip_ = Skip::kLineEndOfKey;
    }
    return *key;
  }
}

void Console::echo(const LineEditing& editing, std::string_view shown) {
  if (editing.echo) {
    if (unrecorded_ == std::string::npos) {
      unrecorded_ = pending_.size();
    }
    pending_.append(shown);
  }
}

void Console::record_echo() {
  if (unrecorded_ != std::string::npos) {
    add_to_screen(std::string_view(pending_).substr(unrecorded_));
    unrecorded_ = std::string::npos;
  }
}

void Console::erase_last(const LineEditing& editing, std::string& line) {
  if (line.empty()) {
    return;
  }
  const std::size_t size = last_character_size(line, editing.utf8);
  const std::string shown = shown_of(std::string_view(line).substr(line.size() - size));
  line.erase(line.end() - static_cast<std::ptrdiff_t>(size), line.end());
  if (!editing.echo) {
    return;
  }
  record_echo();
  // One cell for a character, two for one in caret notation.
  const std::size_t cells = static_cast<unsigned char>(shown.front()) >= 0x80 ? 1 : shown.size();
  for (std::size_t i = 0; i < cells; ++i) {
    pending_.append("\b \b");
  }
  if (output_is_terminal_) {
    screen_.drop_back(shown.size());
  }
}

std::string Console::read_edited_line() {
  LineEditing editing;
  std::string line;
  bool literal = false;
  bool ended = false;  // by Enter or the end mark, not by the end of input
  for (;;) {
    // The echo goes out once the bytes read so far are all taken, in one write, and is on the
    // screen that the read may draw again.
    const bool write_now = !terminal_.has_buffered();
    if (write_now) {
      record_echo();
    }
    const std::optional<unsigned char> byte = terminal_.read_byte(
        ReadMode::kEditedLine, write_now ? pending_ : std::string_view(), screen_);
    if (write_now) {
      pending_.clear();
    }
    if (!byte) {
      break;
    }
    // Asked at each byte: a door's client may change what it echoes at any time.
    editing = terminal_.line_editing();
    const unsigned char c = *byte;
    if (skips(c)) {
      continue;
    }
    const int key = c;
    // A byte behind the literal-next key is taken as it is, but for the line ends and the end
    // mark, which end the line as they always do.
    const bool ends = c == kCarriageReturn || c == kLineFeed || c == kEndOfFileMark;
    if (std::exchange(literal, false) && !ends) {
      // stored below, whatever it is
    } else if (c == kCarriageReturn || c == kLineFeed) {
      skip_ = c == kCarriageReturn ? Skip::kPairOfReturn : Skip::kNothing;
      echo(editing, "\n");
      ended = true;
      break;
    } else if (c == kEndOfFileMark) {
      ended = !line.empty();
      break;
    } else if (c == kBackspace || c == kDelete || key == editing.erase) {
      erase_last(editing, line);
      continue;
    } else if (key == editing.kill) {
      while (!line.empty()) {
        erase_last(editing, line);
      }
      continue;
    } else if (key == editing.word_erase) {
      while (!line.empty() && is_blank(line.back())) {
        erase_last(editing, line);
      }
      while (!line.empty() && !is_blank(line.back())) {
        erase_last(editing, line);
      }
      continue;
    } else if (key == editing.end) {
      if (line.empty()) {
        break;
      }
      continue;
    } else if (key == editing.reprint) {
      std::string again = "^R\n";
      for (std::size_t at = 0; at < line.size(); ++at) {
        again += shown_of(std::string_view(line).substr(at, 1));
      }
      echo(editing, again);
      continue;
    } else if (key == editing.literal_next) {
      literal = true;
      continue;
    }
    if (line.size() < kLongestLine) {  // the rest of a longer line is dropped
      line.push_back(static_cast<char>(c));
      echo(editing, shown_of(std::string_view(line).substr(line.size() - 1)));
    }
  }
  record_echo();
  if (line.empty() && !ended) {
    throw EndOfInput{};
  }
  // The text ends at its first zero byte.
  line.resize(std::min(line.size(), line.find('\0')));
  return line;
}

std::string Console::read_line() {
  if (terminal_.line_editing().on) {
    return read_edited_line();
  }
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
