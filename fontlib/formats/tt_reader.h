// The TrueType reader into the library font: a TrueType font parsed by the TrueType file
// model becomes a FONT with its names, metrics and style values, every glyph converted
// (simple outlines as quadratic nodes or cubic curves, composites kept as components where
// the component model can say them), Unicode values from the character map and glyph names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "fontlib/formats/glyph_variations.h"
#include "truetype/tt_glyph.h"

namespace truetype {
class OS2TABLE;
class TTcmapSubtable;
class TTF;
class TTF_FILE_RAM;
class headTABLE;
}  // namespace truetype

namespace fontlib {

class FONT;
class GLYPH;
class NAMETABLE;
class QUAD_RUN_FITTER;

// Options of TrueTypeReader::ReadFont.
enum : uint32_t {
  kTTKeepData = 0x0001,      // TrueType programs, limits, device data and each glyph's record kept
  kTTCubic = 0x0002,         // outlines become cubic curves (else quadratic nodes are kept)
  kTTReversed = 0x0004,      // contours are read in reverse point order
  kTTThousandUnits = 0x0008, // the font gets 1000 units per em
  kTTDecompose = 0x0010,     // composites always become outlines
  kTTAutohint = 0x0020,      // alignment zones measured when the font has none, every glyph
                             // autohinted, then the named zones and standard stems made
  kTTBitmaps = 0x0040,       // the depth-1 embedded bitmap strikes become the glyphs' bitmaps
  kTTKeepTables = 0x0080,    // every table but 'DSIG' and 'CFF ' kept raw in the font
  kTTDropEmpty = 0x0100,     // glyphs without outline, width or components removed
  kTTKeepLayoutTables = 0x0200,  // 'GDEF', 'GPOS' and 'GSUB' kept raw in the font
  kTTBesideCff = 0x0400,     // the pass beside CFF outlines: no glyphs are read, and the
                             // glyphs' names and the encoding stay those of the CFF
  kTTGlyphLimit = 0x1000,    // refuse fonts of more than 1000 glyphs (result 2)
  kTTOuterDirection = 0x2000,  // a glyph whose outer contour runs clockwise is reversed
  kTTNoSmoothGroups = 0x4000,  // outlines are left without smooth groups, for a reader whose
                               // glyphs go to a receiver that types their points itself
  kTTRegisterNames = 0x8000, // each glyph name the character map reaches is registered in the
                             // library name table with its Unicode value
};

class TrueTypeReader {
 public:
  using Progress = int (*)(int kind, intptr_t value);

  // The font at `start` of the file (a collection member's offset table).
  TrueTypeReader(std::span<const uint8_t> file, uint32_t start);
  ~TrueTypeReader();
  TrueTypeReader(const TrueTypeReader&) = delete;
  TrueTypeReader& operator=(const TrueTypeReader&) = delete;

  // 0 done, 1 failed (no 'head'), 2 more than 1000 glyphs with kTTGlyphLimit. A null *font
  // gets a new one-master FONT, deleted again on failure. With kTTBesideCff the font's
  // glyphs are those a CFF reader made: they get their Unicode values from the character
  // map, and the font its names, metrics, revision, raw tables and kerning.
  int32_t ReadFont(FONT** font, Progress progress, uint32_t options);
  // The pairs of the 'kern' table's horizontal pair-list subtables (either header layout) as
  // kerning pairs of the glyphs, scaled to the font's units, in every master. Pairs whose
  // first glyph the font lacks, and zero values, are skipped; a cut table keeps the pairs
  // read before the cut.
  void ReadKerning(FONT* font);
  // tt_reader_bitmaps.cpp: the depth-1 embedded bitmap strikes of the file attached to the
  // font's glyphs that hold the same character codes (with `replace`, a glyph's bitmaps are
  // those of the file only). 1 when a character map subtable was found, else 0.
  int32_t ImportBitmapsByCode(FONT* font, bool replace);
  // tt_reader_variations.cpp: before ReadFont, a variable font's 'fvar' and 'gvar' make the
  // font's design one axis per variation axis (at most 4) and one master per corner, each
  // glyph's masters varied from its outline. false (the font stays one master) when either
  // table is unusable.
  bool UseVariations(FONT* font, std::span<const uint8_t> fvar, std::span<const uint8_t> gvar);
  // After ReadFont: the glyphs (by index) whose outline entries were damaged and read as empty.
  std::vector<int32_t> DamagedGlyphs() const;

