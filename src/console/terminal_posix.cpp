// Terminal modes, reads and writes on the standard descriptors, the signal handlers that give
// the terminal back before the program ends, and the screen drawn again after a resize or a
// resume.
#include "console/terminal_posix.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "io/descriptors_posix.hpp"
#include "io/signals_posix.hpp"

namespace vozodor::console {

namespace {

// State the signal handlers read; written before the handlers are installed.
struct termios g_saved_mode;
struct termios g_key_mode;
volatile sig_atomic_t g_have_saved_mode = 0;
volatile sig_atomic_t g_in_key_read = 0;     // a key is awaited: key mode belongs in force
volatile sig_atomic_t g_key_mode_taken = 0;  // key mode is in force: the saved mode must come back
volatile sig_atomic_t g_output_is_terminal = 0;

// Why the screen is wanted again: the handlers add to it, the reads take it. Signals that come
// before the screen is written again are one.
constexpr int kResized = 1;
constexpr int kResumed = 2;
std::atomic<int> g_screen_wanted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers may touch only a lock-free one");

void take_key_mode() {
  if (tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode) == 0) {
    g_key_mode_taken = 1;
  }
}

// After a resume: key mode again if a key is awaited, but only in the foreground. A background
// job's terminal call would stop it again at once, inside the handler, where no signal could end
// it; its read stops it instead, and the resume that brings it to the foreground takes key mode.
void take_key_mode_again() {
  if (g_in_key_read != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    take_key_mode();
  }
}

// Puts the saved mode back if key mode is in force.
void restore_saved_mode() {
  if (g_have_saved_mode != 0 && g_key_mode_taken != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_key_mode_taken = 0;
  }
}

// The same from the suspend handler, with SIGTTOU held back meanwhile: a background job would
// otherwise be stopped by its own terminal call before it can suspend.
void restore_saved_mode_in_handler() {
  sigset_t hold;
  sigset_t old;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &old);
  restore_saved_mode();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// With `restart`, an interrupted read resumes by itself; without it the read returns, so that
// the program can draw the screen again before it reads on.
void install(int signal_number, void (*handler)(int), bool restart = true) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(signal_number, &action, nullptr);
}

// Give the terminal back, then end by the signal's default action. SIGTTOU stays held back
// from here on: a background job would otherwise be stopped by its own terminal calls, inside
// the handler that is ending it.
void on_ending_signal(int signal_number) {
  const int saved_errno = errno;
  sigset_t hold;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, nullptr);
  restore_saved_mode();
  if (g_output_is_terminal != 0) {
    static const char kNormal[] = "\x1b[0m";
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, kNormal, sizeof kNormal - 1);
  }
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
  errno = saved_errno;
}

// Suspend with the terminal as it was found; on resume take key mode again if a key is awaited.
void on_suspend(int signal_number) {
  const int saved_errno = errno;
  restore_saved_mode_in_handler();
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
  // A resume ends the read, so that the screen is drawn again, only when output is a terminal.
  install(signal_number, on_suspend, g_output_is_terminal == 0);
  take_key_mode_again();
  errno = saved_errno;
}

// Key mode first, so that the screen drawn again waits for its key in the mode it asks for.
void on_continue(int) {
  const int saved_errno = errno;
  take_key_mode_again();
  g_screen_wanted.fetch_or(kResumed);
  errno = saved_errno;
}

void on_resize(int) { g_screen_wanted.fetch_or(kResized); }

// A key of the terminal's settings, or none when the setting is disabled.
int setting(cc_t key) { return key == _POSIX_VDISABLE ? -1 : static_cast<int>(key); }

// A signal that was ignored when the program started stays ignored.
void install_unless_ignored(int signal_number, void (*handler)(int), bool restart = true) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
    return;
  }
  install(signal_number, handler, restart);
}

// Key mode for exactly one read; the saved mode comes back when the guard ends.
class KeyModeGuard {
 public:
  KeyModeGuard() {
    g_in_key_read = 1;
    // TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
    take_key_mode();
  }
  ~KeyModeGuard() {
    g_in_key_read = 0;  // first, so that a suspension from here on does not take it again
    restore_saved_mode();
  }
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

// Waits until the descriptor is ready for `events`, or a signal came; used when another
// program has made a standard descriptor non-blocking. The callers try again either way.
void wait_until_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  ::poll(&p, 1, -1);
}

