// The progress window of an auto space or auto kern run: open with the run's text while the
// run works, advanced at each of the job's steps; its Stop button raises the user's cancel
// inside the run, which then leaves the font as it was. The window closes however the run ends.
#pragma once

#include <functional>
#include <string_view>

#include "app/metrics/auto_kern_engine.h"

namespace app::metrics {

inline constexpr std::string_view kAutoSpacingText = "Auto spacing font...";
inline constexpr std::string_view kAutoKerningText = "Auto kerning font...";

// Runs `run` with the window open showing `text` and the job's progress advancing it.
bool WithRunProgress(AutoKernJob& job, std::string_view text, const std::function<bool()>& run);

}  // namespace app::metrics
