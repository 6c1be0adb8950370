// The JSON document of a record: what `export` writes and `import` and `create --from` read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/fields.hpp"
#include "record/config_record.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {

// The whole record as a document: pretty, one value a line, keys in record order; or compact,
// on one line. With a code page, the excluded names are strings of its characters and the
// document says which code page it is in its "charset" member.
std::string export_document(const record::ConfigRecord& record, bool compact,
                            text::Charset charset = text::Charset::kRaw);

// One object on one line: {"changed": ..., "before": ..., "after": ...}, with the record's
// documents, compact, and null before where there was no file.
std::string before_and_after_document(const std::optional<record::ConfigRecord>& before,
                                      const record::ConfigRecord& after, bool changed,
                                      text::Charset charset = text::Charset::kRaw);

// The document with DEL and the C1 controls (U+0080 to U+009F), which JSON takes as they are,
// written as \u escapes, as a terminal is to be sent it; the same document to a parser.
std::string escape_controls(std::string_view document);

// The given keys and their values, as `get --json` prints them.
std::string values_object(const record::ConfigRecord& record, const std::vector<const Field*>& keys,
                          text::Charset charset = text::Charset::kRaw);

// One key's value in the document's form, on one line.
std::string document_value(const Field& field, const record::ConfigRecord& record);

struct ImportOptions {
  // The code page of the names of a document without a "charset" member; one with it is read in
  // its own, and refused when `charset_given` (the command line named one) and they differ.
  text::Charset charset = text::Charset::kRaw;
  bool charset_given = false;
  bool partial = false;             // any subset of the setting keys
  bool walk_settings_only = false;  // create --from: the walk's settings, names and raw optional
  bool allow_out_of_range = false;
  bool judge_always = false;  // judge every given value, changed or not
};

struct ImportResult {
  record::ConfigRecord record;      // the base with the document applied
  std::vector<Problem> problems;    // all of them; nothing is to be written when any
  std::vector<const Field*> given;  // the keys the document gave a value, in record order
  bool raw_given = false;           // whether the document held a raw member
};

// Reads a document's bytes onto the base record: UTF-8, or UTF-16 with its byte order mark
// (ctl/document_text.hpp), where lines and columns count in its UTF-8.
ImportResult import_document(std::string_view bytes, const record::ConfigRecord& base,
                             const ImportOptions& options);

}  // namespace vozodor::ctl
