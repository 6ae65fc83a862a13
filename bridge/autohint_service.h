// The hinting subsystem's autohinter for one document character, served by the font
// library: the character's own contours and its font's alignment zones go to the library's
// autohinter as a one-master glyph, and the stems it finds come back through the transfer
// interface into the character's hint set.
#pragma once

#include <cstdint>

#include "fontlib/formats/font_transfer.h"
#include "runtime/core/object.h"

namespace bridge {

// Receives stems into a hint set: horizontal stems as hints of kind 4 in its list of type 1,
// vertical ones as kind 2 in its list of type 0, converted from the library's units (the
// font's UserEm, the unit pair in force) to the document's. Everything else is ignored.
class ZT2QlmAutohintTransfer : public fontlib::zt2qlm_transfer {
 public:
  explicit ZT2QlmAutohintTransfer(ObjRef hintSet);
  void AddHorizontalStem(int32_t position, int32_t width) override;
  void AddVerticalStem(int32_t position, int32_t width) override;

 private:
  ObjRef horizontal_ = kNullObject;
  ObjRef vertical_ = kNullObject;
};

// Hints the character into the set; true when the autohinter found at least one stem. The
// unit pair must be the character's font's (as hint generation sets it). Any failure of the
// library gives false; stems appended before it stay.
bool AutohintCharacter(ObjRef character, ObjRef set);

// Installs AutohintCharacter and GetCharVectors as the hinting subsystem's autohint service.
void InstallAutohintService();

}  // namespace bridge
