// The file-system questions of the path editors, behind an interface so that tests can answer
// them.
#pragma once

#include <string>

namespace vozodor::editors {

class PathProbe {
 public:
  virtual ~PathProbe() = default;
  // Tells whether the file can be opened for reading; the test stream is closed again at once.
  virtual bool can_open_for_reading(const std::string& path) = 0;
  // Creates a file that does not exist yet, 0 bytes long, and closes it; never empties one.
  virtual bool create_empty(const std::string& path) = 0;
};

}  // namespace vozodor::editors
