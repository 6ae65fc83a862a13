// Window > Open metrics window from a document view: a metrics window on the selected glyphs
// (at most the first 100), made by the metrics window class and brought to the front.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::documents {

inline constexpr int32_t kMetricsWindowGlyphLimit = 100;

// `DoNewMetrics`: nothing when the view's own window is a metrics window.
void DoNewMetrics(ObjRef view);
void InstallWindowCommandMethods();

}  // namespace app::documents
