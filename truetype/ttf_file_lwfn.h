#pragma once
// The PostScript data of a Macintosh outline font (LWFN) as one read-only byte stream: the
// 'POST' resources 501, 502, … of the MacBinary file, each without its 2-byte header
// (segment type and a zero byte), one after another.

#include <cstdint>
#include <memory>
#include <vector>

#include "truetype/ttf_file.h"

namespace mac {
class CMacFile;
class CResource;
class CResourceFork;
}  // namespace mac

namespace truetype {

class TTF_FILE_LWFN_PC : public TTF_FILE {
 public:
  static constexpr int16_t kFirstPostId = 501;
  static constexpr int32_t kMinimumDataLength = 16;

  // A null path gives a stream without a file (Read and Seek answer −1). A file that cannot be
  // opened, is not MacBinary, has no resource fork or less than 16 data bytes: state −1.
  explicit TTF_FILE_LWFN_PC(const char* path, int flags = 0);
  ~TTF_FILE_LWFN_PC() override;

  int32_t Write(const void*, int32_t) override { return -1; }
  int32_t Read(void* buffer, int32_t n) override;
  // Origin 2 counts from the end of the data; targets are clamped to 0 … data length − 1.
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override { return position_; }
  int32_t GetLength() override { return dataLength_; }
  void Close() override;

 private:
  // Makes the resource holding position p current; false when it has gone from the fork.
  bool Locate(int32_t p);

  std::unique_ptr<mac::CMacFile> file_;
  mac::CResourceFork* fork_ = nullptr;
  mac::CResource* current_ = nullptr;  // loaded; its raw bytes include the header
  int32_t offset_ = 0;  // inside the current resource, counting its header
  int32_t currentIndex_ = -1;
  std::vector<int32_t> sizes_;  // raw size of each resource, header included
  int32_t dataLength_ = 0;
  int32_t position_ = 0;
};

}  // namespace truetype
