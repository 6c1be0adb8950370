// Prompts, range tests and storing of the numeric settings of page 1.
#include "editors/number_editors.hpp"

#include "settings/values.hpp"

namespace vozodor::editors {

// Both editors run the same loop of prompt, parse and test, and write the record only on
// acceptance, so a refused value leaves the old one in place. The setting supplies the prompt, the
// limits and the target field.
void edit_integer(console::Console& console, record::ConfigRecord& record,
                  const settings::GeneralSetting& setting) {
  for (;;) {
    console.clear_screen();
    console.write(setting.prompt);
    const std::int16_t n = settings::parse_int(console.read_line());
    if (settings::integer_accepted(setting.range, n)) {
      record.set_integer(setting.integer, n);
      return;
    }
    console.print("\nInvalid value!\n");
  }
}

void edit_weight(console::Console& console, record::ConfigRecord& record,
                 const settings::GeneralSetting& setting) {
  for (;;) {
    console.clear_screen();
    console.write(setting.prompt);
    const double d = settings::parse_real(console.read_line());
    // The test judges the double; the cast below then rounds it, so 0.1 is stored as about
    // 0.100000001.
    if (settings::weight_accepted(setting.sign, d)) {
      record.set_real(setting.real, static_cast<float>(d));
      return;
    }
    console.print("\nInvalid value!\n");
  }
}

}  // namespace vozodor::editors
