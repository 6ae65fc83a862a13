// File ▸ Generate Font Files: the dialog, then the font file of the chosen format written by
// the writer class that stands for it, then the side files (PFM, INF, AFM) the format and the
// options ask for.
#pragma once

#include <array>
#include <cstdint>

#include "generate/generate_options.h"
#include "runtime/core/object.h"

namespace generate {

inline constexpr int16_t kErrFeatureProblems = -8;
inline constexpr int32_t kBitmapSizeSlots = 127;
inline constexpr int16_t kUnusedBitmapSize = 0x7FFF;

// Runs the dialog over `font` and generates what the user chose. `record` is the stored
// options record; it is reset to the defaults first unless `keep_values`, takes the dialog's
// choices and is written back to the preferences before anything is generated. Cancel
// generates nothing. Feature-file problems (failure -8) end in the "Cannot generate font."
// alert naming the problems file; every other failure is raised after the progress window
// is closed.
void GenerateFontFiles(ObjRef font, GenerateFontsOptions& record, bool keep_values);

// Writes the font in the format of `options` and the side files it asks for.
void GenerateSideFiles(ObjRef font, const GenerateFontsOptions& options);

// The bitmap sizes text as request entries (unused ones 0x7FFF); false when it does not parse.
bool ParseBitmapSizes(const std::string& text, std::array<int16_t, kBitmapSizeSlots>* sizes, int16_t* count);

// Makes the view's Generate Font Files command run the driver with preference 38.
void InstallGenerateFontsCommand();

}  // namespace generate
