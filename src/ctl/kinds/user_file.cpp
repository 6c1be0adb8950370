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
constinit const KindRules Descriptor<settings::Kind::kUserFile>::rules =
    path_rules(user_file_warning);

}  // namespace vozodor::ctl::kinds