// Tells whether the program runs in the foreground of its terminal, where it may draw; one that
// is not the controlling terminal counts as its own.
bool drawing_is_ours() {
  const pid_t group = tcgetpgrp(STDOUT_FILENO);
  return group < 0 || group == getpgrp();
}

}  // namespace

PosixTerminal::PosixTerminal()
    : input_is_terminal_(isatty(STDIN_FILENO) == 1),
      output_is_terminal_(isatty(STDOUT_FILENO) == 1) {
  g_output_is_terminal = output_is_terminal_ ? 1 : 0;
  if (input_is_terminal_ && tcgetattr(STDIN_FILENO, &g_saved_mode) == 0) {
    g_key_mode = g_saved_mode;
    g_key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // a key arrives without Enter
    g_key_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // and is not shown
    g_key_mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);   // Enter stays 13
    // Kept on purpose: ISIG (Ctrl-C and Ctrl-Z still work), IXON, and OPOST with ONLCR, so
    // output looks the same in both modes.
    g_key_mode.c_cc[VMIN] = 1;   // wait for one byte
    g_key_mode.c_cc[VTIME] = 0;  // however long it takes
    g_have_saved_mode = 1;
    line_echo_ = (g_saved_mode.c_lflag & ECHO) != 0;
    holds_key_mode_ = output_is_terminal_;
  }
  for (const int signal_number : io::kTerminalEndingSignals) {
    install_unless_ignored(signal_number, on_ending_signal);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_unless_ignored(signal_number, on_ending_signal);
  }
  // On a terminal a resize or a resume ends the read, so that the screen is drawn again; on
  // other output the read resumes by itself, as it always did.
  install_unless_ignored(SIGTSTP, on_suspend, !output_is_terminal_);
  install(SIGCONT, on_continue, !output_is_terminal_);
  if (output_is_terminal_) {
    install_unless_ignored(SIGWINCH, on_resize, false);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

PosixTerminal::~PosixTerminal() { restore_saved_mode(); }

void PosixTerminal::write(std::string_view bytes) {
  if (door_) {
    // A telnet line end is CR LF, and the byte 255 goes doubled, as data.
    std::string sent;
    sent.reserve(bytes.size() + bytes.size() / 16 + 8);
    for (const char c : bytes) {
      if (c == '\n') {
        sent.push_back('\r');
      } else if (static_cast<unsigned char>(c) == kIac) {
        sent.push_back(c);
      }
      sent.push_back(c);
    }
    io::write_whole(STDOUT_FILENO, sent);
    return;
  }
  // Where nobody is left to read the screen, it is dropped and the run goes on.
  io::write_whole(STDOUT_FILENO, bytes);
}

LineEditing PosixTerminal::line_editing() const {
  LineEditing editing;
  if (door_) {
    editing.on = true;
    editing.echo = door_->telnet.door_echoes();
    editing.keys_end_lines = !door_->telnet.character_mode();
    return editing;
  }
  if (!holds_key_mode_) {
    return editing;
  }
  editing.on = true;
  editing.echo = line_echo_;
  editing.utf8 = (g_saved_mode.c_iflag & IUTF8) != 0;
  editing.erase = setting(g_saved_mode.c_cc[VERASE]);
  editing.kill = setting(g_saved_mode.c_cc[VKILL]);
  editing.word_erase = setting(g_saved_mode.c_cc[VWERASE]);
  editing.end = setting(g_saved_mode.c_cc[VEOF]);
  editing.reprint = setting(g_saved_mode.c_cc[VREPRINT]);
  editing.literal_next = setting(g_saved_mode.c_cc[VLNEXT]);
  return editing;
}

bool PosixTerminal::enter_door() {
  door_ = std::make_unique<DoorStream>();
  g_output_is_terminal = 1;
  if (input_is_terminal_ && g_have_saved_mode != 0) {
    // A pty that carries the caller's stream passes every byte on: none is a signal, a flow
    // stop or a line end to translate, and the output's line ends are the door's own.
    g_key_mode = g_saved_mode;
    g_key_mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                 ICRNL | IXON | IXOFF);
    g_key_mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    g_key_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    g_key_mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    g_key_mode.c_cflag |= CS8;
    g_key_mode.c_cc[VMIN] = 1;
    g_key_mode.c_cc[VTIME] = 0;
    g_in_key_read = 1;
    take_key_mode();
  }
  io::write_whole(STDOUT_FILENO, TelnetFilter::opening());
  return true;
}

