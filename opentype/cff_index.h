// CFF INDEX structures (a count, an offset size, count + 1 offsets and the items back to
// back) and the strings of a CFF table: the 391 standard strings and the custom ones of the
// String INDEX, each named by its string identifier (SID).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "opentype/byte_layer_fwd.h"

namespace otf {

// Writes item i of an INDEX being built; false when the item is to get no entry.
class IndexedWriter {
 public:
  virtual bool WriteItem(bytes::Writer& out, std::uint32_t index) = 0;

 protected:
  ~IndexedWriter() = default;
};

class IndexData {
 public:
  // Reads an INDEX at the reader's position (positions are those of the reader, which holds
  // the whole table) and leaves the reader after it. False for an offset size outside 1 to
  // 4, offsets that do not start at 1 or go backwards, or items outside the reader.
  bool Read(bytes::Reader& r);
  // Writes count, offset size and offsets (not the data); the offset size is the smallest
  // that holds the last offset.
  void Write(bytes::Writer& w) const;
  // Writes a whole INDEX of n items made by `writer`; items it refuses get no entry.
  void WriteItems(bytes::Writer& w, std::uint32_t n, IndexedWriter& writer);

  std::uint16_t GetCount() const { return count_; }
  // The position of item i in the table; 0 when i has no offset.
  std::uint32_t GetItemOffset(std::uint32_t i) const;
  // The length of item i; 0 when i is not an item.
  std::uint32_t GetItemLength(std::uint32_t i) const;
  // The bytes of item i inside `table` (empty when it is not an item).
  std::span<const std::uint8_t> Item(std::span<const std::uint8_t> table, std::uint32_t i) const;
  void Resize(std::uint32_t n);
  void SetItemLength(std::uint32_t i, std::uint32_t length);
  std::uint8_t GetOffSize() const { return offSize_; }

 private:
  std::uint16_t count_ = 0;
  std::uint8_t offSize_ = 1;
  std::uint32_t dataStart_ = 0;
  std::vector<std::uint32_t> offsets_;
};

class Strings {
 public:
  static constexpr std::int32_t kStandardCount = 391;

  // SID 0 to 390: the standard string (true); 391 + k: custom string k when it exists.
  bool GetString(std::int32_t sid, std::string& text) const;
  // The SID of a string, adding it as a custom string when new. True for a standard string
  // or a string just added; false (with its SID) for a custom string added before.
  bool GetSID(const std::string& text, std::int32_t& sid);
  // Appends every item of the String INDEX to the custom strings.
  bool Load(std::span<const std::uint8_t> table, const IndexData& index);
  std::size_t GetCustomCount() const { return custom_.size(); }
  bool GetCustom(std::size_t k, std::string& text) const;

 private:
  std::vector<std::string> custom_;
  std::map<std::string, std::int32_t> sids_;
};

// The standard string of a SID below 391 (empty otherwise).
const char* StandardString(std::int32_t sid);
// The SID of the glyph name at a Standard Encoding code (0 when the code has none).
std::int32_t StandardEncodingSID(std::int32_t code);

}  // namespace otf
