#pragma once
// Streams over a file handle: TTF_FILE_PC passes every call to the handle; TTF_FILE_BUFFERED
// sees the file through one 64 KiB window, so that table readers reading a few bytes at a time
// with many seeks do not call the system per read. Open flags and modes are the POSIX ones
// (O_RDONLY, O_RDWR | O_CREAT | O_TRUNC, …); files are always opened without translation.

#include <cstdint>
#include <vector>

#include "truetype/ttf_file.h"

namespace truetype {

class TTF_FILE_PC : public TTF_FILE {
 public:
  // A failed open leaves the state at the negative handle (−1).
  TTF_FILE_PC(const char* path, int flags, int mode = 0666);
  ~TTF_FILE_PC() override;

  int32_t Write(const void* data, int32_t n) override;
  int32_t Read(void* buffer, int32_t n) override;
  // Origins as lseek's; no clamping; −1 when the handle refuses.
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override;
  int32_t GetLength() override;
  void Close() override;

 private:
  int handle_ = -1;
};

class TTF_FILE_BUFFERED : public TTF_FILE {
 public:
  static constexpr int32_t kWindowSize = 65536;
  // Bytes at the end of the window that always cause a reload before being read.
  static constexpr int32_t kTailMargin = 512;

  TTF_FILE_BUFFERED(const char* path, int flags, int mode = 0666);
  // A caller's handle: not closed by the destructor.
  TTF_FILE_BUFFERED(int handle, int flags);
  ~TTF_FILE_BUFFERED() override;

  int32_t Write(const void* data, int32_t n) override;
  int32_t Read(void* buffer, int32_t n) override;
  // Origin 2 counts from the end of the file; targets are clamped to 0 … length.
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override { return handle_ < 0 ? 0 : position_; }
  int32_t GetLength() override { return handle_ < 0 ? 0 : length_; }
  // Writes the window out and closes the handle (also a caller's). A window that could not be
  // written leaves the state at −1.
  void Close() override;

  void AttachHandle(int handle, int flags);

 private:
  bool WriteOnly() const;
  // Makes the window hold `target` and points the cursor at it; the caller then sets the
  // position to `target`, so that the window starts at position − cursor.
  void MoveWindow(int32_t target, bool forced);
  void Flush();

  int handle_ = -1;
  int flags_ = 0;
  std::vector<uint8_t> window_;
  int32_t position_ = 0;
  int32_t length_ = 0;
  int32_t windowStart_ = 0;
  int32_t cursor_ = 0;
  int32_t valid_ = 0;
  bool dirty_ = false;
  bool notOwned_ = false;
};

}  // namespace truetype
