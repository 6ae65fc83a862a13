// What holds for one run of the generation driver and what the dialog leaves for the next
// one: the font and options being generated, the output folder, the OpenType layout choice
// with its feature file, the glyph-names choice and the bitmap sizes text. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "generate/generate_options.h"
#include "runtime/core/object.h"

namespace generate {

// The OpenType layout choices (the Format Options radio items).
inline constexpr int16_t kLayoutAutomatic = 150, kLayoutFeatureFile = 151, kLayoutNone = 152;
// The glyph-names choices (the glyph-names popup's entries).
inline constexpr int16_t kGlyphNamesPdf = 1, kGlyphNamesKeep = 2, kGlyphNamesUnset = 3;
// The preference that keeps the last output folder.
inline constexpr int kOutputFolderPreference = 61;
inline constexpr size_t kMaxFeaturePath = 259;

struct GenerationRun {
  // Set while the driver runs (cleared when it ends).
  ObjRef font = kNullObject;
  GenerateFontsOptions* options = nullptr;
  std::string output_folder;  // empty: none chosen
  // Kept until the next dialog sets them.
  int16_t layout = kLayoutNone;
  std::string feature_path;
  std::string bridge_feature_path;  // the copy the OpenType writers hand to the library
  int16_t glyph_names = kGlyphNamesUnset;
  std::string bitmap_sizes;
};

GenerationRun& CurrentGenerationRun();
// Whether the driver is generating (writers then name their files in the output folder).
bool GenerationRunning();
// Clears the font, options and output folder when a run ends.
void EndGenerationRun();
// Everything back to the start state (tests).
void ResetGenerationRun();

// The last output folder kept in the preferences ("" when none or without preferences), and
// keeping a new one.
std::string StoredOutputFolder();
void StoreOutputFolder(const std::string& path);

}  // namespace generate
