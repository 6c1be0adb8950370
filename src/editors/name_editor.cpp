// Entering, replacing and clearing an excluded name.
#include "editors/name_editor.hpp"

#include <optional>
#include <string>

#include "settings/settings.hpp"

namespace vozodor::editors {

// The prompt and the refusal of a long name write the longest name as the screen has it.
static_assert(settings::kLongestName == 30,
              "\"max. 30 characters\", \"longer than 30 characters\"");

void edit_excluded_name(console::Console& console, record::ConfigRecord& record, int entry,
                        text::Charset charset) {
  for (;;) {
    console.print("Enter name of person to exclude, enter to clear, max. 30 characters.\n");
    const std::string typed = console.read_line();
    const std::optional<std::string> name = text::encode(charset, typed);
    // No screen clear after a refusal: the prompt comes again below it.
    if (!name && !text::is_utf8(typed)) {
      console.print("Name %s is not UTF-8 text! Please re-enter.\n",
                    console.for_output(typed).c_str());
    } else if (!name) {
      console.print("Name %s %s! Please re-enter.\n", console.for_output(typed).c_str(),
                    text::lacking_character(text::charset_entry(charset).title).c_str());
    } else if (settings::name_accepted(*name)) {
      record.set_text(record::excluded_name(entry), *name);
      return;
    } else {
      console.print("Name %s is longer than 30 characters! Please re-enter.\n",
                    console.for_output(typed).c_str());
    }
  }
}

}  // namespace vozodor::editors
