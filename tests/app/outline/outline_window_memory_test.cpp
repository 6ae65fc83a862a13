// What an outline window costs beside its own canvas: only the window in front keeps the
// view's buffers and screen; the others let them go once their canvas shows the glyph, and
// make them again when drawn, showing the same pixels.
#include "tests/app/outline/outline_window_fixture.h"

namespace {

// The pixels of the window's view area.
std::vector<COLORREF> ViewPixels(OutlineWindow* w) {
  const POINT at = w->ViewOrigin();
  std::vector<COLORREF> pixels;
  for (int y = 0; y < w->View().ViewHeight(); ++y) {
    for (int x = 0; x < w->View().ViewWidth(); ++x) pixels.push_back(hl::PixelAt(w->Handle(), at.x + x, at.y + y));
  }
  return pixels;
}

// The view-sized bitmaps the view holds: its screen and its live buffers.
int PicturesHeld(OutlineWindow* w) {
  return (w->View().Screen() != nullptr) + w->View().TopOverlay()->ActiveBufferCount();
}

TEST_F(OutlineWindowTest, OnlyTheWindowInFrontKeepsItsBuffersAndTheOthersShowTheSamePixels) {
  OutlineWindow* first = OpenInside();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->View().IsKey());
  EXPECT_EQ(PicturesHeld(first), 3);
  const std::vector<COLORREF> shown = ViewPixels(first);
  ASSERT_GT(shown.size() - std::count(shown.begin(), shown.end(), RGB(255, 255, 255)), 1000u);

  // A second window beside the first (not over it) takes the front.
  OutlineWindow* second = OpenOutlineWindowIn(client_, document_, kGlyphA + 1, "DejaVu Sans");
  ASSERT_NE(second, nullptr);
  MoveWindow(second->Handle(), 780, 0, 600, 500, TRUE);
  hl::RunUntilIdle();
  ASSERT_TRUE(second->View().IsKey());
  EXPECT_FALSE(first->View().IsKey());
  EXPECT_EQ(PicturesHeld(first), 0);
  EXPECT_EQ(PicturesHeld(second), 3);

  // Painted again behind, it draws the same pixels and lets the copies go again.
  first->View().SetStateBits(kViewRedraw);
  InvalidateRect(first->Handle(), nullptr, FALSE);
  hl::RunUntilIdle();
  EXPECT_EQ(ViewPixels(first), shown);
  EXPECT_EQ(PicturesHeld(first), 0);

  // The pointer passing over it leaves nothing behind either.
  const POINT centre = ClientPixel(first, 600 << 16, 500 << 16);
  for (int step = 0; step < 3; ++step) hl::MoveMouse(first->Handle(), centre.x + 5 * step, centre.y);
  hl::RunUntilIdle();
  EXPECT_EQ(PicturesHeld(first), 0);
  EXPECT_EQ(ViewPixels(first), shown);

  // Brought to the front it holds them again, and still shows the same.
  SendMessageW(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->Handle()), 0);
  InvalidateRect(first->Handle(), nullptr, FALSE);
  hl::RunUntilIdle();
  ASSERT_TRUE(first->View().IsKey());
  EXPECT_EQ(ViewPixels(first), shown);
  EXPECT_EQ(PicturesHeld(first), 3);
  EXPECT_EQ(PicturesHeld(second), 0);
}

}  // namespace
