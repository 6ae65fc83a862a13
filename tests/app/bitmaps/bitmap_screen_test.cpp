// Bitmaps drawn on the graphics state's canvas (BMToScreen, BMImage) and pixel blocks drawn
// there (BitmapDrawDIB): where the pixels land at several scales, the tint, and a golden
// picture of the three kinds of scaling side by side.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_screen.h"
#include "app/bitmaps/template_images.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "tests/model/bitmaps/pixel_test_support.h"
#include "ui/framework/canvas/canvas.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

// A 5 x 7 "F": its arms show which way up and round it landed.
const Pixels kLetterF{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4},
                      {0, 5}, {0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}};

class BitmapScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { graphics::GInit(32); }
  void TearDown() override {
    SetBitmapColour({});
    graphics::GShutdown();
  }

  // A white canvas of w x h device pixels the graphics state draws on, user space y up with
  // (0, 0) at device (ox, oy) and `scale` device pixels to the unit.
  void Canvas(int w, int h, int ox, int oy, double scale) {
    canvas_ = std::make_shared<ui::framework::Canvas>();
    ASSERT_TRUE(ui::framework::AttachDibBitmap(*canvas_, nullptr, w, h));
    const RECT all{0, 0, w, h};
    FillRect(canvas_->Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A canvas without a window reports its area y up: the whole DIB is the state's clip.
    canvas_->bounds = Rect{0, -(h << 16), w << 16, 0};
    graphics::GSetCanvas(canvas_);
    graphics::GResetClip();
    Place(ox, oy, scale);
    width_ = w, height_ = h;
  }
  void Place(int ox, int oy, double scale) {
    XformRecord m, move;
    XformSetScale(m, F(scale), F(-scale));
    XformSetTranslate(move, F(ox), F(oy));
    XformConcat(m, move);
    graphics::GSetMatrix(move);
  }
  uint32_t At(int x, int y) const {
    const COLORREF p = GetPixel(canvas_->Dc(), x, y);
    return uint32_t(GetRValue(p)) << 16 | uint32_t(GetGValue(p)) << 8 | GetBValue(p);
  }
  // The device pixels of the canvas that are not white.
  Pixels Marked() const {
    Pixels out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (At(x, y) != 0xFFFFFF) out.insert({x, y});
      }
    }
    return out;
  }

  std::shared_ptr<ui::framework::Canvas> canvas_;
  int width_ = 0, height_ = 0;
};

// Each pixel (x, y) of the bitmap as the square of side `s` device pixels whose lower-left
// corner is user (x + dx, y) mapped with (0, 0) at device (ox, oy).
Pixels Squares(const Pixels& pixels, int s, int ox, int oy, int dx) {
  Pixels out;
  for (auto [x, y] : pixels) {
    for (int i = 0; i < s; ++i) {
      for (int j = 0; j < s; ++j) out.insert({ox + s * (x + dx) + i, oy - s * (y + 1) + j});
    }
  }
  return out;
}

