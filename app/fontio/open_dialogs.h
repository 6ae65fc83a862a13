// The dialogs that ask what to take of a font as it is opened: "MultiMaster Open" (168) picks
// one instance of a Multiple Master font for the PostScript reader, "Open Multiple Master" (301)
// picks masters or one intermediate design for the font library's reading, and "Choose Glyph
// Outlines" (425) picks the outline set of a font made for low and high resolution devices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/fontio/mm_instance.h"
#include "app/fontio/ps_font_read.h"

namespace fontio {

inline constexpr int kMaxSelectableMasters = 16;

// Filled by the caller of `ChooseMMMasters`; the output fields are read back after "Open".
struct MMOpenRequest {
  uint16_t masterCount = 0;
  std::vector<std::string> masterNames;
  int16_t axisCount = 0;
  std::array<std::string, kMaxAxes> axisNames;
  std::array<double, kMaxAxes> designMin{}, designMax{};
  // The default on entry; the chosen value when an intermediate design was chosen.
  std::array<double, kMaxAxes> designValue{};
  std::array<uint8_t, kMaxSelectableMasters> masterSelected{};
  uint8_t allMasters = 0;
  uint8_t intermediateDesign = 0;
};

// The "MultiMaster Open" dialog: false for Cancel. Installed as the reader's instance dialog.
bool RunMMInstanceDialog(const MMInstanceSetup& setup, MMInstanceChoice& choice);
// The "Open Multiple Master" dialog: true on "Open" with the request's outputs set, false on
// Cancel with them untouched. Without `allowAll` "Select all masters" is disabled.
bool ChooseMMMasters(MMOpenRequest& request, bool allowAll);
// "Choose Glyph Outlines": low resolution checked at first; kCancel for Cancel.
GlyphOutlines ChooseGlyphOutlines();

}  // namespace fontio
