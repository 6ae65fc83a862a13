// The Multiple Master dialog: a one- or two-axis design space set in a grid (axis kinds, their
// ranges and the open fonts at the corners) or a setup file chosen instead, then the Multiple
// Master object made and attached to the masters. Its custom axes are defined in the axis set-up
// dialog. After OK generation is switched to Multiple Master output; Cancel changes nothing.
#pragma once

#include <span>

#include "generate/mm_dialog_setup.h"
#include "runtime/core/object.h"

namespace generate {

inline constexpr int kPrefMultiMasterSettings = 43;
inline constexpr int32_t kMultiMasterDialog = 135;
inline constexpr int32_t kAxisSetupDialog = 169;

// Preference record 43.
MMDialogSettings ReadMMDialogSettings(std::span<const uint8_t> block);
void WriteMMDialogSettings(const MMDialogSettings& settings, std::span<uint8_t> block);
void MMDialogSettingsDefaults(std::span<uint8_t> block);

// What generation is switched to after the dialog; the generate dialog installs it.
void SetMultipleMasterOutputSelector(void (*select)());

// Element ▸ Multiple Master…: `documents` are the documents of the open font windows.
void DoMultiMaster(ObjRef documents);

}  // namespace generate
