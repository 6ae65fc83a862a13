// Shell services: the program's folders, the greyed system menu of tool windows and the
// counted-text and number helpers.
#include "ui/framework/app/shell_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework_test_env.h"
#include "model/document/layers.h"
#include "postscript/graphics/canvas.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/services/format_wide.h"
#include "ui/framework/services/kerning_pair_source.h"
#include "ui/platform/services/program_files.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::FrameworkTest;

TEST(ShellHelpers, CountedTextsAndAbsoluteValues) {
  const uint8_t empty[] = {0};
  const uint8_t abc[] = {3, 'a', 'b', 'c', 'z'};
  // Fills the whole array: a length byte of 255 and 255 letters, with no zero after them. The
  // helper therefore has to supply the terminator itself and needs room for 256 characters.
  uint8_t longest[256];
  longest[0] = 255;
  std::fill(longest + 1, longest + 256, 'x');
  EXPECT_STREQ(PascalToCString(empty), "");
  EXPECT_STREQ(PascalToCString(abc), "abc") << "the length byte, not the bytes after, ends it";
  EXPECT_EQ(std::string(PascalToCString(longest)), std::string(255, 'x'));
  EXPECT_STREQ(PascalToCString(nullptr), "");

  // INT32_MIN has no positive counterpart in 32 bits, so it is expected back unchanged. A caller
  // can thus still receive a negative number for this one input.
  const struct {
    int32_t in, out;
  } cases[] = {{0, 0}, {5, 5}, {-5, 5}, {INT32_MAX, INT32_MAX}, {-INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(IntegerAbs(c.in), c.out) << c.in;
}

TEST(ShellFolders, ApplicationDataIsTheProductFolderInTheSettingsFolder) {
  const std::string root = ::testing::TempDir() + "/shell_services_settings";
  // Leftovers of an earlier run would hide whether the call makes the folder itself.
  std::filesystem::remove_all(root);
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The text is copied before setenv, which may invalidate the pointer from getenv. After that the
  // pointer serves only to tell whether the variable was set.
  const std::string savedText = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  const DirRef dir = ApplicationDataDirectory();
  const std::string expected = root + "/" + ui::platform::ProductName() + "/";
  EXPECT_EQ(dir->Path(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected)) << "made when missing";
  // A variable that was not set is removed again rather than left as an empty string, so later
  // tests see the same environment as before.
  if (saved) setenv("XDG_CONFIG_HOME", savedText.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(root);

  std::string documents;
  EXPECT_TRUE(DocumentsFolder(&documents));
  EXPECT_FALSE(documents.empty());
  InitSystemDirectories();
  ASSERT_NE(StartupDirectory(), nullptr);
  // Appending an empty name adds the closing separator, as in /a/b becoming /a/b/. Path comparison
  // goes element by element, so without it the two would differ.
  EXPECT_EQ(std::filesystem::path(StartupDirectory()->Path()), std::filesystem::current_path() / "");
  ResetShellServices();
}

class ShellServicesTest : public FrameworkTest {};

// In the standard system menu positions 0, 3 and 4 are Restore, Minimize and Maximize. Move, Size
// and Close stand at 1, 2 and 6, with a separator at 5.
TEST_F(ShellServicesTest, GreyingLeavesMoveSizeAndCloseEnabled) {
  HWND window = CreateWindowExW(0, u"STATIC", u"tool", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  GreySystemMenuItems(window);
  // FALSE asks for the window's own copy of the menu, where the greying was done. TRUE would put
  // the default menu back and lose it.
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  // Guarantees that positions 0 to 4 exist; with a shorter menu the loop would end without having
  // looked at all the greyed items.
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
  // The list is retained here and released at the end of the test, so it stays alive while layers
  // are added and read back.
  const ObjRef list = Retain(NewMList(kClassMList, kClassLayer));
  const struct {
    const char* key;
    int32_t first, second;
  } layers[] = {{"Outline", 0, 3}, {"Template", 0, 1}, {"Guides", 0, 1}, {"Hints", 0, 0}};
  for (const auto& l : layers) AddLayer(list, l.key, l.first, l.second);
  ASSERT_EQ(MListSize(list), 4);
  for (int32_t i = 0; i < 4; ++i) {
    ObjRef name = kNullObject, content = kNullObject;
    // Starts at a value that no layer has, so the expected 0 of the last layer shows that the
    // flags were really written.
    int32_t flags = -1;
    // With true as the last argument the call reads the layer into the three variables. The first
    // number given to AddLayer comes back as the content and the second as the flags: 0 and 3 for
    // the first layer.
    GetSetLayerInfo(MListAt(list, i), &name, &content, &flags, true);
    EXPECT_EQ(MStrView(name), layers[i].key);
    EXPECT_EQ(content, ObjRef(layers[i].first));
    EXPECT_EQ(flags, layers[i].second);
  }
  Release(list);
}

// Bounded UTF-16 formatting: the wide printf conversions, and a text that does not fit cut at
// the buffer (never inside a surrogate pair) and answered with -1.
TEST(FormatWide, ConversionsAndTruncation) {
  // The size is the capacity handed to the formatter in UTF-16 units, terminator included. The
  // count is the expected answer: the length without the terminator, or -1 when the text was cut.
  struct Case {
    const char* what;
    std::size_t size;
    std::function<int(char16_t*, std::size_t)> format;
    std::u16string text;
    int count;
  };
  const Case cases[] = {
      {"integers with flags and widths", 64,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"[%5d|%-4d|%+d|%03d|%i]", 42, 7, 5, 9, -12); },
       u"[   42|7   |+5|009|-12]", 23},
      {"unsigned forms and length modifiers", 64,
       [](char16_t* b, std::size_t n) {
         // The length modifiers narrow the arguments: 70000 as a 16-bit number is 70000 - 65536 =
         // 4464, and 300 as an unsigned byte is 300 - 256 = 44.
         return FormatWideN(b, n, u"%x %X %#o %u %llx %I64d %hd %hhu %zu", 255, 255, 8, 4000000000u, 0x123456789AULL,
                            -5LL, 70000, 300, std::size_t{17});
       },
       u"ff FF 010 4000000000 123456789a -5 4464 44 17", 45},
      {"floating point", 64,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"%.2f %e %g %6.1f", 3.14159, 1500.0, 0.0001, 2.25); },
       u"3.14 1.500000e+03 0.0001    2.2", 31},
      {"wide and UTF-8 texts, precision and padding", 64,
       [](char16_t* b, std::size_t n) {
         // Here %s and %ls take UTF-16 text, while %hs and %S take narrow text. The UTF-8 argument
         // has five bytes but gives four units, and the count of 28 is in units.
         return FormatWideN(b, n, u"%s|%hs|%S|%ls|%.2s|%4s|%-4s|", u"wide", "caf\xC3\xA9", "S", u"ls", u"abcdef", u"r",
                            u"l");
       },
       u"wide|caf\u00E9|S|ls|ab|   r|l   |", 28},
      {"characters", 16, [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"%c%c%C%3c", u'x', 0x263A, 'y', u'z'); },
       u"x\u263Ay  z", 6},
      {"null texts", 32,
       [](char16_t* b, std::size_t n) {
         // The casts give the variable arguments their pointer types; a bare nullptr would not say
         // which kind of text is meant.
         return FormatWideN(b, n, u"%s %hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr));
       },
       u"(null) (null)", 13},
      {"widths and precisions from arguments", 32,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"[%*d|%*d|%.*s]", 4, 1, -3, 2, 2, u"xyz"); },
       u"[   1|2  |xy]", 13},
      {"percent signs; %n and unknown conversions stand as written", 32,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"100%% %n %q %d", 5); }, u"100% %n %q 5", 12},
      {"a text that just fits", 4, [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"abc"); }, u"abc", 3},
      {"one unit too long", 3, [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"abc"); }, u"ab", -1},
      {"a number cut", 4, [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"n=%d", 12345); }, u"n=1", -1},
      {"a surrogate pair is never split", 3,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"a%s", u"\U0001F600"); }, u"a", -1},
      {"a huge width costs no more than the buffer", 8,
       [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"%999999999d", 1); }, u"       ", -1},
      {"only the terminator fits", 1, [](char16_t* b, std::size_t n) { return FormatWideN(b, n, u"x"); }, u"", -1},
  };
  for (const Case& c : cases) {
    // One unit more than the formatter is told of, all filled with a mark. For size 3 and the text
    // abc the buffer ends as a, b, zero and the mark, so both a missing terminator and a write
    // past the end show up.
    std::vector<char16_t> buffer(c.size + 1, u'#');
    EXPECT_EQ(c.format(buffer.data(), c.size), c.count) << c.what;
    EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.what;
    EXPECT_EQ(buffer[c.size], u'#') << c.what << ": written past the buffer";
  }
  char16_t untouched[2] = {u'#', u'#'};
  // With a capacity of zero there is no room even for the terminator, so the answer is -1 and the
  // buffer stays as it was.
  EXPECT_EQ(FormatWideN(untouched, 0, u"x"), -1);
  EXPECT_EQ(untouched[0], u'#');
}

