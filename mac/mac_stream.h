// The seekable byte stream the fork classes read and write: the whole file held in memory,
// with a position. Reads past the end deliver nothing (and are reported), writes past the end
// grow the file. A file opened for update is written back only when its owner commits it,
// through the safe file replacement, so an interrupted update never damages the original.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mac {

class MacStream {
 public:
  MacStream() = default;
  explicit MacStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Loads a whole file; false when it cannot be read.
  bool LoadFile(const std::string& path);
  // Replaces the file at path by the stream's bytes (temporary file, then rename).
  bool SaveFile(const std::string& path) const;

  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Tell() const { return pos_; }
  // Positions beyond the end are allowed (a write there grows the file); negative ones fail.
  bool Seek(std::int64_t pos);
  // Reads exactly n bytes at the position; false (and nothing read) when they are not there.
  bool Read(void* out, std::size_t n);
  // The n bytes at an absolute position without moving; empty when not all are there.
  std::span<const std::uint8_t> View(std::int64_t pos, std::int64_t n) const;
  void Write(const void* data, std::size_t n);
  void Write(std::span<const std::uint8_t> data) { Write(data.data(), data.size()); }
  void WriteZeros(std::size_t n);
  // Cuts the file to `size` bytes (a file rewritten shorter keeps no stale tail).
  void Truncate(std::int64_t size);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t pos_ = 0;
};

}  // namespace mac
