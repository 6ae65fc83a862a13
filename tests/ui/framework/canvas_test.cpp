// Canvases: the device mapping, drawing through the graphics state, offscreen canvases,
// copies, the GDI primitives and invalidation.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <memory>
#include <vector>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

using Canvases = CanvasTest;

TEST_F(Canvases, DeviceMappingPutsTheUserOriginOnThePortCorner) {
  MakeWindow(300, 200);
  Canvas& c = *CanvasOf(canvas);
  struct Case {
    Fixed ox, oy, sx, sy;
    Rect port;
    FixedPoint user;
    POINT device;
  } cases[] = {
      {0, 0, F(1), F(1), {0, 0, F(100), F(50)}, {F(10), F(10)}, {10, 190}},
      {F(5), F(5), F(2), F(2), {0, 0, F(100), F(50)}, {F(10), F(10)}, {10, 190}},
      {0, 0, F(1), F(1), {F(20), F(30), F(120), F(80)}, {0, 0}, {20, 170}},
      {F(-4), 0, F(0.5), F(4), {0, 0, F(100), F(50)}, {F(6), F(1)}, {5, 196}},
  };
  for (const Case& k : cases) {
    c.SetParms(k.ox, k.oy, k.sx, k.sy, k.port, k.port);
    FixedPoint mapped{};
    XformPoint(c.DeviceMatrix(), k.user.x, k.user.y, mapped);
    EXPECT_EQ(FixedRound(mapped.x), k.device.x);
    EXPECT_EQ(FixedRound(mapped.y), k.device.y);
    const POINT p = c.UserToDevice(k.user.x, k.user.y);
    EXPECT_EQ(p.x, k.device.x);
    EXPECT_EQ(p.y, k.device.y);
    EXPECT_TRUE(c.flags & kCanvasMatrixValid);
  }
  // The bounds answered in device space: y flipped against the client height.
  Rect bounds{};
  Send(canvas, kMsgMCanvasGetBounds, &bounds);
  EXPECT_EQ(bounds, (Rect{0, F(200), F(100), F(150)}));
}

// A point and the origin at opposite ends of the coordinates are further apart than a fixed
// value holds: the pixel is still where the mapping puts it, and one beyond any screen holds
// within the int range.
TEST_F(Canvases, DeviceMappingReachesAcrossTheWholeCoordinateRange) {
  MakeWindow(300, 200);
  Canvas& c = *CanvasOf(canvas);
  c.SetParms(F(-30000), F(-30000), F(1), F(1), {0, 0, F(100), F(50)}, {0, 0, F(100), F(50)});
  EXPECT_EQ(c.UserToDevice(F(30000), F(-29990)).x, 60000);
  EXPECT_EQ(c.UserToDevice(F(30000), F(-29990)).y, 190);
  c.SetParms(F(-30000), 0, F(30000), F(1), {0, 0, F(100), F(50)}, {0, 0, F(100), F(50)});
  EXPECT_EQ(c.UserToDevice(F(30000), F(10)).x, std::numeric_limits<int>::max() / 2);
}

TEST_F(Canvases, CanvasWithoutWindowHasNoDeviceAndInvertsItsOwnMapping) {
  const auto c = NewWindowCanvas(nullptr);
  EXPECT_EQ(c->Dc(), nullptr);
  EXPECT_EQ(c->device->bitmap, nullptr);
  EXPECT_EQ(c->port, (Rect{0, 0, 0, 0}));
  c->SetParms(F(3), F(4), F(2), F(2), {F(10), F(20), F(50), F(60)}, {F(10), F(20), F(50), F(60)});
  // Port (30, −40) lies on the user point that maps to device (30, 40) without a window.
  const FixedPoint u = c->PortToUser(F(30), F(-40));
  EXPECT_EQ(u, (FixedPoint{F(13), F(14)}));
  EXPECT_FALSE(c->RectInvalDevice({0, 0, F(5), F(5)}));
}

