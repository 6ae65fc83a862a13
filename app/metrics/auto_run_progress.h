// The frame of an auto space or auto kern run. The progress window: open with the run's text
// while the run works, advanced at each of the job's steps; its Stop button raises the user's
// cancel inside the run, which then leaves the font as it was; it closes however the run
// ends. And the font's command stack made current for the run.
#pragma once

#include <functional>
#include <string_view>

#include "app/metrics/auto_kern_engine.h"
#include "runtime/core/object.h"

namespace app::metrics {

inline constexpr std::string_view kAutoSpacingText = "Auto spacing font...";
inline constexpr std::string_view kAutoKerningText = "Auto kerning font...";

// Runs `run` with the window open showing `text` and the job's progress advancing it.
bool WithRunProgress(AutoKernJob& job, std::string_view text, const std::function<bool()>& run);

// Runs `run` with the font's blackboard on top of the application's, so that the run's command
// goes to the font's command stack (where the metrics window's Undo finds it) also when the
// command is chosen from a window that has no command stack of its own.
bool WithFontCommandStack(ObjRef manager, const std::function<bool()>& run);

}  // namespace app::metrics
