// The values only TrueType and OpenType output needs, kept with every font: standard
// stems and zones for TrueType hinting, the hinting programs and limits, name records, the
// requested character-map subtables, gasp, VDMX and hdmx data, and head, hhea and OS/2
// values. Scaled values are in font units and follow the units per em.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/outline/item_array.h"

namespace fontlib {

// Seconds from 1904-01-01 to 1970-01-01: head dates count from 1904, in UTC.
constexpr uint32_t kMacEpochOffset = 2082844800u;
uint32_t MacTimeOffset();
// A head date: high word 0, low word seconds since 1904.
void SetMacTime(uint32_t* high, uint32_t* low, int64_t unixTime);
int64_t MacTimeToTime(uint32_t low);

struct TT_STEM {
  int16_t ppm[5];  // ppm[k]: smallest pixel size at which the stem is k + 2 pixels wide
  int16_t kept;
  char name[64];
  uint16_t width;

  void Clear();
  void Init(uint16_t w, int32_t unitsPerEm);
  // Stores the width and fills only the pixel sizes that are 0.
  void SetWidth(uint16_t w, int32_t unitsPerEm);
  int Equals(const TT_STEM& other) const;
};

struct TT_ZONE {
  int16_t position;
  int16_t width;
  char name[64];

  void Clear();
  int Equals(const TT_ZONE& other) const;
};

struct TT_TRIPLE {
  int16_t a = -1;
  int16_t b = 0;
  int16_t value = 0;
};

struct NAME_RECORD {
  uint16_t nameID = 0;
  uint16_t platformID = 3;
  uint16_t encodingID = 1;
  uint16_t languageID = 1033;
  std::u16string text;  // empty: absent

  int Matches(int32_t platform, int32_t encoding, int32_t language, int32_t id) const;
  int Equals(const NAME_RECORD& other) const;
  void Assign(const NAME_RECORD& other) { *this = other; }
  // "\\" is a backslash; "\" starts 2 (platform 1) or 4 hexadecimal digits.
  void SetEscapedText(const char* text);
  void SetEscapedText16(const char16_t* text);
  void GetEscapedText(char* buffer, int32_t length) const;
  void GetText(char16_t* buffer, int32_t n) const;
  // Writes c as itself or as an escape; returns the characters written (1, 3 or 5).
  int32_t EscapeChar(char* buffer, char16_t c, int append) const;
};

struct CMAP_RECORD {
  uint16_t kept = 0;
  uint16_t platformID = 3;
  uint16_t encodingID = 1;
  uint16_t languageID = 1033;
  uint16_t format = 4;
  int32_t source = 0;  // 0 Unicode values, 1 the code page named by text, 2 glyph order
  char text[64] = {};

  int Matches(int32_t platform, int32_t encoding, int32_t language, int32_t src) const;
  int Equals(const CMAP_RECORD& other) const;
  void GetSourceText(char* buffer, int32_t n) const;
};

struct GaspRange {
  uint16_t rangeMaxPPEM;
  uint16_t behaviour;
};

struct VdmxRecord {
  uint16_t yPelHeight;
  int16_t yMax;
  int16_t yMin;
};

// Free-form escapes: "\" and hexadecimal digits up to the next backslash, blank, slash or
// the end. Returns the characters written; destination holds n + 1.
int32_t UnescapeText16(const char16_t* source, char16_t* destination, int32_t n);
int32_t UnescapeText8(const char* source, char16_t* destination, int32_t n);

enum : uint32_t {
  kTtPartStemsZones = 0x01,
  kTtPartPrograms = 0x02,
  kTtPartNames = 0x04,
  kTtPartCmaps = 0x08,
  kTtPartHdmx = 0x10,
  kTtPartVdmx = 0x20,
  kTtPartGasp = 0x40,
  kTtPartMetrics = 0x80,
  kTtPartHead = 0x100,
};

class TT_INFO {
 public:
  ITEMARRAY<TT_STEM> hStems;
  ITEMARRAY<TT_STEM> vStems;
  ITEMARRAY<TT_ZONE> topZones;
  ITEMARRAY<TT_ZONE> bottomZones;
  ITEMARRAY<NAME_RECORD*> nameRecords;
  ITEMARRAY<CMAP_RECORD*> cmapRecords;
  ITEMARRAY<TT_TRIPLE> triples;
  ITEMARRAY<TT_TRIPLE> zoneTriples;  // a is the index of a zone (top zones, then bottom zones)
  std::vector<uint8_t> prep;
  std::vector<uint8_t> fpgm;
  std::vector<uint8_t> cvt;
  int32_t maxpLimits[6];  // maxZones, maxTwilightPoints, maxStorage, maxFunctionDefs,
                          // maxInstructionDefs, maxStackElements
#define TT_VALUE(type, member, part) type member;
#include "fontlib/font/tt_info_values.def"
#undef TT_VALUE
  uint32_t codePageRange[2];
  uint32_t unicodeRange[4];
  uint8_t reserved10[10];
  std::vector<uint8_t> byteString1;  // two byte strings of the block, at most 255 bytes each
  std::vector<uint8_t> byteString2;
  std::vector<GaspRange> gasp;  // at most 100
  std::vector<uint8_t> hdmxSizes;
  std::vector<uint8_t> hdmxSizesCopy;
  std::vector<VdmxRecord> vdmx;

  TT_INFO();
  TT_INFO(const TT_INFO&) = delete;
  TT_INFO& operator=(const TT_INFO&) = delete;
  ~TT_INFO() { Clear(); }

  void Reset(int32_t unitsPerEm);
  void Clear();
  void AssignParts(const TT_INFO& source, uint32_t parts);
  int Equals(const TT_INFO& other) const;
  void ChangeUnitsPerEm(int32_t u);
  void RescaleForUnitsPerEm(int32_t u);
  int HasHintingData() const;
  int MergePrograms(const TT_INFO& other);
  int32_t FindHStem(int32_t width) const;
  int32_t FindVStem(int32_t width) const;
  void HarmonizeStemPpms();
  int32_t FindTriple(int32_t a, int32_t b) const;
  void SetTriple(int32_t a, int32_t b, int32_t value);
  void SortTriples();
  int32_t FindNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameID) const;
  int32_t AddNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameID,
                        const char* escapedText);

 private:
  void ScaleValues(double f, bool withHhea);
  void FreeRecords();
};

}  // namespace fontlib