TEST_F(Canvases, GraphicsStatePaintsIntoTheWindowBitmapWithinTheBounds) {
  MakeWindow(300, 200);
  const auto c = CanvasOf(canvas);
  c->SetParms(0, 0, F(1), F(1), {0, 0, F(100), F(50)}, {0, 0, F(100), F(50)});
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  graphics::GMoveTo(F(10), F(10));
  graphics::GLineTo(F(150), F(10));
  graphics::GLineTo(F(150), F(30));
  graphics::GLineTo(F(10), F(30));
  graphics::GClosePath();
  graphics::GFill();
  EXPECT_EQ(Pixel(*c, 30, 180), kBlack);   // user (30, 20)
  EXPECT_EQ(Pixel(*c, 5, 180), kWhite);    // left of the shape
  EXPECT_EQ(Pixel(*c, 120, 180), kWhite);  // right of the bounds: clipped
  EXPECT_EQ(graphics::GSyncRecord().focusedCanvas, c);
}

// Every byte of a canvas's bitmap.
std::vector<uint8_t> BitmapBytes(const Canvas& c) {
  cairo_surface_flush(c.device->surface);
  const auto* data = cairo_image_surface_get_data(c.device->surface);
  const size_t size = size_t(cairo_image_surface_get_stride(c.device->surface)) *
                      size_t(cairo_image_surface_get_height(c.device->surface));
  return std::vector<uint8_t>(data, data + size);
}

