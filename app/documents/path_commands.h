// The Element menu's whole-path commands of the document views: Remove overlap and Clean up
// paths (each glyph's command made by the edit road and performed under the progress window),
// Expand stroke and Change weight with their dialogs, Decompose, and in the outline window the
// direction and order of the selected contours. Every glyph changed is one undoable step;
// Cancel leaves the glyphs already done changed.
#pragma once

#include <cstdint>
#include <span>

#include "model/document/change_weight.h"
#include "model/edit/stroke_commands.h"
#include "model/edit/whole_path_commands.h"
#include "runtime/core/object.h"

namespace app::documents {

// Preference records: Expand Stroke (33) and Clean Up Paths (52).
inline constexpr int kPrefExpandStroke = 33;
inline constexpr int kPrefCleanUpPaths = 52;

ExpandStrokeParams ReadExpandStrokePreference();
void WriteExpandStrokePreference(const ExpandStrokeParams& params);
void ExpandStrokeDefaults(std::span<uint8_t> block);
CleanUpOptions ReadCleanUpPreference();
void WriteCleanUpPreference(const CleanUpOptions& options);
void CleanUpParamsDefaults(std::span<uint8_t> block);

// Dialogs 144, 143 and 136: true when they ended with OK ("Expand"), the record then holding
// the choice. Without `keep` each opens with the defaults.
bool CleanUpPathsDialog(CleanUpOptions* options, bool keep);
bool ExpandStrokeDialog(ExpandStrokeParams* params, bool keep);
bool ChangeWeightDialog(ChangeWeightOptions* options, bool keep);

// The loops over the selected glyphs.
void RemoveOverlapRun(ObjRef view, bool whole);
void CleanUpPathsRun(ObjRef view, bool whole);

void InstallPathCommandMethods();
void ResetPathCommands();

}  // namespace app::documents
