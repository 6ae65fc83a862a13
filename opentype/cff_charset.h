// The per-font maps of a CFF font from glyph index to glyph name (charset: a SID, or a CID
// in a CID-keyed font), to character codes (Encoding) and to Font DICT (FDSelect).
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/byte_layer_fwd.h"

namespace otf {

class Charset {
 public:
  // Reads the charset at `offset` of the table (the reader holds the whole table) for a font
  // of `glyphs` glyphs. Offsets 0 to 2 name the predefined charsets, which are not expanded:
  // every glyph then answers SID 0. False without glyphs or for data outside the table.
  bool Read(bytes::Reader& table, std::int32_t offset, std::uint32_t glyphs);
  // Format 0: the format byte and every SID added.
  void Write(bytes::Writer& w) const;
  std::int32_t GetSID(std::uint32_t glyph) const {
    return glyph < sids_.size() ? sids_[glyph] : 0;
  }
  void AddSID(std::int32_t sid) { sids_.push_back(sid); }
  std::int32_t GetKind() const { return kind_; }
  std::uint8_t GetFormat() const { return format_; }
  std::size_t Size() const { return sids_.size(); }

 private:
  std::int32_t kind_ = 0;
  std::uint8_t format_ = 0;
  std::vector<std::int32_t> sids_;
};

// The Encoding of a read font is always taken as the Standard Encoding; character codes come
// from the font's cmap.
class Encoding {
 public:
  enum Kind : std::int32_t { kOwn = -1, kStandard = 0, kExpert = 1 };
  bool Read(bytes::Reader&, std::int32_t) {
    kind_ = kStandard;
    return true;
  }
  std::int32_t GetKind() const { return kind_; }
  void SetStandard() { kind_ = kStandard; }
  // Code n of a glyph of an encoding of its own; -1 otherwise.
  std::int32_t GetCode(std::uint32_t glyph, std::uint32_t n) const;
  std::uint32_t GetGlyphForCode(std::uint8_t code) const;

 private:
  std::int32_t kind_ = kOwn;
  std::vector<std::vector<std::uint8_t>> codes_;
};

class FDSelect {
 public:
  // Reads FDSelect at the reader's position for `glyphs` glyphs; formats 0 and 3.
  bool Read(bytes::Reader& r, std::uint32_t glyphs);
  bool GetFD(std::uint32_t glyph, std::uint8_t& fd) const;

 private:
  std::vector<std::uint8_t> fds_;
};

}  // namespace otf
