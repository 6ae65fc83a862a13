// The layout of a Windows raster font file (".fon"): a 16-bit "NE" executable whose resource
// table lists FONT resources, each a raster font of the version 2.0 (or 3.0) layout. The one
// reader of these files (the font resources of the window layer and the bitmap import) and the
// one writer share the field offsets and the resource walk kept here, all reads checked by
// the one reader of this layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bytes::fon {

// The DOS header's pointer to the new header, and the NE header's fields (from its start).
inline constexpr std::uint32_t kNewHeaderPointer = 0x3C;
inline constexpr std::uint32_t kResourceTableField = 0x24;
inline constexpr std::uint32_t kResidentNamesField = 0x26;
inline constexpr std::uint32_t kNeHeaderSize = 64;

// Resource type ids.
inline constexpr std::uint16_t kFontDirType = 0x8007;
inline constexpr std::uint16_t kFontType = 0x8008;
inline constexpr std::uint16_t kVersionType = 0x8010;
// A resource table's alignment shift above this is refused.
inline constexpr unsigned kLargestShift = 16;

// FONT resource header fields (offsets from the resource's start).
inline constexpr std::uint32_t kVersionField = 0;
inline constexpr std::uint32_t kSizeField = 2;
inline constexpr std::uint32_t kPointsField = 68;
inline constexpr std::uint32_t kAscentField = 74;
inline constexpr std::uint32_t kLeadingField = 76;
inline constexpr std::uint32_t kPixHeightField = 88;
inline constexpr std::uint32_t kFirstCharField = 95;
inline constexpr std::uint32_t kLastCharField = 96;
inline constexpr std::uint32_t kFaceField = 105;
// The version 2.0 header ends here; its character table (16-bit width, 16-bit offset per
// character) follows.
inline constexpr std::uint32_t kHeaderSize = 118;
inline constexpr std::uint16_t kVersion2 = 0x0200;
inline constexpr std::uint16_t kVersion3 = 0x0300;
// Longest face name taken from a resource.
inline constexpr std::size_t kLongestFace = 259;

// One FONT resource of the resource table, in bytes from the file's start.
struct FontResource {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The FONT resources of the file's first FONT type block, each lying inside the file. False
// with the reason when the file is not an MZ/NE file, has no resource table, or its table or a
// FONT resource lies outside the file.
bool ListFontResources(std::span<const std::uint8_t> file, std::vector<FontResource>* fonts,
                       std::string* reason);

// The header of one FONT resource, version 2.0 or 3.0, its face name inside it.
struct FontHeader {
  std::uint16_t version = 0;
  std::uint32_t size = 0;
  std::uint16_t points = 0;
  std::uint16_t ascent = 0;
  std::uint16_t leading = 0;
  std::uint16_t pixHeight = 0;
  std::uint8_t firstChar = 0, lastChar = 0;
  std::string face;
};
bool ReadFontHeader(std::span<const std::uint8_t> resource, FontHeader* header, std::string* reason);

// One character of a version 2.0 FONT resource: its 16-bit width and its column-major image,
// (width + 7) / 8 byte columns of pixHeight bytes each, top row first.
struct FontGlyph {
  std::uint8_t code = 0;
  std::uint16_t width = 0;
  std::span<const std::uint8_t> image;
};
// The header and every character of a version 2.0 FONT resource; false with the reason when
// the version is another, the character range is reversed, or the character table or an image
// lies outside the resource.
bool ReadFontGlyphs(std::span<const std::uint8_t> resource, FontHeader* header, std::vector<FontGlyph>* glyphs,
                    std::string* reason);

}  // namespace bytes::fon
