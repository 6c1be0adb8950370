// A FAT image mounted through FUSE in a test's folder, as a board's USB stick or an old share
// is: no O_TMPFILE, no hard links, no modes, no rename that never replaces, and a write that
// follows a read on the same descriptor dropped.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.hpp"

namespace vozodor::testing {

class FatImage {
 public:
  // Why no image can be mounted here, or empty when one can.
  static std::string unavailable() {
    if (std::system("command -v mkfs.fat fusefat fusermount >/dev/null 2>&1") != 0 ||
        access("/dev/fuse", R_OK | W_OK) != 0) {
      return "needs mkfs.fat (dosfstools), fusefat and /dev/fuse";
    }
    return "";
  }

  // Makes an empty 8 MiB image in `dir` and mounts it on the folder "board" there.
  explicit FatImage(const TempDir& dir) : image_(dir.file("fat.img")), mount_(dir.file("board")) {
    std::filesystem::create_directory(mount_);
    mounted_ =
        std::system(
            ("truncate -s 8M " + image_ + " && mkfs.fat " + image_ + " >/dev/null").c_str()) == 0 &&
        mount();
  }
  ~FatImage() { unmount(); }
  FatImage(const FatImage&) = delete;
  FatImage& operator=(const FatImage&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return mount_; }
  std::string file(const std::string& name) const { return mount_ + "/" + name; }
  // Unmounts and mounts again, so that what is read next comes from the image.
  bool remount() {
    unmount();
    mounted_ = mount();
    return mounted_;
  }

 private:
  bool mount() {
    return std::system(("fusefat -o rw+ " + image_ + " " + mount_ + " >/dev/null 2>&1").c_str()) ==
           0;
  }
  void unmount() {
    if (mounted_) {
      mounted_ = false;
      (void)!std::system(("fusermount -u " + mount_).c_str());
    }
  }

  std::string image_;
  std::string mount_;
  bool mounted_ = false;
};

}  // namespace vozodor::testing
