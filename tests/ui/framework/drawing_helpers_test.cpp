// Screen fonts, dash objects, the drawing and text helpers, and a golden picture of a view
// drawing point markers, labels and a stroked dashed path.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/drawing_helpers.h"
#include "ui/framework/canvas/marker_images.h"
#include "ui/framework/canvas/path_stroke.h"
#include "ui/framework/canvas/screen_font.h"
#include "ui/framework/canvas/screen_path.h"
#include "ui/framework/canvas/shape_helpers.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/views/view.h"

namespace ui::framework::testing {
namespace {

using Helpers = CanvasTest;

TEST_F(Helpers, ScreenFontsShareOneFaceAndScaleWithTheCanvas) {
  MakeWindow(200, 100);
  const auto c = CanvasOf(canvas);
  // The two scales differ on purpose, 1 across and 2 down, so that the font height below shows
  // which one it follows.
  c->SetParms(0, 0, F(1), F(2), {0, 0, F(200), F(100)}, {0, 0, F(200), F(100)});
  graphics::GSetCanvas(c);
  const ObjRef font = MakeMFont("DejaVu Sans");
  EXPECT_EQ(ScreenFaceName(), "DejaVu Sans");
  XformRecord m{};
  XformSetScale(m, F(12), F(12));
  MFontSetMatrix(font, m);
  // 12 units at the vertical scale of 2 make 24 pixels. The minus sign is the GDI way to ask for a
  // character height instead of a cell height.
  EXPECT_EQ(MFontGdiHeight(font), -24);
  // The face-name buffer given as the name leaves it as it is; an empty text measures 0.
  const ObjRef same = MakeMFont(ScreenFaceName());
  EXPECT_EQ(ScreenFaceName(), "DejaVu Sans");
  EXPECT_EQ(MFontStringWidth(font, ""), 0);
  EXPECT_GT(MFontStringWidth(font, "Hamburg"), F(20));
  // Drawn on the baseline in the text colour; bytes that are not UTF-8 are drawn as they are.
  SetTextColor(c->Dc(), RGB(0, 0, 0));
  // The position is in canvas pixels: y 60 puts the ink in rows 30 to 69, although the vertical
  // scale is 2 and the window is only 100 high.
  MFontAWidthShow(font, F(10), F(60), "Hamburg");
  MFontAWidthShow(font, F(110), F(60), "\xE9t\xE9");
  int dark = 0, darkSecond = 0;
  for (int y = 30; y < 70; ++y) {
    // The two strings are counted in separate column ranges, so ink of the first cannot hide a
    // second one that failed to draw.
    for (int x = 10; x < 100; ++x) dark += Pixel(*c, x, y) != 0xFFFFFF;
    for (int x = 110; x < 190; ++x) darkSecond += Pixel(*c, x, y) != 0xFFFFFF;
  }
  EXPECT_GT(dark, 50);
  EXPECT_GT(darkSecond, 10);
  for (int x = 0; x < 200; ++x) ASSERT_EQ(Pixel(*c, x, 70), 0xFFFFFFu) << x;  // nothing below the baseline's descent
  // Two calls must give the same object, so the default font is shared and is not disposed here.
  EXPECT_EQ(DefaultMFont(), DefaultMFont());
  for (ObjRef f : {font, same}) DisposeHandle(f);
}

TEST_F(Helpers, DashObjectsHoldTheirLengths) {
  const Fixed lengths[] = {F(3), F(1.5), F(7)};
  const ObjRef dash = ObjRef(SendToClass(kClassMDash, kMsgNewMDash, 3, lengths, F(2)));
  // Indexes start at 0, so index 1 is the second length, 1.5. Index 3 lies past the end and
  // answers 0 instead of failing.
  EXPECT_EQ(Send(dash, kMsgMDashGetCount), 3);
  EXPECT_EQ(Fixed(Send(dash, kMsgMDashGetDash, 1)), F(1.5));
  EXPECT_EQ(Fixed(Send(dash, kMsgMDashGetOffset)), F(2));
  EXPECT_EQ(MDashLength(dash, 3), 0);
  DisposeHandle(dash);
}

TEST_F(Helpers, MarkersLabelsAndHandleOutsets) {
  MakeWindow(200, 200);
  const auto c = CanvasOf(canvas);
  c->SetParms(0, 0, F(2), F(2), {0, 0, F(200), F(200)}, {0, 0, F(200), F(200)});
  graphics::GSetCanvas(c);
  Rect r{F(10), F(10), F(20), F(20)};
  OutsetRectByHandle(r);  // 4.5 pixels are 2.25 units at scale 2
  EXPECT_EQ(r, (Rect{F(7.75), F(7.75), F(22.25), F(22.25)}));
  // A marquee dragged far out of a zoomed-out view reaches the ends of the range: the outset
  // holds there instead of overflowing.
  Rect far{INT32_MIN + 100, F(10), INT32_MAX - 100, F(20)};
  // The outset of 2.25 units is 147456 in Fixed, far more than the 100 left before either end.
  // Only the left and right edges are held, while top and bottom move as usual.
  OutsetRectByHandle(far);
  EXPECT_EQ(far, (Rect{kFixedMin, F(7.75), kFixedMax, F(22.25)}));
  Rect marker{};
  DrawPointMarker(F(50), F(50), 2, &marker);  // half size 16 pixels: 8 units
  EXPECT_EQ(marker, (Rect{F(42), F(42), F(58), F(58)}));
  // At scale 2 the centre is pixel 100, so these two samples lie 12 and 16 pixels to its left, the
  // second at the marker's edge.
  EXPECT_EQ(Pixel(*c, 100 - 12, 100), 0x7F7F7Fu);
  EXPECT_EQ(Pixel(*c, 100 - 16, 100), 0x7F7F7Fu);
  // Style 0 is smaller: its rectangle reaches 2.5 units, or 5 pixels, to each side of the centre.
  DrawPointMarker(F(20), F(20), 0, &marker);
  EXPECT_EQ(marker, (Rect{F(17.5), F(17.5), F(22.5), F(22.5)}));

  struct Case {
    int kind;
    bool index, coords;
    const char* text;
  } cases[] = {
      {kLabelPoint, true, true, "4: (1.5,-2.0)"}, {kLabelHandleA, true, true, "a: (1.5,-2.0)"},
      {kLabelHandleB, true, false, "b"},          {kLabelPoint, true, false, "4"},
      {kLabelPoint, false, true, "(1.5,-2.0)"},    {kLabelPoint, false, false, ""},
  };
  // The index passed is 3 and counts from 0, so a point is labelled 4. The handles show a letter
  // in place of the number, and coordinates are written with one decimal.
  for (const Case& k : cases) EXPECT_EQ(PointLabelText(F(1.5), F(-2), k.kind, 3, k.index, k.coords), k.text);

  // A label drawn twice leaves no trace; an empty one still answers its place.
  const RECT area{0, 0, 200, 200};
  // The markers above left ink behind, and the counts below need an all-white start.
  FillRect(c->Dc(), &area, HBRUSH(GetStockObject(WHITE_BRUSH)));
  Rect label{};
  DrawPointLabel(F(10), F(80), kLabelPoint, 0, true, true, &label);
  // The label's corner is 9 units to the right of the point and 9 above it: 10 + 9 = 19 and 80 - 9
  // = 71.
  EXPECT_EQ(label.left, F(19));
  EXPECT_EQ(label.top, F(71));
  EXPECT_GT(label.right - label.left, F(20));
  int changed = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) changed += Pixel(*c, x, y) != 0xFFFFFF;
  EXPECT_GT(changed, 20);
  DrawPointLabel(F(10), F(80), kLabelPoint, 0, true, true, nullptr);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(Pixel(*c, x, y), 0xFFFFFFu) << x << "," << y;
  DrawPointLabel(F(10), F(80), kLabelPoint, 0, false, false, &label);
  // With neither index nor coordinates the text is empty, so the rectangle has no width.
  EXPECT_EQ(label.left, label.right);
}

TEST_F(Helpers, MarkerImagesFallBackToGenericAndMissingOnesDrawNothing) {
  MakeWindow(60, 60);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  // Numbers past the end of the name list and negative ones both fall back to the generic name.
  EXPECT_EQ(MarkerName(30), u"Generic");
  EXPECT_EQ(MarkerName(-1), u"Generic");
  EXPECT_EQ(MarkerName(0), u"CornerSel");
  EXPECT_EQ(MarkerName(24), u"ConnectorSmall");
  GetBorderBitmap(3, F(30), F(30), true);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(Pixel(*c, x, y), 0xFFFFFFu);
  EXPECT_EQ(DrawImageCentred(nullptr, 0, 0), 0);
  // The centre mark's rectangle takes in the centre ± 3 device units.
  Rect r{F(10), F(10), F(10), F(12)};
  DrawCenterMark(r);
  // The rectangle passed in is replaced. Its centre is (10, 11), so 3 units each way give 7 to 13
  // across and 8 to 14 down.
  EXPECT_EQ(r, (Rect{F(7), F(8), F(13), F(14)}));
}

TEST_F(Helpers, TextHelpersPlaceTextInRectangles) {
  MakeWindow(300, 100);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  EXPECT_GT(SetTextFont("DejaVu Sans", F(16)), 0);
  const Rect left{F(10), F(10), F(140), F(40)}, right{F(160), F(10), F(290), F(40)};
  DrawTextLeftInRect(left, "Left");
  DrawTextRightInRect(right, "Right");
  // Walks the columns from left to right and answers the first or the last one holding ink, or -1
  // when the range is blank.
  const auto inkX = [&](int from, int to, bool first) {
    int found = -1;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < 100; ++y) {
        if (Pixel(*c, x, y) != 0xFFFFFF) {
          found = x;
          break;
        }
      }
      if (found >= 0 && first) return found;
    }
    return found;
  };
  // A glyph may start a little inside its cell, so the ink is allowed up to three pixels after the
  // left edge at 10. The right-aligned text gets similar room before 290.
  EXPECT_GE(inkX(0, 150, true), 10);
  EXPECT_LT(inkX(0, 150, true), 14);
  const int last = [&] {
    int x = -1;
    for (int i = 150; i < 300; ++i) {
      for (int y = 0; y < 100; ++y)
        if (Pixel(*c, i, y) != 0xFFFFFF) x = i;
    }
    return x;
  }();
  EXPECT_LE(last, 290);
  EXPECT_GT(last, 284);
  EXPECT_LT(MeasureTextInCanvas("iiii"), MeasureTextInCanvas("WWWW"));
  // The canvas is at scale 1 here, so device and user widths are equal.
  EXPECT_EQ(CanvasDeviceToUserWidth(F(3)), F(3));
  ResetTextHelpers();
}

