#include "truetype/ttf_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace truetype {

TTF_FILE_RAM::TTF_FILE_RAM() = default;

TTF_FILE_RAM::TTF_FILE_RAM(int32_t size) {
  if (size > 0) block_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!block_) {
    state_ = -1;
    return;
  }
  capacity_ = size;
}

TTF_FILE_RAM::TTF_FILE_RAM(const void* block, int32_t size)
    : block_(static_cast<uint8_t*>(const_cast<void*>(block))),
      capacity_(size > 0 ? size : 0),
      length_(size > 0 ? size : 0),
      owned_(false) {
  if (!block) state_ = -1;
}

TTF_FILE_RAM::~TTF_FILE_RAM() {
  if (owned_) std::free(block_);
}

void TTF_FILE_RAM::Attach(void* block, int32_t capacity) {
  block_ = static_cast<uint8_t*>(block);
  capacity_ = capacity;
}

int32_t TTF_FILE_RAM::Write(const void* data, int32_t n) {
  if (!block_ || n <= 0) return 0;
  if (int64_t(position_) + n > capacity_) {
    if (!owned_) {
      state_ = -1;
      return 0;
    }
    const int64_t grown = int64_t(capacity_) + std::max(growthStep_, n);
    void* bigger = grown <= INT32_MAX ? std::realloc(block_, grown) : nullptr;
    if (!bigger) {
      std::free(block_);
      block_ = nullptr;
      capacity_ = 0;
      state_ = -1;
      return 0;
    }
    block_ = static_cast<uint8_t*>(bigger);
    // Reads reach up to the capacity: the new bytes must not be whatever the heap held.
    std::memset(block_ + capacity_, 0, static_cast<size_t>(grown - capacity_));
    capacity_ = static_cast<int32_t>(grown);
  }
  std::memcpy(block_ + position_, data, n);
  position_ += n;
  length_ = std::max(length_, position_);
  return n;
}

int32_t TTF_FILE_RAM::Read(void* buffer, int32_t n) {
  if (!block_ || n <= 0) return 0;
  const int32_t m = std::min(n, capacity_ - position_);
  if (m <= 0) return 0;
  std::memcpy(buffer, block_ + position_, m);
  position_ += m;
  length_ = std::max(length_, position_);
  return m;
}

int32_t TTF_FILE_RAM::Seek(int32_t offset, int32_t origin) {
  if (!block_) return 0;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(position_) + offset; break;
    case 2: target = int64_t(length_) + offset; break;
    default: return position_;
  }
  target = std::clamp<int64_t>(target, 0, std::max(capacity_ - 1, 0));
  position_ = static_cast<int32_t>(target);
  return position_;
}

}  // namespace truetype
