// The pages, their key dispatch, and the first-run walk, as one loop over screens.
#include "app/pages.hpp"

#include <string>
#include <variant>

#include "colour/colour_editor.hpp"
#include "editors/name_editor.hpp"
#include "editors/number_editors.hpp"
#include "editors/path_editors.hpp"
#include "settings/settings.hpp"
#include "settings/values.hpp"

namespace vozodor::app {

namespace {

// The value is compared with the byte that read_key hands back, so Enter counts as Enter only when
// it arrives as a carriage return.
constexpr unsigned char kEnter = 13;
constexpr unsigned char kAbortKey = '0';

// These are the states of the loop in run_pages; the first-run walk is not among them, since it
// runs once before the loop and can't be returned to.
enum class Screen { kPage1, kColourPage, kExclusionPage };

// The pages' last lines name the letters of their tables.
static_assert(settings::kGeneralSettings.front().letter == 'A' &&
                  settings::kGeneralSettings.back().letter == 'I',
              "page 1 says \"Press letters A-I\"");
static_assert(settings::kColourRows.front().letter == 'N' &&
                  settings::kColourRows.back().letter == 'X',
              "the colour page says \"Press letters N-X\"");
static_assert(settings::kNameEntries.front().letter == 'A' &&
                  settings::kNameEntries.back().letter == 'E',
              "the exclusion page says \"Press letters A-E\"");

// Where a page's key leads: another screen, or the end of the pages.
using Next = std::variant<Screen, Ending>;

// What page 1 does with each kind of general setting: its editor and its value's text. In the
// order of settings::Kind; the colours and the names have pages of their own.
struct GeneralKind {
  settings::Kind kind;
  // Changes the session's record in memory only; null for the kinds that page 1 does not edit.
  void (*edit)(Session& s, const settings::GeneralSetting& setting);
  std::string (*value)(const console::Console& c, const record::ConfigRecord& r,
                       const settings::GeneralSetting& setting);
};

// Shared by both path kinds. A path is arbitrary text from the record, so it passes through
// for_output before it is shown, which the number kinds don't need.
std::string path_value(const console::Console& c, const record::ConfigRecord& r,
                       const settings::GeneralSetting& g) {
  return c.for_output(r.text(g.text));
}

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr.
constexpr GeneralKind kGeneralKinds[] = {
    {settings::Kind::kInteger,
     [](Session& s, const settings::GeneralSetting& g) {
       editors::edit_integer(s.console, s.record, g);
     },
     [](const console::Console&, const record::ConfigRecord& r, const settings::GeneralSetting& g) {
       return std::to_string(r.integer(g.integer));
     }},
    {settings::Kind::kWeight,
     [](Session& s, const settings::GeneralSetting& g) {
       editors::edit_weight(s.console, s.record, g);
     },
     [](const console::Console&, const record::ConfigRecord& r, const settings::GeneralSetting& g) {
       return settings::format_real(r.real(g.real));
     }},
    {settings::Kind::kUserFile,
     [](Session& s, const settings::GeneralSetting& g) {
       editors::edit_user_file_path(s.console, s.record, s.probe, g);
     },
     path_value},
    {settings::Kind::kBulletin,
     [](Session& s, const settings::GeneralSetting& g) {
       editors::edit_bulletin_path(s.console, s.record, s.probe, g);
     },
     path_value},
    {settings::Kind::kColour, nullptr, nullptr},  // the colour page
    {settings::Kind::kName, nullptr, nullptr},    // the exclusion page
};
// general_kind indexes by the enum's value without a search, so a misplaced row would open the
// wrong editor; this turns that mistake into a build failure.
static_assert(settings::in_kind_order(kGeneralKinds),
              "kGeneralKinds lists the kinds in the order of settings::Kind");

// The setting must be of a kind whose row has functions: callers call through the result
// unchecked, and the colour and name rows hold null pointers.
const GeneralKind& general_kind(const settings::GeneralSetting& setting) {
  return kGeneralKinds[static_cast<std::size_t>(setting.kind)];
}

void edit_general_setting(Session& s, const settings::GeneralSetting& setting) {
  general_kind(setting).edit(s, setting);
}

// Asks for the general settings in walk order and then for the colours. The excluded names are not
// asked here; the operator reaches them on the exclusion page.
void run_first_run_walk(Session& s) {
  for (const settings::GeneralSetting* setting : settings::walk_order()) {
    edit_general_setting(s, *setting);
  }
  colour::run_colour_walk(s.console, s.record);
}

// Draws a page's bytes, waits for the key, and clears the screen before the key is looked at.
unsigned char take_key(console::Console& console) {
  // At the end of input this throws EndOfInput, which passes through run_pages to run_file, and
  // the run ends without a save.
  const unsigned char key = console.read_key();
  console.clear_screen();
  return key;
}

void print_general_setting(console::Console& c, const record::ConfigRecord& r,
                           const settings::GeneralSetting& setting) {
  // The letter is a single char with no terminating zero, so it is written as a view of length 1.
  c.write(std::string_view(&setting.letter, 1));
  c.write(") ");
  c.write(setting.label);
  c.write(general_kind(setting).value(c, r, setting));
  c.write("\n");
}

Next show_page1(Session& s) {
  console::Console& c = s.console;
  c.clear_screen();
  c.write("\n\nYour previous ZUNO configuration is this:\n\n");
  for (const settings::GeneralSetting& setting : settings::kGeneralSettings) {
    print_general_setting(c, s.record, setting);
  }
  c.write(
      "\n\nPress letters A-I to change, 0 to abort, enter to save or any other key\nto display "
      "next page.\n");
  const unsigned char key = take_key(c);
  if (const settings::GeneralSetting* setting = settings::general_setting_of_key(key)) {
    // The editor changes the record, and going back to the same screen redraws the page with the
    // new value.
    edit_general_setting(s, *setting);
    return Screen::kPage1;
  }
  if (key == kAbortKey) {
    return Ending::kAborted;
  }
  // Enter does not save yet: it leads to the exclusion page, where a second Enter asks for the
  // save. A space, for example, leads to the colour page.
  return key == kEnter ? Screen::kExclusionPage : Screen::kColourPage;
}

Next show_colour_page(Session& s) {
  console::Console& c = s.console;
  c.clear_screen();
  c.write("\nYour previous ZUNO color configuration is this:\n\n");
  // Slots count from 1 and the table from 0, so slot 1 is row 0, the one with the letter N.
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    const settings::ColourRow& row = settings::kColourRows[static_cast<std::size_t>(slot - 1)];
    // The stored sequence goes in as a text, so the words behind it show in its colour.
    c.write("\x1b[0m");
    c.write(std::string_view(&row.letter, 1));
    c.write(") ");
    c.write(c.colour_for_output(s.record.text(record::row_colour(slot))));
    c.write(row.page_text);
  }
  c.write(
      "\n\nPress letters N-X to change, 0 to abort, enter to quit&save or\n any other key to "
      "display previous page.");
  const unsigned char key = take_key(c);
  // The condition tests whether the key names a slot, not the slot's number.
  if (const std::optional<int> slot = settings::colour_slot_of_key(key)) {
    colour::edit_colour_slot(c, s.record, *slot);
    return Screen::kColourPage;
  }
  if (key == kAbortKey) {
    return Ending::kAborted;
  }
  return key == kEnter ? Screen::kExclusionPage : Screen::kPage1;
}

Next show_exclusion_page(Session& s) {
  console::Console& c = s.console;
  c.clear_screen();
  c.write("\n\n\nThese persons will NOT be listed in KORVALD bulletin:\n\n");
  for (int entry = 1; entry <= record::kExcludedNameEntries; ++entry) {
    const settings::NameEntry& name = settings::kNameEntries[static_cast<std::size_t>(entry - 1)];
    c.write(std::string_view(&name.letter, 1));
    c.write(") ");
    // How the name's bytes go out depends on the charset in effect and on whether the output is a
    // terminal.
    c.write(text::name_for_stream(s.charset, s.record.text(record::excluded_name(entry)),
                                  c.output_is_terminal()));
    c.write("\n");
  }
  c.write("\n");
  c.write("\nPress letters A-E to change or enter to quit&save\n");
  const unsigned char key = take_key(c);
  if (const std::optional<int> entry = settings::name_entry_of_key(key)) {
    editors::edit_excluded_name(c, s.record, *entry, s.charset);
    return Screen::kExclusionPage;
  }
  // There is no abort here, so 0 just redraws the page like any other unassigned key. kSaved only
  // asks for the save: run_file does the writing and returns kCannotWrite if it fails. Both arms
  // are wrapped in Next because the two enums share no common type.
  return key == kEnter ? Next{Ending::kSaved} : Next{Screen::kExclusionPage};
}

}  // namespace

Ending run_pages(Session& session, bool first_run) {
  if (first_run) {
    run_first_run_walk(session);
  }
  // The walk ends on page 1 too, so its answers can be looked over before anything is saved.
  Next next = Screen::kPage1;
  // The pointer is null once next holds an Ending, which ends the loop. It points into next, so it
  // must not be read after a case has assigned the following screen.
  while (const Screen* screen = std::get_if<Screen>(&next)) {
    switch (*screen) {
      case Screen::kPage1:
        next = show_page1(session);
        break;
      case Screen::kColourPage:
        next = show_colour_page(session);
        break;
      case Screen::kExclusionPage:
        next = show_exclusion_page(session);
        break;
    }
  }
  // The loop is left only when next holds no Screen, so the Ending is there to take.
  return std::get<Ending>(next);
}

}  // namespace vozodor::app
