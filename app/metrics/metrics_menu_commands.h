// The Metrics menu's kerning and spacing commands on the document view: each acts on the
// current font and does nothing without one.
#pragma once

namespace app::metrics {

// "Edit kerning...": the Kerning Pairs dialog; accepted changes mark the document changed.
// "Kerning assistance...": the Kerning Assistance dialog with the remembered choice.
// "Metrics assistance...": the Metrics Assistance dialog.
void InstallMetricsMenuCommands();

}  // namespace app::metrics
