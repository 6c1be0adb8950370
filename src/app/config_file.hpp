// The configuration file: the handle that owns it for the run.
#pragma once

#include <string>
#include <utility>

#include "io/files.hpp"
#include "io/open_file.hpp"
#include "record/config_record.hpp"

namespace vozodor::app {

// The open configuration file, held for exclusive use; neither copied nor moved, since it owns
// the descriptor and its lock. Closing without writing happens in the destructor, so every way
// out of the run leaves the file as it was.
class ConfigFile {
 public:
  ConfigFile(io::FileSystem& files, int fd, std::string path)
      : files_(files), file_(files, fd), path_(std::move(path)) {}

  // Reads the record from the file's first 1206 bytes; false when fewer arrive.
  bool load(record::ConfigRecord& record);
  // Writes the record back in place, as every save in place is made, and closes; false when any
  // step fails, and when the path no longer names the held file, which is then not written.
  bool save(const record::ConfigRecord& record);
  // Deletes the file while its lock is still held, then closes it; false when the delete fails,
  // and the file stays open.
  bool remove();

 private:
  io::FileSystem& files_;
  io::OpenFile file_;
  std::string path_;
};

}  // namespace vozodor::app
