#pragma once
// The outline tables: glyf owns one TTGLYPH per glyph (the font's glyph count is their
// number); loca holds no data of its own: it fills the glyphs' entry offsets on reading and
// writes the offsets the glyf table recorded, in the short or long form.

#include <cstdint>
#include <vector>

#include "truetype/tt_glyph.h"
#include "truetype/tt_object.h"

namespace truetype {

// Components nested deeper than this are ignored by the recursive walks, which also skip a
// component that refers back to a glyph on the current path.
inline constexpr int32_t kMaxComponentDepth = 16;
// Flattening stops adding components beyond this many points.
inline constexpr int32_t kMaxFlattenedPoints = 0x7FFF;

class glyfTABLE : public TTF_TABLE {
 public:
  glyfTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_glyfTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  // Recomputes the boxes of the glyphs held in memory (bearings follow, see UpdateGlyphBox);
  // the font calls it before writing any table, so that every header sees the final boxes.
  void UpdateGlyphBoxes();
  static void UpdateGlyphBox(TTGLYPH& glyph, FlattenBudget& budget);
  // Says that every glyph's box is the box of its points and its bearings follow it, as
  // UpdateGlyphBoxes leaves them: the next save (of the font or of this table) writes the
  // boxes as they are instead of measuring every glyph again. For a caller that has just
  // measured them and moves no point before the save; the save ends the promise.
  void MarkBoxesCurrent() { boxesCurrent_ = true; }
  bool BoxesCurrent() const { return boxesCurrent_; }

  TTGLYPH* GetGlyph(int32_t index) const { return CastTo<TTGLYPH>(GetChild(index)); }
  void SetGlyphCount(int32_t n);
  // Replaces the glyphs by n new default ones without marking the table changed (the maxp
  // reader gives loca and glyf their glyphs this way).
  void CreateGlyphs(int32_t n);
  void AddGlyph(TTGLYPH* glyph);
  TTGLYPH* AddNewGlyph(int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
  // The four recursive measures of every glyph at once (one walk of the component graph).
  struct Measures {
    std::vector<uint16_t> depth, points, contours, instructions;
  };
  Measures MeasureAll() const;
  uint16_t ComponentDepth(int32_t index) const;
  uint16_t TotalPoints(int32_t index) const;
  uint16_t TotalContours(int32_t index) const;
  uint16_t TotalInstructionSize(int32_t index) const;
  void RemoveGlyphs(int32_t first, int32_t end);
  void UnloadGlyph(TTGLYPH* glyph) {
    if (glyph) glyph->Unload();
  }
  // The glyphs whose entries the last load found damaged (read as empty), by index.
  const std::vector<int32_t>& DamagedGlyphs() const { return damagedGlyphs_; }

 private:
  enum class Measure { kDepth, kPoints, kContours, kInstructions };
  uint32_t Measured(int32_t index, Measure what, std::vector<int32_t>& memo) const;

  std::vector<int32_t> damagedGlyphs_;
  bool boxesCurrent_ = false;
};

class locaTABLE : public TTF_TABLE {
 public:
  locaTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_locaTABLE"; }
  TTObject* Clone() const override;
  int32_t Load() override;
  int32_t Save() override;
};

}  // namespace truetype
