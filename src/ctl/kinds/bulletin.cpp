// The bulletin: a path where the bulletin is written, which need not exist yet.
#include "ctl/kinds/shared.hpp"

namespace vozodor::ctl::kinds {

namespace {

std::optional<std::string> bulletin_warning(io::PathProbe& probe, const std::string& path) {
  return probe.exists(path) ? std::nullopt : std::optional<std::string>("does not exist");
}

}  // namespace

template <>
constinit const KindRules Descriptor<settings::Kind::kBulletin>::rules =
    path_rules(bulletin_warning);

}  // namespace vozodor::ctl::kinds
