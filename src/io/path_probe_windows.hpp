// The path editors' test opens on Windows.
#pragma once

#include "io/path_probe.hpp"

namespace vozodor::io {

class WindowsPathProbe final : public PathProbe {
 public:
  bool can_open_for_reading(const std::string& path) override;
  bool create_empty(const std::string& path) override;
  bool exists(const std::string& path) override;
};

}  // namespace vozodor::io
