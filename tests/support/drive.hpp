// The one harness that runs a single editor on a record with scripted input.
#pragma once

#include <string>

#include "console/console.hpp"
#include "record/config_record.hpp"
#include "support/scripted_terminal.hpp"

namespace vozodor::test_support {

// The screen clear as redirected output has it.
inline const std::string kClear = "\x1b[2J";

// The marker that the harness adds to the output where the input ended.
inline const std::string kEnded = "<end>";

struct Driven {
  std::string output;  // all the editor wrote, then kEnded when the input ran out
  bool ended_by_input = false;
};

// Runs `edit(console, record)` with `input` as standard input.
template <typename Edit>
Driven drive(record::ConfigRecord& record, const std::string& input, Edit edit) {
  ScriptedTerminal terminal(input);
  console::Console console(terminal);
  Driven d;
  try {
    edit(console, record);
  } catch (const console::EndOfInput&) {
    d.ended_by_input = true;
  }
  console.flush();
  d.output = terminal.output() + (d.ended_by_input ? kEnded : "");
  return d;
}

}  // namespace vozodor::test_support
