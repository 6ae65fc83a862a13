// The toolbar: widths offered by priority, the left and right groups, and its window's
// background, key forwarding and background DC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_test_env.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/windows/main_frame.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr Fixed kOne = 0x10000;

// An item that takes what it is offered up to its own preferred width, and logs the order in
// which it was sized.
class FakeItem : public ToolbarItem {
 public:
  FakeItem(std::string name, int32_t priority, uint16_t groups, int preferred, std::vector<std::string>* log)
      : name_(std::move(name)), priority_(priority), groups_(groups), preferred_(preferred * kOne), log_(log) {}
  int32_t Priority() const override { return priority_; }
  uint16_t Autosizing() const override { return groups_; }
  Fixed Width() const override { return width_; }
  Fixed Height() const override { return 20 * kOne; }
  void SizeTo(Fixed width, Fixed) override {
    log_->push_back(name_ + ":" + std::to_string(width / kOne));
    width_ = std::min(width, preferred_);
  }
  void MoveTo(Fixed x, Fixed) override { x_ = x; }
  int X() const { return x_ / kOne; }

 private:
  std::string name_;
  int32_t priority_;
  uint16_t groups_;
  Fixed preferred_;
  std::vector<std::string>* log_;
  Fixed width_ = 0;
  Fixed x_ = -kOne;  // never placed
};

struct Spec {
  std::string name;
  int32_t priority;
  uint16_t groups;
  int preferred;
};

struct Laid {
  std::vector<std::string> log;
  std::vector<int> xs;
};

Laid LayOut(const std::vector<Spec>& specs, int width) {
  Laid laid;
  std::vector<FakeItem> items;
  items.reserve(specs.size());
  for (const Spec& s : specs) items.emplace_back(s.name, s.priority, s.groups, s.preferred, &laid.log);
  std::vector<ToolbarItem*> pointers;
  for (FakeItem& i : items) pointers.push_back(&i);
  LayOutToolbar(pointers, width * kOne);
  for (const FakeItem& i : items) laid.xs.push_back(i.X());
  return laid;
}

TEST(ToolbarLayoutTest, WidthsGoByPriorityAndGroupsFromTheirEdges) {
  constexpr uint16_t L = kToolbarLeftGroup, R = kToolbarRightGroup;
  struct Case {
    std::vector<Spec> items;
    int width;
    std::vector<std::string> offers;  // name:width offered, in order
    std::vector<int> xs;              // -1: not placed
  };
  const std::vector<Case> cases = {
      {{{"a", 4, 0, 10}, {"b", 2, 0, 10}, {"c", 3, 0, 10}, {"d", 1, 0, 10}, {"e", 0, 0, 10}},
       100,
       {"a:100", "c:90", "b:80", "d:70", "e:60"},
       {-1, -1, -1, -1, -1}},
      {{{"a", 1, 0, 10}, {"b", 1, 0, 10}}, 50, {"a:50", "b:40"}, {-1, -1}},
      {{{"big", 5, 0, 200}, {"next", 1, 0, 500}}, 300, {"big:300", "next:100"}, {-1, -1}},
      {{{"none", 5, 0, 0}, {"next", 1, 0, 500}}, 300, {"none:300", "next:0"}, {-1, -1}},
      {{{"l1", 3, L, 40}, {"l2", 2, L, 0}, {"l3", 1, L, 60}}, 400, {"l1:400", "l2:360", "l3:0"}, {0, 40, 40}},
      {{{"r1", 2, R, 50}, {"r2", 1, R, 30}}, 400, {"r1:400", "r2:350"}, {350, 320}},
      {{{"both", 2, L | R, 50}, {"free", 1, 0, 30}}, 400, {"both:400", "free:350"}, {350, -1}},
      {{{"hi", 9, L, 20}, {"lo", -3, R, 20}}, 100, {"hi:100", "lo:80"}, {0, 80}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Laid laid = LayOut(cases[i].items, cases[i].width);
    EXPECT_EQ(laid.log, cases[i].offers) << "case " << i;
    EXPECT_EQ(laid.xs, cases[i].xs) << "case " << i;
  }
  LayOutToolbar({}, 100 * kOne);  // nothing to lay out
}

std::vector<std::pair<UINT, WPARAM>> g_keys;

LRESULT CALLBACK KeyParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR) g_keys.emplace_back(message, wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ToolbarWindowTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ASSERT_TRUE(RegisterWindowClasses(nullptr));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = KeyParent;
    wc.lpszClassName = u"ToolbarParent";
    RegisterClassExW(&wc);
    parent_ = CreateWindowExW(0, u"ToolbarParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                              nullptr, nullptr, nullptr);
    g_keys.clear();
  }
  HWND parent_ = nullptr;
};

TEST_F(ToolbarWindowTest, BackgroundBeforeAndAfterTheFirstSizeChange) {
  HWND bar = CreateWindowExW(0, u"MToolbar", u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 45, parent_,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SendMessageW(bar, CM_GETBACKGROUNDDC, 0, 0), 0);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(winapi::headless::PixelAt(bar, 10, 20), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(winapi::headless::PixelAt(bar, 10, 44), GetSysColor(COLOR_BTNSHADOW));

  SetWindowPos(bar, nullptr, 0, 0, 320, 45, SWP_NOMOVE | SWP_NOZORDER);
  HDC background = reinterpret_cast<HDC>(SendMessageW(bar, CM_GETBACKGROUNDDC, 0, 0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(GetPixel(background, 10, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(background, 10, 44), GetSysColor(COLOR_BTNSHADOW));
  InvalidateRect(bar, nullptr, TRUE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(winapi::headless::PixelAt(bar, 10, 0), GetSysColor(COLOR_BTNHIGHLIGHT));

  SendMessageW(bar, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(bar, WM_CHAR, 'x', 0);
  EXPECT_EQ(g_keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_DOWN}, {WM_CHAR, 'x'}}));
  DestroyWindow(bar);
}

}  // namespace
}  // namespace ui::framework
