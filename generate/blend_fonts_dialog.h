// The Blend Fonts dialog: the two sources, the destination (an open font or a new one), the
// amount, the matching options and the glyphs to blend; then the blend itself. The choices are
// kept in preference record 41; the fonts chosen are offered again the next time.
#pragma once

#include <span>

#include "generate/blend_fonts.h"
#include "runtime/core/object.h"

namespace generate {

inline constexpr int kPrefBlendSettings = 41;
inline constexpr int32_t kBlendFontsDialog = 132;

// The record's layout: amount (16.16), the three options, a spare byte, the glyph choice.
BlendSettings ReadBlendSettings(std::span<const uint8_t> block);
void WriteBlendSettings(const BlendSettings& settings, std::span<uint8_t> block);
// The owner's defaults of record 41.
void BlendSettingsDefaults(std::span<uint8_t> block);

// Element ▸ Blend Fonts…: `documents` are the documents of the open font windows.
void DoBlendFonts(ObjRef documents);

}  // namespace generate
