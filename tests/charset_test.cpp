// Names in the board's code page: the tables against the system's iconv over every byte and
// every character, the name editor and the exclusion page with a code page, the option and the
// variable, raw keeping every byte, and the binary on a UTF-8 terminal rendered by libvterm.
#include "text/charset.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/run.hpp"
#include "console/console.hpp"
#include "editors/name_editor.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "io/text.hpp"
#include "record/config_record.hpp"
#include "support/drive.hpp"
#include "support/files.hpp"
#include "support/in_process.hpp"
#include "support/process.hpp"
#include "support/pty_session.hpp"
#include "support/scripted_terminal.hpp"
#include "support/vterm_screen.hpp"

namespace vozodor {
namespace {

using test_support::Bytes;
using test_support::TempDir;
using text::Charset;

// The tests name their charsets themselves: one in the environment of whoever runs them is not
// theirs.
[[maybe_unused]] const bool kVariableCleared = [] {
  unsetenv(text::kCharsetVariable);
  return true;
}();

const std::string kUtf8Locale = "LC_ALL=C.UTF-8";

struct CodePage {
  Charset charset;
  const char* iconv_name;
};
const CodePage kCodePages[] = {
    {Charset::kCp437, "CP437"}, {Charset::kCp850, "CP850"}, {Charset::kLatin1, "ISO-8859-1"}};

// The system's conversion, the oracle: nothing when it refuses the text.
std::optional<std::string> iconv_convert(const char* to, const char* from, std::string in) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no iconv from " << from << " to " << to;
    return std::nullopt;
  }
  std::string out(in.size() * 4 + 8, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) {
    return std::nullopt;
  }
  out.resize(out.size() - out_left);
  return out;
}

std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

std::string all_bytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

TEST(Charset, TablesAgreeWithIconvOnEveryByteAndEveryCharacter) {
  for (const CodePage& page : kCodePages) {
    SCOPED_TRACE(page.iconv_name);
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(b);
      const std::string byte(1, static_cast<char>(b));
      const std::optional<std::string> theirs = iconv_convert("UTF-8", page.iconv_name, byte);
      ASSERT_TRUE(theirs.has_value());
      EXPECT_EQ(text::decode(page.charset, byte), *theirs);
      EXPECT_EQ(text::encode(page.charset, *theirs), byte);
    }
    // Every character of the first plane and a few beyond: stored as iconv stores it, or refused
    // where iconv refuses it.
    int refused = 0;
    for (char32_t c = 0; c < 0x10000 + 16; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) {
        continue;
      }
      const std::string character = utf8_of(c);
      const std::optional<std::string> ours = text::encode(page.charset, character);
      ASSERT_EQ(ours, iconv_convert(page.iconv_name, "UTF-8", character))
          << std::hex << static_cast<std::uint32_t>(c);
      refused += ours ? 0 : 1;
    }
    EXPECT_EQ(refused, 0x10000 + 16 - 2048 - 256);  // each of the 256 bytes is one character
  }
  // The whole upper half in one text, as names are converted.
  const std::string upper = all_bytes().substr(128);
  EXPECT_EQ(text::decode(Charset::kCp437, upper), iconv_convert("UTF-8", "CP437", upper));
  EXPECT_EQ(text::decode(Charset::kCp437, "J\x94rg"), "J\xc3\xb6rg");  // "Jörg"
}

TEST(Charset, RawKeepsEveryByte) {
  const std::string bytes = all_bytes();
  EXPECT_EQ(text::decode(Charset::kRaw, bytes), bytes);
  EXPECT_EQ(text::encode(Charset::kRaw, bytes), bytes);  // not UTF-8, and kept all the same
  EXPECT_EQ(text::name_for_stream(Charset::kRaw, bytes, false), bytes);
  // On a terminal exactly what the editor has always shown.
  EXPECT_EQ(text::name_for_stream(Charset::kRaw, bytes, true), text::visible(bytes));
}

