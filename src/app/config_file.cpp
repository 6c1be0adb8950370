// Loading and saving the record through the file calls.
#include "app/config_file.hpp"

namespace vozodor::app {

bool ConfigFile::load(record::ConfigRecord& record) {
  return files_.read_from_start(file_.fd(), record.bytes());
}

bool ConfigFile::save(const record::ConfigRecord& record) {
  return io::save_in_place(files_, file_, path_, record.bytes()).ok();
}

bool ConfigFile::remove() {
  if (!files_.remove(path_)) {
    return false;
  }
  file_.close();
  return true;
}

}  // namespace vozodor::app
