// The per-user lock that makes a second start of the program wait while the first one opens
// the documents of its own command line, before it hands its command line over. It is a
// lock file in the user's private runtime folder ($XDG_RUNTIME_DIR, or a folder of mode 0700
// under /tmp that the user owns), so no other user can take it, and every wait has a
// time-out, so a stuck holder cannot block a start for ever.
#pragma once

#include <memory>
#include <string>

namespace ui::framework {

class HandOverLock {
 public:
  // Takes the lock, waiting at most `timeoutMs`; null when it could not be had in time or
  // the private folder is not safe to use.
  static std::unique_ptr<HandOverLock> Acquire(int timeoutMs);
  ~HandOverLock();
  HandOverLock(const HandOverLock&) = delete;
  HandOverLock& operator=(const HandOverLock&) = delete;

  // The lock file's path.
  static std::string Path();

 private:
  explicit HandOverLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ui::framework
