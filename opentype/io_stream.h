// Big-endian font streams: one abstract byte stream that every table of the library reads
// and writes through, over a C run-time file or over a stream object of the framework.
// Integers are encoded and decoded by the project's byte layer; the stream only moves bytes.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

class MStream;

namespace bytes {
class FileReplacement;
}

namespace otf {

class IOStream {
 public:
  virtual bool IsOpen() = 0;
  // The current byte position, -1 when the stream cannot tell.
  virtual std::int64_t Tell() = 0;
  virtual bool Seek(std::int64_t position) = 0;
  // Total length in bytes (the position is unchanged), -1 when unknown.
  virtual std::int64_t Size() = 0;
  // Reads up to count bytes at the position and advances; answers the count read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  bool ReadUInt32(std::uint32_t& value);
  bool ReadUInt16(std::uint16_t& value);
  bool ReadUInt8(std::uint8_t& value);
  // Writes count bytes at the position and advances; answers the count written.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  bool WriteUInt32(std::uint32_t value);
  bool WriteUInt16(std::uint16_t value);
  bool WriteUInt8(std::uint8_t value);
  bool WriteBytes(std::span<const std::uint8_t> data) {
    return Write(data.data(), data.size()) == data.size();
  }

  // Formatted text; answers the count of bytes written.
  std::size_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::size_t VPrintf(const char* format, std::va_list args);

  // Copies the whole stream, from offset 0, into `destination` in chunks of kCopyChunk
  // bytes; without a destination it only reads the stream through. The position is
  // restored afterwards, also after a failure.
  bool CopyTo(IOStream* destination);
  static constexpr std::size_t kCopyChunk = 1024;

  // Reads exactly `length` bytes at `offset` into `out` (the position is restored); false
  // when the range is not wholly inside the stream.
  bool ReadRange(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& out);

 protected:
  ~IOStream() = default;
};

// A stream over a C run-time file. Files opened for writing from the start ("wb", "w+b")
// are written to a temporary file beside the target, which replaces the target only when
// `Close` succeeds; a stream destroyed without `Close` leaves the old file as it was.
class IOFStream : public IOStream {
 public:
  // Mode index 0 "rb", 1 "wb", 2 "r+b", 3 "a+b", 4 "w+b"; any other index cannot open.
  IOFStream(const char* path, int modeIndex);
  // Wraps a file that is already open; the stream closes it when destroyed.
  explicit IOFStream(std::FILE* handle);
  virtual ~IOFStream();
  IOFStream(const IOFStream&) = delete;
  IOFStream& operator=(const IOFStream&) = delete;

  bool IsOpen() override { return file_ != nullptr; }
  std::int64_t Tell() override;
  bool Seek(std::int64_t position) override;
  std::int64_t Size() override;
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;

  bool Open();
  // Closes the file; for a replacing write this is where the new file takes the target's
  // place. False when the stream was not open or the file could not be finished.
  bool Close();
  const char* FileName() const { return path_.c_str(); }
  // 2 for a stream made over an open handle, 1 for one made over a path.
  int ModeKind() const { return kind_; }
  // The path up to and including its last '/', empty when it has none.
  const char* Directory() const { return directory_.c_str(); }

 private:
  std::string path_;
  std::string directory_;
  std::string mode_;
  std::FILE* file_ = nullptr;
  int kind_ = 1;
  std::unique_ptr<bytes::FileReplacement> replacement_;
};

// A stream over a stream object of the framework (a file or heap stream), which the caller
// keeps alive for the life of this one. Failures the framework raises pass through.
class IOMStream : public IOStream {
 public:
  explicit IOMStream(MStream& stream) : stream_(stream) {}
  virtual ~IOMStream() = default;

  bool IsOpen() override { return true; }
  std::int64_t Tell() override;
  // Answers true when the framework reports success.
  bool Seek(std::int64_t position) override;
  std::int64_t Size() override;
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;

 private:
  MStream& stream_;
};

}  // namespace otf