// A window canvas starts white: its bitmap is painted by plain stores, which must leave every
// byte (the unused top bytes too) as the white stock brush leaves a new bitmap.
TEST_F(Canvases, NewBitmapsArePaintedWhiteAsTheWhiteBrushPaintsThem) {
  struct Size {
    int width, height;
  } sizes[] = {{1, 1}, {3, 2}, {4, 4}, {7, 5}, {33, 3}, {640, 17}};
  for (const Size& k : sizes) {
    Canvas brushed, stored;
    ASSERT_TRUE(AttachDibBitmap(brushed, nullptr, k.width, k.height));
    ASSERT_TRUE(AttachDibBitmap(stored, nullptr, k.width, k.height));
    const RECT all{0, 0, k.width, k.height};
    FillRect(brushed.Dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    PaintFreshBitmapWhite(stored);
    EXPECT_EQ(BitmapBytes(stored), BitmapBytes(brushed)) << k.width << " x " << k.height;
  }
  // The window canvas covers the client area and is white throughout.
  MakeWindow(300, 200);
  const auto c = CanvasOf(canvas);
  for (POINT p : {POINT{0, 0}, POINT{299, 199}, POINT{150, 7}}) EXPECT_EQ(Pixel(*c, p.x, p.y), kWhite) << p.x << ", " << p.y;
}

// The size of a window canvas's bitmap.
SIZE BitmapSize(const Canvas& c) {
  BITMAP info{};
  if (GetObjectW(c.device->bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

// A window's bitmap costs what the window's client area does, not the screen: forty windows
// of 300 × 200 on a large screen hold less than two screens' worth of pixels between them.
// When the window grows the bitmap grows with it (at once for drawing, through Focus, and for
// the copy to the screen, through the canvas's DC), keeping what was drawn and white beyond;
// every canvas sharing the window's device draws into the grown bitmap.
TEST_F(Canvases, AWindowsBitmapFollowsItsClientAreaNotTheScreen) {
  winapi::headless::SetScreenSize(1920, 1200);
  MakeWindow(300, 200);
  std::vector<std::shared_ptr<Canvas>> windows;
  for (int i = 0; i < 40; ++i) windows.push_back(NewWindowCanvas(hwnd));
  std::size_t bytes = 0;
  for (const auto& w : windows) {
    const SIZE size = BitmapSize(*w);
    EXPECT_GE(size.cx, 300);
    EXPECT_GE(size.cy, 200);
    bytes += std::size_t(size.cx) * std::size_t(size.cy) * 4;
  }
  EXPECT_LT(bytes, std::size_t(2) * 1920 * 1200 * 4) << "bytes of 40 window bitmaps";
  windows.clear();

  const auto c = CanvasOf(canvas);
  const auto clone = c->Clone();
  const RECT box{5, 5, 60, 40};
  FillRect(c->Dc(), &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  SetWindowPos(hwnd, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  c->Focus();
  c->Unfocus();
  SIZE grown = BitmapSize(*c);
  EXPECT_GE(grown.cx, 900);
  EXPECT_GE(grown.cy, 700);
  EXPECT_LT(grown.cx, 1920);
  EXPECT_EQ(clone->device->bitmap, c->device->bitmap);
  EXPECT_EQ(Pixel(*c, 10, 10), kBlack) << "the drawing was lost";
  EXPECT_EQ(Pixel(*c, 899, 699), kWhite);
  const RECT corner{880, 680, 900, 700};
  FillRect(clone->Dc(), &corner, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Pixel(*c, 890, 690), kBlack);

  // The copy to the screen asks for the DC, and gets a bitmap as large as the window.
  SetWindowPos(hwnd, nullptr, 0, 0, 1200, 760, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_NE(Send(canvas, kMsg_MCanvasGetDC), 0);
  grown = BitmapSize(*c);
  EXPECT_GE(grown.cx, 1200);
  EXPECT_GE(grown.cy, 760);
  EXPECT_EQ(Pixel(*c, 890, 690), kBlack);
  EXPECT_EQ(Pixel(*c, 1199, 759), kWhite);

  // A smaller window keeps the bitmap it has.
  SetWindowPos(hwnd, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  c->Focus();
  c->Unfocus();
  EXPECT_EQ(BitmapSize(*c).cx, grown.cx);
}

// The bitmap of a window canvas that goes is kept for the next window canvas, which comes out
// exactly as one with a new bitmap: white throughout, the unused top bytes zero, whatever was
// drawn before. A window of another size gets a new bitmap; without the framework's state
// nothing is kept.
TEST_F(Canvases, AWindowCanvasTakesTheBitmapOfOneThatWentAndStartsAsANewOne) {
  auto scribble = [](Canvas& c) {
    cairo_surface_flush(c.device->surface);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.device->surface));
    const size_t words = size_t(cairo_image_surface_get_stride(c.device->surface)) / 4 *
                         size_t(cairo_image_surface_get_height(c.device->surface));
    for (size_t i = 0; i < words; ++i) data[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    cairo_surface_mark_dirty(c.device->surface);
    const RECT box{5, 5, 60, 40};
    FillRect(c.Dc(), &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  };
  MakeWindow(300, 200);
  const std::vector<uint8_t> fresh = BitmapBytes(*CanvasOf(canvas));
  ASSERT_EQ(fresh.size(), size_t(320) * 256 * 4);  // the client area in whole steps of 64 pixels

  auto used = NewWindowCanvas(hwnd);
  const HBITMAP kept = used->device->bitmap;
  scribble(*used);
  used.reset();
  auto next = NewWindowCanvas(hwnd);
  EXPECT_EQ(next->device->bitmap, kept);
  EXPECT_TRUE(BitmapBytes(*next) == fresh);
  EXPECT_EQ(Pixel(*next, 10, 10), kWhite);

  // A window of another size: the kept bitmap is not taken.
  scribble(*next);
  next.reset();
  SetWindowPos(hwnd, nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER);
  auto smaller = NewWindowCanvas(hwnd);
  BITMAP info{};
  ASSERT_NE(GetObjectW(smaller->device->bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 128);
  EXPECT_EQ(info.bmHeight, 64);
  EXPECT_EQ(GetObjectW(kept, sizeof info, &info), 0) << "the bitmap of the old size was not deleted";
  const std::vector<uint8_t> white = BitmapBytes(*smaller);
  EXPECT_TRUE(std::all_of(reinterpret_cast<const uint32_t*>(white.data()),
                          reinterpret_cast<const uint32_t*>(white.data() + white.size()),
                          [](uint32_t p) { return p == 0x00FFFFFFu; }));

  // Once the framework's state is reset nothing is kept: the bitmap goes with its canvas.
  KeepSpareWindowBitmap(false);
  const HBITMAP last = smaller->device->bitmap;
  smaller.reset();
  EXPECT_EQ(GetObjectW(last, sizeof info, &info), 0);
}

TEST_F(Canvases, OffscreenCanvasesHaveTheirOwnBitmaps) {
  const auto c = NewOSCanvasFromParms(0, 0, F(1), F(1), {0, 0, F(100), F(40)});
  BITMAP info{};
  GetObjectW(c->device->bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 100);
  EXPECT_EQ(info.bmHeight, 40);
  EXPECT_EQ(c->flags, kCanvasBuffered | kCanvasMatrixValid);
  EXPECT_EQ(c->window, nullptr);
  // Device y runs down from the bottom-left corner: port height p is device y −p.
  for (POINT p : {POINT{0, -1}, POINT{99, -40}, POINT{50, -20}}) EXPECT_EQ(Pixel(*c, p.x, p.y), kWhite);

  const auto mono = NewOffscreenCanvas(8, 8, false);
  GetObjectW(mono->device->bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);

  int16_t code = 0;
  TryWithFrame([] { NewOffscreenCanvas(0, 10, true); }, [&](int16_t c2, int32_t) { code = c2; });
  EXPECT_EQ(code, kErrNoOffscreenBitmap);
  code = 0;
  TryWithFrame([] { SendToClass(kClassOffscreenCanvas, kMsgNew); }, [&](int16_t c2, int32_t) { code = c2; });
  EXPECT_EQ(code, kErrNoOffscreenBitmap);
}

TEST_F(Canvases, ErasingAnOffscreenCanvasCoversItsPortRectangle) {
  const auto c = NewOffscreenCanvas(20, 20, true);
  const RECT all{0, -20, 20, 0};
  FillRect(c->Dc(), &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  c->SetParms(0, 0, F(1), F(1), {0, F(5), F(10), F(15)}, {0, F(5), F(10), F(15)});
  EraseOffscreen(*c);
  // From −y1 down to +y0: the rows of the port rectangle and the ones below its bottom.
  EXPECT_EQ(Pixel(*c, 5, -10), kWhite);
  EXPECT_EQ(Pixel(*c, 5, -2), kWhite);
  EXPECT_EQ(Pixel(*c, 5, -16), kBlack);
  EXPECT_EQ(Pixel(*c, 12, -10), kBlack);
}

TEST_F(Canvases, CopiesScaleByTheIntegerRatioAndShrinkingCopiesNothing) {
  const auto source = NewOffscreenCanvas(20, 20, true);
  const RECT all{0, -20, 20, 0};
  FillRect(source->Dc(), &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  const auto same = NewOSCanvasFromParms(0, 0, F(1), F(1), {0, 0, F(40), F(40)});
  CopyCanvas(*source, *same, {F(2), F(2), F(6), F(6)}, F(10), F(10), 0);
  EXPECT_EQ(Pixel(*same, 12, -12), kBlack);
  EXPECT_EQ(Pixel(*same, 30, -30), kWhite);

  const auto smaller = NewOSCanvasFromParms(0, 0, F(0.5), F(0.5), {0, 0, F(40), F(40)});
  CopyCanvas(*source, *smaller, {0, 0, F(20), F(20)}, 0, 0, 0);
  for (int y = -40; y < 0; y += 3) {
    for (int x = 0; x < 40; x += 3) ASSERT_EQ(Pixel(*smaller, x, y), kWhite) << x << "," << y;
  }
  EXPECT_EQ(CopyCanvas(*source, *smaller, {0, 0, F(1), F(1)}, 0, 0, 4), 0);  // no such mode
}

TEST_F(Canvases, DegenerateShapesAreWidenedBeforeDrawing) {
  MakeWindow(100, 100);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSync(true);
  // A zero-width oval is filled 2 pixels wide.
  EXPECT_TRUE(c->OvalFill({F(10), F(10), F(10), F(30)}));
  EXPECT_EQ(Pixel(*c, 10, 20), kBlack);
  EXPECT_EQ(Pixel(*c, 11, 20), kBlack);
  EXPECT_EQ(Pixel(*c, 12, 20), kWhite);
  // A zero-width stroked rectangle gets one more pixel: a line.
  EXPECT_TRUE(c->RectStrokeDevice({F(40), F(10), F(40), F(30)}));
  EXPECT_EQ(Pixel(*c, 40, 20), kBlack);
  EXPECT_EQ(Pixel(*c, 41, 20), kWhite);
  // Dashed lines are left to the graphics layer's path stroke.
  const Fixed dash[] = {F(2), F(2)};
  graphics::GSetDash(2, dash, 0);
  EXPECT_FALSE(c->RectStrokeDevice({F(50), F(10), F(60), F(30)}));
}

TEST_F(Canvases, FocusSyncAndRasterOperations) {
  MakeWindow(100, 100);
  const auto c = CanvasOf(canvas);
  c->Focus();
  EXPECT_EQ(c->deviceType, kDeviceTrueColor);
  EXPECT_TRUE(c->flags & kCanvasFocused);
  // Buffered canvases keep the device type they had.
  const auto buffered = NewOffscreenCanvas(4, 4, true);
  buffered->Focus();
  EXPECT_EQ(buffered->deviceType, kDeviceIndexed);
  buffered->Unfocus();
  EXPECT_EQ(graphics::GSyncRecord().focusedCanvas, nullptr);

  graphics::GSetCanvas(c);
  graphics::GSetDrawMode(1);
  graphics::GForceSync();
  EXPECT_EQ(GetROP2(c->Dc()), R2_XORPEN);
  graphics::GSetDrawMode(3);
  graphics::GSync(true);
  EXPECT_EQ(GetROP2(c->Dc()), R2_MASKPEN);
  graphics::GSetDrawMode(7);
  graphics::GSync(true);
  EXPECT_EQ(GetROP2(c->Dc()), R2_COPYPEN);
}

TEST_F(Canvases, ShiftBitsScrollsThePortPixelsAndIgnoresSubPixelDistances) {
  MakeWindow(100, 100);
  const auto c = CanvasOf(canvas);
  const RECT mark{10, 10, 20, 20};
  FillRect(c->Dc(), &mark, HBRUSH(GetStockObject(BLACK_BRUSH)));
  c->ShiftBits(F(0.25), F(-0.25), true);
  EXPECT_EQ(Pixel(*c, 15, 15), kBlack);
  EXPECT_EQ(Pixel(*c, 25, 15), kWhite);
  // Right by 10 and (user Y up) down by 5 on the screen.
  c->ShiftBits(F(10), F(-5), false);
  EXPECT_EQ(Pixel(*c, 25, 22), kBlack);
  EXPECT_EQ(graphics::GSaveDepth(), 0);
}

TEST_F(Canvases, ObjectsClonesAndTheGraphicsStatesFirstCanvas) {
  MakeWindow(80, 60);
  // A clone shares the device: freeing it leaves the original drawing.
  const ObjRef clone = ObjRef(Send(canvas, kMsgClone));
  EXPECT_EQ(Send(clone, kMsg_MCanvasGetDC), Send(canvas, kMsg_MCanvasGetDC));
  EXPECT_EQ(ObjectRefCount(clone), 1);
  Release(clone);
  const RECT r{0, 0, 10, 10};
  EXPECT_TRUE(FillRect(CanvasOf(canvas)->Dc(), &r, HBRUSH(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(Pixel(*CanvasOf(canvas), 5, 5), 0u);
  // A QKCanvas is a buffered window canvas.
  const ObjRef quick = ObjRef(SendToClass(kClassQKCanvas, kMsgNewMCanvas, hwnd));
  EXPECT_EQ(Send(quick, kMsgMCanvasGetFlags) & kCanvasBuffered, kCanvasBuffered);
  EXPECT_EQ(Send(quick, kMsgMCanvasGetType), kDeviceIndexed);
  Send(quick, kMsgMCanvasFocus);
  EXPECT_EQ(Send(quick, kMsgMCanvasGetType), kDeviceIndexed);
  Send(quick, kMsgMCanvasUnfocus);
  Release(quick);
  // The graphics state starts on a framework canvas over the desktop.
  graphics::GShutdown();
  const auto first = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->window, GetDesktopWindow());
  EXPECT_NE(first->Dc(), nullptr);
}

}  // namespace
}  // namespace ui::framework::testing
