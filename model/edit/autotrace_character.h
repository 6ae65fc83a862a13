// Auto trace of one character: every bitmap of its background character is traced with the
// built-in fitting record, scaled to the font's units per em and steered by the options, and
// the contours are added to the character's outline.
#pragma once

#include <functional>
#include <optional>

#include "geometry/fitting/sample_types.h"
#include "model/bitmaps/contour_tracer.h"
#include "model/paths/autotrace_options.h"
#include "runtime/core/object.h"

// Raised when the built-in fitting record cannot be had.
inline constexpr int16_t kErrFitRecordMissing = -192;

struct AutotraceRequest {
  AutotraceOptions options;
  bool replace = false;  // delete the character's contours first
  // Answers the built-in fitting record afresh for each bitmap; nothing when it is missing.
  std::function<std::optional<CurveFitParams>()> builtInRecord;
  bitmaps::TraceCancelCheck cancel;
};

// The bitmap list of the character's background character, or null.
ObjRef BackgroundBits(ObjRef character);
// Traces the background bitmaps into the character; true when contours were added.
bool AutotraceCharacter(ObjRef character, const AutotraceRequest& request);
