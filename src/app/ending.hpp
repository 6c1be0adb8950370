// How a run ends: the one vocabulary of the pages, the program run and its statuses.
#pragma once

namespace vozodor::app {

enum class Ending {
  kNoArgument,    // no file was named
  kGaveUp,        // the file was unreadable and the operator chose to give up
  kCannotRemove,  // the unreadable file could not be deleted
  kCannotCreate,  // the file could not be opened for update nor created
  kSaved,         // Enter on the exclusion page, and the save went through
  kCannotWrite,   // Enter on the exclusion page, and the save failed
  kAborted,       // the key 0 on page 1 or the colour page
  kEndOfInput,    // standard input ended at a key or a line
};

}  // namespace vozodor::app
