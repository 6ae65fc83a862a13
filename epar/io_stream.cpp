/*
 * Moves bytes and big-endian numbers between the metadata code and either memory or a stdio file.
 * The number, string, formatting and copying helpers are built on the virtual read, write, seek,
 * tell and size, so both kinds of stream share them. A memory stream owns a heap buffer that grows
 * on write, or is attached to a caller's buffer of fixed length. A file stream made from a path
 * must be opened before it passes data.
 */
#include "epar/io_stream.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"

namespace epar {

// ---- IOStream ----

bool IOStream::readUInt32(std::uint32_t& out) {
  std::uint8_t b[4];
  // A short read fails and leaves out untouched, but the position has moved past the bytes that
  // were there.
  if (read(b, 4) != 4) return false;
  out = bytes::LoadU32(b);
  return true;
}

bool IOStream::readUInt16(std::uint16_t& out) {
  std::uint8_t b[2];
  if (read(b, 2) != 2) return false;
  out = bytes::LoadU16(b);
  return true;
}

bool IOStream::readUInt8(std::uint8_t& out) { return read(&out, 1) == 1; }

bool IOStream::writeUInt32(std::uint32_t value) {
  bytes::Writer w;
  w.U32(value);
  return write(w.bytes().data(), 4) == 4;
}

bool IOStream::writeUInt16(std::uint16_t value) {
  bytes::Writer w;
  w.U16(value);
  return write(w.bytes().data(), 2) == 2;
}

bool IOStream::writeUInt8(std::uint8_t value) { return write(&value, 1) == 1; }

// The copy starts at byte 0 of this stream wherever it stood, and lands at the destination's
// current position, which is not rewound. A stream of 2500 bytes goes over as 1024, 1024 and 452.
bool IOStream::copyTo(IOStream* destination) {
  const std::int64_t kept = tell();
  std::int64_t remaining = size();
  bool complete = seek(0);
  std::uint8_t chunk[1024];
  while (complete && remaining > 0) {
    const auto want = static_cast<std::uint32_t>(remaining < 1024 ? remaining : 1024);
    const std::uint32_t got = read(chunk, want);
    if (destination)
      complete = destination->write(chunk, got) == want;
    else
      complete = got == want;
    remaining -= want;
  }
  seek(kept);
  return complete;
}

std::uint32_t IOStream::writeString(const char* text) {
  if (!text) return 0;
  return write(text, static_cast<std::uint32_t>(std::strlen(text)));
}

std::uint32_t IOStream::printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::uint32_t written = vprintf(format, arguments);
  va_end(arguments);
  return written;
}

std::uint32_t IOStream::vprintf(const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  // A va_list can be walked only once, so the measuring pass uses a copy. The length leaves out
  // the terminating zero: 4095 characters still fit the local array, 4096 go to the heap.
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return 0;
  const std::size_t needed = static_cast<std::size_t>(length) + 1;
  char local[4096];
  std::vector<char> heap;
  char* text = local;
  if (needed > sizeof local) {
    heap.resize(needed);
    text = heap.data();
  }
  std::vsnprintf(text, needed, format, arguments);
  return write(text, static_cast<std::uint32_t>(length));
}

// ---- IOMStream ----

SmartPtr<IOMStream> IOMStream::newMemoryStream() { return SmartPtr<IOMStream>(new IOMStream); }

SmartPtr<IOMStream> IOMStream::newMemoryStream(void* buffer, std::uint32_t n) {
  SmartPtr<IOMStream> s(new IOMStream);
  s->attach(buffer, n);
  return s;
}

SmartPtr<IOMStream> IOMStream::newMemoryStream(const void* buffer, std::uint32_t n, bool copy) {
  // Without a copy the caller must keep the bytes alive as long as the stream, and a write would
  // change them although they came in as const.
  if (!copy) return newMemoryStream(const_cast<void*>(buffer), n);
  SmartPtr<IOMStream> s(new IOMStream);
  s->assign(buffer, n);
  return s;
}

bool IOMStream::seek(std::int64_t position) {
  if (position < 0 || position > size_) return false;
  position_ = static_cast<std::uint32_t>(position);
  return true;
}

std::uint32_t IOMStream::read(void* buffer, std::uint32_t n) {
  if (!buffer || n == 0 || position_ >= size_) return 0;
  const std::uint32_t count = n < size_ - position_ ? n : size_ - position_;
  std::memcpy(buffer, buffer_ + position_, count);
  position_ += count;
  return count;
}

// An attached stream cuts the write to the room left: 4 bytes at position 8 of a 10-byte buffer
// store 2 and return 2. An owned stream grows for the full count or stores nothing.
std::uint32_t IOMStream::write(const void* buffer, std::uint32_t n) {
  if (!buffer || n == 0) return 0;
  std::uint32_t count = n;
  if (attached_) {
    if (position_ >= size_) return 0;
    count = n < size_ - position_ ? n : size_ - position_;
  } else if (std::uint64_t{position_} + n > size_) {
    if (std::uint64_t{position_} + n > 0xFFFFFFFFu || !grow(position_ + n)) return 0;
  }
  std::memcpy(buffer_ + position_, buffer, count);
  position_ += count;
  return count;
}

