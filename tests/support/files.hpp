// Temporary folders and whole-file reads and writes for the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vozodor::test_support {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that is removed with everything in it when the object ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const Bytes& bytes);
// Gives the file's bytes, or nothing when it does not exist.
std::optional<Bytes> read_file(const std::string& path);
bool file_exists(const std::string& path);
// Gives `size` bytes that follow from `seed`, every byte value likely.
Bytes pattern_bytes(std::size_t size, unsigned seed);

}  // namespace vozodor::test_support
