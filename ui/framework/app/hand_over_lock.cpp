/*
 * Takes an exclusive flock on a file in the private runtime folder and holds it until the
 * HandOverLock object is destroyed.
 */
#include "ui/framework/app/hand_over_lock.h"

#include "ui/framework/app/private_runtime_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace ui::framework {

std::string HandOverLock::Path() { return PrivateRuntimeFolder() + "/quillamander-handover.lock"; }

std::unique_ptr<HandOverLock> HandOverLock::Acquire(int timeoutMs) {
  if (!EnsurePrivateRuntimeFolder()) return nullptr;
  const int fd = ::open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // LOCK_NB keeps flock from blocking, so the time-out can be checked between tries 10 ms apart;
  // even a time-out of 0 gets one try.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::unique_ptr<HandOverLock>(new HandOverLock(fd));
}

// The lock file itself stays for the next start.
HandOverLock::~HandOverLock() {
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

}  // namespace ui::framework
