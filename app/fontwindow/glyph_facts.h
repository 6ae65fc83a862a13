// The facts of one glyph of a font as the grid's labels and the toolbar's items print them,
// read from the document model. Measures come out in the units the user sees (the font's
// design em, `UserEm`), so the caller makes the font's em scales current (`FontScalesScope`)
// around the reading.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/fontwindow/cell_labels.h"
#include "runtime/core/object.h"
#include "runtime/numeric/em_units.h"

namespace fontwindow {

// What to read; the costlier facts (Unicode names, keystroke texts) only when a label needs them.
enum GlyphFactKinds : uint32_t {
  kFactNames = 1,         // the character's name, the encoding's name, Unicode values
  kFactUnicodeName = 2,   // the Unicode character name
  kFactKeystroke = 4,     // the keystroke text
  kFactMetrics = 8,       // width and bounding box
  kFactStyle = 16,        // fill and stroke
  kFactNameOfUnicode = 32, // the glyph name derived from the Unicode value
  kFactShownUnicode = 64   // the Unicode value a character label shows (ShownUnicode) alone:
                           // the tag's, and the glyph name's only for a character without one
};
uint32_t FactsForLabelMode(int32_t mode);
uint32_t FactsForSelectionInfoMode(int32_t mode);

GlyphFacts ReadGlyphFacts(ObjRef font, int32_t code, uint32_t kinds);
// The same, `character` being the font's character at the code (null for none) as the caller
// has already looked it up.
GlyphFacts ReadGlyphFacts(ObjRef font, int32_t code, ObjRef character, uint32_t kinds);

// The font's em scales current for the scope's life.
class FontScalesScope {
 public:
  explicit FontScalesScope(ObjRef font);

 private:
  EmUnitScope scope_;
};

// The keystroke text of a code of the font, from the menu bar's command texts. Until the menu
// bar installs it, keystroke labels show "**" (drawing a label must not fail).
using KeystrokeTextService = std::function<std::string(ObjRef font, int32_t code)>;
void SetKeystrokeTextService(KeystrokeTextService service);

}  // namespace fontwindow
