// The services beside the dialog manager: the access check, the disclosure button's arrows and
// the application title.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dialog_test_env.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/dialogs/disclosure_access.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/button.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    char name[] = "/tmp/quill-access-XXXXXX";
    path = mkdtemp(name);
  }
  ~ScratchFolder() {
    chmod(path.c_str(), 0700);
    rmdir(path.c_str());
  }
};

// Runs `check` as an unprivileged user in a child process; its answers as exit bits.
int AsOtherUser(const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) _exit(64);
    const int read = HasFolderAccess(folder.c_str(), kGenericRead) ? 1 : 0;
    const int write = HasFolderWriteAccess(folder.c_str()) ? 2 : 0;
    _exit(read | write);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DialogAccessTest, ReadOnlyFoldersAreReadableOnlyAndMissingPathsNeither) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  EXPECT_TRUE(HasFolderAccess(folder.path.c_str(), kGenericRead));
  EXPECT_TRUE(HasFolderWriteAccess(folder.path.c_str()));
  const std::string missing = folder.path + "/missing";
  EXPECT_FALSE(HasFolderAccess(missing.c_str(), kGenericRead));
  EXPECT_FALSE(HasFolderWriteAccess(missing.c_str()));
  uint32_t granted = 99;
  const GenericMapping mapping{kFileGenericRead, kFileGenericWrite, 0, 0};
  EXPECT_TRUE(CheckFileAccess(folder.path.c_str(), kFileObject, kGenericRead, mapping, &granted));
  EXPECT_EQ(granted, kFileGenericRead);
  ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
  EXPECT_EQ(AsOtherUser(folder.path), 1);  // read, no write
  EXPECT_EQ(std::u16string(ApplicationTitle()), u"Quillamander 5.2 DEMO");
}

using testing::DialogTest;
using testing::RunScripted;

TEST_F(DialogTest, TheDisclosureButtonPointsUpWhileChecked) {
  BeginDialog(1, 2, 0, 0);
  DefineCheckBox(13, false);
  RunScripted(testing::kEveryItemDialog, {[] {
    SubclassDisclosureButton(13);
    const HWND button = testing::Control(13);
    auto arrowAt = [button](int x, int y) {
      InvalidateRect(button, nullptr, TRUE);
      UpdateWindow(button);
      return winapi::headless::PixelAt(button, x, y) == RGB(40, 40, 40);
    };
    // (5, 6) lies inside the downward arrow only, (5, 13) inside the upward one only.
    EXPECT_TRUE(arrowAt(5, 6));
    EXPECT_FALSE(arrowAt(5, 13));
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_FALSE(arrowAt(5, 6));
    EXPECT_TRUE(arrowAt(5, 13));
    EXPECT_EQ(GetCheckBox(13), BST_CHECKED);
  }});
  TearDownDialog();
}

TEST_F(DialogTest, SetButtonImagesGivesEachButtonTheNextBitmap) {
  BeginDialog(1, 2, 0, 0);
  DefineCheckBox(13, false);
  RunScripted(testing::kEveryItemDialog, {[] {
    // Items 10 to 13: a push button, an up-down, an edit and a check box; only the buttons
    // take images, yet every item uses up a bitmap number (13 gets 7100 + 3, which is missing).
    EXPECT_EQ(SetButtonImages(10, 13, 7100), 14);
    const HWND push = testing::Control(10);
    HIMAGELIST first = GetButtonImageList(push);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(first), 2);
    EXPECT_EQ(GetButtonImageList(testing::Control(13)), nullptr);
    UpdateWindow(push);
    RECT client{};
    GetClientRect(push, &client);
    EXPECT_EQ(winapi::headless::PixelAt(push, client.right / 2, client.bottom / 2), RGB(255, 0, 0));
    // 13 then 7101 (green); the old list of 10 goes when 0 is given.
    EXPECT_EQ(SetButtonImages(13, 13, 7101), 14);
    EXPECT_EQ(ImageList_GetImageCount(GetButtonImageList(testing::Control(13))), 1);
    EXPECT_EQ(SetButtonImages(10, 10, 0), 11);
    EXPECT_EQ(GetButtonImageList(push), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(first), 0);
    SetButtonImages(13, 13, 0);
  }});
  TearDownDialog();
}

}  // namespace
}  // namespace ui::framework
