// The path editors' test opens on Windows.
#pragma once

#include "editors/path_probe.hpp"

namespace vozodor::editors {

class WindowsPathProbe final : public PathProbe {
 public:
  bool can_open_for_reading(const std::string& path) override;
  bool create_empty(const std::string& path) override;
};

}  // namespace vozodor::editors
