// The real terminal: standard input and output, their modes, and the ending signals.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>

#include "console/telnet.hpp"
#include "console/terminal.hpp"

namespace vozodor::console {

class PosixTerminal final : public Terminal {
 public:
  // Saves the terminal mode and installs the signal handlers that give it back.
  PosixTerminal();
  // Puts the saved mode back.
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void write(std::string_view bytes) override;
  std::optional<unsigned char> read_byte(ReadMode mode, std::string_view output,
                                         const ScreenRecord& screen) override;
  // A door's output is a terminal's, whatever carries it.
  bool output_is_terminal() const override { return output_is_terminal_ || door_ != nullptr; }
  bool echoes_lines() const override { return output_is_terminal_ && line_echo_; }
  LineEditing line_editing() const override;
  bool has_buffered() const override { return start_ != end_; }
  bool enter_door() override;

 private:
  bool fill(ReadMode mode, std::string_view output, const ScreenRecord& screen);
  // Reads the caller's telnet stream until it gives data bytes, answering its requests.
  ssize_t read_door(ReadMode mode, std::string_view output, const ScreenRecord& screen);
  // Writes the output, or the screen drawn again when it is wanted, then reads as a blocking
  // read would: an interrupted read and a non-blocking descriptor are read again, and a resize
  // or a resume meanwhile draws the screen again first.
  ssize_t write_and_read(ReadMode mode, std::string_view output, const ScreenRecord& screen,
                         unsigned char* into, std::size_t size);
  // Writes the screen again, cut to the rows that the terminal's present size shows.
  void draw_again(const ScreenRecord& screen);
  // Takes what the signals asked for and tells whether the screen is to be written again: after
  // a resume, or a resize during a key read, on a terminal whose foreground is ours.
  bool screen_wanted(ReadMode mode) const;

  bool input_is_terminal_;
  bool output_is_terminal_;
  bool line_echo_ = false;  // a line read shows what is typed: input is a terminal that echoes
  // Input and output are one terminal's: key mode is held from the first read to the end, and
  // the console edits lines itself, so that nothing typed meets the terminal's line mode.
  bool holds_key_mode_ = false;
  // Where standard input and output are a board's caller: the telnet stream as it came, and
  // what the filter knows of it. Made only for a door, so that other runs start without it.
  struct DoorStream {
    TelnetFilter telnet;
    std::array<unsigned char, 4096> received;
  };
  std::unique_ptr<DoorStream> door_;
  std::array<unsigned char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace vozodor::console
