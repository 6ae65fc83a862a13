#include "truetype/ttf_file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace truetype {
namespace {

int OpenFile(const char* path, int flags, int mode) {
  if (!path) return -1;
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The whole count, unless the handle fails or the data ends.
int64_t ReadAt(int fd, void* buffer, int64_t n, int64_t offset) {
  int64_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, static_cast<uint8_t*>(buffer) + done, n - done, offset + done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return done > 0 ? done : r;
    done += r;
  }
  return done;
}

int64_t WriteAt(int fd, const void* data, int64_t n, int64_t offset) {
  int64_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(fd, static_cast<const uint8_t*>(data) + done, n - done, offset + done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return done > 0 ? done : w;
    done += w;
  }
  return done;
}

int32_t FileSize(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(st.st_size, INT32_MAX));
}

}  // namespace

// TTF_FILE_PC

TTF_FILE_PC::TTF_FILE_PC(const char* path, int flags, int mode) : handle_(OpenFile(path, flags, mode)) {
  if (handle_ < 0) state_ = handle_;
}

TTF_FILE_PC::~TTF_FILE_PC() { Close(); }

int32_t TTF_FILE_PC::Write(const void* data, int32_t n) {
  if (handle_ < 0 || n <= 0) return 0;
  const off_t at = ::lseek(handle_, 0, SEEK_CUR);
  const int64_t w = WriteAt(handle_, data, n, at);
  if (w > 0) ::lseek(handle_, at + w, SEEK_SET);
  return static_cast<int32_t>(std::max<int64_t>(w, 0));
}

int32_t TTF_FILE_PC::Read(void* buffer, int32_t n) {
  if (handle_ < 0 || n <= 0) return 0;
  const off_t at = ::lseek(handle_, 0, SEEK_CUR);
  const int64_t r = ReadAt(handle_, buffer, n, at);
  if (r > 0) ::lseek(handle_, at + r, SEEK_SET);
  return static_cast<int32_t>(std::max<int64_t>(r, 0));
}

int32_t TTF_FILE_PC::Seek(int32_t offset, int32_t origin) {
  if (handle_ < 0) return 0;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  const off_t at = ::lseek(handle_, offset, whence);
  return at < 0 || at > INT32_MAX ? -1 : static_cast<int32_t>(at);
}

int32_t TTF_FILE_PC::Tell() {
  if (handle_ < 0) return 0;
  const off_t at = ::lseek(handle_, 0, SEEK_CUR);
  return at < 0 || at > INT32_MAX ? -1 : static_cast<int32_t>(at);
}

int32_t TTF_FILE_PC::GetLength() { return handle_ < 0 ? 0 : FileSize(handle_); }

void TTF_FILE_PC::Close() {
  if (handle_ < 0) return;
  if (::close(handle_) != 0) state_ = -1;
  handle_ = -1;
}

// TTF_FILE_BUFFERED

TTF_FILE_BUFFERED::TTF_FILE_BUFFERED(const char* path, int flags, int mode) {
  AttachHandle(OpenFile(path, flags, mode), flags);
}

TTF_FILE_BUFFERED::TTF_FILE_BUFFERED(int handle, int flags) {
  AttachHandle(handle, flags);
  notOwned_ = true;
}

TTF_FILE_BUFFERED::~TTF_FILE_BUFFERED() {
  if (handle_ < 0) return;
  Flush();
  if (!notOwned_) ::close(handle_);
}

void TTF_FILE_BUFFERED::AttachHandle(int handle, int flags) {
  handle_ = handle;
  flags_ = flags;
  if (handle < 0) {
    state_ = 1;
    return;
  }
  window_.assign(kWindowSize, 0);
  length_ = WriteOnly() ? 0 : FileSize(handle);
  windowStart_ = cursor_ = valid_ = 0;
  dirty_ = false;
  MoveWindow(0, true);
  position_ = 0;
}

bool TTF_FILE_BUFFERED::WriteOnly() const { return (flags_ & O_ACCMODE) == O_WRONLY; }

void TTF_FILE_BUFFERED::Flush() {
  if (!dirty_ || handle_ < 0) return;
  // A window that cannot be written loses data: the stream reports it.
  if (WriteAt(handle_, window_.data(), valid_, windowStart_) != valid_) state_ = -1;
  dirty_ = false;
}

void TTF_FILE_BUFFERED::MoveWindow(int32_t target, bool forced) {
  // The last bytes of a read window are never served from it, so that a read near the end
  // of the window sees fresh data; a write-only window is never read from the file.
  const int32_t margin = WriteOnly() ? 0 : kTailMargin;
  if (!forced && target >= windowStart_ && target <= windowStart_ + valid_ - margin) {
    cursor_ = target - windowStart_;
    return;
  }
  Flush();
  windowStart_ = target;
  cursor_ = 0;
  valid_ = 0;
  if (!WriteOnly()) valid_ = static_cast<int32_t>(std::max<int64_t>(ReadAt(handle_, window_.data(), kWindowSize, target), 0));
}

int32_t TTF_FILE_BUFFERED::Read(void* buffer, int32_t n) {
  if (handle_ < 0 || WriteOnly() || n <= 0) return 0;
  if (position_ >= length_) {
    state_ = 1;
    return 0;
  }
  if (n <= kWindowSize) {
    if (valid_ - cursor_ < n) MoveWindow(position_, true);
    const int32_t m = std::max(0, std::min(n, valid_ - cursor_));
    std::memcpy(buffer, window_.data() + cursor_, m);
    position_ += m;
    cursor_ += m;
    return m;
  }
  Flush();
  const int64_t r = ReadAt(handle_, buffer, n, position_);
  if (r <= 0) {
    state_ = 1;
    return 0;
  }
  const int32_t target = position_ + static_cast<int32_t>(r);
  MoveWindow(target, false);
  position_ = target;
  return static_cast<int32_t>(r);
}

int32_t TTF_FILE_BUFFERED::Write(const void* data, int32_t n) {
  if (handle_ < 0 || n <= 0) return 0;
  int32_t count = n;
  if (n <= kWindowSize) {
    if (cursor_ + n > kWindowSize) MoveWindow(position_, true);
    std::memcpy(window_.data() + cursor_, data, n);
    dirty_ = true;
    position_ += n;
    cursor_ += n;
    valid_ = std::max(valid_, cursor_);
  } else {
    Flush();
    const int64_t w = WriteAt(handle_, data, n, position_);
    if (w <= 0) {
      state_ = 1;
      return 0;
    }
    // The window may hold bytes the direct write replaced: it starts again from the file.
    const int32_t target = position_ + static_cast<int32_t>(w);
    MoveWindow(target, true);
    position_ = target;
    count = static_cast<int32_t>(w);
  }
  length_ = std::max(length_, position_);
  return count;
}

int32_t TTF_FILE_BUFFERED::Seek(int32_t offset, int32_t origin) {
  if (handle_ < 0) return 0;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(position_) + offset; break;
    case 2: target = int64_t(length_) + offset; break;
    default: return 0;
  }
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, length_));
  MoveWindow(position_, false);
  return position_;
}

void TTF_FILE_BUFFERED::Close() {
  if (handle_ < 0) return;
  Flush();
  if (::close(handle_) != 0) state_ = -1;
  handle_ = -1;
}

}  // namespace truetype
