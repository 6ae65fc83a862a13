/*
 * Moves bytes between memory or files and the signing code, keeping one position per stream and
 * throwing when a request cannot be met in full. The memory stream owns its buffer or borrows the
 * caller's, and attaching a new one drops the old. The file stream fixes its size when it opens.
 * The duplicating stream keeps a copy of what passes through it.
 */
#include "signing/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "bytes/reader.h"

namespace signing {

void MemoryStream::Allocate(int32_t n, const void* source) {
  // Frees the old buffer first, so source must not point into it.
  Release();
  owned_.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
  if (source != nullptr && n > 0) std::memcpy(owned_.data(), source, static_cast<size_t>(n));
  data_ = owned_.data();
  size_ = n > 0 ? n : 0;
}

void MemoryStream::Attach(std::vector<uint8_t> block) {
  Release();
  owned_ = std::move(block);
  data_ = owned_.data();
  size_ = static_cast<int32_t>(owned_.size());
}

void MemoryStream::AttachBorrowed(uint8_t* block, int32_t n) {
  Release();
  data_ = block;
  size_ = n;
  borrowed_ = true;
}

void MemoryStream::AttachBorrowed(const uint8_t* block, int32_t n) {
  // The cast picks the writable overload; without it this function would call itself. The flag is
  // set afterwards because that overload clears it through Release.
  AttachBorrowed(const_cast<uint8_t*>(block), n);
  read_only_ = true;
}

std::vector<uint8_t> MemoryStream::Detach() {
  if (borrowed_) return {};
  std::vector<uint8_t> out = std::move(owned_);
  owned_.clear();
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
  return out;
}

void MemoryStream::Release() {
  owned_ = std::vector<uint8_t>();
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
  borrowed_ = false;
  read_only_ = false;
}

void MemoryStream::Read(void* buffer, int32_t n) {
  bytes::Reader in(data_, static_cast<size_t>(size_));
  if (n < 0 || !in.Seek(static_cast<uint64_t>(position_)) || !in.Bytes(buffer, static_cast<size_t>(n)))
    throw error(kErrReadPastEnd);
  position_ += n;
}

void MemoryStream::Write(const void* buffer, int32_t n) {
  if (n < 0) throw error(kErrBufferFixed);
  if (read_only_) throw error(kErrBufferFixed);
  if (int64_t{position_} + n > size_) {
    if (growth_ <= 0 || borrowed_) throw error(kErrBufferFixed);
    // Counts from the end of the buffer, not from the position, and rounds up to whole steps. With
    // step 16384, size 16384 and n 10, 16394 becomes 32768. data_ is taken again below because
    // resize may move the block.
    int64_t wanted = int64_t{size_} + n;
    int64_t grown = (wanted + growth_ - 1) / growth_ * growth_;
    if (grown > INT32_MAX) throw error(kErrBufferFixed);
    owned_.resize(static_cast<size_t>(grown), 0);
    data_ = owned_.data();
    size_ = static_cast<int32_t>(grown);
  }
  if (n > 0) std::memcpy(data_ + position_, buffer, static_cast<size_t>(n));
  position_ += n;
}

FileStream::~FileStream() { Close(); }

void FileStream::Open(const std::string& path) {
  position_ = 0;
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw error(kErrFileOpen);
  // The size comes from seeking to the end and back, so a pipe is refused, as is a file over
  // INT32_MAX bytes.
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 || end > INT32_MAX || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    throw error(kErrFileOpen);
  }
  descriptor_ = fd;
  size_ = static_cast<int32_t>(end);
}

void FileStream::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

void FileStream::Read(void* buffer, int32_t n) {
  if (n < 0) throw error(kErrFileShort);
  position_ += n;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < static_cast<size_t>(n)) {
    // read may return fewer bytes than asked, so the rest is asked for again; 0 means the file
    // ended early.
    ssize_t got = ::read(descriptor_, out + done, static_cast<size_t>(n) - done);
    if (got <= 0) throw error(kErrFileShort);
    done += static_cast<size_t>(got);
  }
}

void FileStream::Write(const void* buffer, int32_t n) {
  if (n < 0) throw error(kErrFileShort);
  position_ += n;
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < static_cast<size_t>(n)) {
    ssize_t put = ::write(descriptor_, in + done, static_cast<size_t>(n) - done);
    if (put <= 0) throw error(kErrFileShort);
    done += static_cast<size_t>(put);
  }
}

void DupStream::Read(void* buffer, int32_t n) {
  // Checked before the source is read, so a full capture consumes nothing. count_ moves only after
  // the source has delivered.
  if (n < 0 || int64_t{count_} + n > capacity_) throw error(kErrCaptureFull);
  source_.Read(capture_ + count_, n);
  if (n > 0) std::memcpy(buffer, capture_ + count_, static_cast<size_t>(n));
  count_ += n;
}

}  // namespace signing