TEST_F(BitmapScreenTest, PixelsLandOnTheirDeviceSquaresAtEveryScale) {
  struct Case {
    const char* name;
    double view_scale;    // device pixels per user unit
    double bitmap_scale;  // the bitmap's own transform
    int dx;               // BMImage's move, whole units
    bool image;           // BMImage instead of BMToScreen
    int side;             // device pixels per bitmap pixel
  } cases[] = {
      {"1x", 1, 1, 0, false, 1},
      {"2x view", 2, 1, 0, false, 2},
      {"3x view", 3, 1, 0, false, 3},
      {"2x bitmap, to screen", 1, 2, 0, false, 2},
      {"2x bitmap, image", 1, 2, 0, true, 2},
      {"image moved", 2, 1, 3, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas(60, 60, 4, 56, c.view_scale);
    const ObjRef bm = WithPixels(kLetterF, {0, 0, F(4), F(6)});
    if (c.bitmap_scale != 1) {
      XformRecord scale;
      XformSetScale(scale, F(c.bitmap_scale), F(c.bitmap_scale));
      Send(bm, kMsgTransform, &scale);
      ASSERT_EQ(TransformedImage(bm), kNullObject);  // a plain scale is applied when drawn
    }
    const bool drawn = c.image ? Send(bm, kMsgBMImage, F(c.dx), 0) != 0
                               : Send(bm, kMsgBMToScreen, nullptr, nullptr) != 0;
    EXPECT_TRUE(drawn);
    const int dx = c.dx * static_cast<int>(c.view_scale) / c.side;
    EXPECT_EQ(Marked(), Squares(kLetterF, c.side, 4, 56, dx));
    SendFree(bm);
  }
}

TEST_F(BitmapScreenTest, SourceAndDestinationRectanglesPickAndPlace) {
  Canvas(40, 40, 0, 40, 1);
  const ObjRef bm = WithPixels(kLetterF, {0, 0, F(4), F(6)});
  // The top bar (rows 6, columns 0-4) stretched over a destination of 10 x 2 units at (10, 20).
  const GlyphRect source{0, F(6), F(4), F(6)}, destination{F(10), F(20), F(19), F(21)};
  EXPECT_TRUE(Send(bm, kMsgBMToScreen, &source, &destination));
  Pixels bar;
  for (int x = 10; x < 20; ++x) {
    for (int y = 40 - 22; y < 40 - 20; ++y) bar.insert({x, y});
  }
  EXPECT_EQ(Marked(), bar);
  SendFree(bm);
}

// The tinted ink is combined with the canvas by AND: over white it is the colour itself.
TEST_F(BitmapScreenTest, ATintPaintsInkInTheColourAndLeavesTheRestOfTheCanvas) {
  Canvas(20, 20, 0, 20, 1);
  const RECT blue{0, 0, 20, 10};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(canvas_->Dc(), &blue, brush);
  DeleteObject(brush);
  const ObjRef bm = WithPixels({{0, 12}, {1, 12}, {0, 3}}, {0, 0, F(1), F(12)});
  SetBitmapColour({0xC0C0, 0xC0C0, 0xC0C0});
  EXPECT_TRUE(Send(bm, kMsgBMToScreen, nullptr, nullptr));
  EXPECT_EQ(At(0, 7), 0x0000C0u);   // (0, 12) over the blue
  EXPECT_EQ(At(1, 7), 0x0000C0u);
  EXPECT_EQ(At(0, 16), 0xC0C0C0u);  // (0, 3) over the white
  EXPECT_EQ(At(1, 16), 0xFFFFFFu);  // clear pixels leave the canvas
  EXPECT_EQ(At(1, 8), 0x0000FFu);
  SendFree(bm);
}

TEST_F(BitmapScreenTest, ACanvasWithoutADeviceContextIsRefused) {
  graphics::GSetCanvas(std::make_shared<graphics::ImageCanvas>(10, 10));
  const ObjRef bm = WithPixels({{0, 0}}, {0, 0, 0, 0});
  int16_t code = 0;
  TryWithFrame([&] { Send(bm, kMsgBMToScreen, nullptr, nullptr); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  SendFree(bm);
}

TEST_F(BitmapScreenTest, PixelBlocksAreDrawnBottomRowFirstAndCutToTheRectangle) {
  Canvas(10, 10, 0, 10, 1);
  // 3 x 2: bottom row red, green, blue; top row black, grey, white.
  const std::vector<uint32_t> block{0, 3, 2, 0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x808080, 0xFFFFFF};
  EXPECT_TRUE(BitmapDrawDIB(block, Rect{F(2), F(8), F(5), F(6)}));
  EXPECT_EQ(At(2, 2), 0x000000u);
  EXPECT_EQ(At(3, 2), 0x808080u);
  EXPECT_EQ(At(2, 3), 0xFF0000u);
  EXPECT_EQ(At(4, 3), 0x0000FFu);
  // A rectangle one row high shows the top row only.
  EXPECT_TRUE(BitmapDrawDIB(block, Rect{F(6), F(2), F(9), F(1)}));
  EXPECT_EQ(At(6, 8), 0x000000u);
  EXPECT_EQ(At(7, 8), 0x808080u);
  EXPECT_EQ(At(6, 9), 0xFFFFFFu);
  // A block shorter than its header says draws nothing.
  EXPECT_FALSE(BitmapDrawDIB({0, 3, 2, 0xFF0000}, Rect{0, F(2), F(3), 0}));
  EXPECT_EQ(At(0, 9), 0xFFFFFFu);
}

// Blits keep inside the graphics state's clip, rectangular or a path, and the canvas's DC
// has its own clip back afterwards.
TEST_F(BitmapScreenTest, BlitsKeepInsideTheClip) {
  Pixels block;
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < 20; ++y) block.insert({x, y});
  }
  const auto device_block = [](auto inside) {
    Pixels out;
    for (int x = 0; x < 20; ++x) {
      for (int y = 10; y < 30; ++y) {
        if (inside(x, y)) out.insert({x, y});
      }
    }
    return out;
  };
  // User x 5..12, y 2..15: device columns 5-11, rows 15-27.
  const auto in_rect = [](int x, int y) { return x >= 5 && x < 12 && y >= 15 && y < 28; };
  const auto clip_rect = [] { graphics::GClipRect(Rect{F(5), F(15), F(12), F(2)}); };
  const auto clip_triangle = [] {
    graphics::GNewPath();
    graphics::GMoveTo(0, 0);
    graphics::GLineTo(F(20), 0);
    graphics::GLineTo(0, F(20));
    graphics::GClosePath();
    graphics::GClip();
    graphics::GNewPath();
  };
  struct Case {
    const char* name;
    void (*clip)();
    int kind;  // 0 BMToScreen, 1 BMImage, 2 a pixel block
  } cases[] = {{"rectangle, to screen", +clip_rect, 0},
               {"rectangle, image", +clip_rect, 1},
               {"rectangle, pixel block", +clip_rect, 2},
               {"triangle, to screen", +clip_triangle, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas(30, 30, 0, 30, 1);
    const ObjRef bm = WithPixels(block, {0, 0, F(19), F(19)});
    const std::vector<uint32_t> pixels = [] {
      std::vector<uint32_t> b{0, 20, 20};
      b.resize(3 + 400, 0x000000);
      return b;
    }();
    const auto draw = [&] {
      if (c.kind == 0) {
        EXPECT_TRUE(Send(bm, kMsgBMToScreen, nullptr, nullptr));
      }
      if (c.kind == 1) {
        EXPECT_TRUE(Send(bm, kMsgBMImage, 0, 0));
      }
      if (c.kind == 2) BitmapDrawDIB(pixels, Rect{0, F(20), F(20), 0});
    };
    graphics::GSave();
    c.clip();
    draw();
    if (c.clip == +clip_rect) {
      EXPECT_EQ(Marked(), device_block(in_rect));
    } else {
      const Pixels marked = Marked();
      EXPECT_TRUE(marked.count({2, 27}));     // user (2, 2), well inside
      EXPECT_FALSE(marked.count({15, 12}));   // user (15, 17), well outside
      EXPECT_FALSE(marked.count({1, 10}));    // user (1, 19), past the slope
      EXPECT_TRUE(std::all_of(marked.begin(), marked.end(), [](auto p) { return p.first + (29 - p.second) <= 20; }));
    }
    graphics::GRestore();
    draw();
    EXPECT_EQ(Marked(), device_block([](int, int) { return true; })) << "the DC's own clip comes back";
    SendFree(bm);
  }
}

// A character whose `bits` hold the letter at the origin and, scaled by 2, at (10, 0).
class TemplateImagesTest : public BitmapScreenTest {
 protected:
  void SetUp() override {
    BitmapScreenTest::SetUp();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    character_ = FontGetChar(font_, 65, nullptr, true);
    const ObjRef images = NewMList(kClassMListExt, kClassBitmap);
    const ObjRef plain = WithPixels(kLetterF, {0, 0, F(4), F(6)});
    const ObjRef scaled = WithPixels(kLetterF, {0, 0, F(4), F(6)});
    XformRecord twice, right;
    XformSetScale(twice, F(2), F(2));
    XformSetTranslate(right, F(10), 0);
    XformConcat(twice, right);
    Send(scaled, kMsgTransform, &right);
    MListInsLast(images, plain);
    MListInsLast(images, scaled);
    PutObject(character_, kTagBits, kTagHandOver, images);
  }
  void TearDown() override {
    Release(font_);
    BitmapScreenTest::TearDown();
  }
  ObjRef font_ = kNullObject, character_ = kNullObject;
};

TEST_F(TemplateImagesTest, ImagesAreDrawnInLightGreyWhereTheirTransformsPutThem) {
  Canvas(40, 24, 2, 22, 1);
  const Rect covered = DrawTemplateImages(character_);
  EXPECT_EQ(covered.left, 0);
  EXPECT_EQ(covered.top, 0);
  EXPECT_EQ(covered.right, F(20));  // the scaled letter's outer edge: 10 + 2 x 5
  EXPECT_EQ(covered.bottom, F(14));
  Pixels expected = Squares(kLetterF, 1, 2, 22, 0), scaled = Squares(kLetterF, 2, 2, 22, 5);
  expected.insert(scaled.begin(), scaled.end());
  EXPECT_EQ(Marked(), expected);
  for (auto [x, y] : expected) ASSERT_EQ(At(x, y), 0xC0C0C0u) << x << "," << y;
  const BitmapColour after = CurrentBitmapColour();
  EXPECT_EQ(after.red | after.green | after.blue, 0);
}

TEST_F(TemplateImagesTest, AnImageThatCannotBeDrawnShowsItsFrame) {
  // A canvas without a device context: each image's frame is stroked through the graphics
  // state instead, and the failure goes no further.
  const auto canvas = std::make_shared<graphics::ImageCanvas>(40, 24);
  graphics::GSetCanvas(canvas);
  Place(2, 22, 1);
  const Rect covered = DrawTemplateImages(character_);
  EXPECT_EQ(covered.right, F(20));
  int dark = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) dark += canvas->PixelAt(x, y) != 0xFFFFFF;
  }
  EXPECT_GT(dark, 2 * (5 + 7));  // at least the outline of the small frame
  EXPECT_EQ(canvas->PixelAt(4, 18), 0xFFFFFFu);  // inside the small frame: nothing drawn
}

