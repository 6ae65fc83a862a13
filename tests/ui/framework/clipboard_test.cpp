// The two clipboards: copies into the internal one and pastes from it while no other program
// has put a picture on the system clipboard; imports of a foreign picture (EPS first, then the
// bitmap) until the editor copies again; EPS under both registered names; the characters'
// text with blanks for characters that make none; pasted frames fitted to the font.
#include "ui/framework/services/clipboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bytes/text_conversion.h"
#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/fixed.h"
#include "winapi/clipboard.h"
#include "winapi/gdi.h"
#include "winapi/memory_stream.h"

namespace ui::framework::testing {
namespace {

// Elements are MStrings; an element's text is its string, "" making none.
bool ElementText(ObjRef element, std::string& text) {
  text = std::string(MStrView(element));
  return !text.empty();
}

std::string ClipboardBytes(UINT format) {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = GetClipboardData(format)) {
    const auto* p = static_cast<const char*>(GlobalLock(data));
    bytes.assign(p, GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

// Another program puts a bitmap on the system clipboard.
void ForeignBitmap() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, CreateBitmap(4, 4, 1, 32, nullptr));
  CloseClipboard();
  NoteClipboardChange();
}

class Clipboards : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ResetClipboards();
    imports.clear();
    ClipboardServices s;
    s.writeEps = [](ObjRef list) { return "%!PS-Adobe-3.0 EPSF-3.0\n% " + std::to_string(MListSize(list)) + "\n"; };
    s.elementText = ElementText;
    s.importBitmap = [this](ObjRef) {
      imports.push_back("bitmap");
      return Keep(NewMString(kClassMString, "pasted bitmap"));
    };
    s.importEps = [this](ObjRef) {
      imports.push_back("eps");
      return epsDelivers ? Keep(NewMString(kClassMString, "pasted eps")) : kNullObject;
    };
    SetClipboardServices(std::move(s));
  }
  void TearDown() override {
    ResetClipboards();
    FrameworkTest::TearDown();
  }
  ObjRef Characters(const std::vector<std::string>& texts) {
    const ObjRef list = Keep(NewMList(kClassMList, kClassMString));
    for (const std::string& t : texts) MListInsLast(list, NewMString(kClassMString, t));
    return list;
  }
  uint16_t Paste(ObjRef* out) { return ImportFromClipboard(kClipEps, kClipBitmap, out, kNullObject); }

  std::vector<std::string> imports;
  bool epsDelivers = false;
};

TEST_F(Clipboards, ACopyIsPastedFromTheInternalClipboardWhatEverTheSystemHolds) {
  const ObjRef copied = Characters({"A", "", "B"});
  ExportToClipboard(kClipInternal, copied);
  ExportToClipboard(kClipSystem | kClipText, copied);
  EXPECT_EQ(bytes::WideToUtf8(std::u16string(reinterpret_cast<const char16_t*>(ClipboardBytes(CF_UNICODETEXT).c_str()))),
            "A B");
  ObjRef out = kNullObject;
  EXPECT_EQ(Paste(&out), kClipEps);
  EXPECT_EQ(out, copied) << "a copied list becomes the internal clipboard";
  EXPECT_TRUE(imports.empty());
}

TEST_F(Clipboards, TextOfCharactersThatMakeNoneIsLeftOff) {
  struct Case {
    std::vector<std::string> texts;
    const char* text;  // null: nothing placed
  } cases[] = {{{"A", "/f_f"}, "A/f_f"}, {{"", "", ""}, nullptr}, {{"", "B"}, " B"}, {{"A", "", "", "C", ""}, "A C"}};
  for (const Case& c : cases) {
    ClipboardClear(kClipSystem);
    ExportToClipboard(kClipSystem | kClipText, Characters(c.texts));
    ASSERT_TRUE(OpenClipboard(nullptr));
    const bool placed = IsClipboardFormatAvailable(CF_UNICODETEXT);
    CloseClipboard();
    EXPECT_EQ(placed, c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(ClipboardBytes(CF_TEXT).c_str(), std::string(c.text));
    }
  }
}

