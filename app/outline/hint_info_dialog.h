// Hint Information: a glyph's hints of one type stepped through one at a time — their edges
// read and typed in em units, hints added, removed, moved among their neighbours and flipped,
// and the hand-made hints replaced by automatic ones. The dialog edits the glyph's hint set in
// place (the caller swaps in a copy for its time); the hint shown is selected so the outline
// view highlights it.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::outline {

inline constexpr int32_t kHintInfoDialog = 164;
// Dialog 164's items.
inline constexpr int16_t kHintNext = 3, kHintPrevious = 4, kHintType = 5, kHintFirstEdge = 6, kHintSecondEdge = 8;
inline constexpr int16_t kHintThirdEdge = 10, kHintFourthEdge = 12, kHintType1Box = 14, kHintTrueTypeBox = 15;
inline constexpr int16_t kHintBitmapBox = 16, kHintFlip = 17, kHintAdd = 18, kHintRemove = 19, kHintForward = 20;
inline constexpr int16_t kHintBack = 21, kHintAutomatically = 22, kHintCounter = 33;

// Runs the dialog on the character's hint set; answers whether anything was changed (false
// on Cancel).
bool RunHintInfoDialog(ObjRef character, ObjRef view);

}  // namespace app::outline
