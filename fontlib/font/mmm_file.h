// The Windows Multiple Master metrics file (".mmm"): the little-endian layout of its
// 376-byte header, its 108-byte axis records and its 152-byte master blocks, the plain record
// of what a file holds, and the file written from and read into a Multiple Master font in the
// font's own units. Reading checks every count and offset against the file before anything
// reaches a font.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fontlib/font/mm_design.h"

namespace fontlib {

class FONT;

namespace mmm {

constexpr uint64_t kHeaderSize = 376, kAxisRecordSize = 108, kMapPointSize = 8, kMasterBlockSize = 152,
                   kInstanceNameSize = 32, kMenuNameSize = 32, kAxisTextSize = 32, kAxisShortNameSize = 6;

// Header fields, from the start of the file.
constexpr uint64_t kFamilyClassAt = 166, kCharSetAt = 168, kFirstCodeAt = 170, kLastCodeAt = 172,
                   kEncodedPairCountAt = 178, kUnencodedCountAt = 182, kUnencodedPairCountAt = 186,
                   kAxisCountAt = 196, kMasterCountAt = 198, kInstanceCountAt = 200, kMenuNameAt = 208,
                   kUnencodedNamesAt = 320, kEncodedPairsAt = 324, kUnencodedPairsAt = 328, kAxisSectionAt = 340,
                   kMasterSectionAt = 344, kInstanceNamesAt = 348;

// Axis record fields, from the record's start.
constexpr uint64_t kAxisLabelAt = 2, kAxisNameAt = 34, kAxisShortNameAt = 66, kAxisFirstDesignAt = 72,
                   kAxisLastDesignAt = 74, kAxisMapCountAt = 76, kAxisPointsAt = 100;

// Master block fields, from the block's start.
constexpr uint64_t kMasterAscenderAt = 32, kMasterCapHeightAt = 42, kMasterXHeightAt = 44,
                   kMasterDescenderAt = 48, kMasterCoordsAt = 124, kMasterCodeWidthsAt = 132,
                   kMasterUnencodedWidthsAt = 136, kMasterEncodedValuesAt = 140, kMasterUnencodedValuesAt = 144;

// A 16.16 value as the format reads it back: the low half over 65535 plus the signed high half.
inline double FixedToDouble(uint32_t fixed) {
  return static_cast<double>(fixed & 0xFFFF) / 65535.0 + static_cast<int16_t>(fixed >> 16);
}

}  // namespace mmm

// The font-wide part of the header: what the names flag takes.
struct MMM_HEADER {
  std::string menuName;
  uint16_t charSet = 0;
  uint8_t familyByte = 0;  // the Windows family class times 16
  int32_t masterCount = 0;
};

struct MMM_AXIS {
  std::string name;
  std::string label;
  std::string shortName;  // without the blanks that pad it in the file
  int16_t firstDesign = 0;
  int16_t lastDesign = 0;
  std::vector<DesignMapPoint> points;  // as stored, at most kMaxDesignMapPoints
};

struct MMM_MASTER {
  int32_t ascender = 0;  // stored unsigned
  int32_t capHeight = 0;
  int32_t xHeight = 0;
  int32_t descender = 0;  // already negated back
  MM_COORDS coords;       // 0 or 1 on each axis
  std::vector<int16_t> codeWidths;
  std::vector<int16_t> unencodedWidths;
  std::vector<int16_t> encodedPairValues;
  std::vector<int16_t> unencodedPairValues;
};

struct MMM_FILE {
  MMM_HEADER header;
  int32_t firstCode = 0;
  int32_t lastCode = 0;
  std::vector<std::string> unencodedNames;
  std::vector<std::pair<uint8_t, uint8_t>> encodedPairs;      // left and right code
  std::vector<std::pair<uint16_t, uint16_t>> unencodedPairs;  // positions in the unencoded list
  std::vector<MMM_AXIS> axes;
  std::vector<MMM_MASTER> masters;
  std::vector<std::string> instanceNames;

  int32_t CodeCount() const { return lastCode >= firstCode ? lastCode - firstCode + 1 : 0; }
};

// The header's font-wide values; false when the file is shorter than its header.
bool ParseMmmHeader(std::span<const uint8_t> file, MMM_HEADER* out);
// The whole file; false when it is cut short, a count or offset reaches outside it, or it
// holds more axes, masters or design-map points than a font can.
bool ParseMmmFile(std::span<const uint8_t> file, MMM_FILE* out);

// The file written from the font: its values, axes, masters with their widths and kerning,
// and its instances; `baseName` is the file's name without extension. Empty when the font has
// no encoding.
std::vector<uint8_t> MmmBytes(FONT& font, const std::string& baseName);

// Reads the file into the font. Flags choose what is taken: 1 kerning, 2 advance widths, 4
// the design (axes and masters), 8 the menu name, character set, family class and each
// master's Ascender, Descender, XHeight and CapHeight. The file's named instances always
// replace the font's. Glyphs are matched by the Windows 1252 names of the codes and by the
// names the file lists for its unencoded glyphs.
// -1 when the file is empty or its master count is not the font's (the names of flag 8 are
// taken before that check); 1 when the file is cut short or a count or offset reaches
// outside it (nothing more is taken); else 0.
int32_t ReadMmmBytes(FONT* font, std::span<const uint8_t> file, uint32_t flags);

}  // namespace fontlib