 private:
  truetype::headTABLE* LoadModel();
  // The names, metrics and style values.
  int32_t ReadNamesAndMetrics(FONT* font);
  // 'head': the font's version from the revision, and its year from the creation date.
  void ReadRevision(FONT* font, const truetype::headTABLE& head);
  // The tables the options ask to keep, as raw bytes in the font, in directory order.
  void KeepRawTables(FONT* font, uint32_t options);
  // The glyph pass: every glyph converted and appended to the font (null where the file has
  // none), its smooth groups computed (unless kTTNoSmoothGroups) and, with kTTOuterDirection,
  // its contours turned to the library's direction. A non-zero progress answer ends the pass.
  void ReadGlyphs(FONT* font, int32_t count, Progress progress, uint32_t options);
  // kTTAutohint: alignment zones measured when the font has none, every glyph hinted within
  // them, then the named zones and the standard stems made from the hints.
  void AutohintFont(FONT* font, int32_t count, Progress progress);
  // kTTDropEmpty: glyphs without outline, advance or components leave the font; the glyph
  // numbers in components and kerning pairs follow.
  void DropEmptyGlyphs(FONT* font);
  int32_t GlyphCountInFile(const truetype::headTABLE* head) const;
  GLYPH* ReadGlyph(FONT* font, truetype::TTGLYPH* source, uint32_t options, int32_t depth);
  GLYPH* AddVariedMasters(FONT* font, const truetype::TTGLYPH& source, uint32_t index, GLYPH* base, uint32_t options);
  // Glyph `index` of the file as it stands at the corner being read (the file's own glyph
  // outside the variation pass or where it has no variations there); null for none.
  truetype::TTGLYPH* GlyphAt(uint32_t index);
  std::unique_ptr<truetype::TTGLYPH> VariedGlyph(const truetype::TTGLYPH& source, uint32_t index, size_t master);
  void ReadNames(FONT* font);
  void ReadBitmaps(FONT* font);
  void ReadMetrics(FONT* font);
  // tt_reader_cmap.cpp: names from 'post' (a second ".notdef" and an unnamed glyph stay
  // "null"), then Unicode values, names and encoding slots from the chosen character map
  // subtable, then generated names for the glyphs still "null". With kTTRegisterNames the
  // names of the mapped glyphs go into the library name table.
  void NameGlyphsFromPost(FONT* font);
  void ReadCharacterMap(FONT* font, uint32_t options);
  void ReadGroups(FONT* font, const truetype::TTcmapSubtable& table, uint32_t lastCode);
  GLYPH* AddValue(FONT* font, uint32_t glyph, uint32_t u);
  void FinishGlyphNames(FONT* font);
  // tt_reader_data.cpp: the TrueType data kept with the font and its glyphs.
  void ReadOs2Info(FONT* font, const truetype::OS2TABLE& os2);
  void ReadTrueTypeInfo(FONT* font);
  void CopyGlyphData(GLYPH* glyph, const truetype::TTGLYPH& source);
  void ReadDeviceWidths(FONT* font);
  int32_t Scaled(double value) const;

  std::span<const uint8_t> file_;
  uint32_t start_;
  std::unique_ptr<truetype::TTF_FILE_RAM> stream_;
  std::unique_ptr<truetype::TTF> model_;
  std::vector<truetype::TTPoint> pointBuffer_;
  std::vector<truetype::TTPoint> contourBuffer_;  // the contour being converted
  // By glyph index, the outlines the glyph pass left known to run counterclockwise, which the
  // autohinting pass then need not test again.
  std::vector<bool> counterclockwise_;
  // One run fitter for every contour of the font: its point list, and the runs it fitted,
  // which a run met again takes instead of being fitted again.
  std::unique_ptr<QUAD_RUN_FITTER> fitter_;
  double scale_ = 1.0;
  uint16_t fileUnitsPerEm_ = 1000;
  const NAMETABLE* names_ = nullptr;  // while the character map is read
  uint16_t defaultChar_ = 0;
  GlyphVariations variations_;
  std::vector<std::vector<double>> corners_;  // per master, the normalised coordinate per axis
  int32_t corner_ = -1;                        // the master being read, -1 for the file's glyphs
  // The glyphs varied to the corner being read, by index (null: the glyph has no variations
  // there); kept while one glyph's masters are read.
  std::map<uint32_t, std::unique_ptr<truetype::TTGLYPH>> varied_;
};

}  // namespace fontlib
