#include "app/outline/overlays.h"
#include "app/tools/drawing_helpers.h"

#include <gtest/gtest.h>

#include "tests/app/outline/outline_test_support.h"

#include <string>
#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"

namespace {

// A 100 × 100 pixel view of user space 0..100 (Y up), one pixel a unit.
BufferParams ViewParams() {
  BufferParams p;
  p.origin = {0, 0};
  p.bounds = {0, 0, U(100), U(100)};
  return p;
}

// The colour (0xRRGGBB) a framework canvas holds at a user point.
uint32_t Pixel(const std::shared_ptr<graphics::GraphicsCanvas>& c, double x, double y) {
  auto* canvas = dynamic_cast<ui::framework::Canvas*>(c.get());
  if (canvas == nullptr) return 0xDEAD;
  const POINT d = canvas->UserToDevice(U(x + 0.5), U(y + 0.5));
  const COLORREF colour = GetPixel(canvas->Dc(), d.x, d.y);
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Each layer records its calls and fills its own rectangle with its own colour.
struct Layer {
  std::string name;
  Rect area;
  uint32_t rgb;
  std::vector<std::string>* log;
};

void DrawLayer(Overlay&, void* data, uint16_t flags, int16_t, const Rect&, Rect& out) {
  auto& layer = *static_cast<Layer*>(data);
  layer.log->push_back(layer.name + ":" + std::to_string(flags));
  // The graphics state takes colours in the window layer's order (blue in the high byte).
  graphics::GSetRGB24(((layer.rgb & 0xFF) << 16) | (layer.rgb & 0xFF00) | (layer.rgb >> 16));
  FillUserRect(layer.area);
  out = layer.area;
}

class OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    graphics::GInit(32);
    graphics::GInitGraphics();
    screen = MakeOffscreenBuffer(ViewParams());
    graphics::GSetCanvas(screen);
    // glyph (bottom) → buffer → feedback → top buffer, as the outline view builds it.
    glyph = {"glyph", {U(10), U(10), U(40), U(40)}, 0xFF0000, &log};
    feedback = {"feedback", {U(60), U(60), U(90), U(90)}, 0x0000FF, &log};
    auto bottom = std::make_shared<Overlay>(nullptr);
    bottom->SetDrawProc(DrawLayer, &glyph);
    lower = std::make_shared<BufferOverlay>(ViewParams(), bottom);
    marks = std::make_shared<Overlay>(lower);
    marks->SetDrawProc(DrawLayer, &feedback);
    top = std::make_shared<BufferOverlay>(ViewParams(), marks);
  }
  void TearDown() override {
    top.reset();
    graphics::GShutdown();
    SetOverlayBufferMaker(nullptr);
    winapi::headless::Reset();
  }

  std::vector<std::string> log;
  Layer glyph, feedback;
  std::shared_ptr<graphics::GraphicsCanvas> screen;
  std::shared_ptr<BufferOverlay> lower, top;
  std::shared_ptr<Overlay> marks;
};

TEST_F(OverlaysTest, UnpurgeMakesTheBuffersOfTheChain) {
  EXPECT_EQ(top->ActiveBufferCount(), 0);
  EXPECT_TRUE(top->BufferUnpurge(0));
  EXPECT_EQ(top->ActiveBufferCount(), 2);
  EXPECT_TRUE(marks->Flags() & kOverlayBufferBeneath);
  // Setting the same depth drops the buffers until the next unpurge.
  EXPECT_FALSE(top->BufferSetDepth(32));
  EXPECT_EQ(top->ActiveBufferCount(), 0);
  EXPECT_FALSE(marks->Flags() & kOverlayBufferBeneath);
  EXPECT_TRUE(top->BufferSetDepth(24));
  EXPECT_EQ(top->ActiveBufferCount(), 2);
}

