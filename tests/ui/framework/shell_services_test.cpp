// Shell services: the program's folders, the greyed system menu of tool windows and the
// counted-text and number helpers.
#include "ui/framework/app/shell_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "framework_test_env.h"
#include "model/document/layers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "ui/platform/services/program_files.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::FrameworkTest;

TEST(ShellHelpers, CountedTextsAndAbsoluteValues) {
  const uint8_t empty[] = {0};
  const uint8_t abc[] = {3, 'a', 'b', 'c', 'z'};
  uint8_t longest[256];
  longest[0] = 255;
  std::fill(longest + 1, longest + 256, 'x');
  EXPECT_STREQ(PascalToCString(empty), "");
  EXPECT_STREQ(PascalToCString(abc), "abc") << "the length byte, not the bytes after, ends it";
  EXPECT_EQ(std::string(PascalToCString(longest)), std::string(255, 'x'));
  EXPECT_STREQ(PascalToCString(nullptr), "");

  const struct {
    int32_t in, out;
  } cases[] = {{0, 0}, {5, 5}, {-5, 5}, {INT32_MAX, INT32_MAX}, {-INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(IntegerAbs(c.in), c.out) << c.in;
}

TEST(ShellFolders, ApplicationDataIsTheProductFolderInTheSettingsFolder) {
  const std::string root = ::testing::TempDir() + "/shell_services_settings";
  std::filesystem::remove_all(root);
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedText = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  const DirRef dir = ApplicationDataDirectory();
  const std::string expected = root + "/" + ui::platform::ProductName() + "/";
  EXPECT_EQ(dir->Path(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected)) << "made when missing";
  if (saved) setenv("XDG_CONFIG_HOME", savedText.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(root);

  std::string documents;
  EXPECT_TRUE(DocumentsFolder(&documents));
  EXPECT_FALSE(documents.empty());
  InitSystemDirectories();
  ASSERT_NE(StartupDirectory(), nullptr);
  EXPECT_EQ(std::filesystem::path(StartupDirectory()->Path()), std::filesystem::current_path() / "");
  ResetShellServices();
}

class ShellServicesTest : public FrameworkTest {};

TEST_F(ShellServicesTest, GreyingLeavesMoveSizeAndCloseEnabled) {
  HWND window = CreateWindowExW(0, u"STATIC", u"tool", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  GreySystemMenuItems(window);
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 5);
  for (int position = 0; position < count; ++position) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    const bool greyed = (state & MF_GRAYED) != 0;
    EXPECT_EQ(greyed, position == 0 || position == 3 || position == 4) << "position " << position;
  }
  DestroyWindow(window);
}


// The layers window's four standard layers, made as it makes them: named by their keys when
// the catalogue has no text, numbers passed through unchanged, in the order added.
TEST_F(ShellServicesTest, StandardLayersAreAppendedInOrder) {
  InstallLayerMethods();
  const ObjRef list = Retain(NewMList(kClassMList, kClassLayer));
  const struct {
    const char* key;
    int32_t first, second;
  } layers[] = {{"Outline", 0, 3}, {"Template", 0, 1}, {"Guides", 0, 1}, {"Hints", 0, 0}};
  for (const auto& l : layers) AddLayer(list, l.key, l.first, l.second);
  ASSERT_EQ(MListSize(list), 4);
  for (int32_t i = 0; i < 4; ++i) {
    ObjRef name = kNullObject, content = kNullObject;
    int32_t flags = -1;
    GetSetLayerInfo(MListAt(list, i), &name, &content, &flags, true);
    EXPECT_EQ(MStrView(name), layers[i].key);
    EXPECT_EQ(content, ObjRef(layers[i].first));
    EXPECT_EQ(flags, layers[i].second);
  }
  Release(list);
}

}  // namespace
}  // namespace ui::framework
