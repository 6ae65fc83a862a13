/*
 * Checks where windows open: the main frame's default and remembered rectangles, the stepped
 * origins of cascaded windows, and the pull-back of a window that lies off the screen. The first
 * tests call DefaultFrameRect, CascadeSpan and CascadeOrigin with plain numbers and need no
 * window. The later ones make real top-level windows on a headless 1920 × 1080 screen and read the
 * result back with GetWindowRect. Stored placements are fed in through Remember, which also
 * collects whatever the code under test writes back.
 */
#include <tuple>

#include "framework_test_env.h"
#include "ui/framework/app/application.h"
#include "ui/framework/windows/frame_placement.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

auto Tuple(const RECT& r) { return std::make_tuple(r.left, r.top, r.right, r.bottom); }

WindowPlacementRecord Record(int16_t left, int16_t top, uint8_t zoomed = 0) {
  WindowPlacementRecord r;
  r.valid = 1;
  r.left = left;
  r.top = top;
  r.zoomed = zoomed;
  r.width = 300;
  r.height = 200;
  return r;
}

// Each size is about 76% of the screen's width and 73% of its height, and half of what is left
// goes before it: (1920 − 1466) / 2 = 227 and (1080 − 790) / 2 = 145.
TEST(FramePlacement, DefaultRectangleIsAShareOfTheScreenCentred) {
  EXPECT_EQ(Tuple(DefaultFrameRect(1920, 1080)), std::make_tuple(227, 145, 227 + 1466, 145 + 790));
  EXPECT_EQ(Tuple(DefaultFrameRect(1024, 768)), std::make_tuple(121, 103, 121 + 782, 103 + 562));
}

// One caption is kept spare below the rounded-down side: 605 rounds to 600 and gives 580, and an
// exact 600 gives 580 as well. With 39 the single multiple is used up by the spare one, so the
// span is 0. A zero side or a zero caption height also gives 0, not a negative span or a division
// by zero.
TEST(CascadePlacement, SpanIsTheLargestCaptionMultipleInsideTheSmallerSide) {
  EXPECT_EQ(CascadeSpan(20, 800, 600), 580);
  EXPECT_EQ(CascadeSpan(20, 600, 800), 580);
  EXPECT_EQ(CascadeSpan(20, 605, 900), 580);
  EXPECT_EQ(CascadeSpan(20, 39, 900), 0);  // smaller than two captions
  EXPECT_EQ(CascadeSpan(20, 0, 0), 0);
  EXPECT_EQ(CascadeSpan(0, 800, 600), 0);
}

TEST(CascadePlacement, OriginsStepByACaptionAndWrapInsideTheSpan) {
  struct Case {
    WindowPlacementRecord record;
    int32_t index;
    CascadeState before;
    int32_t lastSpanBefore;
    POINT origin;
    CascadeState after;
  };
  // With a 20-pixel caption the origin is the base plus index × 20: 10 + 3 × 20 = 70. On a wrap
  // the base becomes minus that step, so index 5 stores −100 and lands on 0, and index 6 then
  // lands on −100 + 120 = 20. A changed span matters only once wrapped: the first row also starts
  // from a different last span and keeps its base.
  const Case cases[] = {
      {Record(10, 10), 0, {}, 0, {10, 10}, {10, 10, 0}},
      {Record(10, 10), 3, {10, 10, 0}, 0, {70, 70}, {10, 10, 0}},
      // 500 + 100 passes the span: the cascade restarts at the frame's corner.
      {Record(500, 500), 5, {}, 0, {0, 0}, {-100, -100, 1}},
      {Record(500, 500), 6, {-100, -100, 1}, 580, {20, 20}, {-100, -100, 1}},
      // Wrapped, and the frame changed size: restart at the corner for the new span.
      {Record(500, 500), 6, {-100, -100, 1}, 400, {0, 0}, {-120, -120, 1}},
      // Wrapped, and the remembered position fits again: back to it.
      {Record(500, 500), 1, {-100, -100, 1}, 580, {520, 520}, {500, 500, 0}},
  };
  for (const Case& c : cases) {
    CascadeState state = c.before;
    int32_t lastSpan = c.lastSpanBefore;
    const std::optional<POINT> origin = CascadeOrigin(c.record, c.index, 20, 580, state, lastSpan);
    ASSERT_TRUE(origin) << c.index;
    EXPECT_EQ(std::make_tuple(origin->x, origin->y), std::make_tuple(c.origin.x, c.origin.y)) << c.index;
    EXPECT_EQ(std::make_tuple(state.x, state.y, state.wrapped), std::make_tuple(c.after.x, c.after.y, c.after.wrapped))
        << c.index;
  }
}

