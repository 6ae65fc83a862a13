// Auto trace of a character: the bitmaps of its background character become contours of its
// outline, in the font's units.
#include "model/edit/autotrace_character.h"

#include <gtest/gtest.h>

#include "model/bitmaps/bitmap_object.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/builtin_fit_record.h"

namespace autotrace_character_test {

using namespace edit_fixture;

constexpr std::optional<CurveFitParams> BuiltInRecord() { return quill::testing::BuiltInFitRecord(); }

class AutotraceTest : public GlyphEditTest {
 protected:
  void SetUp() override {
    GlyphEditTest::SetUp();
    document = Retain(ObjectNew(kClassTagDict));
    PutObject(glyph.font, kTagDocument, kTagBackReference, document);
    const ObjRef background = NewDict(kClassBackgroundFont, 0);
    backChar = NewChar(kClassBackgroundCharacter, 'A', kNullObject);
    Send(background, kMsgLODictPut, int32_t('A'), backChar);
    PutObject(document, kTagBackground, kTagHandOver, background);
  }
  void TearDown() override {
    RemoveTag(glyph.font, kTagDocument);
    Release(document);
    GlyphEditTest::TearDown();
  }
  // A filled rectangle of pixels on the background character.
  void PlaceRectangle(int x0, int y0, int x1, int y1) {
    bitmaps::RegisterBitmapClasses();
    const bitmaps::GlyphRect bounds{U(x0 - 5), U(y0 - 5), U(x1 + 5), U(y1 + 5)};
    const ObjRef bitmap = bitmaps::NewBitmapObject(kClassBitmap, &bounds);
    const bitmaps::GlyphRect ink{U(x0), U(y0), U(x1), U(y1)};
    Send(bitmap, kMsgBMFillRect, &ink, 1);
    const ObjRef bits = NewMList(kClassMListExt, kClassBitmap);
    PutObject(backChar, kTagBits, kTagHandOver, bits);
    MListInsLast(bits, bitmap);
  }
  int32_t Contours() { return MListSize(CompPathList(CharOutline(glyph.character))); }

  ObjRef document = kNullObject;
  ObjRef backChar = kNullObject;
};

TEST_F(AutotraceTest, BackgroundRectangleBecomesOneContourAndReplaceDropsTheOldOnes) {
  PlaceRectangle(100, 100, 299, 199);
  const int32_t before = Contours();
  AutotraceRequest r;
  r.builtInRecord = BuiltInRecord;
  ASSERT_TRUE(AutotraceCharacter(glyph.character, r));
  EXPECT_EQ(Contours(), before + 1);
  const ObjRef traced = MListAt(CompPathList(CharOutline(glyph.character)), Contours() - 1);
  Rect box{};
  PathGetBBox(traced, box);
  // The pixels' outer edges, pushed 4 units outwards by the trace's offset.
  EXPECT_NEAR(FixedToDouble(box.left), 100, 6);
  EXPECT_NEAR(FixedToDouble(box.right), 300, 6);
  EXPECT_EQ(PathCountTriples(traced), 4);
  r.replace = true;
  ASSERT_TRUE(AutotraceCharacter(glyph.character, r));
  EXPECT_EQ(Contours(), 2);  // the component and the new contour
}

TEST_F(AutotraceTest, NoBackgroundBitmapsAddNothingAndAMissingRecordIsAFailure) {
  AutotraceRequest r;
  r.builtInRecord = BuiltInRecord;
  EXPECT_FALSE(AutotraceCharacter(glyph.character, r));
  PlaceRectangle(100, 100, 299, 199);
  r.builtInRecord = [] { return std::optional<CurveFitParams>{}; };
  int16_t code = 0;
  TryWithFrame([&] { AutotraceCharacter(glyph.character, r); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrFitRecordMissing);
}

}  // namespace autotrace_character_test