// The kerning-pair table's rows: resized, and a row's left glyph found by code in the sorted
// glyph list; a row outside the table is left alone.
TEST(KerningItems, RowsResizeAndTakeTheLeftGlyphsTablePosition) {
  KerningPairs::DataSource source;
  source.glyphs = {{65, "A"}, {86, "V"}, {8217, "quoteright"}};
  // Maps each character code to its index in the glyph list above, so the two must agree: code 86
  // is at index 1.
  source.positionOfCode = {{65, 0}, {86, 1}, {8217, 2}};
  KerningItemsResize(source, 3);
  ASSERT_EQ(source.rows.size(), 3u);
  EXPECT_EQ(source.rows[2].left, 0) << "new rows are zero";
  // The answer tells only whether the row exists. Code 999 has no glyph, yet row 2 is stored with
  // -1 and the call succeeds; rows 3 and -1 lie outside the three rows and are refused.
  const struct {
    int32_t row, code;
    bool stored;
    int32_t left;
  } cases[] = {{0, 86, true, 1}, {1, 8217, true, 2}, {2, 999, true, -1}, {3, 65, false, 0}, {-1, 65, false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(KerningItemSetLeft(source, c.row, c.code), c.stored) << c.row;
    if (c.stored) {
      EXPECT_EQ(source.rows[static_cast<std::size_t>(c.row)].left, c.left) << c.row;
    }
  }
  KerningItemsResize(source, 1);
  ASSERT_EQ(source.rows.size(), 1u);
  EXPECT_EQ(source.rows[0].left, 1) << "rows kept keep their entries";
  // A negative count empties the table. Converted to an unsigned size it would otherwise ask for
  // an enormous number of rows.
  KerningItemsResize(source, -5);
  EXPECT_TRUE(source.rows.empty());
}

// The framework's start-up step in its order: the class initialisers run before the graphics
// state exists, the graphics state is made before the start-up folder and the window list,
// and the tool globals follow the initialisers. A failure stops it, is reported once with the
// start-up extra, and leaves what would have come after undone.
class FrameworkStartUp : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ResetFrameworkState();  // no window list, no tool globals
    ResetShellServices();
    ResetClassInitialisation();
    // The graphics state has to be gone, or the start-up step would not need the canvas maker set
    // below and its turn would go unrecorded.
    graphics::GShutdown();
    steps().clear();
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      return 1;
    });
    graphics::GSetInitialCanvasMaker([] {
      // Notes what already exists when the graphics state is made. Had the folder come first, the
      // entry would read "graphics after folder" and the comparison in the test would fail.
      steps().push_back(std::string("graphics") + (StartupDirectory() ? " after folder" : "") +
                        (FrameworkGlobals().windowList != kNullObject ? " after list" : ""));
      return std::make_shared<graphics::ImageCanvas>(1, 1);
    });
  }
  void TearDown() override {
    ResetClassInitialisation();
    graphics::GShutdown();
    RegisterFrameworkClasses();  // the framework's own canvas maker again
    FrameworkTest::TearDown();
  }
  // Static, so that the callbacks without captures can reach it. It outlives each test, which is
  // why SetUp clears it.
  static std::vector<std::string>& steps() {
    static std::vector<std::string> s;
    return s;
  }
  std::vector<std::string> alerts_;
};

