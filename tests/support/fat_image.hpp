// A FAT image mounted through FUSE in a test's folder, as a board's USB stick or an old share
// is: no O_TMPFILE, no hard links, no modes, no rename that never replaces, and a write that
// follows a read on the same descriptor dropped.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.hpp"

namespace vozodor::test_support {

class FatImage {
 public:
  // Why no image can be mounted here, or empty when one can.
  static std::string unavailable() {
    if (std::system((tools() + "command -v mkfs.fat fusefat fusermount >/dev/null 2>&1").c_str()) !=
        0) {
      return "needs mkfs.fat (dosfstools) and fusefat";
    }
    if (!own_mount() && std::system("sudo -n true >/dev/null 2>&1") != 0) {
      return "this user may not open /dev/fuse, and sudo asks for a password or is missing";
    }
    return "";
  }

  // Makes an empty 8 MiB image in `dir` and mounts it on the folder "board" there.
  explicit FatImage(const TempDir& dir)
      : folder_(dir.path()), image_(dir.file("fat.img")), mount_(dir.file("board")) {
    std::filesystem::create_directory(mount_);
    mounted_ = std::system(
                   (tools() + "truncate -s 8M " + image_ + " && mkfs.fat " + image_ + " >/dev/null")
                       .c_str()) == 0 &&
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
  // mkfs.fat is in the system's folders, which a user's PATH leaves out.
  static std::string tools() { return "PATH=$PATH:/usr/sbin:/sbin; "; }
  // A user who may not open /dev/fuse has root mount the image through sudo, for every user to
  // write.
  static bool own_mount() { return access("/dev/fuse", R_OK | W_OK) == 0; }
  static std::string as_root() { return own_mount() ? "" : "sudo -n "; }

  bool mount() {
    const std::string command = tools() + as_root() + "fusefat -o rw+" +
                                (own_mount() ? "" : ",allow_other") + " " + image_ + " " + mount_ +
                                " >/dev/null 2>&1";
    // fusefat ends with 0 even when the mount is refused: the folder is then its own device still.
    struct stat above {};
    struct stat mounted {};
    return std::system(command.c_str()) == 0 && stat(folder_.c_str(), &above) == 0 &&
           stat(mount_.c_str(), &mounted) == 0 && mounted.st_dev != above.st_dev;
  }
  void unmount() {
    if (mounted_) {
      mounted_ = false;
      (void)!std::system((as_root() + "fusermount -u " + mount_).c_str());
    }
  }

  std::string folder_;
  std::string image_;
  std::string mount_;
  bool mounted_ = false;
};

}  // namespace vozodor::test_support
