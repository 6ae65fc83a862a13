/*
 * Moves font bytes to and from a C file or a framework stream, and builds integers, formatted text
 * and whole-stream copies on top. These helpers rest on the virtual `Read`, `Write`, `Seek`,
 * `Tell` and `Size`, so both kinds of stream share them. A file stream made from a path needs
 * `Open` before any transfer, and in the replacing modes the data takes the target's place only in
 * `Close`.
 */
#include "opentype/io_stream.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/writer.h"
#include "runtime/io/stream.h"

namespace otf {

namespace {

template <class Get>
bool ReadBig(IOStream& s, unsigned width, Get&& get) {
  // Four bytes hold the widest integer read here. A short read returns before `get` runs, so the
  // caller's value stays as it was.
  std::uint8_t buffer[4];
  if (s.Read(buffer, width) != width) return false;
  bytes::Reader reader(buffer, width);
  get(reader);
  return true;
}

bool WriteAll(IOStream& s, const bytes::Writer& w) {
  return w.ok() && s.Write(w.bytes().data(), w.size()) == w.size();
}

}  // namespace

bool IOStream::ReadUInt32(std::uint32_t& value) {
  return ReadBig(*this, 4, [&](bytes::Reader& r) { value = r.U32(); });
}
bool IOStream::ReadUInt16(std::uint16_t& value) {
  return ReadBig(*this, 2, [&](bytes::Reader& r) { value = r.U16(); });
}
bool IOStream::ReadUInt8(std::uint8_t& value) {
  return ReadBig(*this, 1, [&](bytes::Reader& r) { value = r.U8(); });
}

bool IOStream::WriteUInt32(std::uint32_t value) {
  bytes::Writer w;
  w.U32(value);
  return WriteAll(*this, w);
}
bool IOStream::WriteUInt16(std::uint16_t value) {
  bytes::Writer w;
  w.U16(value);
  return WriteAll(*this, w);
}
bool IOStream::WriteUInt8(std::uint8_t value) {
  bytes::Writer w;
  w.U8(value);
  return WriteAll(*this, w);
}

std::size_t IOStream::Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::size_t n = VPrintf(format, args);
  va_end(args);
  return n;
}

std::size_t IOStream::VPrintf(const char* format, std::va_list args) {
  std::va_list measure;
  // The measuring pass uses up its argument list, so it runs on a copy and leaves `args` fresh for
  // the second pass.
  va_copy(measure, args);
  int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed <= 0) return 0;
  std::size_t size = static_cast<std::size_t>(needed) + 1;
  char local[4096] = {};
  std::unique_ptr<char[]> heap;
  char* text = local;
  // `size` includes the terminator: 4095 characters still fit the local array, 4096 need the heap.
  // The terminator itself is not written to the stream.
  if (size > sizeof local) {
    heap = std::make_unique<char[]>(size);
    text = heap.get();
  }
  std::vsnprintf(text, size, format, args);
  return Write(text, size - 1);
}

bool IOStream::CopyTo(IOStream* destination) {
  std::int64_t start = Tell();
  std::int64_t size = Size();
  bool ok = size >= 0;
  if (ok) Seek(0);
  std::uint8_t buffer[kCopyChunk];
  for (std::int64_t left = size; ok && left > 0;) {
    // A 2500-byte stream goes over as 1024, 1024 and 452 bytes; a short read or write ends the
    // loop.
    std::size_t chunk = left < std::int64_t(kCopyChunk) ? std::size_t(left) : kCopyChunk;
    std::size_t got = Read(buffer, chunk);
    if (destination != nullptr) {
      ok = got == chunk && destination->Write(buffer, chunk) == chunk;
    } else {
      ok = got == chunk;
    }
    left -= std::int64_t(chunk);
  }
  Seek(start);
  return ok;
}

bool IOStream::ReadRange(std::uint64_t offset, std::uint64_t length,
                         std::vector<std::uint8_t>& out) {
  std::int64_t size = Size();
  // Testing `offset` first keeps the subtraction from wrapping: with size 100 and offset 90, a
  // length of 11 is refused. The test also comes before `out` is sized, so an impossible length
  // allocates nothing.
  if (size < 0 || offset > std::uint64_t(size) || length > std::uint64_t(size) - offset) {
    return false;
  }
  std::int64_t start = Tell();
  out.assign(static_cast<std::size_t>(length), 0);
  bool ok = Seek(std::int64_t(offset)) && Read(out.data(), out.size()) == out.size();
  Seek(start);
  if (!ok) out.clear();
  return ok;
}