TEST_F(FrameworkStartUp, StepsRunInOrder) {
  SetClassInitializer(219, [](ClassId) {
    steps().push_back(std::string("initialisers") + (CurToolName() != kNullObject ? " after tool globals" : "") +
                      (StartupDirectory() ? " after folder" : ""));
  });
  // The three answers are 1 when the steps were carried out, 0 when the initialisers had already
  // run, and -1 after a failure.
  EXPECT_EQ(InitFramework("test"), 1);
  EXPECT_EQ(steps(), (std::vector<std::string>{"initialisers", "graphics"}));
  EXPECT_NE(CurToolName(), kNullObject);
  EXPECT_NE(StartupDirectory(), nullptr);
  ASSERT_NE(FrameworkGlobals().windowList, kNullObject);
  // Saves until the stack is full, which GSave answers with null. The 31 saved states and the
  // current one make 32; the restores afterwards bring the depth back to zero.
  int saves = 0;
  while (graphics::GSave() != nullptr) ++saves;
  EXPECT_EQ(saves, 31) << "32 graphics states";
  while (graphics::GSaveDepth() > 0) graphics::GRestore();
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(InitFramework("test"), 0) << "the initialisers run once";
}

TEST_F(FrameworkStartUp, AFailureIsReportedOnceAndStopsTheSteps) {
  // The failure is raised inside the first step, so the canvas maker never runs and the list of
  // steps stays empty. InitFramework catches it and turns it into the answer -1 and one alert.
  SetClassInitializer(219, [](ClassId) { Failure(kErrNotEnoughMemory, 0); });
  EXPECT_EQ(InitFramework("test"), -1);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("initialize the program"), std::string::npos) << alerts_[0];
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(StartupDirectory(), nullptr);
  EXPECT_EQ(FrameworkGlobals().windowList, kNullObject);
}

}  // namespace
}  // namespace ui::framework
