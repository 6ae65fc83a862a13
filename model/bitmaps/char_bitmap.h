// Rendering an outline character of a document into the bitmap of a bitmap character: the
// scan converter's input read from the character and its font (path, box, advance, style,
// hints with the font's width clusters, alignment zones), the result stored in the bitmap
// character's tags.
#pragma once

#include <cstdint>

#include "model/bitmaps/font_scan_facts.h"
#include "model/bitmaps/render_memo.h"
#include "model/bitmaps/scan_converter.h"
#include "runtime/core/object.h"

namespace bitmaps {

// Bits of the bitmap character's `flags`: the bitmap needs recalculating from the outline.
inline constexpr int32_t kBitmapOutOfDate = 8;
// Option of RenderCharBitmap: bring the hint set-up of the character (and of every component
// it uses) up to date before its stems are read.
inline constexpr uint32_t kRenderSetupHints = 16;

// What the scan converter draws of the character: its contours reversed (outer contours
// then run the way the fill rule's downward crossings expect), its box, advance, stems
// (types 0 and 2 across, 1 and 3 up, widths taken from the font's clusters where one is
// near) and the zones of its font.
// With kRenderSetupHints (and grid fitting) each character's hint set-up is brought up to
// date first.
ScanGlyph ScanGlyphOfCharacter(ObjRef character, ObjRef font, uint32_t options = 0);
// The same for many characters of one font, reading what the font gives them once.
ScanGlyph ScanGlyphOfCharacter(ObjRef character, FontScanFacts& font, uint32_t options);
ScanFont ScanFontOf(ObjRef font);
// How the character's style paints: fill, outline only, or nothing.
ScanPaint ScanPaintOfCharacter(ObjRef character);

// Renders the outline character into a new QKBitmap stored in the bitmap character's `bits`,
// sets its `width` (whole pixels) and clears its out-of-date bit. Options: 1 fit into the
// strike's ascent and descent, 8 no grid fitting, 16 the hint set-up first; other bits are
// ignored here.
void RenderCharBitmap(ObjRef bitmap_character, ObjRef outline_character, uint32_t options);
// The same with the outline character's scan glyph already read (ScanGlyphOfCharacter with
// the same options). Answers the new bitmap's bounds, which are its ink box (the rendering is
// minimised; empty when blank).
GlyphRect RenderCharBitmap(ObjRef bitmap_character, ObjRef outline_character,
                           const ScanGlyph& glyph, uint32_t options);

// One outline character rendered into the bitmap characters of several strikes, as the
// glyph-taking RenderCharBitmap renders it, taking the bitmap the render memo remembers for the
// same input (the strike update, which renders whole fonts again): what the strikes share
// (the font's measures, the paint, the memo's entry) is read once. The scan glyph must
// outlive the renderer.
class CharRenderer {
 public:
  CharRenderer(ObjRef outline_character, const ScanGlyph& glyph, uint32_t options);
  GlyphRect Into(ObjRef bitmap_character);

 private:
  RememberedRenderer remembered_;
};

}  // namespace bitmaps
