// The class messages of the metrics-file readers and writers. FMRW writes the program's own
// metrics file and reads any metrics file (FMRead picks the reader); AFMWrite and PFMWrite
// write the AFM and PFM files, AFMRead and PFMRead read a stream of their format.
//   FMWrite (font, file object or none, flags): writes the file, replacing it only once it
//     is complete; without a file FMRW asks for one and the side-file writers write beside
//     the font's document. Flags bit 0 writes the widths, bit 1 the kerning pairs.
//   FMStreamWrite (font, stream object, flags); AFMWrite's FMStreamWriteMetrics and
//     FMStreamWriteKerning (font, stream object).
//   FMRead (font, file object or none, flags) → 1 when a reader read the file; without a
//     file the user chooses one.
//   FMStreamRead (font, stream object, flags) → 1 when the stream was read.
#pragma once

namespace generate {

void InstallMetricsFileMethods();

}  // namespace generate