// A purge lets every buffer of the chain go; the chain then draws directly, and buffers made
// again by an unpurge are filled by the next draw that renders them.
TEST_F(OverlaysTest, PurgeDropsTheBuffersUntilTheNextUnpurge) {
  ASSERT_TRUE(top->BufferUnpurge(0));
  top->Draw(nullptr, 5, kAreaWhole, kWholeArea);
  top->BufferPurge(0);
  EXPECT_EQ(top->ActiveBufferCount(), 0);
  EXPECT_EQ(top->Buffer(), nullptr);
  EXPECT_EQ(lower->Buffer(), nullptr);
  EXPECT_FALSE(marks->Flags() & kOverlayBufferBeneath);
  graphics::GSetGray(kFixedOne);
  FillUserRect({0, 0, U(100), U(100)});
  log.clear();
  top->Draw(nullptr, 9, kAreaWhole, kWholeArea);
  EXPECT_EQ(log, (std::vector<std::string>{"glyph:9", "feedback:9"}));
  EXPECT_EQ(Pixel(screen, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(screen, 70, 70), 0x0000FFu);

  ASSERT_TRUE(top->BufferUnpurge(0));
  EXPECT_EQ(top->ActiveBufferCount(), 2);
  EXPECT_TRUE(marks->Flags() & kOverlayBufferBeneath);
  top->Draw(nullptr, 5, kAreaWhole, kWholeArea);
  EXPECT_EQ(Pixel(top->Buffer(), 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(lower->Buffer(), 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(top->Buffer(), 70, 70), 0x0000FFu);
}

TEST_F(OverlaysTest, AFailedBufferLeavesTheChainDrawingDirectly) {
  SetOverlayBufferMaker([](const BufferParams&) { return std::shared_ptr<graphics::GraphicsCanvas>(); });
  EXPECT_FALSE(top->BufferUnpurge(0));
  EXPECT_EQ(top->ActiveBufferCount(), 0);
  top->Draw(nullptr, 9, kAreaWhole, kWholeArea);
  EXPECT_EQ(Pixel(screen, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(screen, 70, 70), 0x0000FFu);
}

// A buffer of a view zoomed far out reaches the end of the coordinate range: the area it holds
// stops there, and copying from it keeps to the range instead of overflowing.
TEST_F(OverlaysTest, CopyingFromAFarZoomedOutBufferKeepsToTheRange) {
  BufferParams p = ViewParams();
  p.origin = {U(20000), U(-30000)};
  p.scale = {0x100, 0x100};  // 1/256: the 100 pixels are 25,600 units
  const auto buffer = MakeOffscreenBuffer(p);
  ASSERT_NE(buffer, nullptr);
  CopyBufferArea(*buffer, *screen, Rect{U(20000), U(-30000), U(30000), U(-20000)});
}

TEST_F(OverlaysTest, DrawFlagAlgebra) {
  top->BufferUnpurge(0);
  // 0x25: the buffers are brought up to date, nothing reaches the screen.
  const Rect drawn = top->Draw(nullptr, 0x25, kAreaWhole, kWholeArea);
  EXPECT_EQ(log, (std::vector<std::string>{"glyph:5", "feedback:5"}));
  EXPECT_EQ(Pixel(screen, 20, 20), 0xFFFFFFu);
  EXPECT_EQ(Pixel(lower->Buffer(), 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(top->Buffer(), 70, 70), 0x0000FFu);
  EXPECT_EQ(drawn, (Rect{U(10), U(10), U(90), U(90)}));  // what was drawn, the whole area asked

  // 9 over an up-to-date top buffer: one pixel copy, no layer drawn.
  log.clear();
  top->Draw(nullptr, 9, kAreaWhole, kWholeArea);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Pixel(screen, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(screen, 70, 70), 0x0000FFu);

  // 5 (render buffers again) at the top redraws everything beneath it.
  log.clear();
  top->Draw(nullptr, 5, kAreaWhole, kWholeArea);
  EXPECT_EQ(log, (std::vector<std::string>{"glyph:5", "feedback:5"}));

  // The erase flag passed down a chain renders the buffers beneath again; the layers
  // themselves are drawn without it.
  log.clear();
  marks->Draw(nullptr, 7, kAreaWhole, kWholeArea);
  EXPECT_EQ(log, (std::vector<std::string>{"glyph:5", "feedback:5"}));

  // An overlay drawn as the stop erases its last area by redrawing beneath it (flags 9).
  log.clear();
  marks->Draw(marks.get(), 3, kAreaWhole, kWholeArea);
  EXPECT_EQ(log, (std::vector<std::string>{"feedback:1"}));
}

TEST_F(OverlaysTest, EraseWithAnEmptyLastAreaRedrawsNothingBeneath) {
  auto lone = std::make_shared<Overlay>(marks);
  lone->SetFlags(kOverlayVisible);
  EXPECT_EQ(lone->LastDrawn(), kEmptyRect);
  lone->Draw(lone.get(), kDrawErase | kDrawThis, kAreaWhole, kWholeArea);
  EXPECT_TRUE(log.empty());
}

TEST_F(OverlaysTest, PlainOverlayFillsWhiteOrDrawsNothing) {
  graphics::GSetGray(0);
  FillUserRect({0, 0, U(100), U(100)});
  Overlay white(nullptr);
  EXPECT_EQ(white.Draw(nullptr, 1, kAreaWhole, kWholeArea), kWholeArea);
  EXPECT_EQ(Pixel(screen, 50, 50), 0xFFFFFFu);
  Overlay blank(nullptr);
  blank.SetFlags(kOverlayVisible);
  EXPECT_EQ(blank.Draw(nullptr, 1, kAreaRect, {0, 0, U(5), U(5)}), kEmptyRect);
  Overlay hidden(nullptr);
  hidden.SetFlags(kOverlayFillWhite);
  EXPECT_EQ(hidden.Draw(nullptr, 1, kAreaWhole, kWholeArea), kEmptyRect);
}

TEST_F(OverlaysTest, ExclusiveOrOverlayErasesItselfWhenDrawnTwice) {
  // On an image canvas: the overlay leaves the pixel combination to whatever canvas is current.
  auto image = std::make_shared<graphics::ImageCanvas>(100, 100);
  XformRecord flip{};
  XformSetScale(flip, kFixedOne, -kFixedOne);
  flip.ty = U(100);
  XformUpdateFlags(flip, true);
  image->SetMatrix(flip);
  graphics::GSetCanvas(image);
  auto pixel = [&](int x, int y) { return image->PixelAt(x, 100 - y); };
  auto x = std::make_shared<Overlay>(nullptr);
  x->SetFlags(kOverlayVisible | kOverlayExclusiveOr);
  x->SetDrawProc(DrawLayer, &feedback);
  x->Draw(nullptr, 1, kAreaWhole, kWholeArea);
  EXPECT_NE(pixel(70, 70), 0xFFFFFFu);
  x->Draw(nullptr, 1, kAreaWhole, kWholeArea);
  EXPECT_EQ(pixel(70, 70), 0xFFFFFFu);
  EXPECT_EQ(graphics::GCurrent().drawMode, 0);
}

// A buffer whose scale is tiny holds more than the coordinates reach: copying from it takes
// what it holds up to the end of the range, whichever way its scale points.
TEST_F(OverlaysTest, ABufferOfATinyScaleCopiesUpToTheEndOfTheRange) {
  for (const Fixed scale : {Fixed{1}, Fixed{-1}}) {
    const auto buffer = MakeOffscreenBuffer(ViewParams());
    BufferParams tiny = ViewParams();
    tiny.origin = {U(-18048), U(-18048)};
    tiny.scale = {scale, scale};
    SetCanvasParams(*buffer, tiny);
    CopyBufferArea(*buffer, *screen, Rect{U(10), U(10), U(40), U(40)});
  }
}

TEST_F(OverlaysTest, ResizingByOriginShiftsPixelsAndBySizeMakesNewBuffers) {
  top->BufferUnpurge(0);
  top->Draw(nullptr, 0x25, kAreaWhole, kWholeArea);
  const auto kept = top->Buffer();
  const FixedPoint scrolled{U(5), 0};  // five units to the right
  EXPECT_TRUE(top->BufferResize(&scrolled, nullptr, nullptr));
  EXPECT_EQ(top->Buffer(), kept);
  // The pixels moved with the origin: the user points keep their colours.
  EXPECT_EQ(Pixel(kept, 11, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(kept, 38, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(kept, 42, 20), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kept, 9, 20), 0xFFFFFFu);
  const FixedPoint size{U(50), U(40)};
  EXPECT_TRUE(top->BufferResize(nullptr, nullptr, &size));
  EXPECT_NE(top->Buffer(), kept);
  EXPECT_EQ(top->ActiveBufferCount(), 2);
  EXPECT_EQ(top->Params().bounds, (Rect{0, 0, U(50), U(40)}));
}

}  // namespace
