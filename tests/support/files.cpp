/*
 * Makes scratch folders under the system's temporary directory and moves whole files between the
 * disk and byte vectors, in binary mode so that no byte is translated.
 */
#include "support/files.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace vozodor::test_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vozodor-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in the string's own buffer, so `pattern` then
  // holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Bytes pattern_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  // The distribution is over int because the standard does not allow it for 8-bit types.
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes bytes(size);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(byte(random));
  }
  return bytes;
}

}  // namespace vozodor::test_support
