// The font's common stem widths as the hinting dialogs show them: two horizontal and two
// vertical widths in whole user units, from the font's user stems, from the hints of all its
// glyphs, or stored back into the user stems.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::outline {

using Stems = std::array<int32_t, 4>;  // horizontal two, vertical two

// A value rounded to whole units, halves away from zero.
int32_t Whole(Fixed v);
// The user stems, zeros where the font has none.
Stems UserStems(ObjRef font);
// The most frequent stem widths among the font's hints (the glyphs' hints brought up to date).
Stems StandardStems(ObjRef font);
// The widths into the user stems (made when missing), the font told of both.
void StoreStems(ObjRef font, const Stems& stems);
// One direction's two widths (0 horizontal, 1 vertical) into its user stems (made when
// missing), the font told of that tag.
void StoreStemPair(ObjRef font, int direction, int32_t first, int32_t second);
// Whether the font keeps user stems of the direction (0 horizontal, 1 vertical).
bool HasUserStems(ObjRef font, int direction);
// The user stems removed, the font told of both.
void RemoveUserStems(ObjRef font);

}  // namespace app::outline