// Writes the canvas's client pixels as a PNG, or compares them with the stored picture.
void ExpectGoldenPicture(const Canvas& c, int width, int height, const std::string& name) {
  const std::string golden = std::string(QUILL_SOURCE_DIR) + "/tests/ui/framework/golden/" + name + ".png";
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are found by the stride, since cairo may pad them beyond four bytes per pixel.
    uint32_t* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot));
    for (int x = 0; x < width; ++x) row[x] = CanvasTest::Pixel(c, x, y);
  }
  // The pixels were written straight into the surface's memory, and cairo has to be told before it
  // uses them.
  cairo_surface_mark_dirty(shot);
  cairo_surface_write_to_png(shot, (name + ".png").c_str());  // beside the test, for a look
  const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the stored picture. In that mode nothing is compared, so the
  // new picture has to be looked at by a person.
  if (update && std::string(update) == "1") {
    EXPECT_EQ(cairo_surface_write_to_png(shot, golden.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    return;
  }
  cairo_surface_t* want = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS) << "cannot read " << golden;
  // The sizes must agree before the loop below, which steps through both pictures with the same
  // width and height.
  ASSERT_EQ(cairo_image_surface_get_width(want), width);
  ASSERT_EQ(cairo_image_surface_get_height(want), height);
  int off = 0;
  for (int y = 0; y < height; ++y) {
    const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(want) + y * cairo_image_surface_get_stride(want));
    const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot));
    // The top byte of an RGB24 pixel has no defined content, so it is masked off before comparing.
    for (int x = 0; x < width; ++x) off += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  EXPECT_EQ(off, 0) << "pixels differing from " << golden;
  cairo_surface_destroy(want);
  cairo_surface_destroy(shot);
}

