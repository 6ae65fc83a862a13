// Bringing a document's bitmap strikes up to date from its outlines (the bitmap font
// generator): for every character (or the selected, new or out-of-date ones) and every size,
// the strike's bitmap character is rendered from the outline; a font without a non-breaking
// space gains one first, with the width of its space.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"

namespace bitmaps {

// Flags of a strike update.
inline constexpr uint32_t kStrikeFitExtents = 1;   // glyphs fitted into the strike's ascent and descent
inline constexpr uint32_t kStrikeSelection = 2;    // only the selected characters
inline constexpr uint32_t kStrikeOutOfDate = 4;    // only bitmaps marked out of date
inline constexpr uint32_t kStrikeNewOnly = 32;     // only characters new to a strike (and the spaces)

struct StrikeUpdateRequest {
  std::vector<int16_t> sizes;
  uint32_t flags = 0;
  // Filled in: the font's codes of the space and the non-breaking space, -1 when it has none.
  int32_t space = -1;
  int32_t nbspace = -1;
};

// The update of the document of `font` (GenerateFont of the bitmap font generator).
void UpdateStrikesFromOutlines(ObjRef font, StrikeUpdateRequest* request);

// GenerateFont and FontWrite of the bitmap font generator class, and the document's strike
// service (new strikes and the strike list brought in line through the update; the bitmap
// windows of a strike size the list drops closed by `close_windows`).
using StrikeWindowCloser = void (*)(ObjRef document, int32_t size);
void InstallStrikeUpdate(StrikeWindowCloser close_windows = nullptr);

}  // namespace bitmaps
