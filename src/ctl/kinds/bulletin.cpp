// The bulletin: a path where the bulletin is written, which need not exist yet.
#include "ctl/kinds/shared.hpp"

namespace vozodor::ctl::kinds {

namespace {

std::optional<std::string> bulletin_warning(io::PathProbe& probe, const std::string& path) {
  return probe.exists(path) ? std::nullopt : std::optional<std::string>("does not exist");
}

}  // namespace

template <>
const KindRules Descriptor<settings::Kind::kBulletin>::rules{
    .type_name = "text",
    .text_field = true,
    .in_code_page = false,
    .range = path_range,
    .exact = text_exact,
    .display = path_display,
    .parse = parse_text,
    .refused = path_refused,
    .same = same_text,
    .path_warning = bulletin_warning,
    .document_value = text_document,
    .read_document = read_text_document,
    .limits = path_limits,
    .schema = text_schema,
};

}  // namespace vozodor::ctl::kinds