// The drawing of a zoomed subview: a dashed stroke with square caps and miter joins, the three
// marker styles, two labels and a highlighted drag line.
intptr_t DrawSample(uint32_t self, MessageArgs) {
  // The method is set on the class, so the root view gets it too. The root has no superview and
  // draws nothing, which leaves the sample to the subview.
  if (!ViewSuperview(self)) return 0;
  graphics::GSetGray(0);
  graphics::GSetLineJoin(0);
  graphics::GSetLineCap(2);
  const Fixed dash[] = {F(12), F(6)};
  graphics::GSetDash(2, dash, 0);
  const ObjRef path = NewMPath();
  // Path points are handed over already transformed, so the place and zoom of the view are applied
  // here and not by the path.
  const auto to = [](double x, double y) {
    FixedPoint p{};
    graphics::GTransformPoint(F(x), F(y), p);
    return p;
  };
  FixedPoint p = to(20, 20);
  MPathMove(path, p.x, p.y);
  p = to(100, 20);
  MPathLine(path, p.x, p.y);
  const FixedPoint c1 = to(140, 20), c2 = to(140, 70), e = to(100, 70);
  MPathCurve(path, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
  p = to(60, 45);
  MPathLine(path, p.x, p.y);
  MPathStroke(path, F(3), F(1), nullptr);
  SendFree(path);
  // The dash is part of the graphics state, so it is cleared before anything else is drawn.
  graphics::GSetDash(0, nullptr, 0);
  // The three styles stand in a row at x 20, 60 and 100.
  for (int i = 0; i < 3; ++i) DrawPointMarker(F(20 + 40 * i), F(80), i, nullptr);
  DrawPointLabel(F(100), F(70), kLabelPoint, 2, true, true, nullptr);
  DrawPointLabel(F(140), F(20), kLabelHandleA, 2, true, false, nullptr);
  DrawDragLine(F(10), F(60), F(70), F(75), true);
  return 0;
}

// Rectangles filled or framed in the current colour, filled with a colour given or the
// selection colour (the current colour put back), and the two feedback pens.
TEST_F(Helpers, RectanglesFilledFramedOrColouredAndTheFeedbackPens) {
  MakeWindow(300, 100);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  graphics::GSetLineWidth(F(1));
  graphics::GSync(true);
  FillOrFrameRect(Rect{F(20), F(40), F(80), F(60)}, true);
  EXPECT_EQ(Pixel(*c, 50, 50), 0x000000u);
  FillOrFrameRect(F(120), F(40), F(180), F(60), false);
  EXPECT_EQ(Pixel(*c, 150, 50), 0xFFFFFFu) << "a frame leaves its inside";
  int first = -1, last = -1;
  // Row 50 runs through the middle of the frame, so it meets only the left and right sides. One
  // pixel of tolerance allows for where the line falls on the grid.
  for (int x = 100; x < 200; ++x) {
    if (Pixel(*c, x, 50) != 0xFFFFFFu) {
      if (first < 0) first = x;
      last = x;
    }
  }
  EXPECT_NEAR(first, 120, 1);
  EXPECT_NEAR(last, 180, 1);

  // A colour unlike either fill, so the check below can tell whether it was really restored.
  graphics::GSetRGB24(0x336699);
  // The colour given has red in its low byte, as a COLORREF does, whereas the pixel read back has
  // red in the high one: 0x0000FF is seen as 0xFF0000.
  FillRectWithColour(Rect{F(210), F(40), F(230), F(60)}, 0x0000FFu);  // red
  EXPECT_EQ(Pixel(*c, 220, 50), 0xFF0000u);
  FillRectWithColour(Rect{F(250), F(40), F(270), F(60)}, std::nullopt);
  EXPECT_EQ(Pixel(*c, 260, 50), 0xCCDCFFu);
  EXPECT_EQ(graphics::GGetRGB24(), 0x336699u) << "the current colour is put back";

  SetWhiteFeedbackPen();
  EXPECT_EQ(graphics::GGetRGB24(), 0xFFFFFFu);
  EXPECT_EQ(graphics::GCurrent().lineWidth, CanvasDeviceToUserWidth(F(3)));
  StartBlackFeedbackPath(F(5), F(7));
  EXPECT_EQ(graphics::GGetRGB24(), 0x000000u);
  FixedPoint at{};
  graphics::GGetCurrentPoint(at);
  EXPECT_EQ(at, (FixedPoint{F(5), F(7)}));
}

TEST_F(Helpers, GoldenViewWithMarkersLabelsAndADashedStroke) {
  MakeWindow(240, 160);
  // This replaces the draw method for the whole class and not for one view, which is why the
  // classes are registered again after the picture is checked.
  DefineMethod(kClassMView, kMsgMViewDraw, DrawSample);
  const ObjRef root = MakeRootView();
  const Rect frame{F(10), F(10), F(230), F(150)};
  const ObjRef view = NewView(kClassMView, &frame);
  ViewAddSubview(root, view);
  // The superview keeps the view alive from here on, so the creator's reference can go while the
  // pointer is still used below.
  Release(view);
  ViewSetDrawScale(view, F(1.5), F(1.5));
  ViewDisplay(root, nullptr, 0);
  ExpectGoldenPicture(*CanvasOf(canvas), 240, 160, "view_markers_labels_dashes");
  RegisterFrameworkClasses();
}

}  // namespace
}  // namespace ui::framework::testing
