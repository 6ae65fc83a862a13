// The job of the Print Sample command: the job opened with the PostScript choice of the kind,
// the kind's page producer run into a memory stream that is passed through to the printer
// once complete, the job aborted when anything fails on the way.
#include <memory>

#include "generate/print_job.h"
#include "generate/print_sample_ps.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/stream.h"
#include "ui/framework/work/alerts.h"

namespace generate {
namespace {

// Failure of a page kind whose producer this build does not hold: pages drawn on the canvas.
constexpr int16_t kErrMissingService = -4;

void PrintSelectedGlyphsPS(MStream& stream, ObjRef font, ObjRef selection) {
  const int32_t count = selection != kNullObject ? MListSize(selection) : 0;
  ProgressSetMax(0, count, true);
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef glyph = MListAt(selection, i);
    if (glyph == kNullObject) continue;
    if (!first) PrintNextPage();
    first = false;
    PrintGlyphPS(stream, font, TagLong(glyph, kTagCharNum));
    ProgressAdvance(0, 1);
  }
}

void RunProducer(MStream* stream, ObjRef font, const PrintSettings& s, const PrintSampleInputs& inputs) {
  switch (s.kind) {
    case kPrintPSFile:
      if (stream == nullptr) {
        ui::framework::AlertKey(0, u"Selected printer does not support PostScript.");
      } else if (inputs.postscript_file) {
        PrintPSFilePS(*stream, font, inputs.postscript_file);
      }
      return;
    case kPrintKeyMap:
      if (stream != nullptr) {
        PrintKeyMapPS(*stream, font, inputs.selection, PrintKeyRadix(s), 36, s.key_glyphs == 29, s.show_undefined != 0);
        return;
      }
      break;
    case kPrintGlyphs:
      if (stream != nullptr && s.glyph_mode == 42) {
        PrintSelectedGlyphsPS(*stream, font, inputs.selection);
        return;
      }
      break;
    default: break;
  }
  Failure(kErrMissingService, 0);
}

}  // namespace

void PrintSampleJob(ObjRef font, const PrintSettings& settings, const PrintSampleInputs& inputs) {
  if (!StartPrintJob(PrintJobTitle(font, settings.kind), PrintWantsPostScript(settings))) return;
  std::shared_ptr<HeapStream> stream;
  WithCleanupOnFailure(
      [&] {
        if (IsPostScriptJob()) {
          stream = std::make_shared<HeapStream>();
          MStreamOpen(*stream, 1);
        }
        RunProducer(stream.get(), font, settings, inputs);
        if (stream) {
          MStreamClose(*stream);
          MStreamOpen(*stream, 0);
          MStreamSetPosition(*stream, 0);
          PrinterPassThroughStream(*stream);
          MStreamClose(*stream);
        }
      },
      [&] {
        if (stream) MStreamClose(*stream);
        EndPrintJob(true);
      });
  EndPrintJob(false);
}

}  // namespace generate
