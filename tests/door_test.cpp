// The editor at a board's door, as sysops reach it: socat listens on a loopback port of its own
// choosing and runs `vozodor --door` with the caller's connection, on a socket or on a pty; the
// caller is Debian's telnet on a pseudo-terminal or a raw client, each in character mode and in
// line mode, and what the caller receives is rendered by libvterm.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "colour/palette.hpp"
#include "console/telnet.hpp"
#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::TempDir;

const std::string kClearHome = "\x1b[2J\x1b[H";
const char kSocat[] = "/usr/bin/socat";
const char kTelnet[] = "/usr/bin/telnet";
const char kPerl[] = "/usr/bin/perl";

std::string text_of(const std::optional<test_support::Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Polls `seen` every few milliseconds until it holds; false after `timeout_ms`.
bool eventually(const std::function<bool()>& seen, int timeout_ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!seen()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// socat on a free loopback port, running the editor as a board runs a door for one caller. The
// editor is started by a small launcher that writes how it ended into the file "ended" ("0",
// "3", "signal 1"), since socat does not tell.
class Door {
 public:
  Door(const TempDir& dir, bool on_pty) : dir_(dir) {
    const std::string launcher = dir.file("door");
    const std::string script = "#!" + std::string(kPerl) +
                               "\n"
                               "my $p = fork;\n"
                               "if (!$p) { exec @ARGV or exit 127 }\n"
                               "$SIG{HUP} = $SIG{INT} = $SIG{TERM} = 'IGNORE';\n"
                               "waitpid($p, 0);\n"
                               "open(my $f, '>', 'ended.new') or die;\n"
                               "print $f ($? & 127 ? 'signal ' . ($? & 127) : $? >> 8);\n"
                               "close $f;\n"
                               "rename 'ended.new', 'ended';\n";
    test_support::write_file(launcher, test_support::Bytes(script.begin(), script.end()));
    chmod(launcher.c_str(), 0700);
    std::string exec =
        "EXEC:" + launcher + " " + test_support::editor_program() + " --door zuno.cfg";
    if (on_pty) {
      exec += ",pty,setsid,ctty";
    }
    test_support::Launch launch;
    launch.program = kSocat;
    launch.environment = {"LC_ALL=C", "LANG=C", "TERM=dumb"};
    socat_ = test_support::start_program({"-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1", exec},
                                         dir.path(), launch, {"", "", dir.file("socat.log")});
    // socat names the port it was given once it listens.
    const std::regex listening("listening on AF=2 127\\.0\\.0\\.1:([0-9]+)");
    eventually([&] {
      std::smatch m;
      const std::string log = text_of(test_support::read_file(dir.file("socat.log")));
      if (std::regex_search(log, m, listening)) {
        port_ = std::stoi(m[1]);
      }
      return port_ != 0;
    });
  }
  ~Door() {
    kill(socat_, SIGTERM);
    test_support::wait_for(socat_, 5000);
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  int port() const { return port_; }
  // How the editor ended, once it has; empty when it has not within the time.
  std::string ending() const {
    eventually([&] { return test_support::file_exists(dir_.file("ended")); });
    return text_of(test_support::read_file(dir_.file("ended")));
  }

 private:
  const TempDir& dir_;
  pid_t socat_ = -1;
  int port_ = 0;
};

int clears_in(const std::string& bytes) {
  int n = 0;
  for (std::size_t at = bytes.find(kClearHome); at != std::string::npos;
       at = bytes.find(kClearHome, at + 1)) {
    ++n;
  }
  return n;
}

// A caller at the door: what it types and what its screen shows.
class Caller {
 public:
  virtual ~Caller() = default;
  // A one-key answer, as this client sends it; '\r' is Enter.
  virtual void key(char k) = 0;
  // A line and Enter.
  virtual void line(const std::string& text) = 0;
  // What the caller's terminal has received, telnet commands left out.
  virtual std::string received() = 0;
  // The connection goes, as when the caller hangs up.
  virtual void hang_up() = 0;
  virtual std::string name() const = 0;

  std::vector<std::string> screen() { return test_support::rendered_rows(received()); }
  // Waits until the screen shows a row that holds `text`.
  bool wait_for_row(const std::string& text) {
    const bool seen = eventually([&] {
      for (const std::string& row : screen()) {
        if (row.find(text) != std::string::npos) {
          return true;
        }
      }
      return false;
    });
    if (!seen) {
      ADD_FAILURE() << "no row with \"" << text << "\" for " << name() << ":\n"
                    << ::testing::PrintToString(screen());
    }
    return seen;
  }
  // Waits until more screens have been cleared than `clears`.
  bool wait_for_clear(int clears) {
    return eventually([&] { return clears_in(received()) > clears; });
  }
};

// A client of its own: a socket, telnet commands read only as far as to leave them out of the
// screen. In character mode it agrees to the door's echo and go-ahead suppression, offers
// options of its own as telnet clients do (window size, terminal type, a subnegotiation, and
// the bytes FF FD 01 FF FD 03 once more), sends each key as it is typed and Enter as CR NUL. In
// line mode it knows nothing of telnet and sends each line with CR LF.
class RawCaller final : public Caller {
 public:
  RawCaller(int port, bool character_mode) : character_mode_(character_mode) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ADD_FAILURE() << "no connection to the door";
    }
    // Answered once the door has spoken, as clients answer: whatever reaches a pty before the
    // door has taken it meets the pty's own line discipline.
    if (character_mode_ && eventually([&] { return raw().size() >= 6; })) {
      const char offers[] =
          "\xff\xfb\x1f\xff\xfb\x18\xff\xfd\x01\xff\xfd\x03"
          "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xfd\x01\xff\xfd\x03";
      send(std::string(offers, sizeof offers - 1));
    }
  }
  ~RawCaller() override { hang_up(); }

  void key(char k) override {
    if (k == '\r') {
      send(character_mode_ ? std::string("\r\0", 2) : "\r\n");
    } else {
      send(character_mode_ ? std::string(1, k) : std::string(1, k) + "\r\n");
    }
  }
  void line(const std::string& text) override {
    send(text + (character_mode_ ? std::string("\r\0", 2) : "\r\n"));
  }
  // Sends bytes as they are.
  void send(const std::string& bytes) {
    if (fd_ >= 0) {
      [[maybe_unused]] const ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
  }
  std::string received() override {
    read_what_is_there();
    return data_;
  }
  // Everything received, telnet commands included.
  const std::string& raw() {
    read_what_is_there();
    return raw_;
  }
  void hang_up() override {
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  std::string name() const override {
    return character_mode_ ? "a raw client in character mode" : "a raw client in line mode";
  }

 private:
  void read_what_is_there() {
    pollfd p{fd_, POLLIN, 0};
    char buffer[4096];
    while (fd_ >= 0 && poll(&p, 1, 0) > 0) {
      const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        break;
      }
      raw_.append(buffer, static_cast<std::size_t>(got));
    }
    // Commands: IAC IAC is a 255; IAC and a verb take an option; IAC SB to IAC SE; else two.
    for (; done_ < raw_.size(); ++done_) {
      const auto c = static_cast<unsigned char>(raw_[done_]);
      if (c != console::kIac) {
        data_.push_back(raw_[done_]);
        continue;
      }
      if (done_ + 2 >= raw_.size()) {
        break;
      }
      const auto verb = static_cast<unsigned char>(raw_[done_ + 1]);
      if (verb == console::kIac) {
        data_.push_back(raw_[done_]);
        ++done_;
      } else {
        done_ += verb >= console::kWill ? 2 : 1;
      }
    }
  }

  int fd_ = -1;
  bool character_mode_;
  std::string raw_;
  std::size_t done_ = 0;
  std::string data_;
};

// Debian's telnet on a pseudo-terminal of its own, 25x80; in line mode once its escape
// command "mode line" has asked the door to leave echo and go-ahead to the client.
class TelnetCaller final : public Caller {
 public:
  TelnetCaller(const TempDir& home, int port, bool character_mode)
      : character_mode_(character_mode) {
    test_support::PtyOptions options;
    options.program = kTelnet;
    options.environment = {"HOME=" + home.path(), "LC_ALL=C", "LANG=C"};
    session_ = std::make_unique<test_support::PtySession>(
        std::vector<std::string>{"127.0.0.1", std::to_string(port)}, home.path(), options);
    session_->wait_for("Escape character is '^]'.\r\n");
    session_->wait_for(kClearHome);
    // Typed only once telnet has put its terminal in the mode agreed, as it drops what was
    // typed before.
    if (character_mode_) {
      session_->wait_for_key_mode();
    } else {
      session_->wait_for_key_mode();
      session_->send("\x1d");
      session_->wait_for("telnet> ");
      session_->send("mode line\r");
      session_->wait_for("mode line\r\n");
      session_->wait_for_line_mode();
    }
  }

  void key(char k) override {
    session_->send(character_mode_ || k == '\r' ? std::string(1, k) : std::string(1, k) + "\r");
  }
  void line(const std::string& text) override { session_->send(text + "\r"); }
  std::string received() override {
    // One look for what has come since, waiting a little when nothing has.
    bool looked = false;
    session_->wait_until([&](const std::string&) { return std::exchange(looked, true); }, 20);
    return session_->output();
  }
  void hang_up() override { session_.reset(); }
  std::string name() const override {
    return character_mode_ ? "telnet in character mode" : "telnet in line mode";
  }

 private:
  bool character_mode_;
  std::unique_ptr<test_support::PtySession> session_;
};

bool have_the_tools() {
  return test_support::file_exists(kSocat) && test_support::file_exists(kPerl);
}

std::unique_ptr<Caller> caller_of(int kind, const TempDir& dir, int port) {
  switch (kind) {
    case 0:
      return std::make_unique<RawCaller>(port, true);
    case 1:
      return std::make_unique<RawCaller>(port, false);
    case 2:
      return std::make_unique<TelnetCaller>(dir, port, true);
    default:
      return std::make_unique<TelnetCaller>(dir, port, false);
  }
}

// A sysop at the door runs the first-run walk, then edits a setting of each kind through the
// pages and saves: every answer lands where it belongs in either client mode, on a socket and
// on a pty, and each page starts at the top left, its lines at column 1.
TEST(Door, ASysopWalksEditsEachKindAndSaves) {
  if (test_support::programs_are_windows() || !have_the_tools()) {
    GTEST_SKIP() << "the door is Linux's; socat and perl are needed";
  }
  const bool telnet = test_support::file_exists(kTelnet);
  for (const bool on_pty : {false, true}) {
    for (int kind = 0; kind < (telnet ? 4 : 2); ++kind) {
      const TempDir dir;
      test_support::write_file(dir.file("users.dat"), {1});
      const Door door(dir, on_pty);
      ASSERT_NE(door.port(), 0);
      const std::unique_ptr<Caller> caller = caller_of(kind, dir, door.port());
      SCOPED_TRACE(caller->name() + (on_pty ? " on a pty" : " on a socket"));
      ASSERT_TRUE(caller->wait_for_row("How many users will be listed? [1-99]"));
      // The walk: each answer shows the next screen.
      const std::string walk = test_support::walk_input("users.dat", "bull.txt");
      for (std::size_t at = 0; at < walk.size();) {
        const std::size_t end = walk.find('\n', at);
        const int clears = clears_in(caller->received());
        caller->line(walk.substr(at, end - at));
        ASSERT_TRUE(caller->wait_for_clear(clears))
            << walk.substr(at, end - at) << ::testing::PrintToString(caller->received());
        at = end + 1;
      }
      ASSERT_TRUE(caller->wait_for_row("to display next page."));
      const std::vector<std::string> page1 = caller->screen();
      EXPECT_EQ(page1[2], "Your previous ZUNO configuration is this:");
      EXPECT_EQ(page1[4], "A) Users listed: 12");
      EXPECT_EQ(page1[12], "I) Bulletin name: bull.txt");
      // An integer, a weight and a path, each from page 1.
      caller->key('a');
      ASSERT_TRUE(caller->wait_for_row("[1-99]"));
      caller->line("33");
      ASSERT_TRUE(caller->wait_for_row("A) Users listed: 33"));
      caller->key('b');
      ASSERT_TRUE(caller->wait_for_row("[0.0-100.0]"));
      caller->line("7.5");
      ASSERT_TRUE(caller->wait_for_row("B) Points given for each KB uploaded: 7.5"));
      caller->key('i');
      ASSERT_TRUE(caller->wait_for_row("max. 200 characters"));
      caller->line("news.txt");
      ASSERT_TRUE(caller->wait_for_row("I) Bulletin name: news.txt"));
      // Any other key turns to the colour page, whose N sets slot 1's colour.
      caller->key('x');
      ASSERT_TRUE(caller->wait_for_row("display previous page."));
      EXPECT_EQ(caller->screen()[1], "Your previous ZUNO color configuration is this:");
      caller->key('n');
      ASSERT_TRUE(caller->wait_for_row("Choose the color for Fup-row [1-31] :"));
      caller->line("5");
      ASSERT_TRUE(caller->wait_for_row("display previous page."));
      // Enter shows the exclusion page, whose A sets the first name; Enter there saves.
      caller->key('\r');
      ASSERT_TRUE(caller->wait_for_row("quit&save"));
      caller->key('a');
      ASSERT_TRUE(caller->wait_for_row("max. 30 characters."));
      caller->line("Sysop");
      ASSERT_TRUE(caller->wait_for_row("A) Sysop"));
      const std::vector<std::string> exclusion = caller->screen();
      EXPECT_EQ(exclusion[3], "These persons will NOT be listed in KORVALD bulletin:");
      caller->key('\r');
      EXPECT_EQ(door.ending(), "0");
      record::ConfigRecord expected = test_support::walked_record("users.dat", "bull.txt");
      expected.set_users_listed(33);
      expected.set_real(record::kPointsPerKbUp, 7.5f);
      expected.set_text(record::kBulletinPath, "news.txt");
      expected.set_text(record::row_colour(1), colour::palette_lookup(5));
      expected.set_text(record::excluded_name(1), "Sysop");
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(expected));
    }
  }
}

// The caller goes at any point, or presses Ctrl-C: the run ends with nothing saved, the file as
// it was, and no negotiation byte ever counted as the Ctrl-C.
TEST(Door, AHangupOrCtrlCEndsTheRunWithNothingSaved) {
  if (test_support::programs_are_windows() || !have_the_tools()) {
    GTEST_SKIP() << "the door is Linux's; socat and perl are needed";
  }
  record::ConfigRecord start;
  start.set_users_listed(25);
  start.set_text(record::excluded_name(1), "Guest");
  const struct {
    std::string name;
    std::vector<std::string> steps;  // pairs: a row to wait for, then what the caller sends
    bool new_file;
    bool interrupt;  // the last thing sent is Ctrl-C
  } cases[] = {
      {"at the first prompt of the walk", {"[1-99]", ""}, true, false},
      {"in the middle of a line of the walk", {"[1-99]", "1"}, true, false},
      {"at page 1",
       {"to display next page.", "b", "[0.0-100.0]", "2\r\0", "uploaded: 2.0", ""},
       false,
       false},
      {"in the middle of a name",
       {"to display next page.", "\r\0", "quit&save", "a", "max. 30 characters.", "Sys"},
       false,
       false},
      {"at the exclusion page", {"to display next page.", "\r\0", "quit&save", ""}, false, false},
      {"Ctrl-C in a line", {"to display next page.", "b", "[0.0-100.0]", "4\x03"}, false, true},
  };
  for (const bool on_pty : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (on_pty ? " on a pty" : " on a socket"));
      const TempDir dir;
      if (!c.new_file) {
        test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(start));
      }
      const Door door(dir, on_pty);
      RawCaller caller(door.port(), true);
      for (std::size_t i = 0; i < c.steps.size(); i += 2) {
        ASSERT_TRUE(caller.wait_for_row(c.steps[i]));
        caller.send(c.steps[i + 1]);
      }
      if (c.interrupt) {
        EXPECT_EQ(door.ending(), "signal 2");
      } else {
        caller.hang_up();
        const std::string ending = door.ending();
        // The end of the input on a socket; a pty's hangup signal, as on any terminal.
        EXPECT_TRUE(ending == "3" || (on_pty && ending == "signal 1")) << "[" << ending << "]";
      }
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")),
                c.new_file ? test_support::Bytes{} : test_support::to_bytes(start));
    }
    // Debian's telnet, gone in the middle of a line typed in character mode.
    if (test_support::file_exists(kTelnet)) {
      SCOPED_TRACE(std::string("telnet gone in a line") + (on_pty ? " on a pty" : " on a socket"));
      const TempDir dir;
      test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(start));
      const Door door(dir, on_pty);
      TelnetCaller caller(dir, door.port(), true);
      ASSERT_TRUE(caller.wait_for_row("to display next page."));
      caller.key('b');
      ASSERT_TRUE(caller.wait_for_row("[0.0-100.0]"));
      caller.key('4');
      ASSERT_TRUE(caller.wait_for_row("4"));
      caller.hang_up();
      const std::string ending = door.ending();
      EXPECT_TRUE(ending == "3" || (on_pty && ending == "signal 1")) << "[" << ending << "]";
      EXPECT_EQ(test_support::read_file(dir.file("zuno.cfg")), test_support::to_bytes(start));
    }
  }
}