// Decoded for a terminal, no byte of any name is a control character there: C0, DEL, and the
// C1 set that a UTF-8 terminal obeys as well.
TEST(Charset, ControlCharactersReachATerminalInCaretNotation) {
  const std::string bytes = all_bytes();
  for (const CodePage& page : kCodePages) {
    SCOPED_TRACE(page.iconv_name);
    const std::string shown = text::name_for_stream(page.charset, bytes, true);
    ASSERT_TRUE(text::is_utf8(shown));
    std::size_t i = 0;
    for (const char c : shown) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << i;
      ++i;
    }
    for (std::size_t at = shown.find('\xc2'); at != std::string::npos;
         at = shown.find('\xc2', at + 1)) {
      EXPECT_GE(static_cast<unsigned char>(shown[at + 1]), 0xA0) << at;
    }
    EXPECT_EQ(shown.substr(0, 6), "^@^A^B");
    // Piped, the characters are the code page's, controls included.
    EXPECT_EQ(text::name_for_stream(page.charset, bytes, false), text::decode(page.charset, bytes));
  }
  EXPECT_EQ(text::name_for_stream(Charset::kLatin1,
                                  "a\x9b"
                                  "b\x1b",
                                  true),
            "aM-^[b^[");
  EXPECT_EQ(text::name_for_stream(Charset::kCp437, "\x1b[2J\x94", true), "^[[2J\xc3\xb6");
}

TEST(Charset, TextsThatAreNotUtf8OrHoldMissingCharactersAreRefused) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"J\xc3\xb6rg\xe2\x82\xac", true},  // "Jörg€": no code page here has the euro
      {"\xe4\xb8\xad", true},             // a CJK character
      {"\xf0\x9f\x98\x80", true},         // beyond the first plane
      {"J\xf6rg", false},                 // Latin-1 bytes, as a terminal in Latin-1 sends them
      {"\xc0\xaf", false},                // an overlong "/"
      {"\xed\xa0\x80", false},            // a surrogate
      {"\xc3", false},                    // cut short
      {"\xf4\x90\x80\x80", false},        // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::is_utf8(c.text), c.utf8);
    for (const CodePage& page : kCodePages) {
      EXPECT_EQ(text::encode(page.charset, c.text), std::nullopt) << page.iconv_name;
    }
  }
}

TEST(Charset, TheOptionComesBeforeTheVariable) {
  const struct {
    std::optional<std::string> option;
    std::optional<std::string> variable;
    std::string name;
    bool from_option;
    std::optional<Charset> charset;
  } cases[] = {
      {std::nullopt, std::nullopt, "raw", false, Charset::kRaw},
      {std::nullopt, "", "raw", false, Charset::kRaw},
      {std::nullopt, "cp850", "cp850", false, Charset::kCp850},
      {"cp437", "cp850", "cp437", true, Charset::kCp437},
      {"raw", "cp850", "raw", true, Charset::kRaw},
      {"latin1", std::nullopt, "latin1", true, Charset::kLatin1},
      {"", "cp437", "", true, std::nullopt},
      {"CP437", std::nullopt, "CP437", true, std::nullopt},
      {std::nullopt, "utf8", "utf8", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const text::CharsetRequest r = text::charset_request(c.option, c.variable);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.from_option, c.from_option);
    EXPECT_EQ(r.charset, c.charset);
  }
  EXPECT_EQ(text::charset_choices(), "raw, cp437, cp850 or latin1");
}

const char kRefusal437[] = "has a character that code page 437 lacks! Please re-enter.\n";

