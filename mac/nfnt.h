// Bitmap strikes of a Mac font family ('NFNT' resources): one wide 1-bit image holding every
// glyph side by side, a location table giving each glyph's columns and an offset/width table
// giving its placement and advance. CMacNFNT slices a strike into glyphs with pixel maps of
// their own and builds the resource again from such glyphs.
//
// Reading checks the header against the bytes present (character range, image, location and
// offset/width tables, every glyph's columns inside the image) and refuses a strike that does
// not fit with kMacNotFound and no glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mac {

struct MacRect {
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
};

// A 1-bit pixel map: rows top to bottom, the most significant bit of each byte leftmost, a set
// bit black. Pixel (x, y) lies in row y − top at bit x − left.
struct BitMap {
  std::vector<std::uint8_t> baseAddr;
  std::uint16_t rowBytes = 0;  // low 14 bits; bit 15 marks a pixel map
  MacRect bounds;
  std::int32_t RowBytes() const { return rowBytes & 0x3FFF; }
};

struct PixMap : BitMap {
  std::int16_t pmVersion = 0, packType = 0;
  std::int32_t packSize = 1;
  std::int32_t hRes = 72 << 16, vRes = 72 << 16;
  std::int16_t pixelType = 0, pixelSize = 1, cmpCount = 1, cmpSize = 1;
  std::int32_t planeBytes = 0, pmReserved = 0;
};

// A read-only view of pixels in someone else's bytes (the strike image of a resource).
struct BitSource {
  std::span<const std::uint8_t> bits;
  std::int32_t rowBytes;
  MacRect bounds;
};

class CMacNFNTGlyph : public PixMap {
 public:
  explicit CMacNFNTGlyph(std::int16_t code);
  // A zeroed map of the rectangle's size, moved so that its left edge is 0.
  CMacNFNTGlyph(std::int16_t code, const MacRect& rect);
  // The same, with the rectangle's pixels copied from the source.
  CMacNFNTGlyph(std::int16_t code, const BitSource& source, const MacRect& rect);
  virtual ~CMacNFNTGlyph() = default;

  // New bounds top − dt and bottom − db; the pixels keep their rows.
  void Resize(std::int16_t dt, std::int16_t db);
  std::int32_t Width() const { return bounds.Width(); }
  std::int32_t Height() const { return bounds.Height(); }
  std::int32_t ByteSize() const { return RowBytes() * Height(); }
  const MacRect& Bounds() const { return bounds; }
  std::int16_t Code() const { return code; }
  bool GetPixel(std::int32_t x, std::int32_t y) const;
  BitSource AsSource() const { return {baseAddr, RowBytes(), bounds}; }

  std::int16_t leftOffset = 0;
  std::int16_t advance = 0;
  std::int16_t code;

 private:
  void Allocate(const MacRect& rect);
};

// Rows padded to 32 bits, with the pixel-map flag: 17 pixels give 0x8004.
std::uint16_t GlyphRowBytes(std::int32_t width);
// Copies each pixel of the destination rectangle from the same place in the source rectangle
// (both the same size); pixels outside either map read as white and are not written.
void TransferBits(const BitSource& source, BitMap& destination, const MacRect& sourceRect,
                  const MacRect& destinationRect);

struct NFNTHeader {
  std::int16_t fontType = 1, firstChar = 0, lastChar = 0, widMax = 0, kernMax = 0, nDescent = 0;
  std::int16_t fRectWidth = 0, fRectHeight = 0, owTLoc = 0, ascent = 0, descent = 0, leading = 0;
  std::int16_t rowWords = 0;
};

class CMacNFNT {
 public:
  CMacNFNT() = default;
  explicit CMacNFNT(std::span<const std::uint8_t> bytes) { status_ = Read(bytes); }
  virtual ~CMacNFNT() = default;

  // 0; -1 for a pixel depth other than 1 bit; kMacNotFound for data that does not fit.
  short Read(std::span<const std::uint8_t> bytes);
  // 0 with the resource bytes; kMacNothingToWrite when there is no glyph but the missing one,
  // kMacNotFound when a glyph's offset or advance does not fit its byte or the glyphs together
  // are wider than the image's 16-bit columns.
  short Write(std::vector<std::uint8_t>& out);

  CMacNFNTGlyph* FindGlyph(std::int16_t code) const;
  void AddGlyph(std::unique_ptr<CMacNFNTGlyph> glyph);
  void RemoveGlyph(std::int16_t code);
  void SortGlyphs();
  void NormalizeStrike();
  void SetAscentDescent(std::int16_t ascent, std::int16_t descent);
  std::int16_t GetAscent() const { return header_.ascent; }
  std::int16_t GetDescent() const { return header_.descent; }

  short Status() const { return status_; }
  const NFNTHeader& Header() const { return header_; }
  std::size_t GlyphCount() const { return glyphs_.size(); }
  CMacNFNTGlyph* GlyphAt(std::size_t i) const { return i < glyphs_.size() ? glyphs_[i].get() : nullptr; }

 private:
  short status_ = 0;
  NFNTHeader header_;
  std::vector<std::unique_ptr<CMacNFNTGlyph>> glyphs_;
};

}  // namespace mac
