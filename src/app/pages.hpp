// Page 1, the colour page, the exclusion page, and the first-run walk.
#pragma once

#include "app/ending.hpp"
#include "console/console.hpp"
#include "io/path_probe.hpp"
#include "record/config_record.hpp"
#include "text/charset.hpp"

namespace vozodor::app {

// What the pages and editors share for the whole run.
struct Session {
  console::Console& console;
  io::PathProbe& probe;
  record::ConfigRecord record;
  // The code page of the excluded names, raw unless one is named and the locale is UTF-8.
  text::Charset charset = text::Charset::kRaw;
};

// Runs the first-run walk when `first_run` is set, then the pages, until Enter on the exclusion
// page (kSaved: the save is asked for) or "0" on page 1 or the colour page (kAborted).
Ending run_pages(Session& session, bool first_run);

}  // namespace vozodor::app
