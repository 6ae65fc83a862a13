// The generation context: what one PostScript output (a font program, a metrics side file, a
// print job) knows about the font being written, filled by PreparePSGeneration at the start of
// every output and read by the template fields, the charstring emitter and the writers. One
// output at a time, on the main thread; `Generation()` is the one context and `Reset` empties
// it.
//
// Values of the document are 16.16 in the font's own units; output units are those of the
// file written (1000 per em for Type 1 and metrics files, the font's UserEm for Type 3).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

class MStream;

namespace generate {

// What the writers built later (Type 1, Type 3, Multiple Master, printing) contribute: the
// template fields that are theirs and the preparation of the fonts they write. A hook left
// empty writes nothing.
struct GenerationHooks {
  // Runs once per font (each master of a Multiple Master font) before it is written:
  // trimming, the no-break space, the glyph hints.
  std::function<void(ObjRef font)> prepare_font;
  // Multiple Master preparation once the context is filled; its result is returned.
  std::function<bool(ObjRef font)> prepare_multiple_master;
  // Template fields owned by another writer (the Type 1 sections and programs, the Type 3
  // procedures, the Multiple Master values, the print job's sample): writes field `code` and
  // answers how many characters of `rest` it used.
  std::function<size_t(MStream& stream, ObjRef font, int32_t code, std::string_view rest)> field;
};

struct GenerationContext {
  int16_t output_em = 1000;
  Fixed em_factor = kFixedOne;  // output em × 65536 ÷ the font's em
  Fixed flex_limit = 0;         // the deepest flex, in the font's units
  int16_t cap_height = 0, x_height = 0, ascender = 0, descender = 0;  // output units
  Rect font_bbox{};
  int32_t glyph_count = 0;
  int32_t kern_pair_count = 0;
  uint32_t options = 0;
  ObjRef multiple_master = kNullObject;  // the document's MultiMaster object, not retained
  int32_t master_count = 0;
  ObjRef recode = kNullObject;           // Type 3: character number → output code
  int32_t highest_code = 255;
  bool unique_id_suppressed = false;
  bool notdef_written = false;
  int32_t composite_depth = 0;
  bool master_mode = false;
  bool same_widths = false;              // every glyph has the same advance (as CharsShareTagValue last found)
  int64_t vm_usage_position = -1;        // where field "V" left its blanks
  int64_t pfb_segment_start = -1;
  ObjRef print_glyph = kNullObject;      // the print job's one glyph, or none
  int32_t sample_code = 0;
  int32_t sample_counter = 0;
  std::string type3_procedure_dict = "Qlm3x";
  char procedure_open = '<', procedure_close = '>';
  GenerationHooks hooks;

  int32_t FormatCode() const { return static_cast<int32_t>(options & 0x8387); }
  bool IsType3() const { return (options & 0x8000) != 0; }
  // Back to the state before any output, the hooks kept.
  void Reset();
};

GenerationContext& Generation();

// Fills the context for one output of `font` in `output_em` units; `mode` is the options
// word of a Type 1 writer (its format code selects Multiple Master handling, bit 16 a
// negative descender), 0x10000 for AFM output, 0 otherwise. Answers the Multiple Master
// preparation's result, true without one.
bool PreparePSGeneration(ObjRef font, int16_t output_em, uint32_t mode);

// Unit conversions from the font's units.
double ScaleByEmFactor(Fixed value);
double ScaleRealByEmFactor(double value);
// Rounded to whole output units, halves away from zero; within half a unit of zero gives 0.
int16_t ScaleToOutputUnits(Fixed value);
// The font-unit coordinate of the nearest whole output unit (0 within half a unit of zero).
Fixed SnapToOutputGrid(Fixed value);

// A box as the outputs write it: an empty box (inverted, as a glyph without an outline has
// one) is all zeros.
Rect BoxOrZero(const Rect& box);

// Finds the first of `codes` (characters of the current encoding by their one-character
// names, else the codes themselves) present in `chars`; its bounding box, measured from its
// outline (zeros without one), goes to `box`.
bool FindFirstGlyphBBox(const char* codes, ObjRef chars, Rect& box);

}  // namespace generate
