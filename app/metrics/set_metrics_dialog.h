// The Set Metrics dialog: what to set, the glyph groups, and a reference or a relative change.
// "Set" is accepted only with a reference that names one glyph of the font or a number within
// the font's limits, and an amount within its range; the choices are kept for the next time.
#pragma once

#include "app/documents/set_metrics.h"

namespace app::metrics {

// Runs the dialog over the font, opening with `settings` and storing the choices into them.
bool RunSetMetricsDialog(ObjRef font, documents::SetMetricsSettings& settings, documents::SetMetricsAnswer& answer);
// Makes Metrics ▸ Set metrics… use the dialog.
void InstallSetMetricsDialog();

}  // namespace app::metrics
