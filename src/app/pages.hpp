// Page 1, the colour page, the exclusion page, and the first-run walk.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "editors/path_probe.hpp"
#include "record/config_record.hpp"

namespace vozodor::app {

// What the pages and editors share for the whole run.
struct Session {
  console::Console& console;
  editors::PathProbe& probe;
  record::ConfigRecord record;
  bool first_run = false;
  std::int16_t colour_slot = 0;
};

enum class PagesEnd { kSave, kAbort };

// Runs the first-run walk when `first_run` is set, then the pages, until Enter on the
// exclusion page (save) or "0" on page 1 or the colour page (abort).
PagesEnd run_pages(Session& session);

}  // namespace vozodor::app
