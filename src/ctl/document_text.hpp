// The bytes of a document as the parser takes them: UTF-8. A document in UTF-16 with its byte
// order mark, as Windows PowerShell's > and Notepad's "Unicode" write it, is read as its UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vozodor::ctl {

struct DocumentText {
  std::string utf8;                // the document's text in UTF-8, when it has one
  std::optional<std::string> why;  // why it has none: UTF-16 without its mark, or broken
};

// Gives the document's bytes in UTF-8: UTF-16 with a byte order mark (little- or big-endian)
// converted, the mark dropped; anything else as it is, but a text whose zero bytes fall as in
// UTF-16 without a mark, which is named so, and UTF-16 with half a character or a lone
// surrogate, which is refused.
DocumentText document_text(std::string_view bytes);

}  // namespace vozodor::ctl
