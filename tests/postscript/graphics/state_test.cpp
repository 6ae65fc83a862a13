#include "graphics_test_env.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/numeric/xform.h"

namespace graphics::testing {
namespace {

using StateStack = GraphicsTest;

TEST_F(StateStack, ThirtyOneSavesFitAndARefusedSaveKeepsTheCallersOwnSave) {
  GSetLineWidth(F(1));
  for (int i = 0; i < 31; ++i) {
    ASSERT_NE(GSave(), nullptr) << i;
    GSetLineWidth(F(i + 2));
  }
  EXPECT_EQ(GPendingError(), 0);
  EXPECT_EQ(GSaveDepth(), 31);
  // The 32nd: refused, nothing changes.
  EXPECT_EQ(GSave(), nullptr);
  EXPECT_EQ(GPendingError(), kErrStackFull);
  EXPECT_EQ(GSaveDepth(), 31);
  EXPECT_EQ(GGetLineWidth(), F(32));
  // Its matching restore pops nothing; the next one pops the caller's own save.
  GRestore();
  EXPECT_EQ(GSaveDepth(), 31);
  EXPECT_EQ(GGetLineWidth(), F(32));
  GRestore();
  EXPECT_EQ(GSaveDepth(), 30);
  EXPECT_EQ(GGetLineWidth(), F(31));
  for (int i = 0; i < 30; ++i) GRestore();
  EXPECT_EQ(GGetLineWidth(), F(1));
  GClearPendingError();
  GRestore();  // at the bottom
  EXPECT_EQ(GPendingError(), kErrStackEmpty);
  EXPECT_EQ(GSaveDepth(), 0);
  EXPECT_EQ(GGetLineWidth(), F(1));
}

TEST_F(StateStack, ColoursAndTheirBytes) {
  struct Case {
    Fixed level;
    uint16_t component;
  };
  for (const Case& c : {Case{0x10000, 65535}, Case{0x18000, 65535}, Case{-1, 0}, Case{0xC000, 0xC000}, Case{0, 0}}) {
    GSetGray(c.level);
    const Color color = GGetColor();
    EXPECT_EQ(color, (Color{c.component, c.component, c.component, 65535})) << c.level;
  }
  GSetRGB24(0xFF0000);  // blue 255 in bits 16-23
  EXPECT_EQ(GGetColor(), (Color{0, 0, 65535, 65535}));
  EXPECT_EQ(GGetRGB24(), 0xFF0000u);  // white stays white: 65535 is 255, not 254
  for (uint32_t byte = 0; byte < 256; ++byte) {
    GSetRGB24(byte | byte << 8 | byte << 16);
    EXPECT_EQ(GGetRGB24(), byte | byte << 8 | byte << 16) << byte;
  }
  const uint16_t cmyk[4] = {0, 0x8000, 0xFFFF, 0x4000};
  GSetCMYKColor(cmyk);
  EXPECT_EQ(GGetColor(), (Color{0xC000, 0x4000, 0, 0xFFFF}));
}

TEST_F(StateStack, LineParametersOutOfRangeAreRefused) {
  EXPECT_EQ(GSetLineCap(1), 0);
  EXPECT_EQ(GSetLineCap(3), kErrBadLineParameter);
  EXPECT_EQ(GGetLineCap(), 1);
  EXPECT_EQ(GSetLineJoin(-1), kErrBadLineParameter);
  EXPECT_EQ(GGetLineJoin(), 0);
  EXPECT_EQ(GPendingError(), kErrBadLineParameter);
}

TEST_F(StateStack, TheCanvasIsSyncedOnlyWhenSomethingChanged) {
  GSetGray(0x8000);
  GSync(true);
  const int updates = canvas->UpdateCount();
  EXPECT_EQ(GSyncRecord().dirty, 0);
  GSetGray(0x8000);  // what the canvas already holds
  GSetDrawMode(0);
  EXPECT_EQ(GSyncRecord().dirty, 0);
  GSync(true);
  EXPECT_EQ(canvas->UpdateCount(), updates);
  GSetDrawMode(1);
  EXPECT_EQ(GSyncRecord().dirty, kDirtyAttributes);
  GSync(false);  // inspection does not bring the canvas up to date
  EXPECT_EQ(canvas->UpdateCount(), updates);
  GSync(true);
  EXPECT_EQ(canvas->UpdateCount(), updates + 1);
  // A restore always marks the state changed and focuses the state's canvas.
  GSave();
  auto other = std::make_shared<ImageCanvas>(10, 10);
  GSetCanvas(other);
  GSync(true);
  EXPECT_EQ(GSyncRecord().focusedCanvas, other);
  GRestore();
  EXPECT_EQ(GSyncRecord().focusedCanvas, canvas);
  EXPECT_TRUE(GSyncRecord().dirty & kDirtyAttributes);
}

TEST_F(StateStack, SettingTheSameCanvasKeepsItsCount) {
  const long before = canvas.use_count();
  GSetCanvas(canvas);
  EXPECT_EQ(canvas.use_count(), before);
  XformRecord scale;
  XformSetScale(scale, F(2), F(2));
  canvas->SetMatrix(scale);
  GSetCanvas(canvas);  // the matrix is reset from the canvas all the same
  XformRecord m;
  GGetMatrix(m);
  EXPECT_EQ(m.a, F(2));
}

TEST_F(StateStack, APathBuiltAfterASaveIsNewAndTheRestoreBringsTheOldOneBack) {
  GMoveTo(F(10), F(10));
  GLineTo(F(50), F(10));
  const auto before = GCurrent().path;
  GSave();
  EXPECT_EQ(GCurrent().path, before);  // shared until the first path operation
  GLineTo(F(60), F(60));
  EXPECT_NE(GCurrent().path, before);
  EXPECT_EQ(GCurrent().path->Elements().size(), 1u);
  GRestore();
  EXPECT_EQ(GCurrent().path, before);
  EXPECT_EQ(before->Elements().size(), 2u);
}

TEST_F(StateStack, MatrixAndInverse) {
  GTranslate(F(10), F(20));
  GScale(F(2), F(4));
  FixedPoint p;
  GTransformPoint(F(1), F(1), p);
  EXPECT_EQ(p, (FixedPoint{F(12), F(24)}));
  GITransformPoint(F(12), F(24), p);
  EXPECT_EQ(p, (FixedPoint{F(1), F(1)}));
  GTransformDistance(F(1), F(1), p);
  EXPECT_EQ(p, (FixedPoint{F(2), F(4)}));
  GInitMatrix();
  GTransformPoint(F(1), F(1), p);
  EXPECT_EQ(p, (FixedPoint{F(1), F(1)}));
  EXPECT_TRUE(GSuspendPainting());
  EXPECT_FALSE(GSuspendPainting());
  EXPECT_TRUE(GResumePainting());
  EXPECT_EQ(SetDrawFlag(1), 0);
  EXPECT_EQ(GGetGlobal(), 1);
}

}  // namespace
}  // namespace graphics::testing
