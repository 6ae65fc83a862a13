// The choices the extended file dialogs keep between uses. The caller owns each record (the
// preferences keep them); a dialog reads it when it opens and writes it when the user presses
// OK, so a cancelled dialog leaves it as it was. Choice numbers are 1-based entries of the
// template's combo box.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace ui::framework {

// Font open and bitmap import.
struct FontOpenOptions {
  std::array<uint8_t, 4> flags{1, 1, 1, 0};  // kept for the opening commands
  int16_t bitmapTarget = 1;                   // 1 internal bitmap list, 2 template layer, 3 both
  uint8_t overwrite = 1;                      // "Overwrite existing information"
};

struct MetricsImportOptions {
  int16_t include = 1;  // 1 kerning, 2 spacing, 3 kerning and spacing, 4 ascent/descent
  std::array<uint8_t, 4> flags{1, 1, 1, 1};
};

struct MetricsExportOptions {
  int16_t include = 3;   // 1 kerning, 2 spacing, 3 kerning and spacing
  int16_t fileType = 2;  // entry of the metrics filter: 1 own metrics file, 2 AFM, 3 PFM
};

inline constexpr std::size_t kSampleTextBytes = 260;

struct GraphicExportOptions {
  std::array<char, kSampleTextBytes> sampleText{};  // zero-terminated
  int16_t fileType = 1;
  int16_t output = 2;  // 1 all glyphs, 2 selected glyphs, 3 sample text
  Fixed pointSize = 96 << 16;
};

void ResetFontOpenOptions(FontOpenOptions& options);
void ResetMetricsImportOptions(MetricsImportOptions& options);
void ResetMetricsExportOptions(MetricsExportOptions& options);
// The sample text is the "Localizable" catalogue text of the fox sentence.
void ResetGraphicExportOptions(GraphicExportOptions& options);

}  // namespace ui::framework
