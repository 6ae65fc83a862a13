// sfnt tables of the licence-metadata code: the directory entry every table carries, raw
// tables kept byte for byte, and the "head" table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "epar/io_stream.h"
#include "epar/object.h"
#include "sfnt/head_table.h"

namespace epar {

constexpr std::uint32_t makeTag(char a, char b, char c, char d) { return bytes::Tag(a, b, c, d); }
constexpr std::uint32_t kHeadTag = makeTag('h', 'e', 'a', 'd');
constexpr std::uint32_t kEparTag = makeTag('E', 'P', 'A', 'R');

// The tag as "\"abcd\"".
std::string tagText(std::uint32_t tag);

class FontTable : public Object {
 public:
  const char* className() const override { return "FontTable"; }

  virtual void setEntry(std::uint32_t checksum, std::uint32_t offset, std::uint32_t length);
  virtual bool verifyChecksum(IOStream& stream, std::uint32_t computed);
  // Checks the table's bytes against its checksum and leaves the stream at its offset.
  virtual bool read(IOStream& stream);
  // Finishes a table whose bytes were just written from its offset: records the length,
  // pads to 4 bytes and records the checksum.
  virtual bool write(IOStream& stream);

  std::uint32_t tag() const { return tag_; }
  void setTag(std::uint32_t tag) { tag_ = tag; }
  std::uint32_t checksum() const { return checksum_; }
  std::uint32_t offset() const { return offset_; }
  void setOffset(std::uint32_t offset) { offset_ = offset; }
  std::uint32_t length() const { return length_; }

 protected:
  std::uint32_t tag_ = 0;
  std::uint32_t checksum_ = 0;
  std::uint32_t offset_ = 0;
  std::uint32_t length_ = 0;
};

class DefaultTable : public FontTable {
 public:
  const char* className() const override { return "DefaultTable"; }
  static SmartPtr<DefaultTable> makeDefaultTable(std::uint32_t tag);

  bool read(IOStream& stream) override;
  bool write(IOStream& stream) override;

  bool allocData(std::uint32_t n);
  void setData(const std::uint8_t* bytes, std::uint32_t n);
  const std::uint8_t* data() const { return data_.empty() ? nullptr : data_.data(); }
  std::uint32_t dataSize() const { return static_cast<std::uint32_t>(data_.size()); }

 private:
  std::vector<std::uint8_t> data_;
};

class HEADTable : public FontTable {
 public:
  static constexpr std::uint32_t kSize = sfnt::kHeadSize;
  HEADTable() { tag_ = kHeadTag; }
  const char* className() const override { return "HEADTable"; }

  bool verifyChecksum(IOStream& stream, std::uint32_t computed) override;
  bool read(IOStream& stream) override;
  bool write(IOStream& stream) override;

  void zeroCheckSumAdjustment() { f_.checkSumAdjustment = 0; }
  // Stores target − sum as the adjustment and writes it at the table's offset + 8.
  void setCheckSumAdjustment(IOStream& stream, std::uint32_t sum, std::uint32_t target);
  std::uint32_t checkSumAdjustment() const { return f_.checkSumAdjustment; }

  // The dates as their 8 bytes in file order.
  std::array<std::uint8_t, 8> created() const { return DateBytes(f_.created); }
  void setCreated(const std::array<std::uint8_t, 8>& v) { f_.created = DateValue(v); }
  std::array<std::uint8_t, 8> modified() const { return DateBytes(f_.modified); }
  void setModified(const std::array<std::uint8_t, 8>& v) { f_.modified = DateValue(v); }
  std::uint16_t macStyle() const { return f_.macStyle; }
  void setMacStyle(std::uint16_t v) { f_.macStyle = v; }
  std::uint16_t unitsPerEm() const { return f_.unitsPerEm; }
  void setUnitsPerEm(std::uint16_t v) { f_.unitsPerEm = v; }
  std::uint16_t flags() const { return f_.flags; }
  void setFlags(std::uint16_t v) { f_.flags = v; }

 private:
  static std::array<std::uint8_t, 8> DateBytes(std::uint64_t date);
  static std::uint64_t DateValue(const std::array<std::uint8_t, 8>& bytes);

  sfnt::HeadFields f_;
};

}  // namespace epar
