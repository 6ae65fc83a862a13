// Redrawing the outline view of a glyph of 300 on-curve points (a wavy ring of curves, its
// points shown) in a 1466 × 790 view: the whole chain (backdrop, metric lines, keyline,
// marks) rendered into the buffers and copied out, at the fitted scale, at 1:1 and at 4:1.
// The counter "fps" is redraws per second; the goal is 60 or more at every zoom.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/outline/outline_registration.h"
#include "app/outline/outline_view.h"
#include "model/document/document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/xform.h"
#include "winapi/headless.h"

namespace {

constexpr int kPoints = 300;
constexpr int kWidth = 1466, kHeight = 790;

Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// A closed ring of `kPoints` curve points around (500, 350), radius wavering 300 to 340.
ObjRef RingPath() {
  const ObjRef p = ObjectNew(kClassCubicPath);
  auto at = [](int i, double& x, double& y) {
    const double a = 2 * M_PI * i / kPoints, r = 320 + 20 * std::sin(7 * a);
    x = 500 + r * std::cos(a);
    y = 350 + r * std::sin(a);
  };
  double x0, y0;
  at(0, x0, y0);
  PathMoveto(p, F(x0), F(y0));
  for (int i = 1; i <= kPoints; ++i) {
    double x1, y1;
    at(i % kPoints, x1, y1);
    PathCurveto(p, F(x0 + (x1 - x0) / 3 + 1), F(y0 + (y1 - y0) / 3), F(x0 + 2 * (x1 - x0) / 3 - 1),
                F(y0 + 2 * (y1 - y0) / 3), F(x1), F(y1));
    x0 = x1;
    y0 = y1;
  }
  PathClose(p);
  return p;
}

struct Scene {
  Scene() {
    winapi::headless::UseHeadless();
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    RegisterOutlineClasses();
    InternTagNames();
    SetPreferenceStore({[](int n) -> intptr_t { return n == 17 ? 3 : 0; }, [](int) -> void* { return nullptr; },
                        nullptr});
    graphics::GInit(32);
    graphics::GInitGraphics();
    font = Retain(NewFont(kClassOutlineFont, "Bench", 800, 200, 1000, 256));
    AddCharList(font, kClassOutlineCharacter);
    character = FontGetChar(font, 65, nullptr, true);
    PutReal(character, kTagWidth, 0, F(1000));
    MListInsLast(CompPathList(TagObject(character, kTagPath)), RingPath());
    view = std::make_unique<OutlineView>(character, nullptr, ViewMenuChecks{});
    view->SetViewSize(kWidth, kHeight);
    view->UseScreen();
    view->Setup();
    fitted = view->Scale();
  }
  ObjRef font = kNullObject;
  ObjRef character = kNullObject;
  std::unique_ptr<OutlineView> view;
  Fixed fitted = 0;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_RedrawOutlineView(benchmark::State& state) {
  Scene& s = TheScene();
  const Fixed scales[3] = {s.fitted, F(1), F(4)};
  const Fixed scale = scales[state.range(0)];
  s.view->Zoom(scale, {F(500), F(350)});
  for (auto _ : state) {
    s.view->SetStateBits(kViewRedraw);
    s.view->UpdateScreen();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) == 0 ? "fitted" : state.range(0) == 1 ? "1:1" : "4:1");
}
BENCHMARK(BM_RedrawOutlineView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
