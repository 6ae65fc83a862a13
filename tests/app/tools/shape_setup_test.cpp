// The shape tools' setup dialogs as a user drives them: the corner radius field and slider
// follow each other and OK stores the radius; the arc dialog shows the stored kind (a concave
// open type as plain concave) and OK stores the chosen one in the preference and the tool;
// without remembered values both open on the defaults, and Cancel stores nothing.
#include "app/tools/shape_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tools/free_draw_settings.h"
#include "app/tools/freehand_setup.h"
#include "app/tools/ngon_setup.h"
#include "app/tools/ngon_tool.h"
#include "app/tools/shape_tools.h"
#include "app/tools/tool_framework.h"
#include "app/tools/tools_context.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::tools {
namespace {
namespace fw = ui::framework;

// Fixture that runs the real setup dialogs on the headless window layer, with the preference store
// replaced by static arrays and a map. The statics outlive a test: SetUp renews only words_ and
// remember_, so a test that depends on multigon_ or freehand_ seeds the record first or turns
// remember_ off to open on the defaults.
class ShapeSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    // Framework state is process-wide, so whatever an earlier test left is dropped before the
    // fresh start.
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    words_.clear();
    remember_ = 1;
    PreferenceStore store;
    // The lambdas capture nothing; they reach the fixture's data because it is static. Every
    // number but the remember switch reads as 0 here.
    store.get = [](int number) -> intptr_t { return number == kPrefRememberValues ? remember_ : 0; };
    // Preferences that are whole records get their own arrays, tested first; any other number
    // falls through to a single 32-bit word.
    store.get_ptr = [](int number) -> void* {
      if (number == fw::kPrefWindowPositions) return positions_;
      if (number == kPrefMultigon) return multigon_.data();
      if (number == kFreeDrawPreference) return freehand_.data();
      // Indexing creates a missing word as 0. Map nodes do not move when others are added, so a
      // pointer handed out here stays good until words_ is cleared.
      return &words_[number];
    };
    store.get_short47 = [] { return int16_t{0}; };
    SetPreferenceStore(store);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    fw::ResetFrameworkState();
    winapi::headless::Reset();
    SetPreferenceStore({});
    ResetToolsContext();
    ShutdownCollections();
  }
  static inline int16_t positions_[fw::kRememberedPositions * 3] = {};
  static inline std::map<int, int32_t> words_;
  static inline std::array<uint8_t, kMultigonRecordSize> multigon_{};
  static inline std::array<uint8_t, kFreeDrawSettingsSize> freehand_{};
  static inline intptr_t remember_ = 1;
};

