#include "truetype/ttf_file_lwfn.h"

#include <algorithm>
#include <cstring>

#include "mac/mac_error.h"
#include "mac/mac_file.h"
#include "mac/resource_fork.h"

namespace truetype {
namespace {

constexpr uint32_t kPost = mac::FourCC("POST");
constexpr int32_t kHeaderSize = 2;

}  // namespace

TTF_FILE_LWFN_PC::TTF_FILE_LWFN_PC(const char* path, int) {
  if (!path) return;
  try {
    file_ = std::make_unique<mac::CMacFile>();
    file_->Open(path);
    fork_ = dynamic_cast<mac::CResourceFork*>(file_->GetResourceFork());
    if (!fork_) mac::ThrowMacFileError(mac::kMacFileMalformed);
    int64_t total = 0;
    for (int32_t id = kFirstPostId; id <= 0x7FFF; ++id) {
      const mac::CResource* r = fork_->FindResource(kPost, static_cast<uint16_t>(id));
      if (!r) break;
      const int32_t size = r->DataLength();
      sizes_.push_back(size);
      total += std::max(size - kHeaderSize, 0);
    }
    if (total > INT32_MAX) mac::ThrowMacFileError(mac::kMacFileMalformed);
    dataLength_ = static_cast<int32_t>(total);
  } catch (const mac::MacFileError&) {
    Close();
    state_ = -1;
    return;
  }
  if (dataLength_ < kMinimumDataLength) {
    state_ = -1;
    return;
  }
  Locate(0);
}

TTF_FILE_LWFN_PC::~TTF_FILE_LWFN_PC() { Close(); }

void TTF_FILE_LWFN_PC::Close() {
  file_.reset();
  fork_ = nullptr;
  current_ = nullptr;
  currentIndex_ = -1;
  sizes_.clear();
}

bool TTF_FILE_LWFN_PC::Locate(int32_t p) {
  int32_t dataStart = 0;
  int32_t i = 0;
  const auto count = static_cast<int32_t>(sizes_.size());
  // A position at the end of the data stays in the last resource, at its end.
  for (; i < count; ++i) {
    const int32_t size = std::max(sizes_[i] - kHeaderSize, 0);
    if (p < dataStart + size || (i == count - 1)) break;
    dataStart += size;
  }
  if (i >= count) return false;
  if (i != currentIndex_) {
    // Only the current resource's bytes are held in memory.
    if (current_) current_->ReleaseData();
    current_ = nullptr;
    currentIndex_ = -1;
    mac::CResource* r = fork_->FindResource(kPost, static_cast<uint16_t>(kFirstPostId + i));
    try {
      if (!r) mac::ThrowMacFileError(mac::kMacFileMalformed);
      r->ReadData();
      r->ParseLoaded();
    } catch (const mac::MacFileError&) {
      state_ = -1;
      return false;
    }
    current_ = r;
    currentIndex_ = i;
  }
  offset_ = p - dataStart + kHeaderSize;
  return true;
}

int32_t TTF_FILE_LWFN_PC::Read(void* buffer, int32_t n) {
  if (!file_ || !fork_) return -1;
  const int32_t wanted = std::max(0, std::min(n, dataLength_ - position_));
  int32_t done = 0;
  while (done < wanted) {
    if (!Locate(position_ + done) || !current_) return done;
    const auto& bytes = current_->GetData();
    const int32_t available = std::max(static_cast<int32_t>(bytes.size()) - offset_, 0);
    const int32_t m = std::min(wanted - done, available);
    if (m == 0) break;
    std::memcpy(static_cast<uint8_t*>(buffer) + done, bytes.data() + offset_, m);
    done += m;
  }
  position_ += done;
  Locate(position_);
  if (done == 0) state_ = 1;
  return done;
}

int32_t TTF_FILE_LWFN_PC::Seek(int32_t offset, int32_t origin) {
  if (!file_ || !fork_) return -1;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(position_) + offset; break;
    case 2: target = int64_t(dataLength_) + offset; break;
    default: return position_;
  }
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, std::max(dataLength_ - 1, 0)));
  Locate(position_);
  return position_;
}

}  // namespace truetype
