// Renderings remembered by what they were drawn from. The scan converter's output is a
// function of its whole input (the scan glyph with its components, the font's and the
// strike's measures, the options and the paint), so a strike update that meets an input it
// rendered before (the outline unchanged since the last update) takes the remembered bitmap
// instead of drawing it again. Entries are found by the complete input, never by character
// or object, so nothing can go stale: an edited outline, stem, zone or strike is a new input.
//
// The memo keeps what the last update used and what the current one uses: an update begins
// a round, which drops the entries the previous round did not use.
#pragma once

#include "model/bitmaps/scan_converter.h"

namespace bitmaps {

// Starts a round of the memo (at the start of a strike update).
void BeginRenderRound();

struct RenderingsOfInput;

// One input but the strike (glyph, font measures, options, paint) drawn at the strikes of an
// update: its key is made and looked up once, at the first strike, however many follow.
class RememberedRenderer {
 public:
  RememberedRenderer(const ScanGlyph& glyph, const ScanFont& font, uint32_t options,
                     ScanPaint paint)
      : glyph_(glyph), font_(font), options_(options), paint_(paint) {}
  // RenderOutline's result at the strike: remembered when the same input was rendered in this
  // round or the one before, else rendered now and remembered.
  ScanResult At(const ScanStrike& strike);

 private:
  const ScanGlyph& glyph_;
  ScanFont font_;
  uint32_t options_;
  ScanPaint paint_;
  RenderingsOfInput* entry_ = nullptr;
};

// The same for one strike.
ScanResult RenderOutlineRemembered(const ScanGlyph& glyph, const ScanFont& font, const ScanStrike& strike,
                                   uint32_t options, ScanPaint paint);

// Forgets every rendering (for tests and to give the memory back).
void ForgetRenderings();

}  // namespace bitmaps
