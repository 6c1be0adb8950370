// What a failed call of the platform layer leaves behind for its caller to tell.
#pragma once

namespace vozodor::io {

// The reason of the last call that failed: the system's error number, or one of the layer's own
// (io/files.hpp).
class Reasons {
 public:
  int error() const { return error_; }

 protected:
  // Notes the reason of a failure; gives false so that a call can end `return fail(e);`.
  bool fail(int error) {
    error_ = error;
    return false;
  }

 private:
  int error_ = 0;
};

}  // namespace vozodor::io
