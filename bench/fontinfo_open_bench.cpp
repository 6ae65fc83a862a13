// Opening the font information dialog headless on a font made from DejaVuSans (every glyph of
// the Basic Multilingual Plane, at its Unicode value) and closing it with Cancel: the glyph
// measurements of the dimension calculators, the values loaded from the font and every item
// of the six pages, the Easy pane and the eighteen recommendation panes defined and shown.
// bench/fontinfo_boundspen_fonttools.py times fontTools' BoundsPen over the same glyphs, the
// peer the opening is measured against ("glyphs" is the count measured). Goal: >= 5x fontTools.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/fontwindow/font_info_dialog.h"
#include "bench/document_model_ready.h"
#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/preferences.h"
#include "tests/app/fontwindow/dejavu_font.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/framework_context.h"
#include "winapi/controls/button.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

namespace fw = ui::framework;

uint8_t g_state_block[8] = {};

void Ready() {
  static const bool ready = [] {
    bench_support::ReadyDocumentModel();
    LoadEncodingLists();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefRememberValues ? 1 : 0; },
                        [](int n) -> void* { return n == 36 ? g_state_block : nullptr; },
                        []() -> int16_t { return 0; }});
    return true;
  }();
  (void)ready;
}

void FontInfoOpen(benchmark::State& state) {
  Ready();
  const fontwindow::testing::ModelFont made = fontwindow::testing::MakeDejaVuFont(0x20, 0xFFFF, 0x10000);
  PutReal(made.font, kTagUserEm, 0, 2048 << 16);
  for (auto _ : state) {
    quill_test::ModalScript script({[] {
      SendMessageW(fw::DialogItemWindow(2), BM_CLICK, 0, 0);
      winapi::headless::RunUntilIdle();
    }});
    fontwindow::FontInfoState remembered;
    benchmark::DoNotOptimize(fontwindow::RunFontInfoDialog(made.font, remembered, true));
  }
  state.counters["glyphs"] = made.glyphs;
  Release(made.font);
}
BENCHMARK(FontInfoOpen)->Unit(benchmark::kMillisecond);

}  // namespace
