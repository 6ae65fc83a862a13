// Byte streams of the licence-metadata code: big-endian numbers over memory or a file.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "epar/object.h"
#include "epar/ustring.h"

namespace epar {

class IOStream : public Object {
 public:
  const char* className() const override { return "IOStream"; }

  virtual bool isOpen() const = 0;
  virtual std::int64_t tell() const = 0;
  virtual bool seek(std::int64_t position) = 0;
  virtual std::int64_t size() = 0;
  virtual std::uint32_t read(void* buffer, std::uint32_t n) = 0;
  virtual bool readUInt32(std::uint32_t& out);
  virtual bool readUInt16(std::uint16_t& out);
  virtual bool readUInt8(std::uint8_t& out);
  virtual std::uint32_t write(const void* buffer, std::uint32_t n) = 0;
  virtual bool writeUInt32(std::uint32_t value);
  virtual bool writeUInt16(std::uint16_t value);
  virtual bool writeUInt8(std::uint8_t value);
  // Copies the whole stream, in chunks of at most 1024 bytes, to the destination (or only
  // reads it when there is none); the position is kept. True when every chunk was complete.
  virtual bool copyTo(IOStream* destination);
  virtual std::uint32_t writeString(const char* text);
  std::uint32_t printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual std::uint32_t vprintf(const char* format, va_list arguments);
};

class IOMStream : public IOStream {
 public:
  ~IOMStream() override { close(); }
  const char* className() const override { return "IOMStream"; }

  static SmartPtr<IOMStream> newMemoryStream();
  // A stream over the caller's buffer; it never grows, moves or frees it.
  static SmartPtr<IOMStream> newMemoryStream(void* buffer, std::uint32_t n);
  // A stream holding its own copy of the bytes.
  static SmartPtr<IOMStream> newMemoryStream(const void* buffer, std::uint32_t n, bool copy);

  bool isOpen() const override { return buffer_ != nullptr && size_ != 0; }
  std::int64_t tell() const override { return position_; }
  bool seek(std::int64_t position) override;
  std::int64_t size() override { return size_; }
  std::uint32_t read(void* buffer, std::uint32_t n) override;
  std::uint32_t write(const void* buffer, std::uint32_t n) override;
  virtual bool open() { return isOpen(); }
  virtual void close();

  bool grow(std::uint32_t newSize);
  void attach(void* buffer, std::uint32_t n);
  void assign(const void* buffer, std::uint32_t n);
  const std::uint8_t* buffer() const { return buffer_; }
  std::uint32_t contentSize() const { return size_; }
  std::uint32_t capacity() const { return capacity_; }
  // Forgets the buffer without freeing it; the caller frees it with free().
  std::uint8_t* detach();

 private:
  std::uint8_t* buffer_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t position_ = 0;
  bool attached_ = false;
};

class IOFStream : public IOStream {
 public:
  enum Mode : int { kRead = 0, kWrite = 1, kReadUpdate = 2, kAppendUpdate = 3, kWriteUpdate = 4 };

  ~IOFStream() override { close(); }
  const char* className() const override { return "IOFStream"; }

  // A stream for the path, opened later by `open`; null for an empty path.
  static SmartPtr<IOFStream> newFileStream(UString* path, int modeIndex);
  // A stream over a file already open; it is closed with the stream. Null for no file.
  static SmartPtr<IOFStream> newFileStream(std::FILE* file);

  bool isOpen() const override { return open_; }
  std::int64_t tell() const override;
  bool seek(std::int64_t position) override;
  std::int64_t size() override;
  std::uint32_t read(void* buffer, std::uint32_t n) override;
  std::uint32_t write(const void* buffer, std::uint32_t n) override;
  virtual bool open();
  // Closes the file; false when buffered data could not be written or an earlier write failed.
  virtual bool close();
  const std::string& fileName() const { return path_; }
  int modeKind() const { return kind_; }
  const std::string& directory() const { return directory_; }
  const std::string& mode() const { return mode_; }

 private:
  std::string path_;
  std::string directory_;
  bool open_ = false;
  std::FILE* file_ = nullptr;
  std::string mode_;
  int kind_ = 0;
};

// 32-bit sum of the big-endian words of length bytes at offset (a last partial word is
// padded with zero bytes); the stream position is kept.
std::uint32_t calcTableChecksum(IOStream& stream, std::uint32_t offset, std::uint32_t length);

}  // namespace epar