TEST_F(Clipboards, AForeignPictureIsImportedUntilTheEditorCopiesAgain) {
  ExportToClipboard(kClipInternal, Characters({"mine"}));
  ForeignBitmap();
  EXPECT_FALSE(InternalClipboardCurrent(kClipSystem));
  ObjRef out = kNullObject;
  EXPECT_EQ(Paste(&out), kClipBitmap) << "no EPS: the bitmap";
  EXPECT_EQ(std::string(MStrView(MListAt(out, 0))), "pasted bitmap");
  EXPECT_EQ(imports, (std::vector<std::string>{"eps", "bitmap"}));
  epsDelivers = true;
  EXPECT_EQ(Paste(&out), kClipEps) << "every paste imports again";
  EXPECT_EQ(std::string(MStrView(MListAt(out, 0))), "pasted eps");
  ExportToClipboard(kClipInternal, Characters({"copied"}));
  imports.clear();
  EXPECT_EQ(Paste(&out), kClipEps);
  EXPECT_EQ(std::string(MStrView(MListAt(out, 0))), "copied");
  EXPECT_TRUE(imports.empty());
}

TEST_F(Clipboards, EpsGoesUnderBothNamesAndLeavesTheInternalClipboard) {
  ExportToClipboard(kClipInternal, Characters({"kept"}));
  ForeignBitmap();
  ExportToClipboard(kClipSystem | kClipEps, Characters({"A", "B"}));
  UINT eps = 0, illustrator = 0;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(FindEPSClipboardFormats(&eps, &illustrator));
  CloseClipboard();
  EXPECT_NE(eps, 0u);
  EXPECT_NE(illustrator, 0u);
  EXPECT_EQ(ClipboardBytes(eps), "%!PS-Adobe-3.0 EPSF-3.0\n% 2\n");
  EXPECT_EQ(ClipboardBytes(illustrator), ClipboardBytes(eps));
  EXPECT_FALSE(SystemClipboardHasPicture()) << "the EPS copy replaced the foreign bitmap";
  EXPECT_NE(ExternalPictureFormat(), 0u) << "a system-only copy leaves the flag";
  EXPECT_EQ(std::string(MStrView(MListAt(InternalClipboard(), 0))), "kept");
  // What the paste of a foreign EPS reads back: the bytes as they were put.
  EXPECT_EQ(SystemClipboardEps(), "%!PS-Adobe-3.0 EPSF-3.0\n% 2\n");
  ForeignBitmap();
  EXPECT_EQ(SystemClipboardEps(), "") << "no EPS on the clipboard";
}

TEST_F(Clipboards, HasDataLooksAtTheKindOfTheFirstElementOrAForeignPicture) {
  ExportToClipboard(kClipInternal, Keep(ObjectNew(kClassBitmap)));
  EXPECT_TRUE(ClipboardHasData(kClipBitmap));
  EXPECT_FALSE(ClipboardHasData(kClipInternal | kClipEps));
  ExportToClipboard(kClipInternal, Keep(NewMString(kClassMString, "a character")));
  EXPECT_FALSE(ClipboardHasData(kClipBitmap));
  EXPECT_TRUE(ClipboardHasData(kClipInternal));
  ForeignBitmap();
  EXPECT_TRUE(ClipboardHasData(kClipBitmap)) << "a picture on the system clipboard";
}

TEST_F(Clipboards, PastedFramesFitTheFont) {
  const Fixed ascent = 800 << 16, descent = 200 << 16;
  struct Case {
    uint16_t modifiers;
    Rect want;
  } cases[] = {
      {0, Rect{0, -descent, FixedMulDiv(199 << 16, 1000 << 16, 99 << 16), ascent}},
      {1, Rect{0, -descent, FixedMulDiv(199 << 16, 1000 << 16, 99 << 16), ascent}},
      {3, Rect{0, 0, FixedMulDiv(199 << 16, ascent, 99 << 16), ascent}},
  };
  for (const Case& c : cases) {
    Rect frame{0, 0, 199 << 16, 99 << 16};
    ScalePastedFrame(kNullObject, c.modifiers, ascent, descent, &frame);
    EXPECT_EQ(frame.left, c.want.left) << c.modifiers;
    EXPECT_EQ(frame.top, c.want.top) << c.modifiers;
    EXPECT_EQ(frame.right, c.want.right) << c.modifiers;
    EXPECT_EQ(frame.bottom, c.want.bottom) << c.modifiers;
  }
  EXPECT_NEAR(FixedMulDiv(199 << 16, 1000 << 16, 99 << 16) / 65536.0, 2010.1, 0.01);
}

}  // namespace
}  // namespace ui::framework::testing