void IOMStream::close() {
  if (!attached_) std::free(buffer_);
  buffer_ = nullptr;
  size_ = capacity_ = position_ = 0;
  attached_ = false;
}

// Capacity is rounded up to a multiple of 4096, so 5000 gives 8192, and the new part is zeroed.
// Sizes above 0xFFFFF000 fail because their rounding does not fit 32 bits. When realloc fails the
// old block stays valid, so buffer_ is replaced only after the test.
bool IOMStream::grow(std::uint32_t newSize) {
  if (attached_) return false;
  if (capacity_ < newSize) {
    const std::uint64_t rounded = (std::uint64_t{newSize} + 4095) / 4096 * 4096;
    if (rounded > 0xFFFFFFFFu) return false;
    auto* bigger = static_cast<std::uint8_t*>(std::realloc(buffer_, rounded));
    if (!bigger) return false;
    std::memset(bigger + capacity_, 0, rounded - capacity_);
    buffer_ = bigger;
    capacity_ = static_cast<std::uint32_t>(rounded);
  }
  size_ = newSize;
  return true;
}

void IOMStream::attach(void* buffer, std::uint32_t n) {
  close();
  buffer_ = static_cast<std::uint8_t*>(buffer);
  size_ = capacity_ = n;
  attached_ = true;
}

void IOMStream::assign(const void* buffer, std::uint32_t n) {
  // The old contents are freed first, so buffer must not point into this stream's own memory. If
  // growing fails the stream is left empty.
  close();
  if (buffer && n && grow(n)) std::memcpy(buffer_, buffer, n);
}

std::uint8_t* IOMStream::detach() {
  std::uint8_t* out = buffer_;
  buffer_ = nullptr;
  size_ = capacity_ = position_ = 0;
  return out;
}

// ---- IOFStream ----

SmartPtr<IOFStream> IOFStream::newFileStream(UString* path, int modeIndex) {
  const char* text = path ? path->utf8() : nullptr;
  if (!text || !*text) return SmartPtr<IOFStream>();
  static const char* const kModes[] = {"rb", "wb", "r+b", "a+b", "w+b"};
  SmartPtr<IOFStream> s(new IOFStream);
  s->path_ = text;
  // An index outside the table leaves mode_ empty, which makes open() fail later instead of here.
  if (modeIndex >= 0 && modeIndex < 5) s->mode_ = kModes[modeIndex];
  s->kind_ = modeIndex;
  const std::size_t slash = s->path_.rfind('/');
  if (slash != std::string::npos) s->directory_ = s->path_.substr(0, slash + 1);
  return s;
}

SmartPtr<IOFStream> IOFStream::newFileStream(std::FILE* file) {
  if (!file) return SmartPtr<IOFStream>();
  SmartPtr<IOFStream> s(new IOFStream);
  s->file_ = file;
  s->open_ = true;
  s->kind_ = 2;
  return s;
}

std::int64_t IOFStream::tell() const { return open_ ? std::ftell(file_) : -1; }

bool IOFStream::seek(std::int64_t position) {
  return open_ && position >= 0 && std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

std::int64_t IOFStream::size() {
  if (!open_) return 0;
  const long kept = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  std::clearerr(file_);
  const long end = std::ftell(file_);
  std::fseek(file_, kept, SEEK_SET);
  return end < 0 ? 0 : end;
}

std::uint32_t IOFStream::read(void* buffer, std::uint32_t n) {
  if (!open_ || !buffer) return 0;
  return static_cast<std::uint32_t>(std::fread(buffer, 1, n, file_));
}

std::uint32_t IOFStream::write(const void* buffer, std::uint32_t n) {
  if (!open_ || !buffer) return 0;
  return static_cast<std::uint32_t>(std::fwrite(buffer, 1, n, file_));
}

bool IOFStream::open() {
  if (open_) return true;
  if (mode_.empty()) return false;
  file_ = std::fopen(path_.c_str(), mode_.c_str());
  open_ = file_ != nullptr;
  return open_;
}

bool IOFStream::close() {
  if (!open_) return true;
  // The error flag has to be read before fclose ends the FILE, and fclose can itself fail while
  // flushing. The destructor drops this result, so a writer that needs it must call close()
  // itself.
  const bool clean = std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  open_ = false;
  return clean && closed;
}

// ---- checksums ----

std::uint32_t calcTableChecksum(IOStream& stream, std::uint32_t offset, std::uint32_t length) {
  const std::int64_t kept = stream.tell();
  std::uint32_t sum = 0;
  if (stream.seek(offset)) {
    std::uint8_t chunk[1024];
    std::uint64_t remaining = (std::uint64_t{length} + 3) / 4 * 4;
    while (remaining > 0) {
      const auto want = static_cast<std::uint32_t>(remaining < sizeof chunk ? remaining : sizeof chunk);
      const std::uint32_t got = stream.read(chunk, want);
      std::memset(chunk + got, 0, want - got);
      // The chunk size is a multiple of 4, so no word is split between two chunks and their sums
      // can simply be added, wrapping at 32 bits.
      sum += bytes::TableChecksum(std::span<const std::uint8_t>(chunk, want));
      if (got < want) break;
      remaining -= want;
    }
  }
  stream.seek(kept);
  return sum;
}

}  // namespace epar
