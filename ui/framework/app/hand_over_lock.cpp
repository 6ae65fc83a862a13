#include "ui/framework/app/hand_over_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ui::framework {
namespace {

// A folder only the user can enter: made with mode 0700 when missing, refused when it is a
// link, belongs to someone else or others may write to it.
bool PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

std::string Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  return "/tmp/quillamander-" + std::to_string(::getuid());
}

}  // namespace

std::string HandOverLock::Path() { return Folder() + "/quillamander-handover.lock"; }

std::unique_ptr<HandOverLock> HandOverLock::Acquire(int timeoutMs) {
  if (!PrivateFolder(Folder())) return nullptr;
  const int fd = ::open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::unique_ptr<HandOverLock>(new HandOverLock(fd));
}

HandOverLock::~HandOverLock() {
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

}  // namespace ui::framework
