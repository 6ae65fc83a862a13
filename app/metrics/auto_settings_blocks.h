// The auto space and auto kern settings as the preferences keep them: records 30 and 29, in
// the machine's byte order, the fields in the order of the settings with one spare byte after
// the numerals flag. A block that never held settings (its mode is neither easy nor advanced)
// reads as the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/metrics/auto_kern_run.h"
#include "app/metrics/auto_space_run.h"

namespace app::metrics {

inline constexpr int kPrefAutoKernSettings = 29;
inline constexpr int kPrefAutoSpaceSettings = 30;
inline constexpr std::size_t kAutoSettingsBlockSize = 558;

AutoKernSettings AutoKernSettingsFromBlock(const uint8_t* block);
void AutoKernSettingsToBlock(const AutoKernSettings& settings, uint8_t* block);
AutoSpaceSettings AutoSpaceSettingsFromBlock(const uint8_t* block);
void AutoSpaceSettingsToBlock(const AutoSpaceSettings& settings, uint8_t* block);

// Fills a preference block with the defaults (the preferences' default routine).
void AutoKernBlockDefaults(uint8_t* block);
void AutoSpaceBlockDefaults(uint8_t* block);

}  // namespace app::metrics
