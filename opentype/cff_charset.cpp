/*
 * Expands the charset and FDSelect data of a CFF font into one entry per glyph, so that later
 * lookups are plain indexing. A charset's ranges become a list of SIDs or CIDs, an FDSelect's
 * ranges a list of Font DICT indices. Encoding lookups search the codes directly, and only for an
 * encoding of its own kind.
 */
#include "opentype/cff_charset.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {

bool Charset::Read(bytes::Reader& table, std::int32_t offset, std::uint32_t glyphs) {
  kind_ = offset;
  sids_.clear();
  if (offset >= 0 && offset <= 2) return true;
  kind_ = 3;
  if (glyphs == 0 || offset < 0) return false;
  bytes::Reader r = table.SubFrom(std::uint32_t(offset));
  format_ = r.U8();
  if (!r.ok()) return false;
  sids_.reserve(glyphs);
  sids_.push_back(0);  // .notdef
  if (format_ == 0) {
    // glyphs is at least 1 here, so the subtraction cannot wrap.
    if (!r.CanRead(glyphs - 1, 2)) return false;
    while (sids_.size() < glyphs) sids_.push_back(r.U16());
  } else if (format_ == 1 || format_ == 2) {
    while (sids_.size() < glyphs) {
      std::uint32_t first = r.U16();
      std::uint32_t left = format_ == 1 ? r.U8() : r.U16();
      if (!r.ok()) return false;
      // A range covers left + 1 glyphs: first 10 with left 2 gives 10, 11 and 12. A range that
      // runs past the glyph count is cut there.
      for (std::uint32_t k = 0; k <= left && sids_.size() < glyphs; ++k) {
        sids_.push_back(std::int32_t(first + k));
      }
    }
  }
  return r.ok();
}

void Charset::Write(bytes::Writer& w) const {
  w.U8(0);
  for (std::int32_t sid : sids_) w.U16(std::uint32_t(sid));
}

std::int32_t Encoding::GetCode(std::uint32_t glyph, std::uint32_t n) const {
  if (kind_ != kOwn || glyph >= codes_.size() || n >= codes_[glyph].size()) return -1;
  return codes_[glyph][n];
}

std::uint32_t Encoding::GetGlyphForCode(std::uint8_t code) const {
  if (kind_ != kOwn) return 0;
  for (std::uint32_t g = 0; g < codes_.size(); ++g) {
    for (std::uint8_t c : codes_[g]) {
      if (c == code) return g;
    }
  }
  return 0;
}

bool FDSelect::Read(bytes::Reader& r, std::uint32_t glyphs) {
  // Glyphs that no format 3 range covers keep Font DICT 0.
  fds_.assign(glyphs, 0);
  std::uint8_t format = r.U8();
  if (!r.ok()) return false;
  if (format == 0) {
    std::span<const std::uint8_t> fds = r.View(glyphs);
    if (!r.ok()) return false;
    fds_.assign(fds.begin(), fds.end());
  } else if (format == 3) {
    std::uint16_t ranges = r.U16();
    if (!r.ok() || !r.CanRead(std::uint64_t(ranges) * 3 + 2, 1)) return false;
    std::vector<std::uint32_t> firsts(ranges);
    std::vector<std::uint8_t> fds(ranges);
    for (std::uint16_t i = 0; i < ranges; ++i) {
      firsts[i] = r.U16();
      fds[i] = r.U8();
    }
    std::uint32_t sentinel = r.U16();
    for (std::uint16_t i = 0; i < ranges; ++i) {
      // A range ends where the next begins. With firsts 0 and 4, fds 1 and 0 and sentinel 10,
      // glyphs 0 to 3 get 1 and 4 to 9 get 0.
      std::uint32_t end = i + 1 < ranges ? firsts[i + 1] : sentinel;
      for (std::uint32_t g = firsts[i]; g < end && g < glyphs; ++g) fds_[g] = fds[i];
    }
  }
  return r.ok();
}

bool FDSelect::GetFD(std::uint32_t glyph, std::uint8_t& fd) const {
  if (glyph >= fds_.size()) return false;
  fd = fds_[glyph];
  return true;
}

}  // namespace otf
