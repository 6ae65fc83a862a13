// The print job of the proof sheets: the print dialog's record kept for the run, one job at a
// time on the printer context the dialog returns, page ends, PostScript pass-through with the
// device's technology asked first, the job aborted on Cancel (the abort procedure keeps the
// progress window responsive), and the page set-up. Printer errors raise failure -1; the
// user's Cancel raises failure 0.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "generate/print_settings.h"
#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream.h"
#include "runtime/numeric/fixed.h"


namespace generate {

inline constexpr int16_t kErrPrinter = -1;

// Opens the job (the print dialog first); false when the user cancelled the dialog or the
// spooler refused the document as aborted.
bool StartPrintJob(const std::string& title, bool want_postscript);
void EndPrintJob(bool abort);
void PrintNextPage();
bool IsPostScriptJob();
// Sends the bytes in records of at most 260; `count` is reduced by what was not sent.
void PrinterPassThrough(const uint8_t* bytes, int32_t& count);
void PrinterPassThroughStream(MStream& stream);
// The open job's page in points (16.16); false without a job.
bool PrintPageSize(Fixed& width, Fixed& height);
// Device units per point of the job's canvas: its pages are drawn in points, so 1.0 with a
// job or without.
Fixed PrintCanvasScale();
bool PrintPageSetup();
bool PrintJobActive();
// The surface the open job's canvas pages are drawn on (points, y down from the top-left
// corner of the page); null without a job or when the job has taken PostScript.
cairo_surface_t* PrintJobSurface();

// A stream whose bytes go straight to the printer as PostScript passed through; opening and
// closing it do nothing.
class PrinterStream : public MStream {
 public:
  int32_t Write(int32_t& count, const void* data) override;
};

// What the job prints besides the settings: the font window's selection (an MList, or none)
// and the remembered PostScript and sample text files.
struct PrintSampleInputs {
  ObjRef selection = kNullObject;
  FileRef postscript_file = nullptr;
  FileRef sample_file = nullptr;
};

// Opens the job and runs the page producer of the settings' kind.
void PrintSampleJob(ObjRef font, const PrintSettings& settings, const PrintSampleInputs& inputs);

// The text of "%s: %s": the font's name and the kind's title.
std::string PrintJobTitle(ObjRef font, uint16_t kind);

}  // namespace generate
