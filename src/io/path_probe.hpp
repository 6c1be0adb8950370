// The file-system questions about the two paths of the record (the user file and the bulletin),
// behind an interface so that tests can answer them.
#pragma once

#include <string>

namespace vozodor::io {

class PathProbe {
 public:
  virtual ~PathProbe() = default;
  // Tells whether the file can be opened for reading; the test stream is closed again at once.
  virtual bool can_open_for_reading(const std::string& path) = 0;
  // Creates a file that does not exist yet, 0 bytes long, and closes it; never empties one.
  virtual bool create_empty(const std::string& path) = 0;
  // Tells whether the path names something, following symbolic links; changes nothing.
  virtual bool exists(const std::string& path) = 0;
};

}  // namespace vozodor::io
