// The Auto Trace command of the glyph grid and outline views: the dialog, then one undoable
// command per character that traces its background bitmaps into its outline.
#pragma once

#include <cstdint>
#include <span>

#include "model/paths/autotrace_options.h"
#include "runtime/core/object.h"

namespace app::documents {

inline constexpr int kPrefAutotraceOptions = 31;
inline constexpr int32_t kAutotraceCommandNumber = 380;

// Runs the dialog over the options (kept between runs unless `keep` is false) and traces the
// selected characters; the options hold the dialog's answers afterwards.
void AutotraceRun(ObjRef view, AutotraceOptions* options, bool keep);
void InstallAutotraceMethods();
// The options block of the preferences as a new user starts with it: the options' defaults.
void AutotraceOptionsDefaults(std::span<uint8_t> block);

}  // namespace app::documents
