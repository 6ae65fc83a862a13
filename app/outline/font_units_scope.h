// The unit converters set to a font's units for a dialog's time — internal units from its
// "UserEm", font units from its "em" — and the earlier pair put back however the scope ends.
#pragma once

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/em_units.h"

namespace app::outline {

class FontUnitsScope {
 public:
  explicit FontUnitsScope(ObjRef font) : font_(GetFontUnitsPerEm()), internal_(GetInternalUnitsPerEm()) {
    if (font == kNullObject) return;
    if (TagKnown(font, kTagUserEm)) SetInternalUnitsScale(TagReal(font, kTagUserEm));
    if (TagKnown(font, kTagEm)) SetFontUnitsScale(TagReal(font, kTagEm));
  }
  ~FontUnitsScope() {
    SetFontUnitsScale(font_);
    SetInternalUnitsScale(internal_);
  }
  FontUnitsScope(const FontUnitsScope&) = delete;
  FontUnitsScope& operator=(const FontUnitsScope&) = delete;

 private:
  Fixed font_, internal_;
};

}  // namespace app::outline
