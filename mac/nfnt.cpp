/*
 * Turns the bytes of a 1-bit font strike into separately owned glyph maps, and assembles such maps
 * into a strike again. Read checks the header and tables, then cuts glyph columns out of the
 * shared image with TransferBits, the pixel copier that resizing and writing use too. The glyph
 * list is kept in code order and lookups rely on it. Rows are counted from the baseline at y = 0,
 * so Write first has NormalizeStrike bring the glyphs to common bounds, then lays them side by
 * side.
 */
#include "mac/nfnt.h"

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/mac_error.h"

namespace mac {
namespace {

constexpr std::size_t kNfntHeaderBytes = 26;
constexpr std::uint16_t kNoGlyph = 0xFFFF;
// Sorts before code 0, so the missing glyph stands first in memory although its table entries
// follow those of the last character.
constexpr std::int16_t kMissingGlyph = -1;

bool SourcePixel(const BitSource& s, std::int32_t x, std::int32_t y) {
  if (x < s.bounds.left || x >= s.bounds.right || y < s.bounds.top || y >= s.bounds.bottom) return false;
  // With left 0, top 0 and 4 bytes a row, pixel (10, 1) is in byte 1 * 4 + 10 / 8 = 5, shifted
  // right by 7 - 2 = 5. The index is tested as well as the bounds because the two are set
  // independently and the bytes may be fewer than the bounds promise.
  const std::int64_t at = std::int64_t(y - s.bounds.top) * s.rowBytes + (x - s.bounds.left) / 8;
  if (at < 0 || at >= static_cast<std::int64_t>(s.bits.size())) return false;
  return (s.bits[static_cast<std::size_t>(at)] >> (7 - (x - s.bounds.left) % 8)) & 1;
}

void SetPixel(BitMap& m, std::int32_t x, std::int32_t y) {
  if (x < m.bounds.left || x >= m.bounds.right || y < m.bounds.top || y >= m.bounds.bottom) return;
  const std::int64_t at = std::int64_t(y - m.bounds.top) * m.RowBytes() + (x - m.bounds.left) / 8;
  if (at < 0 || at >= static_cast<std::int64_t>(m.baseAddr.size())) return;
  m.baseAddr[static_cast<std::size_t>(at)] |= static_cast<std::uint8_t>(0x80 >> ((x - m.bounds.left) % 8));
}

}  // namespace

// Rounds up to whole 32-bit groups, so 33 pixels take 8 bytes and give 0x8008. Bit 15 is only a
// flag, hence arithmetic on rows goes through RowBytes(), which masks it off.
std::uint16_t GlyphRowBytes(std::int32_t width) {
  return static_cast<std::uint16_t>(0x8000 | (((width + 31) / 32) * 4));
}

// Only sets bits and never clears them, so the destination must start zeroed to become a true
// copy, as it does for the callers here. The size comes from the destination rectangle alone; a
// negative width or height copies nothing.
void TransferBits(const BitSource& source, BitMap& destination, const MacRect& sourceRect,
                  const MacRect& destinationRect) {
  for (std::int32_t y = 0; y < destinationRect.Height(); ++y) {
    for (std::int32_t x = 0; x < destinationRect.Width(); ++x) {
      if (SourcePixel(source, sourceRect.left + x, sourceRect.top + y)) {
        SetPixel(destination, destinationRect.left + x, destinationRect.top + y);
      }
    }
  }
}

// ---- glyphs --------------------------------------------------------------------------------

CMacNFNTGlyph::CMacNFNTGlyph(std::int16_t c) : code(c) {}

CMacNFNTGlyph::CMacNFNTGlyph(std::int16_t c, const MacRect& rect) : code(c) { Allocate(rect); }

CMacNFNTGlyph::CMacNFNTGlyph(std::int16_t c, const BitSource& source, const MacRect& rect) : code(c) {
  // Allocate has to come first: it sets the bounds that serve as the destination rectangle below.
  Allocate(rect);
  TransferBits(source, *this, rect, bounds);
}

void CMacNFNTGlyph::Allocate(const MacRect& rect) {
  // Only the columns move to 0. Top and bottom are kept, so the glyph remembers where its rows lie
  // relative to the baseline.
  bounds = {rect.top, 0, rect.bottom, static_cast<std::int16_t>(rect.Width())};
  rowBytes = GlyphRowBytes(rect.Width());
  // The clamp keeps a negative height from turning into a huge unsigned size.
  baseAddr.assign(static_cast<std::size_t>(RowBytes()) * std::max(0, rect.Height()), 0);
}

bool CMacNFNTGlyph::GetPixel(std::int32_t x, std::int32_t y) const { return SourcePixel(AsSource(), x, y); }

void CMacNFNTGlyph::Resize(std::int16_t dt, std::int16_t db) {
  // A glyph without columns has no pixels to move; one with columns but no rows still takes
  // the new height, so that every glyph of a normalised strike spans it.
  if (bounds.Width() <= 0 || (dt == 0 && db == 0)) return;
  // This view points into the current bytes, so it may be used only until the move at the end
  // replaces them.
  const BitSource old{baseAddr, RowBytes(), bounds};
  PixMap resized;
  resized.bounds = {static_cast<std::int16_t>(bounds.top - dt), bounds.left,
                    static_cast<std::int16_t>(bounds.bottom - db), bounds.right};
  resized.rowBytes = rowBytes;
  resized.baseAddr.assign(static_cast<std::size_t>(RowBytes()) * std::max(0, resized.bounds.Height()), 0);
  // The same rectangle on both sides keeps each pixel at its coordinates; rows outside the new
  // bounds are dropped by SetPixel and added rows stay white.
  TransferBits(old, resized, old.bounds, old.bounds);
  // Assigning just the PixMap part leaves code, leftOffset and advance as they were.
  static_cast<PixMap&>(*this) = std::move(resized);
}

// ---- the strike ------------------------------------------------------------------------------

short CMacNFNT::Read(std::span<const std::uint8_t> data) {
  // Cleared first, and refilled only after the last check, so a refused strike leaves no glyphs.
  // The header is filled in place and keeps the values read even then.
  glyphs_.clear();
  bytes::Reader r(data);
  NFNTHeader& h = header_;
  h.fontType = r.I16();
  h.firstChar = r.I16();
  h.lastChar = r.I16();
  h.widMax = r.I16();
  h.kernMax = r.I16();
  h.nDescent = r.I16();
  h.fRectWidth = r.I16();
  h.fRectHeight = r.I16();
  h.owTLoc = r.I16();
  h.ascent = r.I16();
  h.descent = r.I16();
  h.leading = r.I16();
  h.rowWords = r.I16();
  if (!r.ok()) return kMacNotFound;
  if (h.fontType & 0x000C) return kMacNotAvailable;  // only 1 bit per pixel is read
  // Glyph maps span the strike's ascent and descent: they must stay within the image's rows.
  const std::int32_t strikeHeight = std::int32_t{h.ascent} + h.descent;
  if (h.firstChar < 0 || h.firstChar > h.lastChar || h.lastChar > 255 || h.rowWords < 0 ||
      h.fRectHeight < 0 || strikeHeight < 0 || strikeHeight > h.fRectHeight) {
    return kMacNotFound;
  }
  const std::int32_t n = h.lastChar - h.firstChar + 1;
  const std::uint64_t rowBytes = std::uint64_t(h.rowWords) * 2;
  const std::uint64_t imageBytes = rowBytes * std::uint64_t(h.fRectHeight);
  // The table offset counts 16-bit words from the owTLoc field itself, which is word 8 of the
  // header. A positive nDescent supplies the high 16 bits for strikes too large for one word.
  const std::uint64_t owtWord = 8 + std::uint64_t(static_cast<std::uint16_t>(h.owTLoc)) +
                                (h.nDescent > 0 ? std::uint64_t(h.nDescent) << 16 : 0);
  // Both tables have n + 2 entries: n characters, the missing glyph and a closing one, whose
  // location gives the missing glyph's right edge.
  bytes::Reader locations = r.Sub(kNfntHeaderBytes + imageBytes, 2 * std::uint64_t(n + 2));
  bytes::Reader offsetWidths = r.Sub(2 * owtWord, 2 * std::uint64_t(n + 2));
  if (!r.ok()) return kMacNotFound;
  std::vector<std::uint16_t> location(static_cast<std::size_t>(n + 2)), owt(static_cast<std::size_t>(n + 2));
  for (auto& v : location) v = locations.U16();
  for (auto& v : owt) v = offsetWidths.U16();
  // Rectangles hold signed 16-bit columns: 2048 words would give 32768 pixels, so the width is
  // capped at 32767.
  const std::uint32_t imageWidth = std::min<std::uint32_t>(static_cast<std::uint32_t>(h.rowWords) * 16, INT16_MAX);

  // The view's rows run from -ascent to descent; image rows below that are not read into glyphs.
  const BitSource strike{data.subspan(kNfntHeaderBytes, static_cast<std::size_t>(imageBytes)),
                         static_cast<std::int32_t>(rowBytes),
                         {static_cast<std::int16_t>(-h.ascent), 0, h.descent,
                          static_cast<std::int16_t>(imageWidth)}};
  std::vector<std::unique_ptr<CMacNFNTGlyph>> glyphs;
  const auto makeGlyph = [&](std::int32_t i, std::int16_t code) -> bool {
    const std::uint16_t entry = owt[static_cast<std::size_t>(i)];
    if (entry == kNoGlyph) return true;
    const std::uint16_t left = location[static_cast<std::size_t>(i)];
    const std::uint16_t right = location[static_cast<std::size_t>(i) + 1];
    std::unique_ptr<CMacNFNTGlyph> glyph;
    // A glyph with no columns, such as a space, gets no pixels but keeps its offset and advance.
    if (left < right) {
      if (right > imageWidth) return false;  // columns outside the image
      const MacRect rect{static_cast<std::int16_t>(-h.ascent), static_cast<std::int16_t>(left), h.descent,
                         static_cast<std::int16_t>(right)};
      glyph = std::make_unique<CMacNFNTGlyph>(code, strike, rect);
    } else {
      glyph = std::make_unique<CMacNFNTGlyph>(code);
    }
    // The high byte is an unsigned distance from kernMax, the low byte the advance. With kernMax
    // -2, entry 0x0307 gives offset 3 - 2 = 1 and advance 7.
    glyph->leftOffset = static_cast<std::int16_t>((entry >> 8) + h.kernMax);
    glyph->advance = static_cast<std::int16_t>(entry & 0xFF);
    glyphs.push_back(std::move(glyph));
    return true;
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (!makeGlyph(i, static_cast<std::int16_t>(h.firstChar + i))) return kMacNotFound;
  }
  // A strike without a missing glyph gets an empty one, so code -1 can be found after any
  // successful read.
  if (owt[static_cast<std::size_t>(n)] == kNoGlyph) {
    glyphs.push_back(std::make_unique<CMacNFNTGlyph>(kMissingGlyph));
  } else if (!makeGlyph(n, kMissingGlyph)) {
    return kMacNotFound;
  }
  glyphs_ = std::move(glyphs);
  SortGlyphs();
  return kMacOk;
}

// Stops at the first greater code, which is right only while the list is sorted; call SortGlyphs
// after changing a glyph's code directly. The strike keeps ownership of the glyph returned.
CMacNFNTGlyph* CMacNFNT::FindGlyph(std::int16_t code) const {
  for (const auto& g : glyphs_) {
    if (g->code == code) return g.get();
    if (g->code > code) break;
  }
  return nullptr;
}

void CMacNFNT::RemoveGlyph(std::int16_t code) {
  std::erase_if(glyphs_, [code](const auto& g) { return g->code == code; });
}

// Replaces and destroys a glyph that already has this code, so codes stay unique. The pointer must
// not be null. The header's ascent and descent are left for NormalizeStrike to update.
void CMacNFNT::AddGlyph(std::unique_ptr<CMacNFNTGlyph> glyph) {
  RemoveGlyph(glyph->code);
  glyphs_.push_back(std::move(glyph));
  SortGlyphs();
}

void CMacNFNT::SortGlyphs() {
  std::stable_sort(glyphs_.begin(), glyphs_.end(), [](const auto& a, const auto& b) { return a->code < b->code; });
}

void CMacNFNT::NormalizeStrike() {
  // Starting from 0 keeps the baseline inside the strike, so ascent and descent never come out
  // negative.
  std::int16_t top = 0, bottom = 0;
  for (const auto& g : glyphs_) {
    top = std::min(top, g->bounds.top);
    bottom = std::max(bottom, g->bounds.bottom);
  }
  for (auto& g : glyphs_) {
    // A glyph with top -9 in a strike with top -12 gets dt = 3, and its new top is -9 - 3 = -12.
    g->Resize(static_cast<std::int16_t>(g->bounds.top - top), static_cast<std::int16_t>(g->bounds.bottom - bottom));
  }
  header_.ascent = static_cast<std::int16_t>(-top);
  header_.descent = bottom;
}

void CMacNFNT::SetAscentDescent(std::int16_t ascent, std::int16_t descent) {
  if (ascent == header_.ascent && descent == header_.descent) return;
  for (auto& g : glyphs_) {
    // Shifts the edges by the change rather than setting them: going from ascent 10 to 12 gives dt
    // = 2, and a top of -10 becomes -12. Glyphs that differed in height before still differ
    // afterwards.
    g->Resize(static_cast<std::int16_t>(ascent - header_.ascent), static_cast<std::int16_t>(header_.descent - descent));
  }
  header_.ascent = ascent;
  header_.descent = descent;
}

// Changes the glyph maps and the stored ascent and descent even if it then fails, but touches out
// only on success.
short CMacNFNT::Write(std::vector<std::uint8_t>& out) {
  NormalizeStrike();
  std::int32_t totalWidth = 0, height = 0, kernMax = 0, widMax = 0, extent = 0;
  std::int32_t first = 255, last = 0;
  const CMacNFNTGlyph* missing = nullptr;
  for (const auto& g : glyphs_) {
    totalWidth += g->Width();
    height = std::max(height, g->Height());
    kernMax = std::min<std::int32_t>(kernMax, g->leftOffset);
    widMax = std::max<std::int32_t>(widMax, g->advance);
    extent = std::max(extent, g->Width() + g->leftOffset);
    if (g->code == kMissingGlyph) {
      missing = g.get();
    } else {
      first = std::min<std::int32_t>(first, g->code);
      last = std::max<std::int32_t>(last, g->code);
    }
  }
  // Without an ordinary glyph the starting values 255 and 0 remain, and this test catches them.
  if (first > last) return kMacNothingToWrite;
  const std::int32_t n = last - first + 1;
  const std::int32_t rowWords = (totalWidth + 15) / 16;
  // For two characters with widths 5 and 12 and height 13, a row has 2 words and the image 52
  // bytes. Locations start at 78, offsets and widths at 86, the size is 94, and the stored offset
  // is 43 - 8 = 35 words.
  const std::int64_t locationAt = kNfntHeaderBytes + std::int64_t(rowWords) * 2 * height;
  const std::int64_t owtAt = locationAt + 2 * (n + 2);
  const std::int64_t size = owtAt + 2 * (n + 2);
  const std::int64_t offset = owtAt / 2 - 8;

  bytes::Writer w;
  w.I16(header_.fontType);
  w.I16(first);
  w.I16(last);
  w.I16(widMax);
  w.I16(kernMax);
  // Holds the offset's high half when one is needed. Otherwise it is zero or negative, since
  // NormalizeStrike leaves no negative descent, and Read does not take it for a high half.
  w.I16(offset > 0xFFFF ? offset >> 16 : -header_.descent);
  w.I16(extent - kernMax);
  w.I16(height);
  w.U16(offset & 0xFFFF);
  w.I16(header_.ascent);
  w.I16(header_.descent);
  w.I16(header_.leading);
  w.I16(rowWords);

  BitMap strike;
  strike.rowBytes = static_cast<std::uint16_t>(rowWords * 2);
  strike.bounds = {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(std::min(rowWords * 16, 0x7FFF))};
  strike.baseAddr.assign(static_cast<std::size_t>(rowWords) * 2 * static_cast<std::size_t>(height), 0);
  std::vector<std::uint16_t> location(static_cast<std::size_t>(n + 2)), owt(static_cast<std::size_t>(n + 2), 0);
  std::int32_t x = 0;
  bool fits = true;
  const auto place = [&](const CMacNFNTGlyph& g, std::size_t i) {
    location[i] = static_cast<std::uint16_t>(x);
    // Never negative, because kernMax is the smallest left offset or 0.
    const std::int32_t offsetByte = g.leftOffset - kernMax;
    if (offsetByte > 0xFF || g.advance < 0 || g.advance > 0xFF) fits = false;
    owt[i] = static_cast<std::uint16_t>((offsetByte << 8) | (g.advance & 0xFF));
    const MacRect to{0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(height),
                     static_cast<std::int16_t>(x + g.Width())};
    TransferBits(g.AsSource(), strike, g.bounds, to);
    x += g.Width();
  };
  for (std::int32_t c = first; c <= last; ++c) {
    const std::size_t i = static_cast<std::size_t>(c - first);
    if (const CMacNFNTGlyph* g = FindGlyph(static_cast<std::int16_t>(c))) {
      place(*g, i);
    } else {
      // The column is recorded even without a glyph, because it is also the right edge of the
      // entry before it.
      location[i] = static_cast<std::uint16_t>(x);
      owt[i] = kNoGlyph;
    }
  }
  if (missing) {
    place(*missing, static_cast<std::size_t>(n));
  } else {
    location[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(x);
  }
  owt[static_cast<std::size_t>(n) + 1] = kNoGlyph;
  location[static_cast<std::size_t>(n) + 1] = static_cast<std::uint16_t>(x);
  // The image's columns are 16-bit coordinates: a strike wider than that cannot be written.
  if (!fits || x > INT16_MAX) return kMacNotFound;

  w.Bytes(strike.baseAddr);
  for (std::uint16_t v : location) w.U16(v);
  for (std::uint16_t v : owt) w.U16(v);
  // The table offset in the header was computed before anything was laid out, so the finished size
  // must agree with it.
  if (!w.ok() || static_cast<std::int64_t>(w.size()) != size) return kMacNotFound;
  out = w.Take();
  return kMacOk;
}

}  // namespace mac
