// The signals of Linux whose default action ends the process and that a handler may catch, in one
// list by why each comes, and the sets that the terminal and the file calls take from it.
#pragma once

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>

namespace vozodor::io {

// Asked of the program: by the user, by a timer or a limit, or by another program.
inline constexpr std::array kEndAsked{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                      SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
// A fault of the program itself.
inline constexpr std::array kEndFaults{SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
// Sent to no program that did not ask for them, other than by kill: the kernel never raises
// SIGSTKFLT (Linux's own), SIGIO comes to the owner of an asynchronous descriptor, SIGPWR (Linux's
// own) to init.
inline constexpr std::array kEndUnasked{SIGSTKFLT, SIGIO, SIGPWR};
// A write that failed: its reader is gone, or the file size limit is reached.
inline constexpr std::array kEndFailedWrites{SIGPIPE, SIGXFSZ};

// The parts one after the other.
template <std::size_t... Sizes>
constexpr std::array<int, (Sizes + ...)> joined(const std::array<int, Sizes>&... parts) {
  std::array<int, (Sizes + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(parts.begin(), parts.end(), at)), ...);
  return all;
}

// Each gives the terminal its mode back before the program ends. A failed write is left out: the
// terminal ignores those signals instead, so that a write fails, not the run.
inline constexpr auto kTerminalEndingSignals = joined(kEndAsked, kEndFaults, kEndUnasked);

// Each removes the named temporary of a create before the program ends. A failed write is in: a
// program that does not ignore those signals ends on them. A fault is left out, where the
// program's state is not to be trusted, and so are the unasked; a temporary that they leave is a
// stray, which a later create removes.
inline constexpr auto kTemporaryRemovingSignals = joined(kEndAsked, kEndFailedWrites);

}  // namespace vozodor::io
