// The user file: a path that should name a file that exists; it is only opened and closed.
#include "ctl/kinds/shared.hpp"

namespace vozodor::ctl::kinds {

namespace {

// The user file is only opened and closed; the bulletin is not created.
std::optional<std::string> user_file_warning(io::PathProbe& probe, const std::string& path) {
  return probe.can_open_for_reading(path) ? std::nullopt
                                          : std::optional<std::string>("cannot be opened");
}

}  // namespace

template <>
const KindRules Descriptor<settings::Kind::kUserFile>::rules{
    .type_name = "text",
    .text_field = true,
    .in_code_page = false,
    .range = path_range,
    .exact = text_exact,
    .display = path_display,
    .parse = parse_text,
    .refused = path_refused,
    .same = same_text,
    .path_warning = user_file_warning,
    .document_value = text_document,
    .read_document = read_text_document,
    .limits = path_limits,
    .schema = text_schema,
};

}  // namespace vozodor::ctl::kinds