// A span of 0 gives no origin, and neither the cascade state nor the last span may be touched, so
// a later call with a real span goes on from the same base.
TEST(CascadePlacement, NoSpanLeavesTheWindowWhereItWasMade) {
  CascadeState state{10, 10, 1};
  int32_t lastSpan = 580;
  EXPECT_FALSE(CascadeOrigin(Record(10, 10), 4, 20, 0, state, lastSpan));
  EXPECT_EQ(std::make_tuple(state.x, state.y, state.wrapped, lastSpan), std::make_tuple(10, 10, 1, 580));
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowPlacementTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    winapi::headless::SetScreenSize(1920, 1080);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.cbClsExtra = 4;
    wc.lpszClassName = u"PlacementTestFrame";
    ASSERT_TRUE(RegisterClassExW(&wc));
  }
  HWND MakeTopLevel(int x = 10, int y = 10, int w = 400, int h = 300) {
    return CreateWindowExW(0, u"PlacementTestFrame", u"", WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr, nullptr,
                           nullptr, nullptr);
  }
  // Answers with the record for the given kind only; other kinds get a default-constructed one.
  // Writes are appended to `written` and do not change what is read later.
  void Remember(WindowKind kind, WindowPlacementRecord record) {
    SetPlacementRecordService({[kind, record](WindowKind k) { return k == kind ? record : WindowPlacementRecord{}; },
                               [this](WindowKind k, const WindowPlacementRecord& r) { written.emplace_back(k, r); }});
  }
  std::vector<std::pair<WindowKind, WindowPlacementRecord>> written;
};

TEST_F(WindowPlacementTest, FrameWithoutARecordOpensCentredAtTheDefaultSize) {
  HWND frame = MakeTopLevel();
  PlaceMainFrame(frame);
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ(Tuple(r), std::make_tuple(227, 145, 227 + 1466, 145 + 790));
  EXPECT_FALSE(MaximizeWhenFirstShown(frame));
}

TEST_F(WindowPlacementTest, FrameRecordGivesItsPositionAndOpensMaximisedWhenZoomed) {
  WindowPlacementRecord record = Record(40, 50, 1);
  record.width = 900;
  record.height = 700;
  Remember(WindowKind::kMainFrame, record);
  HWND frame = MakeTopLevel();
  PlaceMainFrame(frame);
  RECT r{};
  // The rectangle is still the remembered one, 40 + 900 = 940 by 50 + 700 = 750: zoomed only sets
  // the answer of MaximizeWhenFirstShown and does not enlarge the frame here.
  GetWindowRect(frame, &r);
  EXPECT_EQ(Tuple(r), std::make_tuple(40, 50, 940, 750));
  EXPECT_TRUE(MaximizeWhenFirstShown(frame));

  // Closing stores where the frame is, without an application nothing.
  SaveMainFramePlacement(frame);
  EXPECT_TRUE(written.empty());
}

TEST_F(WindowPlacementTest, WindowOffTheTopLeftIsPulledBackKeepingItsSize) {
  HWND window = MakeTopLevel(-30, 20, 200, 100);
  ShowWindow(window, SW_SHOWNORMAL);
  EnsureWindowOnScreen(window);
  RECT r{};
  GetWindowRect(window, &r);
  // Both coordinates go to 0 although only the left edge was outside; the top was at 20.
  EXPECT_EQ(Tuple(r), std::make_tuple(0, 0, 200, 100));

  HWND inside = MakeTopLevel(30, 20, 200, 100);
  ShowWindow(inside, SW_SHOWNORMAL);
  EnsureWindowOnScreen(inside);
  GetWindowRect(inside, &r);
  EXPECT_EQ(Tuple(r), std::make_tuple(30, 20, 230, 120));
}

}  // namespace
}  // namespace ui::framework::testing