TEST(NameEditorWithACodePage, StoresEachCharacterAsItsByte) {
  std::string oe30;
  for (int i = 0; i < 30; ++i) {
    oe30 += "\xc3\xb6";
  }
  const struct {
    Charset charset;
    std::string lines;
    std::string stored;  // nothing stored when empty and the input ends
    std::string says;
  } cases[] = {
      {Charset::kCp437, "J\xc3\xb6rg\n", "J\x94rg", ""},
      {Charset::kCp850, "\xc3\x98re\n", "\x9dre", ""},
      {Charset::kLatin1, "J\xc3\xb6rg\n", "J\xf6rg", ""},
      {Charset::kRaw, "J\xc3\xb6rg\n", "J\xc3\xb6rg", ""},  // as typed, as always
      {Charset::kCp437, "J\xc3\xb6rg\xe2\x82\xac\nBob\n", "Bob",
       std::string("Name J\xc3\xb6rg\xe2\x82\xac ") + kRefusal437 + "Enter name of person"},
      {Charset::kCp437, "J\xf6rg\nBob\n", "Bob",
       "Name J\xf6rg is not UTF-8 text! Please re-enter."},
      // The limit counts the stored bytes: thirty characters of two UTF-8 bytes each fit.
      {Charset::kCp437, oe30 + "\n", std::string(30, '\x94'), ""},
      {Charset::kCp437, oe30 + "\xc3\xb6\nBob\n", "Bob", "is longer than 30 characters!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    record::ConfigRecord r;
    r.set_text(record::excluded_name(2), "Guest");
    const test_support::Driven d =
        test_support::drive(r, c.lines, [&](console::Console& console, auto& rec) {
          editors::edit_excluded_name(console, rec, 2, c.charset);
        });
    EXPECT_FALSE(d.ended_by_input);
    EXPECT_EQ(r.text(record::excluded_name(2)), c.stored);
    EXPECT_NE(d.output.find(c.says), std::string::npos) << d.output;
  }
  // A refused line stores nothing: the entry keeps what it held.
  record::ConfigRecord r;
  r.set_text(record::excluded_name(2), "Guest");
  const record::ConfigRecord before = r;
  const test_support::Driven d =
      test_support::drive(r, "J\xc3\xb6rg\xe2\x82\xac\n", [](console::Console& console, auto& rec) {
        editors::edit_excluded_name(console, rec, 2, Charset::kCp437);
      });
  EXPECT_TRUE(d.ended_by_input);
  EXPECT_EQ(r.bytes(), before.bytes());
}

bool utf8_locale() { return true; }
bool other_locale() { return false; }

struct Ran {
  int status;
  std::string output;
  Bytes file;
};

// The editor in-process on `dir`/zuno.cfg holding `r`, with the arguments before the path.
Ran run_with(const std::vector<std::string>& options, const record::ConfigRecord& r,
             const std::string& input, bool terminal, const app::Surroundings& surroundings) {
  const TempDir dir;
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(r));
  test_support::ScriptedTerminal t(input, terminal);
  console::Console console(t);
  io::PosixFileSystem files;
  io::PosixPathProbe probe;
  std::vector<std::string> args = options;
  args.push_back(dir.file("zuno.cfg"));
  Ran ran;
  ran.status = app::run(args, console, files, probe, surroundings);
  ran.output = t.output();
  ran.file = test_support::read_file(dir.file("zuno.cfg")).value_or(Bytes{});
  return ran;
}

record::ConfigRecord with_names() {
  record::ConfigRecord r;
  r.set_users_listed(12);
  r.set_text(record::excluded_name(1), "J\x94rg");
  r.set_text(record::excluded_name(2), "\x1b[2J\x81");
  r.set_text(record::kUserFilePath, "/bbs/m\x81ller/users.dat");  // never converted
  return r;
}

