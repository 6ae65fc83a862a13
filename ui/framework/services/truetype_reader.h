// The TrueType reader of the character import: a TrueType font file opened for its glyph
// outlines (as move, line and cubic curve steps in 16.16 coordinates of a target em), advance
// widths, name records and raw table bytes. The tables are read by the font library's
// TrueType tables (`truetype/`) over the one sfnt directory of `sfnt/`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/numeric/fixed.h"
#include "sfnt/table_directory.h"

namespace truetype {
class TTF;
class TTF_FILE_RAM;
}  // namespace truetype

namespace ui::framework {

// The four steps a glyph outline is walked with.
class OutlineSteps {
 public:
  virtual ~OutlineSteps() = default;
  virtual void MoveTo(Fixed x, Fixed y) = 0;
  virtual void LineTo(Fixed x, Fixed y) = 0;
  virtual void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) = 0;
  virtual void ClosePath() = 0;
};

class TrueTypeReader {
 public:
  // Reads the file's tables; raises failure -108 when the file is not a TrueType font or has
  // no 'cmap' or 'head' table. Coordinates are scaled to `targetUnitsPerEm` (16.16). Of a
  // collection the member whose full name is `wantedName` is read (its Macintosh name first,
  // then the Windows, Unicode and any other name of language 0); a collection without such a
  // member raises kErrFileNotFound (the font is not found).
  TrueTypeReader(std::vector<uint8_t> file, Fixed targetUnitsPerEm, const std::string& wantedName = {});
  ~TrueTypeReader();
  TrueTypeReader(const TrueTypeReader&) = delete;
  TrueTypeReader& operator=(const TrueTypeReader&) = delete;

  // Walks the outline of the glyph of a character code (Unicode, else the symbol or Mac
  // character map); false when the code has no glyph or the glyph no outline.
  bool GlyphOutline(uint32_t code, OutlineSteps& steps) const;
  // The advance width of the code's glyph in the target units; 0 without a glyph.
  Fixed AdvanceWidth(uint32_t code) const;
  // The first name record matching all four numbers (0x7FFF matches any), as UTF-8 whatever
  // its platform (UTF-16 and Mac Roman records converted, also when a wildcard found them);
  // empty when none.
  std::string NameRecord(int platform, int encoding, int language, int nameId) const;
  // A table's bytes (empty when the font has none).
  std::span<const uint8_t> TableBytes(uint32_t tag) const;

 private:
  uint16_t GlyphOf(uint32_t code) const;
  // The directory of the font read (the chosen member of a collection).
  sfnt::TableDirectory Directory() const;
  Fixed Scale(int32_t units) const;

  std::vector<uint8_t> file_;
  uint32_t member_ = 0;  // where the read font's offset table starts
  std::unique_ptr<truetype::TTF_FILE_RAM> stream_;
  std::unique_ptr<truetype::TTF> font_;
  Fixed target_;
  int32_t unitsPerEm_ = 2048;
};

}  // namespace ui::framework
