// The Metrics Assistance dialog: the document's metric classes in a nine-column table that
// can be edited, extended, shortened, loaded from and saved to a .meq file. OK stores the
// usable rows as the document's classes and applies every class from its base; Cancel
// changes nothing.
#pragma once

#include "runtime/core/object.h"

namespace app::metrics {

class MetricsEquivalenceSource;

// Runs the dialog for the font; true when accepted.
bool MetricsAssistanceRun(ObjRef font);

// The rows the dialog shows (empty while no dialog runs).
MetricsEquivalenceSource& MetricsAssistanceRows();

}  // namespace app::metrics