TEST(ExclusionPageWithACodePage, ShowsTheNamesAsTheCodePagesCharacters) {
  const app::Surroundings utf8{std::nullopt, utf8_locale};
  const struct {
    std::string name;
    std::vector<std::string> options;
    const char* variable;  // nothing when null
    bool utf8_locale;
    bool terminal;
    std::string page;
  } cases[] = {
      {"piped", {"--charset=cp437"}, nullptr, true, false, "A) J\xc3\xb6rg\nB) \x1b[2J\xc3\xbc\n"},
      {"on a terminal",
       {"--charset", "cp437"},
       nullptr,
       true,
       true,
       "A) J\xc3\xb6rg\nB) ^[[2J\xc3\xbc\n"},
      {"from the variable", {}, "cp437", true, false, "A) J\xc3\xb6rg\n"},
      {"the option over the variable", {"--charset=raw"}, "cp437", true, false, "A) J\x94rg\n"},
      {"cp850", {"--charset=cp850"}, nullptr, true, false, "A) J\xc3\xb6rg\nB) \x1b[2J\xc3\xbc\n"},
      {"latin1", {"--charset=latin1"}, nullptr, true, true, "A) JM-^Trg\nB) ^[[2JM-^A\n"},
      {"the variable, where the locale is not UTF-8",
       {},
       "cp437",
       false,
       false,
       "A) J\x94rg\nB) \x1b[2J\x81\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const app::Surroundings surroundings{
        c.variable != nullptr ? std::optional<std::string>(c.variable) : std::nullopt,
        c.utf8_locale ? utf8_locale : other_locale};
    const Ran ran = run_with(c.options, with_names(), "\r\r", c.terminal, surroundings);
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.output.find(c.page), std::string::npos) << ran.output;
    // A path keeps its bytes; a terminal is shown the one that is a C1 control, never sent it.
    EXPECT_NE(ran.output.find(c.terminal ? "H) BBBS user file: /bbs/mM-^Aller/users.dat"
                                         : "H) BBBS user file: /bbs/m\x81ller/users.dat"),
              std::string::npos);
    EXPECT_EQ(ran.file, test_support::to_bytes(with_names()));
    // A code page the locale cannot show is told unused, never dropped without a word.
    EXPECT_EQ(ran.output.find("Warning: VOZODOR_CHARSET=cp437 is not used here, since the locale "
                              "is not UTF-8: the names are shown and taken as their bytes.") == 0,
              !c.utf8_locale);
  }
  // Named on the command line, such a code page is an error, and nothing is opened.
  const Ran refused =
      run_with({"--charset=cp437"}, with_names(), "\r\r", false, {std::nullopt, other_locale});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output,
            "Error: Charset cp437 cannot be used here, since the locale is not UTF-8! Please "
            "choose a UTF-8 locale, or leave --charset out to keep the names' bytes.\n"
            "USAGE: VOZODOR [--charset=NAME] <cfgfile>\n");
  EXPECT_EQ(refused.file, test_support::to_bytes(with_names()));
  // Typed on a UTF-8 terminal, stored as the board stores it; under another locale, as typed.
  record::ConfigRecord typed = with_names();
  typed.set_text(record::excluded_name(3), "M\x81ller");
  EXPECT_EQ(run_with({"--charset=cp437"}, with_names(), "\rcM\xc3\xbcller\n\r", true, utf8).file,
            test_support::to_bytes(typed));
  typed.set_text(record::excluded_name(3), "M\xc3\xbcller");
  EXPECT_EQ(run_with({}, with_names(), "\rcM\xc3\xbcller\n\r", true, {"cp437", other_locale}).file,
            test_support::to_bytes(typed));
}

