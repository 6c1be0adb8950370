// The companion's table for other programs: every key with its type and limits, the colours, the
// code pages and the options' ranges as one JSON listing, and the JSON Schema of the document,
// both written from the same table that the commands judge values with.
#pragma once

#include <string>

namespace vozodor::ctl {

// The option that waits for an editor's lock, and the longest wait it takes, in seconds: the
// command line's row and the listing's range of it.
inline constexpr const char* kWaitOption = "wait";
inline constexpr double kLongestWait = 86400;

// What `keys --json` prints: every key in record order with its type, the range the editors
// accept and what its field can hold; the colours by number; the code pages of the names; the
// range of --wait.
std::string keys_listing();

// What `schema` prints: the JSON Schema (draft 2020-12) of the document that `export` writes and
// `import` reads; its "$defs" hold the partial document that `import --partial` reads.
std::string document_schema();

}  // namespace vozodor::ctl
