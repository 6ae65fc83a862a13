// Importing widths and kerning pairs from a Windows Printer Font Metrics file into an open
// font. Values are in thousandths of an em and are scaled to the font's `em`; with the ANSI
// character set the file's codes are Windows ANSI codes, placed at the codes of the same
// glyphs in the font's encoding.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/object.h"

namespace fontio {

// Flags of the metrics readers.
inline constexpr uint32_t kMetricsWidths = 1;
inline constexpr uint32_t kMetricsKerning = 2;

// Reads what `flags` asks for; true (the file counts as read) unless the font is none. A
// table that the file cuts short raises -201; what was stored before stays.
bool PFMRead(ObjRef font, std::span<const std::uint8_t> file, uint32_t flags);

}  // namespace fontio