TEST(ExclusionPageWithACodePage, AnUnknownCharsetIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> variable;
    std::string output;
  } cases[] = {
      {{"--charset=cp1252", "zuno.cfg"},
       std::nullopt,
       "Error: Unknown charset cp1252! It is one of raw, cp437, cp850 or latin1.\n"
       "USAGE: VOZODOR [--charset=NAME] <cfgfile>\n"},
      {{"zuno.cfg"},
       "ebcdic",
       "Error: Unknown charset ebcdic in VOZODOR_CHARSET! It is one of raw, cp437, cp850 or "
       "latin1.\nUSAGE: VOZODOR [--charset=NAME] <cfgfile>\n"},
      {{"--charset=\x1b[6n", "zuno.cfg"}, std::nullopt, "Error: Unknown charset ^[[6n! It is"},
      {{"--charset"}, std::nullopt, "Error: Unknown option --charset!\nUSAGE: VOZODOR <cfgfile>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const TempDir dir;
    test_support::ScriptedTerminal t("", true);
    console::Console console(t);
    io::PosixFileSystem files;
    io::PosixPathProbe probe;
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      a = a == "zuno.cfg" ? dir.file(a) : a;
    }
    EXPECT_EQ(app::run(args, console, files, probe, {c.variable, utf8_locale}), 1);
    EXPECT_EQ(t.output().rfind(c.output, 0), 0u) << t.output();
    EXPECT_FALSE(test_support::file_exists(dir.file("zuno.cfg")));
  }
}

// Without the option, with raw, and with a code page under a locale that is not UTF-8, every
// byte written and saved is the same.
TEST(ExclusionPageWithACodePage, RawKeepsEveryByteOfEverySession) {
  record::ConfigRecord odd = with_names();
  for (int entry = 3; entry <= 5; ++entry) {
    odd.set_text(record::excluded_name(entry), std::string("\xff\xfe\x80 x\x7f", 6));
  }
  const std::string inputs[] = {
      "\r\r",
      "z\rb\xc3\xb6\n\r",
      "\ra" + std::string(31, '\xe9') + "\n\xe9\xe9\n\r",
      "\rc\xc3\xb6\xe2\x82\xac\n\r",
      "hx\ncy",
  };
  for (const std::string& input : inputs) {
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(input + (terminal ? " on a terminal" : " piped"));
      const Ran plain = run_with({}, odd, input, terminal, {});
      const Ran raw = run_with({"--charset=raw"}, odd, input, terminal, {"cp437", utf8_locale});
      const Ran other = run_with({}, odd, input, terminal, {"cp437", other_locale});
      EXPECT_EQ(raw.output, plain.output);
      EXPECT_EQ(raw.file, plain.file);
      // Only the warning that the code page is not used comes first.
      EXPECT_EQ(other.output.substr(other.output.find('\n') + 1), plain.output);
      EXPECT_EQ(other.file, plain.file);
      EXPECT_EQ(raw.status, plain.status);
    }
  }
}

// The binary itself: the locale comes from the environment, and only when a code page is named.
TEST(CharsetOfTheBinary, TheLocaleDecides) {
  const struct {
    std::vector<std::string> variables;
    std::vector<std::string> args;
    std::string page;
  } cases[] = {
      {{kUtf8Locale}, {"--charset=cp437", "zuno.cfg"}, "A) J\xc3\xb6rg\n"},
      {{kUtf8Locale, "VOZODOR_CHARSET=cp437"}, {"zuno.cfg"}, "A) J\xc3\xb6rg\n"},
      {{"LC_ALL=C", "VOZODOR_CHARSET=cp437"}, {"zuno.cfg"}, "A) J\x94rg\n"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"},
       {"--charset=cp437", "zuno.cfg"},
       "A) J\xc3\xb6rg\n"},
      {{kUtf8Locale}, {"zuno.cfg"}, "A) J\x94rg\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variables.back() + " " + c.args.front());
    const TempDir dir;
    test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(with_names()));
    test_support::Launch launch;
    launch.environment = c.variables;
    const auto r = test_support::run_binary(c.args, "\r\r", dir.path(), launch);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find(c.page), std::string::npos) << r.output;
  }
  const TempDir dir;
  EXPECT_NE(test_support::run_binary({"--help"}, "", dir.path()).output.find("--charset=NAME"),
            std::string::npos);
  // A locale that is not installed: the option is refused, saying why and what to do.
  test_support::Launch french;
  french.environment = {"LC_ALL=", "LC_CTYPE=", "LANG=fr_FR.UTF-8"};
  const auto not_installed =
      test_support::run_binary({"--charset=cp437", "zuno.cfg"}, "", dir.path(), french);
  EXPECT_EQ(not_installed.exit_status, 1);
  EXPECT_EQ(not_installed.output.rfind("Error: Charset cp437 cannot be used here, since the "
                                       "locale fr_FR.UTF-8 is not installed! Please set "
                                       "LC_ALL=C.UTF-8",
                                       0),
            0u)
      << not_installed.output;
  test_support::Launch launch;
  launch.in_child = [] { setenv(text::kCharsetVariable, "nope", 1); };
  const auto refused = test_support::run_binary({"zuno.cfg"}, "", dir.path(), launch);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.output.rfind("Error: Unknown charset nope in VOZODOR_CHARSET!", 0), 0u);
  EXPECT_FALSE(test_support::file_exists(dir.file("zuno.cfg")));
  // Help needs no code page: the variable does not stand in its way.
  const auto help = test_support::run_binary({"--help"}, "", dir.path(), launch);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.output.find("--charset=NAME"), std::string::npos) << help.output;
}

