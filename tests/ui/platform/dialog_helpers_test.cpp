// Invisible layout dialogs: item rectangles taken from a resource template.
#include "ui/platform/services/dialog_helpers.h"

#include <gtest/gtest.h>

#include "winapi/headless.h"
#include "winapi/windows.h"

namespace {

TEST(DialogHelpers, LayoutDialogGivesItemRectanglesWithoutShowing) {
  winapi::headless::UseHeadless();
  const HWND dialog = ui::platform::CreateModelessDialog(700);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowVisible(dialog));
  // These are dialog units; MapDialogRect turns them into pixels by the dialog's font, so the
  // expected offsets follow the font in use.
  RECT item{10, 8, 50, 24};
  MapDialogRect(dialog, &item);
  RECT screen;
  ASSERT_TRUE(ui::platform::GetDlgItemScreenRect(&screen, dialog, 7));
  RECT frame;
  GetWindowRect(dialog, &frame);
  // Comparing with the window's outer corner works as long as no caption or border shifts the
  // client area.
  EXPECT_EQ(screen.left - frame.left, item.left);
  EXPECT_EQ(screen.top - frame.top, item.top);
  Rect flipped;
  ASSERT_TRUE(ui::platform::DialogItemFrame(&flipped, dialog, 7));
  const int32_t height = frame.bottom - frame.top;
  // Distances are measured up from the bottom edge in 16.16 fixed point: height 100 and top 8 give
  // 92 * 65536 = 6029312.
  EXPECT_EQ(flipped.top, (height - screen.top) * 65536);
  EXPECT_EQ(flipped.bottom, (height - screen.bottom) * 65536);
  EXPECT_FALSE(ui::platform::GetDlgItemScreenRect(&screen, dialog, 8));
  ui::platform::DestroyWindowHandle(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(ui::platform::CreateModelessDialog(701), nullptr);
  winapi::headless::Reset();
}

}  // namespace
