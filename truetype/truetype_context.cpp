/*
 * Keeps the library's one context, built on first use, and resets it together with the
 * autohinter's glyph state.
 */
#include "truetype/truetype_context.h"

#include "truetype/tt_interpreter.h"

namespace truetype {

TrueTypeContext& TrueType() {
  static TrueTypeContext context;
  return context;
}

void ResetTrueTypeContext() {
  TrueTypeContext& context = TrueType();
  context.targetUnitsPerEm = 0;
  context.clock = nullptr;
  context.nameNumbers.Clear();
  fontlib::ResetAutohintState();
}

}  // namespace truetype
