// A font file held in memory as a table-library stream: it grows as it is written past its
// end and can be cut to a length, so a rewritten font never keeps bytes of an older, longer
// one after its end.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/io_stream.h"

namespace signing {

class FontBuffer final : public otf::IOStream {
 public:
  FontBuffer() = default;
  explicit FontBuffer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool IsOpen() override { return true; }
  std::int64_t Tell() override { return std::int64_t(position_); }
  bool Seek(std::int64_t position) override;
  std::int64_t Size() override { return std::int64_t(bytes_.size()); }
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;

  // Cuts the buffer to `length` bytes (the position stays within it).
  void Truncate(std::size_t length);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace signing
