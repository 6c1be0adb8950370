// The console modes that a program changes, given back on every way out: by whoever took one
// when it is done with it, and on Ctrl-C, Ctrl-Break or the console closed by the one control
// handler here, which gives back every mode still taken and ends the process as the system's
// own handler ends a program on those events, running nothing more of it. Both the editor's
// terminal and the companion's standard streams take their modes here.
#pragma once

namespace vozodor::io {

// Where a mode is taken, in the order the handler gives them back: the terminal's input and
// output; the streams' errors, then their output, so that where both are one console the
// output's mode is the last put back.
enum class ModeSlot { kTerminalInput, kTerminalOutput, kErrors, kOutput, kCount };

// Sets the mode of the console `handle` and keeps `saved` as the one to give back, under the
// lock that the handler takes; false when the console refuses the mode.
bool take_mode(ModeSlot slot, void* handle, unsigned long mode, unsigned long saved);
// Turns on a console's escape sequences for output, keeping the mode it had; true when the mode
// was changed.
bool take_escape_mode(ModeSlot slot, void* handle);
// Gives the slot's saved mode back, when it is taken.
void give_mode_back(ModeSlot slot);
// Installs the control handler, once; `reset_to`, where given, is the console that the handler
// writes the normal attributes to before it gives the modes back.
void end_on_console_events(void* reset_to = nullptr);

}  // namespace vozodor::io