bool PosixTerminal::screen_wanted(ReadMode mode) const {
  const int why = g_screen_wanted.exchange(0);
  // A line prompt that the terminal edits is left as it stands after a resize: the terminal
  // holds what was typed.
  const bool wanted = (why & kResumed) != 0 || ((why & kResized) != 0 && mode != ReadMode::kLine);
  return wanted && output_is_terminal_ && drawing_is_ours();
}

void PosixTerminal::draw_again(const ScreenRecord& screen) {
  winsize window{};
  ScreenSize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
    size = {window.ws_row, window.ws_col};
  }
  write(screen.drawn(size));
}

ssize_t PosixTerminal::write_and_read(ReadMode mode, std::string_view output,
                                      const ScreenRecord& screen, unsigned char* into,
                                      std::size_t size) {
  if (screen_wanted(mode)) {
    draw_again(screen);
  } else {
    write(output);
  }
  for (;;) {
    // Signals that came while the screen went out draw it once more, before the read.
    while (screen_wanted(mode)) {
      draw_again(screen);
    }
    const ssize_t got = ::read(STDIN_FILENO, into, size);
    if (got >= 0) {
      return got;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_until_ready(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      return got;
    }
  }
}

ssize_t PosixTerminal::read_door(ReadMode mode, std::string_view output,
                                 const ScreenRecord& screen) {
  std::string data;
  std::string answers;
  for (;;) {
    const ssize_t got =
        write_and_read(mode, output, screen, door_->received.data(), door_->received.size());
    if (got <= 0) {
      return got;
    }
    output = {};
    data.clear();
    answers.clear();
    door_->telnet.take(
        {reinterpret_cast<const char*>(door_->received.data()), static_cast<std::size_t>(got)},
        data, answers);
    io::write_whole(STDOUT_FILENO, answers);
    // The caller's Ctrl-C, as data: it ends the run as the interrupt key does.
    if (data.find('\x03') != std::string::npos) {
      raise(SIGINT);
    }
    if (!data.empty()) {
      // Never more than was received.
      std::copy(data.begin(), data.end(), buffer_.begin());
      return static_cast<ssize_t>(data.size());
    }
  }
}

bool PosixTerminal::fill(ReadMode mode, std::string_view output, const ScreenRecord& screen) {
  start_ = 0;
  end_ = 0;
  ssize_t got = 0;
  if (door_) {
    got = read_door(mode, output, screen);
  } else if (holds_key_mode_ && mode != ReadMode::kLine) {
    // Key mode from the first read on, and kept between reads: a key and a line that arrive in
    // one burst are both read in it. Taken again when the last one did not take.
    g_in_key_read = 1;
    if (g_key_mode_taken == 0) {
      take_key_mode();
    }
    // A key reads one byte, so that typed-ahead keys stay with the terminal; a line all there is.
    got = write_and_read(mode, output, screen, buffer_.data(),
                         mode == ReadMode::kKey ? 1 : buffer_.size());
  } else if (mode == ReadMode::kKey && input_is_terminal_ && g_have_saved_mode != 0) {
    const KeyModeGuard guard;
    // One byte a read: a key that sends several codes is given one code per call.
    got = write_and_read(mode, output, screen, buffer_.data(), 1);
  } else {
    got = write_and_read(mode, output, screen, buffer_.data(), buffer_.size());
  }
  if (got <= 0) {
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

std::optional<unsigned char> PosixTerminal::read_byte(ReadMode mode, std::string_view output,
                                                      const ScreenRecord& screen) {
  if (start_ == end_) {
    if (!fill(mode, output, screen)) {
      return std::nullopt;
    }
  } else {
    write(output);
  }
  return buffer_[start_++];
}

}  // namespace vozodor::console
