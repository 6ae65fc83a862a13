// The 'CFF ' table (CFF version 1): its header and the four top-level INDEXes (Name, Top
// DICT, String, Global Subr), and one CFFFont per name. A table is used in one direction:
// read from a font, or filled and written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "opentype/cff_font.h"
#include "opentype/cff_index.h"
#include "opentype/font_table.h"

namespace otf {

class CFFTable : public FontTable {
 public:
  explicit CFFTable(std::uint32_t tag);
  ~CFFTable() override;

  // False for a wrong checksum, a major version other than 1 or a top-level INDEX that does
  // not read; a font that does not read is left out.
  bool Read(IOStream& stream) override;
  // A table filled for writing is laid out from its fonts; a table that was read is written
  // back byte for byte.
  bool Write(IOStream& stream) override;
  // Reads the table from its bytes (what Read does after loading them).
  bool Parse(std::vector<std::uint8_t> bytes);
  // Lays the table out (what Write writes).
  bool Layout(bytes::Writer& w);

  CFFFont* GetFont(std::int32_t index) const;
  std::int32_t GetFontCount() const { return std::int32_t(fonts_.size()); }
  void AddFont(std::unique_ptr<CFFFont> font) { fonts_.push_back(std::move(font)); }
  std::int32_t GetCurrentFontIndex() const { return 0; }
  bool AddString(const std::string& text, std::int32_t& sid) { return strings_.GetSID(text, sid); }
  const Strings& GetStrings() const { return strings_; }
  const IndexData& GetGlobalSubrs() const { return globalSubrs_; }
  // The bytes of a read table, where charstrings and subroutines are found.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::uint8_t GetHeaderSize() const { return hdrSize_; }

 private:
  std::uint8_t major_ = 1, minor_ = 0, hdrSize_ = 4, offSize_ = 3;
  IndexData names_;
  IndexData topDicts_;
  IndexData stringIndex_;
  Strings strings_;
  IndexData globalSubrs_;
  std::vector<std::unique_ptr<CFFFont>> fonts_;
  std::vector<std::uint8_t> bytes_;
  bool wasRead_ = false;
};

}  // namespace otf
