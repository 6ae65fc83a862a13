#include "epar/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace epar {

SafeSave::SafeSave(std::string target) : target_(std::move(target)) {
  if (target_.empty()) return;
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  std::string pattern = folder + ".epar-save-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  temporary_ = name.data();
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    return;
  }
  stream_ = IOFStream::newFileStream(file);
}

SafeSave::~SafeSave() {
  if (stream_) stream_->close();
  if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

bool SafeSave::commit() {
  if (!stream_ || committed_) return false;
  const bool closed = stream_->close();
  if (!closed) return false;
  mode_t mode;
  struct stat existing;
  if (stat(target_.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (chmod(temporary_.c_str(), mode) != 0) return false;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace epar
