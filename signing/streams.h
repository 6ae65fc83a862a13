// Byte streams of the signing code. Every failure throws `signing::error`; no operation
// returns an error code. Sizes and positions are 32-bit, as in the structures they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "signing/error.h"

namespace signing {

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Fills `buffer` with exactly n bytes or throws.
  virtual void Read(void* buffer, int32_t n) = 0;
  virtual bool AtEnd() = 0;
  // Bytes left, or -1 when the stream cannot tell.
  virtual int32_t Remaining() = 0;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Takes exactly n bytes or throws.
  virtual void Write(const void* buffer, int32_t n) = 0;
};

// A byte buffer that is read and written at one position. The buffer is either owned (it
// grows in growth steps when a write runs past its end) or borrowed from the caller (never
// grown, never freed).
class MemoryStream : public InputStream, public OutputStream {
 public:
  static constexpr int32_t kDefaultGrowth = 16384;

  MemoryStream() = default;
  ~MemoryStream() override = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // A new owned buffer of n bytes (zeroed, or a copy of n bytes of `source`), position 0.
  void Allocate(int32_t n, const void* source = nullptr);
  // Takes ownership of `block` (its size is the stream's size), position 0.
  void Attach(std::vector<uint8_t> block);
  // Borrows n bytes of the caller's block, position 0. The const form refuses writes.
  void AttachBorrowed(uint8_t* block, int32_t n);
  void AttachBorrowed(const uint8_t* block, int32_t n);
  // Hands an owned buffer (its whole capacity) to the caller and leaves the stream empty; a
  // borrowed buffer stays and the answer is empty. The bytes written are the position
  // before detaching.
  std::vector<uint8_t> Detach();
  // Frees an owned buffer and leaves the stream empty.
  void Release();

  void Read(void* buffer, int32_t n) override;
  bool AtEnd() override { return position_ >= size_; }
  int32_t Remaining() override { return size_ - position_; }
  void Write(const void* buffer, int32_t n) override;

  const uint8_t* Data() const { return data_; }
  int32_t Size() const { return size_; }
  int32_t Position() const { return position_; }
  bool Borrowed() const { return borrowed_; }
  void SetGrowthStep(int32_t step) { growth_ = step; }

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
  bool borrowed_ = false;
  int32_t position_ = 0;
  int32_t growth_ = kDefaultGrowth;
  bool read_only_ = false;
  std::vector<uint8_t> owned_;
};

// A file opened for reading (binary, no translation).
class FileStream : public InputStream, public OutputStream {
 public:
  FileStream() = default;
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Closes any open file and opens `path` read-only; throws 261 when it does not open.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }

  void Read(void* buffer, int32_t n) override;
  bool AtEnd() override { return position_ >= size_; }
  int32_t Remaining() override { return size_ - position_; }
  void Write(const void* buffer, int32_t n) override;

 private:
  int descriptor_ = -1;
  int32_t position_ = 0;
  int32_t size_ = 0;
};

// Passes reads through from a source and records the bytes read in a capture buffer.
class DupStream : public InputStream {
 public:
  DupStream(InputStream& source, uint8_t* capture, int32_t capacity)
      : capture_(capture), capacity_(capacity), source_(source) {}

  void Read(void* buffer, int32_t n) override;
  bool AtEnd() override { return source_.AtEnd(); }
  int32_t Remaining() override { return source_.Remaining(); }
  int32_t Count() const { return count_; }

 private:
  uint8_t* capture_;
  int32_t capacity_;
  int32_t count_ = 0;
  InputStream& source_;
};

}  // namespace signing