// ---- IOFStream ----

namespace {
constexpr const char* kModes[] = {"rb", "wb", "r+b", "a+b", "w+b"};
}

IOFStream::IOFStream(const char* path, int modeIndex) {
  if (path != nullptr) path_ = path;
  if (modeIndex >= 0 && modeIndex < 5) mode_ = kModes[modeIndex];
  std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos) directory_ = path_.substr(0, slash + 1);
}

IOFStream::IOFStream(std::FILE* handle) : file_(handle), kind_(2) {}

IOFStream::~IOFStream() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // An unfinished replacing write leaves the old file: the replacement removes its
  // temporary file when it is destroyed uncommitted.
}

std::int64_t IOFStream::Tell() {
  if (file_ == nullptr) return -1;
  return ftello(file_);
}

bool IOFStream::Seek(std::int64_t position) {
  if (file_ == nullptr || position < 0) return false;
  return fseeko(file_, position, SEEK_SET) == 0;
}

std::int64_t IOFStream::Size() {
  if (file_ == nullptr) return -1;
  off_t here = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0) return -1;
  std::clearerr(file_);
  off_t end = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return end;
}

std::size_t IOFStream::Read(void* buffer, std::size_t count) {
  if (file_ == nullptr || count == 0) return 0;
  return std::fread(buffer, 1, count, file_);
}

std::size_t IOFStream::Write(const void* buffer, std::size_t count) {
  if (file_ == nullptr || count == 0) return 0;
  return std::fwrite(buffer, 1, count, file_);
}

bool IOFStream::Open() {
  if (file_ != nullptr) return true;
  if (path_.empty() || mode_.empty()) return false;
  if (mode_ == "wb" || mode_ == "w+b") {
    // A new file replaces the old one only once it is complete.
    replacement_ = std::make_unique<bytes::FileReplacement>(path_);
    if (!replacement_->ok()) {
      replacement_.reset();
      return false;
    }
    // The C file gets a duplicate descriptor, so closing it leaves the replacement's own
    // descriptor open.
    int fd = dup(replacement_->fd());
    file_ = fd < 0 ? nullptr : fdopen(fd, mode_.c_str());
    if (file_ == nullptr) {
      // `fdopen` takes over the descriptor only when it succeeds, so after a failure it is closed
      // here.
      if (fd >= 0) close(fd);
      replacement_.reset();
    }
    return file_ != nullptr;
  }
  file_ = std::fopen(path_.c_str(), mode_.c_str());
  return file_ != nullptr;
}

bool IOFStream::Close() {
  if (file_ == nullptr) return false;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // `fclose` stands before `ok` so that the file is closed even when the flush has failed.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (replacement_) {
    // The commit waits until all data is flushed and the file closed without error; after a
    // failure the replacement is dropped uncommitted.
    ok = ok && replacement_->Commit();
    replacement_.reset();
  }
  return ok;
}

// ---- IOMStream ----

std::int64_t IOMStream::Tell() { return MStreamGetPosition(stream_); }

bool IOMStream::Seek(std::int64_t position) {
  if (position < 0 || position > INT32_MAX) return false;
  return MStreamSetPosition(stream_, std::int32_t(position)) == 0;
}

std::int64_t IOMStream::Size() { return MStreamGetEnd(stream_); }

std::size_t IOMStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // The framework counts in 32 bits. An oversized read is cut to the limit and answers short,
  // while `Write` refuses an oversized request with 0.
  if (count > INT32_MAX) count = INT32_MAX;
  std::int32_t n = std::int32_t(count);
  // `n` goes in as the wanted count and is taken afterwards as the count read.
  MStreamRead(stream_, &n, buffer);
  return n > 0 ? std::size_t(n) : 0;
}

std::size_t IOMStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (count > INT32_MAX) return 0;
  std::int32_t n = std::int32_t(count);
  std::int32_t written = MStreamWrite(stream_, &n, buffer);
  return written > 0 ? std::size_t(written) : 0;
}

}  // namespace otf
