// The charstrings of glyphs drawn without hint replacement, remembered by their complete
// input: what the writer's options and the font's flex threshold ask of the drawing, whether
// the paths are read reversed, the side bearing, the advance, the first group's stems as
// written, and the outline's nodes (every point and flag, as the outline block holds them).
// A glyph written again with the same input (unchanged since an earlier generation) takes its
// remembered charstring instead of being drawn again. The memo keeps them as T1WriteMemo
// keeps its entries (t1_write_memo.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fontlib/formats/t1_charstring_buffer.h"

namespace fontlib {

class CONTOUR;

struct OutlineCharstringInput {
  uint32_t drawingOptions;  // the writer's options that change the drawing (flex, marked paths)
  int32_t flexThreshold;
  bool reversed;
  int32_t sideBearing, advance;
  std::span<const uint8_t> initialHints;
  const CONTOUR& outline;
};

// The key of the input, in a scratch string of the thread's, valid until the next key.
const std::string& OutlineCharstringKey(const OutlineCharstringInput& input);
// Appends the charstring remembered for the key to `cs`; false (nothing appended) when none is.
bool AppendRememberedCharstring(const std::string& key, CHARSTRING_BUFFER& cs);
void RememberCharstring(const std::string& key, std::span<const uint8_t> charstring);

// Forgets every charstring (for tests).
void ForgetOutlineCharstrings();

}  // namespace fontlib
