// The opens of one file, as the kernel tells them (inotify): a test waits until a program has
// opened the file so many times, which it can see, rather than sleeping for a time it cannot
// know to be enough.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace vozodor::test_support {

class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    watching_ = fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Waits until the file has been opened `count` times since the watch began, at most `limit`;
  // gives whether it has.
  bool wait_for_opens(int count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (watching_ && opens_ < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, static_cast<int>(left.count()));
      alignas(inotify_event) char events[4096];
      const ssize_t n = read(fd_, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        opens_ += (e->mask & IN_OPEN) != 0 ? 1 : 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return watching_;
  }

 private:
  int fd_;
  bool watching_ = false;
  int opens_ = 0;
};

}  // namespace vozodor::test_support