// These helpers look the item up in the current dialog, so they belong inside a script step, while
// the dialog is open.
std::string Text(int16_t item) { return fw::GetWindowTextUTF8(fw::DialogItemWindow(item)); }
// Replaces the whole text. Tests follow it with DialogItemHit where the dialog should react at
// once, and leave that out where OK or Cancel comes next.
void Type(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
// Runs the message loop until idle after the click, so the next check sees the dialog's response.
void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

// The run call returns only when its dialog closes, so the checks have to happen in the steps, and
// the last step must close it: item 1 is OK and gives true, item 2 is Cancel and gives false. The
// script object has to live through the whole run.
bool Scripted(const std::function<bool()>& run, std::vector<std::function<void()>> steps) {
  quill_test::ModalScript script(std::move(steps));
  return run();
}

TEST_F(ShapeSetup, TheRadiusFieldAndSliderFollowEachOtherAndOkStoresTheRadius) {
  // Radii are 16.16 fixed point, so 40 units are stored as 40 << 16.
  words_[kPrefCornerRadius] = 40 << 16;
  ASSERT_TRUE(Scripted(RCRectEditParms, {[] {
                                           EXPECT_EQ(Text(kRCRectField), "40");
                                           EXPECT_EQ(fw::GetDialogItemValue(kRCRectSlider), 40);
                                           fw::SetDialogItemValue(kRCRectSlider, 120);
                                           fw::DialogItemHit(kRCRectSlider);
                                           EXPECT_EQ(Text(kRCRectField), "120");
                                           Type(kRCRectField, "62.6");
                                           fw::DialogItemHit(kRCRectField);
                                           // The slider holds whole units: 62.6 rounds to 63,
                                           // while the field keeps its fraction.
                                           EXPECT_EQ(fw::GetDialogItemValue(kRCRectSlider), 63);
                                           // The radius comes from the field, not from the rounded
                                           // slider: 62.6 * 65536 = 4102553.6, rounded to 4102554,
                                           // which is 0x3E999A. Reading the slider would give 63
                                           // << 16.
                                           EXPECT_EQ(RCRectDialogRadius(), 0x3E999A);
                                         },
                                         [] { Click(1); }}));
  EXPECT_EQ(words_[kPrefCornerRadius], 0x3E999A);
  EXPECT_EQ(RCRectWorkingRadius(), 0x3E999A);
}

TEST_F(ShapeSetup, CancelStoresNothingAndForgottenValuesOpenOnTheDefaults) {
  words_[kPrefCornerRadius] = 40 << 16;
  EXPECT_FALSE(Scripted(RCRectEditParms, {[] { Type(kRCRectField, "90"); }, [] { Click(2); }}));
  EXPECT_EQ(words_[kPrefCornerRadius], 40 << 16);
  remember_ = 0;
  // Type 3 belongs to item 1008, so opening on 1005, the item of type 0, shows that the stored
  // word was passed over.
  words_[kPrefArcType] = 3;
  EXPECT_FALSE(Scripted([] { return ArcEditParms(kNullObject); },
                        {[] { EXPECT_EQ(fw::GetDialogItemValue(1005), 1005); }, [] { Click(2); }}));
  // The word went from 3 to 0 although the dialog was cancelled: with remembering off, the default
  // itself is written back, independent of OK.
  EXPECT_EQ(words_[kPrefArcType], 0);
}

TEST_F(ShapeSetup, TheArcDialogShowsTheStoredKindAndOkStoresTheChoice) {
  words_[kPrefArcType] = 5;  // concave with the open bit: shown as concave
  ASSERT_TRUE(Scripted([] { return ArcEditParms(kNullObject); },
                       {[] {
                          // The radio group is addressed by its first item, 1005, and its value is
                          // the number of the chosen item. Type 5 is concave (4) plus open (1);
                          // the open bit has no item of its own among the concave kinds, so 1009
                          // is chosen, as for type 4.
                          EXPECT_EQ(fw::GetDialogItemValue(1005), 1009);
                          for (int16_t item = 1005; item <= 1010; ++item) {
                            EXPECT_NE(fw::GetButtonImageList(fw::DialogItemWindow(item)), nullptr) << item;
                          }
                          Click(1010);
                        },
                        [] { Click(1); }}));
  // Item 1010 stands for concave (4) plus flipped (2). No tool was passed, so the preference is
  // the only place to look.
  EXPECT_EQ(words_[kPrefArcType], 6);
}

// The star's items show only for a star; moving the depth slider switches to a manual depth;
// OK stores the settings and Cancel leaves them.
TEST_F(ShapeSetup, TheMultigonDialogFollowsTheShapeAndTheDepthSliderSetsAManualDepth) {
  // The record is filled by hand because remember_ is 1 and the dialog opens on what is stored.
  NGonDefaults(multigon_.data());
  ASSERT_TRUE(Scripted(NGonEditParms, {[] {
                                         EXPECT_EQ(fw::GetDialogItemValue(kNGonPolygon), kNGonStar);
                                         EXPECT_EQ(fw::GetDialogItemValue(kNGonDepth), 35);
                                         EXPECT_TRUE(fw::DialogItemVisible(kNGonDepth));
                                         Click(kNGonPolygon);
                                         EXPECT_FALSE(fw::DialogItemVisible(kNGonDepth));
                                         Click(kNGonStar);
                                         Click(kNGonAutomatic);
                                         Type(kNGonCount, "5");
                                         fw::DialogItemHit(kNGonCount);
                                         // In automatic mode the depth follows the count: a
                                         // regular five-point star has an inner radius of sin 18°
                                         // / sin 126° = 0.382 of the outer one, shown as 38
                                         // percent.
                                         EXPECT_EQ(fw::GetDialogItemValue(kNGonDepth), 38);
                                         fw::SetDialogItemValue(kNGonDepth, 50);
                                         fw::DialogItemHit(kNGonDepth);
                                         EXPECT_EQ(fw::GetDialogItemValue(kNGonAutomatic), kNGonManual);
                                       },
                                       [] { Click(1); }}));
  NGonSettings s;
  // With false the record is read into s; the checks below rely on that direction.
  NGonSettingsSync(multigon_.data(), s, false);
  EXPECT_TRUE(s.star);
  EXPECT_EQ(s.count, 5);
  EXPECT_FALSE(s.automatic);
  // The slider's percent becomes a 16.16 ratio: 50 * 65536 / 100 = 32768, one half.
  EXPECT_EQ(s.inner_ratio, 50 * 65536 / 100);
  // The whole record is compared, so a change to any byte by the cancelled dialog would show.
  const auto before = multigon_;
  EXPECT_FALSE(Scripted(NGonEditParms, {[] { Click(kNGonPolygon); }, [] { Click(2); }}));
  EXPECT_EQ(multigon_, before);
}

// The dialog's preview is redrawn after each change: the eight-point star opens with a corner
// at the top; as a polygon of eight sides it stands on a flat edge, so the top centre turns
// white and the edge lies 22.5 degrees lower. While the smoothing switch is on and GDI+ runs,
// the slanted edges are anti-aliased (grey pixels); without it they are plain black.
TEST_F(ShapeSetup, TheMultigonPreviewFollowsTheShapeAndSmoothsItsEdgesWhenAsked) {
  NGonDefaults(multigon_.data());
  struct Look {
    bool top_corner = false, flat_edge = false, greys = false;
  };
  // Reads the preview's pixels in the open dialog, so it must be called from a step. The probes
  // hit single pixels, which ties the 2.3 divisor to the radius the preview draws with.
  const auto look = [] {
    HWND item = fw::DialogItemWindow(kNGonPreview);
    RECT r{};
    GetClientRect(item, &r);
    const int cx = r.right / 2, cy = r.bottom / 2, radius = static_cast<int>(r.right / 2.3);
    const auto ink = [&](int x, int y) { return winapi::headless::PixelAt(item, x, y) == RGB(0, 0, 0); };
    Look l;
    l.top_corner = ink(cx, cy - radius);
    // A regular octagon's edge lies at cos 22.5° = 0.924 of its corner radius: with a radius of
    // 100 the edge is 92 pixels above the centre.
    const int edge = cy - static_cast<int>(std::lround(radius * std::cos(M_PI / 8)));
    // The second condition keeps a shape that also has ink at the corner position from passing as
    // a flat edge.
    l.flat_edge = ink(cx, edge) && !ink(cx, cy - radius);
    // Three pixels along each side are left out, so that only the drawing inside counts towards
    // the greys.
    for (int y = 3; y < r.bottom - 3; ++y) {
      for (int x = 3; x < r.right - 3; ++x) {
        const COLORREF c = winapi::headless::PixelAt(item, x, y);
        if (c != RGB(0, 0, 0) && c != RGB(255, 255, 255) && c != RGB(236, 233, 216)) l.greys = true;
      }
    }
    return l;
  };
  Look star, polygon, smooth;
  // Closing with OK matters: it stores the polygon, on which the smoothed run below opens.
  ASSERT_TRUE(Scripted(NGonEditParms, {[&] { star = look(); },
                                       [&] {
                                         Click(kNGonPolygon);
                                         polygon = look();
                                       },
                                       [] { Click(1); }}));
  EXPECT_TRUE(star.top_corner);
  EXPECT_FALSE(star.flat_edge);
  EXPECT_FALSE(polygon.top_corner);
  EXPECT_TRUE(polygon.flat_edge);
  EXPECT_FALSE(star.greys || polygon.greys);

  // Smoothing needs both GDI+ and the draw flag. The flag is cleared before GDI+ stops, and
  // neither may stay on for later tests.
  const ULONG_PTR token = fw::StartGdiplus();
  graphics::SetDrawFlag(1);
  EXPECT_FALSE(Scripted(NGonEditParms, {[&] { smooth = look(); }, [] { Click(2); }}));
  graphics::SetDrawFlag(0);
  fw::StopGdiplus(token);
  EXPECT_TRUE(smooth.greys);
  EXPECT_TRUE(smooth.flat_edge) << "still a polygon of eight sides";
}

// Each pen's items follow its box; the greatest width's range follows the least; OK stores.
TEST_F(ShapeSetup, TheFreehandDialogEnablesEachPensItemsAndStoresTheSettings) {
  remember_ = 0;  // opens on the defaults: calligraphic pen, no pressure
  ASSERT_TRUE(Scripted(FreehandEditParms, {[] {
                                             EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kFreehandMinimum)));
                                             EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(kFreehandPenWidth)));
                                             Click(kFreehandPressure);
                                             EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(kFreehandMinimum)));
                                             Click(kFreehandCalligraphic);
                                             EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kFreehandPenWidth)));
                                             Type(kFreehandMinimum, "30");
                                             // The hit makes the dialog take 30 as the lower limit
                                             // of the greatest width, which the next entry of 20
                                             // breaks.
                                             fw::DialogItemHit(kFreehandMinimum);
                                             Type(kFreehandMaximum, "20");  // below the new range
                                           },
                                           [] { Click(1); },
                                           [] {
                                             // OK was refused because 20 lies below 30, so the
                                             // dialog is still open and the script goes on in the
                                             // same run.
                                             EXPECT_TRUE(fw::DialogIsOpen());
                                             Type(kFreehandMaximum, "80");
                                             Click(kFreehandFirstCap + 2);
                                           },
                                           [] { Click(1); }}));
  // OK stores even with remembering off; that switch governs only what the dialog opens on.
  const FreeDrawSettings s = ReadFreeDrawSettings(freehand_);
  EXPECT_EQ(s.values[2], 30 << 16);
  EXPECT_EQ(s.values[3], 80 << 16);
  EXPECT_EQ(s.switches[1], 1);
  EXPECT_EQ(s.switches[2], 0);
  // The third cap item, kFreehandFirstCap + 2, is stored as 3, so the caps count from 1.
  EXPECT_EQ(s.switches[4], 3);
}

}  // namespace
}  // namespace app::tools
