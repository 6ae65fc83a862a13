// The OpenType reader: one sfnt font (a plain file or a collection member) into a library
// FONT. The container reads the directory; 'fvar' and the CFF outlines go through the CFF
// reader; 'vhea'/'vmtx' give a CFF font's vertical metrics; with layout reading on, 'GDEF'
// is imported into the glyphs.
#pragma once

#include <cstdint>
#include <span>

#include "fontlib/formats/cff_reader.h"
#include "fontlib/formats/otf_font.h"

namespace fontlib {

class FONT;

// Import flags: any of these skips the variation pass. The library opens fonts with
// kLibraryImportFlags (cubic outlines, bitmaps, raw tables, contour direction and more).
inline constexpr uint32_t kOtfSkipVariations = 0xE;
inline constexpr uint32_t kLibraryImportFlags = 0x2AE2;

class OTF_READER : public OTF_FONT {
 public:
  // readLayout: whether the glyph definitions of 'GDEF' are imported.
  explicit OTF_READER(bool readLayout = false) : readLayout_(readLayout) {}

  // 0 on success; 1 or 2 when the directory is refused (-2) or missing (-3); -1 when the CFF
  // reader fails; for TrueType outlines the TrueType reader's result. The caller sets
  // `start` for a collection member. OT_EXCEPTION -100 from a cut 'vhea' or
  // 'vmtx' passes to the caller.
  int32_t ReadFont(std::span<const uint8_t> file, FONT* font, CFF_READER::Progress progress, uint32_t flags);

 private:
  std::span<const uint8_t> TableBytes(uint32_t tag) const;
  void ReadVerticalMetrics(FONT* font);

  bool readLayout_;
};

}  // namespace fontlib
