// Entering, replacing and clearing an excluded name.
#include "editors/name_editor.hpp"

#include <string>

#include "settings/settings.hpp"

namespace vozodor::editors {

void edit_excluded_name(console::Console& console, record::ConfigRecord& record, int entry) {
  for (;;) {
    console.print("Enter name of person to exclude, enter to clear, max. 30 characters.\n");
    const std::string name = console.read_line();
    if (settings::name_accepted(name)) {
      record.set_text(record::excluded_name(entry), name);
      return;
    }
    // No screen clear: the prompt comes again below the refusal.
    console.print("Name %s is longer than 30 characters! Please re-enter.\n",
                  console.shown(name).c_str());
  }
}

}  // namespace vozodor::editors
