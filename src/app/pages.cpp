// The pages, their key dispatch, and the first-run walk, as one loop over screens.
#include "app/pages.hpp"

#include <array>
#include <string>

#include "colour/colour_editor.hpp"
#include "console/real_format.hpp"
#include "editors/name_editor.hpp"
#include "editors/number_editors.hpp"
#include "editors/path_editors.hpp"

namespace vozodor::app {

namespace {

constexpr unsigned char kEnter = 13;
constexpr unsigned char kAbortKey = '0';

enum class Screen { kPage1, kColourPage, kExclusionPage, kSaved, kAborted };

// The general settings in the order the first-run walk asks them: G before E and F.
constexpr std::array<char, 9> kWalkOrder{'A', 'B', 'C', 'D', 'G', 'E', 'F', 'H', 'I'};

// Gives the upper-case letter when the key is a letter from `first` to `last` in either case.
char letter_in(unsigned char key, char first, char last) {
  const auto upper = static_cast<char>(key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key);
  return upper >= first && upper <= last ? upper : '\0';
}

// Runs the editor of one letter of page 1.
void edit_general_setting(Session& s, char letter) {
  switch (letter) {
    case 'A':
      editors::edit_users_listed(s.console, s.record);
      break;
    case 'H':
      editors::edit_user_file_path(s.console, s.record, s.probe);
      break;
    case 'I':
      editors::edit_bulletin_path(s.console, s.record, s.probe);
      break;
    default:
      editors::edit_weight(s.console, s.record, letter);
      break;
  }
}

void run_first_run_walk(Session& s) {
  for (const char letter : kWalkOrder) {
    edit_general_setting(s, letter);
  }
  colour::run_colour_walk(s.console, s.record, s.colour_slot);
}

// Draws a page's bytes, waits for the key, and clears the screen before the key is looked at.
unsigned char take_key(console::Console& console) {
  const unsigned char key = console.read_key();
  console.clear_screen();
  return key;
}

Screen show_page1(Session& s) {
  s.first_run = false;
  console::Console& c = s.console;
  const record::ConfigRecord& r = s.record;
  c.clear_screen();
  c.print("\n\nYour previous ZUNO configuration is this:\n\n");
  c.print("A) Users listed: %d\n", r.users_listed());
  c.print("B) Points given for each KB uploaded: %s\n",
          console::format_real(r.real(record::kPointsPerKbUp)).c_str());
  c.print("C) Points taken for each KB downloaded: %s\n",
          console::format_real(r.real(record::kPointsPerKbDown)).c_str());
  c.print("D) Points given for each call to BBS: %s\n",
          console::format_real(r.real(record::kPointsPerCall)).c_str());
  c.print("E) Points given for each file uploaded: %s\n",
          console::format_real(r.real(record::kPointsPerFileUp)).c_str());
  c.print("F) Points taken for each file downloaded: %s\n",
          console::format_real(r.real(record::kPointsPerFileDown)).c_str());
  c.print("G) Points given for each written message: %s\n",
          console::format_real(r.real(record::kPointsPerMessage)).c_str());
  c.print("H) BBBS user file: %s\n", c.shown(r.text(record::kUserFilePath)).c_str());
  c.print("I) Bulletin name: %s\n", c.shown(r.text(record::kBulletinPath)).c_str());
  c.print(
      "\n\nPress letters A-I to change, 0 to abort, enter to save or any other key\nto display "
      "next page.\n");
  const unsigned char key = take_key(c);
  if (const char letter = letter_in(key, 'A', 'I')) {
    edit_general_setting(s, letter);
    return Screen::kPage1;
  }
  if (key == kAbortKey) {
    return Screen::kAborted;
  }
  return key == kEnter ? Screen::kExclusionPage : Screen::kColourPage;
}

Screen show_colour_page(Session& s) {
  static constexpr std::array<const char*, record::kRowColourSlots> kLines{{
      "\x1b[0mN) %sThis is the color used in FUP-row\n",
      "\x1b[0mO) %sThis is the color used in FDOWN-row\n",
      "\x1b[0mP) %sThis is the color used in BUP-row\n",
      "\x1b[0mQ) %sThis is the color used in BDOWN-row\n",
      "\x1b[0mR) %sThis is the color used in CALLS-row\n",
      "\x1b[0mS) %sThis is the color used in MSG-row\n",
      "\x1b[0mT) %sThis is the color used in NAME-row\n",
      "\x1b[0mU) %sThis is the color used in RANK-row\n",
      "\x1b[0mV) %sThis is the color used in LINE-row\n",
      "\x1b[0mW) %sThis is the color used in POINTS-row\n",
      "\x1b[0mX) %sThis is the color used as END-color\n\n",
  }};
  console::Console& c = s.console;
  c.clear_screen();
  c.print("\nYour previous ZUNO color configuration is this:\n\n");
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    const std::string colour = c.shown_colour(s.record.text(record::row_colour(slot)));
    // The fixed line is the format; the stored sequence goes in as a text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    c.print(kLines[static_cast<std::size_t>(slot - 1)], colour.c_str());
#pragma GCC diagnostic pop
  }
  c.print(
      "\n\nPress letters N-X to change, 0 to abort, enter to quit&save or\n any other key to "
      "display previous page.");
  const unsigned char key = take_key(c);
  if (const char letter = letter_in(key, 'N', 'X')) {
    s.colour_slot = static_cast<std::int16_t>(letter - 'N');
    colour::edit_colour_slot(c, s.record, s.colour_slot);
    return Screen::kColourPage;
  }
  if (key == kAbortKey) {
    return Screen::kAborted;
  }
  return key == kEnter ? Screen::kExclusionPage : Screen::kPage1;
}

Screen show_exclusion_page(Session& s) {
  console::Console& c = s.console;
  const record::ConfigRecord& r = s.record;
  const std::array<std::string, record::kExcludedNameEntries> names{
      c.shown(r.text(record::excluded_name(1))), c.shown(r.text(record::excluded_name(2))),
      c.shown(r.text(record::excluded_name(3))), c.shown(r.text(record::excluded_name(4))),
      c.shown(r.text(record::excluded_name(5)))};
  c.clear_screen();
  c.print("\n\n\nThese persons will NOT be listed in KORVALD bulletin:\n\n");
  c.print("A) %s\nB) %s\nC) %s\nD) %s\nE) %s\n\n", names[0].c_str(), names[1].c_str(),
          names[2].c_str(), names[3].c_str(), names[4].c_str());
  c.print("\nPress letters A-E to change or enter to quit&save\n");
  const unsigned char key = take_key(c);
  if (const char letter = letter_in(key, 'A', 'E')) {
    editors::edit_excluded_name(c, s.record, letter - 'A' + 1);
    return Screen::kExclusionPage;
  }
  return key == kEnter ? Screen::kSaved : Screen::kExclusionPage;
}

}  // namespace

PagesEnd run_pages(Session& session) {
  if (session.first_run) {
    run_first_run_walk(session);
  }
  Screen screen = Screen::kPage1;
  for (;;) {
    switch (screen) {
      case Screen::kPage1:
        screen = show_page1(session);
        break;
      case Screen::kColourPage:
        screen = show_colour_page(session);
        break;
      case Screen::kExclusionPage:
        screen = show_exclusion_page(session);
        break;
      case Screen::kSaved:
        return PagesEnd::kSave;
      case Screen::kAborted:
        return PagesEnd::kAbort;
    }
  }
}

}  // namespace vozodor::app
