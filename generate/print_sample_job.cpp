// The job of the Print Sample command: the job opened with the PostScript choice of the kind,
// the kind's page producer run into a memory stream that is passed through to the printer
// once complete, or drawn on the job's canvas when the job takes no PostScript; the job aborted
// when anything fails on the way.
#include <functional>
#include <memory>

#include "generate/print_canvas_sheets.h"
#include "generate/print_job.h"
#include "generate/print_sample_ps.h"
#include "generate/print_sample_text.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/stream.h"
#include "ui/framework/work/alerts.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

constexpr int16_t kProgressTemplate = 146, kProgressBarMode = 1;

void PrintSelectedGlyphs(ObjRef selection, const std::function<void(int32_t code)>& page) {
  const int32_t count = selection != kNullObject ? MListSize(selection) : 0;
  ProgressSetMax(0, count, true);
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef glyph = MListAt(selection, i);
    if (glyph == kNullObject) continue;
    if (!first) PrintNextPage();
    first = false;
    page(TagLong(glyph, kTagCharNum));
    ProgressAdvance(0, 1);
  }
}

// The sheets PostScript pages hold: a PostScript file, a key map, full-page glyphs.
void RunPostScriptProducer(MStream& stream, ObjRef font, const PrintSettings& s, const PrintSampleInputs& inputs) {
  switch (s.kind) {
    case kPrintPSFile:
      if (inputs.postscript_file) PrintPSFilePS(stream, font, inputs.postscript_file);
      return;
    case kPrintKeyMap:
      PrintKeyMapPS(stream, font, inputs.selection, PrintKeyRadix(s), 36, s.key_glyphs == 29, s.show_undefined != 0);
      return;
    default:
      PrintSelectedGlyphs(inputs.selection, [&](int32_t code) { PrintGlyphPS(stream, font, code); });
      return;
  }
}

void RunCanvasProducer(ObjRef font, const PrintSettings& s, const PrintSampleInputs& inputs) {
  switch (s.kind) {
    case kPrintSampleText:
      if (s.text_kind == 10) {
        const SampleText text = PrepareSampleText(font, s.text);
        PrintTextCanvas(font, s.text_size, text.glyphs, text.display);
      } else {
        PrintCharSetCanvas(font, s.text_size, inputs.selection, s.text_kind == 8);
      }
      return;
    case kPrintSampleFile: PrintFileCanvas(font, inputs.sample_file, s.file_size); return;
    case kPrintPSFile: ui::framework::AlertKey(0, u"Selected printer does not support PostScript."); return;
    case kPrintKeyMap:
      PrintKeyMapCanvas(font, inputs.selection, PrintKeyRadix(s), 36, s.key_glyphs == 29, s.show_undefined != 0);
      return;
    case kPrintKerning: PrintKerningCanvas(font, s.kern_font == 38, 48); return;
    case kPrintGlyphs:
      PrintSelectedGlyphs(inputs.selection, [&](int32_t code) { PrintGlyphCanvas(font, code, PrintGlyphPageMode(s)); });
      return;
    default: WarningBeep(); return;
  }
}

void RunProducer(MStream* stream, ObjRef font, const PrintSettings& s, const PrintSampleInputs& inputs) {
  if (stream != nullptr) {
    RunPostScriptProducer(*stream, font, s, inputs);
  } else {
    RunCanvasProducer(font, s, inputs);
  }
}

}  // namespace

void PrintSampleJob(ObjRef font, const PrintSettings& settings, const PrintSampleInputs& inputs) {
  if (!StartPrintJob(PrintJobTitle(font, settings.kind), PrintWantsPostScript(settings))) return;
  std::shared_ptr<HeapStream> stream;
  bool progress = false;
  WithCleanupOnFailure(
      [&] {
        if (IsPostScriptJob()) {
          stream = std::make_shared<HeapStream>();
          MStreamOpen(*stream, 1);
        }
        // A PostScript job's pages are made before they go out: a marquee shown at once;
        // canvas pages count their steps on the bar.
        if (stream) {
          ui::framework::ProgressOpen(kProgressTemplate, ui::framework::kProgressMarqueeMode, 0, 0, 0, true, false);
        } else {
          ui::framework::ProgressOpen(kProgressTemplate, kProgressBarMode, 0, 0, 0, false, false);
        }
        progress = true;
        ui::framework::ProgressSetTextKey(u"Printing...");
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
        if (progress) ui::framework::ProgressClose();
      });
  EndPrintJob(false);
  ui::framework::ProgressClose();
}

}  // namespace generate