// On a UTF-8 terminal, as a sysop meets it: the board's "Jörg" shows as Jörg, typing Jörg stores
// the board's bytes, and Jörg€ is refused.
TEST(CharsetOnATerminal, NamesAreShownAndTypedInTheCodePage) {
  const TempDir dir;
  record::ConfigRecord r;
  r.set_text(record::excluded_name(1), "J\x94rg");
  r.set_text(record::excluded_name(2), "Guest");
  r.set_text(record::excluded_name(3), "\x1b]0;x\a\x9a");
  test_support::write_file(dir.file("zuno.cfg"), test_support::to_bytes(r));
  test_support::PtyOptions options;
  options.environment = {kUtf8Locale};
  test_support::PtySession s({"--charset=cp437", "zuno.cfg"}, dir.path(), options);
  ASSERT_TRUE(s.wait_for("to display next page.\r\n"));
  s.send("\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  {
    test_support::VtermScreen screen(25, 80, true);
    screen.feed(s.output());
    EXPECT_EQ(screen.row_text(6), "A) J\xc3\xb6rg");
    EXPECT_EQ(screen.row_text(7), "B) Guest");
    EXPECT_EQ(screen.row_text(8), "C) ^[]0;x^G\xc3\x9c");  // "Ü", the escape only shown
  }
  s.send("b");
  ASSERT_TRUE(s.wait_for("max. 30 characters.\r\n"));
  s.send("J\xc3\xb6rg\xe2\x82\xac\r");
  ASSERT_TRUE(s.wait_for("Please re-enter.\r\n"));
  ASSERT_TRUE(s.wait_for("max. 30 characters.\r\n"));
  {
    test_support::VtermScreen screen(25, 80, true);
    screen.feed(s.output());
    EXPECT_EQ(screen.row_text(2), "J\xc3\xb6rg\xe2\x82\xac");  // the terminal's echo
    EXPECT_EQ(screen.row_text(3),
              "Name J\xc3\xb6rg\xe2\x82\xac has a character that code page 437 lacks! Please "
              "re-enter.");
  }
  s.send("J\xc3\xb6rg\r");
  ASSERT_TRUE(s.wait_for("quit&save\r\n"));
  s.send("\r");
  EXPECT_EQ(s.wait_exit().exit_status, 0);
  const Bytes saved = test_support::read_file(dir.file("zuno.cfg")).value();
  const std::size_t b = record::excluded_name(2).offset;
  EXPECT_EQ(Bytes(saved.begin() + b, saved.begin() + b + 5), (Bytes{0x4A, 0x94, 0x72, 0x67, 0x00}));
  // Nothing of the refused line went anywhere: the rest is as it was.
  record::ConfigRecord expected = r;
  expected.set_text(record::excluded_name(2), "J\x94rg");
  EXPECT_EQ(saved, test_support::to_bytes(expected));
}

}  // namespace
}  // namespace vozodor
