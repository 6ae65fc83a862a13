#pragma once
// The byte streams through which the TrueType object model reads and writes font files.
// Positions and lengths are signed 32-bit byte counts.

#include <algorithm>
#include <cstdint>
#include <span>

namespace truetype {

class TTF_FILE {
 public:
  TTF_FILE() = default;
  TTF_FILE(const TTF_FILE&) = delete;
  TTF_FILE& operator=(const TTF_FILE&) = delete;
  virtual ~TTF_FILE() = default;

  virtual int32_t Write(const void* data, int32_t n) = 0;
  virtual int32_t Read(void* buffer, int32_t n) = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end of the data (offset
  // added, as lseek does). Each kind clamps the target in its own way.
  virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
  virtual int32_t Tell() = 0;
  virtual int32_t GetLength() = 0;
  virtual void Close() = 0;
  // The stream's data as one block in memory, for readers that parse it where it lies; empty
  // for a stream that does not keep its bytes so. A class whose reads differ from its block
  // answers empty.
  virtual std::span<const uint8_t> Contiguous() const { return {}; }

  bool IsOK() const { return state_ == 0; }
  // 0 usable, 1 end of data reached, negative: unusable.
  int32_t State() const { return state_; }

 protected:
  int32_t state_ = 0;
};

// A stream over a memory block: either a caller's block of fixed size (never grown, never
// freed) or an owned block that grows when written past its end, its new bytes zero. Reads are
// bounded by the capacity; seeks are clamped to 0 … capacity − 1 (origin 2 counts from the end
// of the data, its length).
class TTF_FILE_RAM : public TTF_FILE {
 public:
  TTF_FILE_RAM();                                // owned, no block yet
  explicit TTF_FILE_RAM(int32_t size);           // owned block of `size` bytes, length 0
  TTF_FILE_RAM(const void* block, int32_t size);  // caller's block, read/overwrite only
  ~TTF_FILE_RAM() override;

  int32_t Write(const void* data, int32_t n) override;
  // Final, as tables are read in place through Contiguous(): a stream built on this one could
  // not change what its reads see.
  int32_t Read(void* buffer, int32_t n) final;
  int32_t Seek(int32_t offset, int32_t origin) final;
  int32_t Tell() override { return block_ ? position_ : 0; }
  int32_t GetLength() final { return block_ ? length_ : 0; }
  void Close() override {}
  // The data a read can reach: its length, within the block.
  std::span<const uint8_t> Contiguous() const override {
    if (block_ == nullptr) return {};
    return {block_, static_cast<size_t>(std::clamp(length_, 0, capacity_))};
  }

  void Attach(void* block, int32_t capacity);
  void SetLength(int32_t n) { length_ = n; }
  const uint8_t* GetBuffer() const { return block_; }
  int32_t Capacity() const { return capacity_; }
  void SetGrowthStep(int32_t step) { growthStep_ = step; }

 private:
  uint8_t* block_ = nullptr;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  int32_t length_ = 0;
  int32_t growthStep_ = 4096;
  bool owned_ = true;
};

}  // namespace truetype