// Pictures as 0xRRGGBB values row by row, to and from PNG files.
std::vector<uint32_t> ReadPng(const std::string& path, int* width, int* height) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  std::vector<uint32_t> out;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    *width = cairo_image_surface_get_width(png);
    *height = cairo_image_surface_get_height(png);
    for (int y = 0; y < *height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
      for (int x = 0; x < *width; ++x) out.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(png);
  return out;
}
bool WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png)));
  }
  cairo_surface_mark_dirty(png);
  const bool written = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(png);
  return written;
}

TEST_F(BitmapScreenTest, GoldenLetterAtOneTwoAndScaledTinted) {
  Canvas(96, 64, 0, 0, 1);
  const ObjRef bm = WithPixels(kLetterF, {0, 0, F(4), F(6)});
  Place(4, 60, 1);  // 1x
  EXPECT_TRUE(Send(bm, kMsgBMToScreen, nullptr, nullptr));
  Place(16, 60, 2);  // 2x through the view
  EXPECT_TRUE(Send(bm, kMsgBMToScreen, nullptr, nullptr));
  Place(32, 60, 1);  // 3.5x through the bitmap's own scale, in the light grey of templates
  XformRecord scale;
  XformSetScale(scale, F(3.5), F(3.5));
  Send(bm, kMsgTransform, &scale);
  SetBitmapColour({0xC0C0, 0xC0C0, 0xC0C0});
  EXPECT_TRUE(Send(bm, kMsgBMImage, F(10), 0));
  std::vector<uint32_t> shot;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) shot.push_back(At(x, y));
  }
  // Beside the test for a look; QUILL_UPDATE_GOLDEN=1 stores it as the golden picture.
  const std::string golden = std::string(QUILL_SOURCE_DIR) + "/tests/app/bitmaps/golden/bitmap_to_screen.png";
  WritePng(shot, width_, height_, "bitmap_to_screen.png");
  const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(shot, width_, height_, golden));
  }
  int w = 0, h = 0;
  const std::vector<uint32_t> want = ReadPng(golden, &w, &h);
  ASSERT_EQ(w, width_) << "cannot read " << golden;
  ASSERT_EQ(h, height_);
  size_t off = 0;
  for (size_t i = 0; i < shot.size(); ++i) off += shot[i] != want[i];
  EXPECT_EQ(off, 0u) << "pixels differing from " << golden;
  SendFree(bm);
}

}  // namespace
}  // namespace bitmaps
