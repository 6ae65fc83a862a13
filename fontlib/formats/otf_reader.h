// The OpenType reader: one sfnt font (a plain file or a collection member) into a library
// FONT. The container reads the directory; 'fvar' and the CFF outlines go through the CFF
// reader; 'vhea'/'vmtx' give a CFF font's vertical metrics. Given layout data, it also reads
// the font's layout: 'GDEF' into the glyphs, 'GPOS' and 'GSUB' into the layout model, the
// 'kern' table as kerning feature data, and from them the font's kerning pairs, kerning
// classes and class texts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/formats/cff_reader.h"
#include "fontlib/formats/otf_font.h"

namespace fontlib {

class FONT;
namespace layout {
class OT_DATA;
}

// Import flags: any of these skips the variation pass. The library opens fonts with
// kLibraryImportFlags (cubic outlines, bitmaps, raw tables, contour direction and more).
inline constexpr uint32_t kOtfSkipVariations = 0xE;
inline constexpr uint32_t kLibraryImportFlags = 0x2AE2;
// ReadFont's result for a font of more glyphs than `mostGlyphs`.
inline constexpr int32_t kOtfGlyphsRefused = -9;

// Switches of the layout import, all on unless a caller turns one off.
struct LAYOUT_IMPORT_SWITCHES {
  bool readLayoutTables = true;     // off: no layout is read at all
  bool layoutKerningToFont = true;  // 'kern'/'vkrn' features become glyph pairs and kerning classes
  bool generateLayoutNames = true;  // lookups, classes and unnamed glyphs get names
  bool classesApart = true;         // the prefix text leaves out the class definitions (the font's class texts carry them)
};

class OTF_READER : public OTF_FONT {
 public:
  // layout: the layout data that receives the font's layout (not owned); null: the layout
  // is not read.
  explicit OTF_READER(layout::OT_DATA* layout = nullptr) : layout_(layout) {}

  LAYOUT_IMPORT_SWITCHES switches;
  // After ReadFont: the TrueType glyphs (by index) whose outline entries were damaged and read
  // as empty.
  std::vector<int32_t> damagedGlyphs;
  // A CFF font of more charstrings is refused before any of them is decoded: ReadFont gives
  // kOtfGlyphsRefused. (TrueType glyphs are counted once 'loca' is read, as the font is.)
  int32_t mostGlyphs = INT32_MAX;
  // The CFF reader's decoding threads (CFF_READER::decodeWorkers).
  int32_t decodeWorkers = -1;

  // 0 on success (also after a damaged 'GDEF', which ends the layout import); 1 or 2 when
  // the directory is refused (-2) or missing (-3); kOtfGlyphsRefused for too many glyphs;
  // -1 when the CFF reader fails or an
  // exception other than OT_EXCEPTION arises in 'GDEF'; for TrueType outlines the TrueType
  // reader's result. The caller sets `start` for a collection member. OT_EXCEPTION -100
  // from a cut 'vhea' or 'vmtx' passes to the caller.
  int32_t ReadFont(std::span<const uint8_t> file, FONT* font, CFF_READER::Progress progress, uint32_t flags);

 private:
  std::span<const uint8_t> TableBytes(uint32_t tag) const;
  void ReadVerticalMetrics(FONT* font);
  // The layout steps of ReadFont (otf_layout_import.cpp).
  int32_t ReadLayout(FONT* font, bool hasVariations);

  layout::OT_DATA* layout_;
};

}  // namespace fontlib
