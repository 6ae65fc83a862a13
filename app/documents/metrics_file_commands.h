// File ▸ Import ▸ Metrics and File ▸ Export ▸ Metrics: the metrics file dialogs, then the
// metrics-file classes (FMRead of FMRW; FMWrite of FMRW, AFMWrite or PFMWrite by the file
// type chosen).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::documents {

// What an export writes and with which class, for the dialog's choices: include 1 kerning
// (mode 2), 2 spacing (mode 1), 3 both (mode 3); file type 2 AFM, 3 PFM, any other the
// program's own metrics file. A PFM file describes the font in the standard encoding's codes,
// the others in the font's own encoding.
struct MetricsExport {
  ClassId writer;
  int32_t mode;
  int16_t encoding_slot;
};
MetricsExport MetricsExportFor(int16_t fileType, int16_t include);

void InstallMetricsFileCommandMethods();

}  // namespace app::documents
