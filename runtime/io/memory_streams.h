// Streams in memory and the filters that change data on its way: hexadecimal text and
// progress reporting.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/io/stream.h"

// A growable stream in memory. Storage grows in elements of 1024 bytes (new bytes cleared);
// every byte written is accepted.
class HeapStream : public MStream {
 public:
  static constexpr int32_t kElementSize = 1024;

  // A stream holding a copy of `bytes`, positioned at its start: how bytes already in memory
  // are handed to a reader of streams. More than a 32-bit position can address is not held.
  static std::shared_ptr<HeapStream> Holding(std::span<const uint8_t> bytes);
  // The same, taking the bytes themselves in place of a copy.
  static std::shared_ptr<HeapStream> Holding(std::vector<uint8_t>&& bytes);

  void Close() override { position_ = 0; }
  int32_t GetEnd() override { return end_; }
  int32_t GetPosition() override { return position_; }
  void Open(uint16_t) override { position_ = 0; }
  bool Read(int32_t& count, void* buffer) override;
  // Moves to `position`, but not beyond the end.
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;

  int32_t Capacity() const { return static_cast<int32_t>(bytes_.size()); }
  // Takes room for `bytes` in one piece ahead of the writes (a writer that knows about how much
  // it will write), so that they do not move the bytes written as the stream grows.
  void Reserve(int32_t bytes) {
    if (bytes > 0) bytes_.reserve(size_t(bytes));
  }
  // The bytes stored (0 to the end).
  std::basic_string_view<uint8_t> Bytes() const { return {bytes_.data(), size_t(end_)}; }

 private:
  int32_t position_ = 0;
  int32_t end_ = 0;
  std::vector<uint8_t> bytes_;
};

// Hexadecimal text: each byte written becomes two characters of "0123456789ABCDEF", high
// digit first; reading skips every character that is not a hexadecimal digit. Positions
// and ends are in data bytes (half the characters below).
class HexFilter : public Filter {
 public:
  using Filter::Filter;
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }
  int32_t GetEnd() override;
  int32_t GetPosition() override;
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;
};

// Hexadecimal text broken into lines of a given number of data bytes, each line ended by a
// carriage return; a run of writes breaks lines where one write of all the data would.
class HexWrite : public HexFilter {
 public:
  using HexFilter::HexFilter;
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }
  // Bytes of data per line; must be positive before the first write.
  void CountBytes(int32_t n) { line_length_ = room_ = n; }
  int32_t Write(int32_t& count, const void* data) override;

 private:
  int32_t line_length_ = 0;
  int32_t room_ = 0;
};

// The value of a text of hexadecimal digits.
uint32_t ParseHex(std::string_view digits);

// Passes the protocol down and advances the main bar of the progress window by the bytes
// moved (which also raises the user's Cancel).
class ProgressStream : public Filter {
 public:
  using Filter::Filter;
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }
  void Open(uint16_t mode) override;
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;
};
