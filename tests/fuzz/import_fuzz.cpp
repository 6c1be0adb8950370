// Any bytes as a document: the import never crashes, and either refuses them with the target
// left as it was, or gives a record whose export, in no code page or in one, reads back to the
// same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ctl/document.hpp"
#include "record/config_record.hpp"
#include "text/charset.hpp"

using namespace vozodor;

namespace {
const text::Charset kCodePages[] = {text::Charset::kCp437, text::Charset::kCp850,
                                    text::Charset::kLatin1};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  record::ConfigRecord base;
  for (std::size_t i = 0; i < base.bytes().size(); ++i) {
    base.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  for (const bool partial : {false, true}) {
    ctl::ImportOptions options;
    options.partial = partial;
    options.allow_out_of_range = true;
    const ctl::ImportResult result = ctl::import_document(text, base, options);
    if (!result.problems.empty()) {
      continue;  // refused: the command writes nothing
    }
    // Its export reads back as no change at all, and restores the record over any other.
    const std::string exported = ctl::export_document(result.record, size % 2 == 0);
    const ctl::ImportResult same = ctl::import_document(exported, result.record, {});
    ctl::ImportOptions restore;
    restore.allow_out_of_range = true;
    const ctl::ImportResult restored = ctl::import_document(exported, base, restore);
    // And so does its export in a code page, which carries the code page with it.
    const text::Charset charset = kCodePages[size % 3];
    const std::string in_code_page = ctl::export_document(result.record, size % 2 == 1, charset);
    const ctl::ImportResult converted = ctl::import_document(in_code_page, base, restore);
    if (!same.problems.empty() || same.record.bytes() != result.record.bytes() ||
        !restored.problems.empty() || restored.record.bytes() != result.record.bytes() ||
        !converted.problems.empty() || converted.record.bytes() != result.record.bytes()) {
      std::abort();
    }
  }
  return 0;
}