// What the door sends is a telnet stream: it opens with WILL ECHO and WILL SUPPRESS-GO-AHEAD,
// answers an option it does not perform with a refusal once, sends a line feed as CR LF and
// the byte 255 as IAC IAC; the record's control bytes go out in caret notation.
TEST(Door, SendsATelnetStream) {
  if (test_support::programs_are_windows() || !have_the_tools()) {
    GTEST_SKIP() << "the door is Linux's; socat and perl are needed";
  }
  const TempDir dir;
  record::ConfigRecord start;
  start.set_text(record::excluded_name(1), "\x1b]0;owned\a\xff");
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(start));
  const Door door(dir, false);
  RawCaller caller(door.port(), true);
  ASSERT_TRUE(caller.wait_for_row("to display next page."));
  caller.key('\r');
  ASSERT_TRUE(caller.wait_for_row("quit&save"));
  const std::string raw = caller.raw();
  EXPECT_EQ(raw.rfind("\xff\xfb\x01\xff\xfb\x03", 0), 0u);
  // WILL NAWS and WILL TTYPE refused, once each; the door's own options not answered again.
  EXPECT_NE(raw.find("\xff\xfe\x1f"), std::string::npos);
  EXPECT_NE(raw.find("\xff\xfe\x18"), std::string::npos);
  EXPECT_EQ(raw.find("\xff\xfb\x01", 1), std::string::npos);
  EXPECT_NE(raw.find("A) ^[]0;owned^G\xff\xff\r\n"), std::string::npos);
  const std::string data = caller.received();
  for (std::size_t at = data.find('\n'); at != std::string::npos; at = data.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(data[at - 1], '\r') << at;
  }
  caller.key('\r');
  EXPECT_EQ(door.ending(), "0");
}

}  // namespace
}  // namespace vozodor
