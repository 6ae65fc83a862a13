#include "model/bitmaps/char_bitmap.h"

#include <gtest/gtest.h>

#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/glyph_preview.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

// An outline font of 1000 units with a square character and a 10-pixel strike beside it.
// The converter walks the path reversed: a clockwise square comes out exact, where the
// same square walked counter-clockwise would gain the column of its downward right edge.
class CharBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    PutReal(font_, kTagEm, 0, F(1000));
    PutReal(font_, kTagAscent, 0, F(800));
    PutReal(font_, kTagDescent, 0, F(200));
    outline_ = FontGetChar(font_, 65, nullptr, true);
    PutReal(outline_, kTagWidth, 0, F(540));
    MListInsLast(CompPathList(TagObject(outline_, kTagPath)), Square());
    strike_ = Retain(NewFont(kClassBitmapFont, "", 8, 2, 10, 256));
    AddCharList(strike_, kClassBitmapCharacter);
    bitmap_ = FontGetChar(strike_, 65, nullptr, true);
    ASSERT_NE(outline_, kNullObject);
    ASSERT_NE(bitmap_, kNullObject);
  }
  static ObjRef Square() {
    const ObjRef square = ObjectNew(kClassCubicPath);
    PathMoveto(square, F(100), 0);  // clockwise, as outer contours of the document run
    PathLineto(square, F(100), F(300));
    PathLineto(square, F(400), F(300));
    PathLineto(square, F(400), 0);
    PathClose(square);
    return square;
  }
  void TearDown() override {
    Release(strike_);
    Release(font_);
  }

  ObjRef font_ = kNullObject, outline_ = kNullObject, strike_ = kNullObject, bitmap_ = kNullObject;
};

TEST_F(CharBitmapTest, OutlineIsRenderedIntoTheBitmapCharacterWithItsWidth) {
  PutLong(bitmap_, kTagFlags, 0, 72);
  RenderCharBitmap(bitmap_, outline_, kScanNoGrid);
  const ObjRef bits = TagObject(bitmap_, kTagBits);
  ASSERT_NE(bits, kNullObject);
  EXPECT_TRUE(IsKindOf(bits, kClassQKBitmap));
  Pixels square;
  for (int x = 1; x <= 3; ++x) {
    for (int y = 0; y <= 2; ++y) square.insert({x, y});
  }
  EXPECT_EQ(Inked(LoadPixels(bits)), square);
  EXPECT_EQ(TagReal(bitmap_, kTagWidth), F(5));  // 5.4 pixels rounded
  EXPECT_EQ(TagLong(bitmap_, kTagFlags), 64);    // out of date cleared, the preview bit kept
}

TEST_F(CharBitmapTest, StyleWithoutFillOrStrokeGivesAnEmptyBitmapAndTheWidth) {
  PutObject(outline_, kTagStyle, kTagHandOver, NewQlmStyle(kClassQlmStyle, kStyleNoFill, 0, false, 0, 0, 0, 0));
  EXPECT_EQ(ScanPaintOfCharacter(outline_), ScanPaint::kNothing);
  RenderCharBitmap(bitmap_, outline_, kScanNoGrid);
  EXPECT_TRUE(LoadPixels(TagObject(bitmap_, kTagBits)).HasNoPixels());
  EXPECT_EQ(TagReal(bitmap_, kTagWidth), F(5));
}

TEST_F(CharBitmapTest, ComponentsAreDrawnWhereTheirPlacementPutsThem) {
  // Character 66: its own bar, plus character 65 placed 500 units to the right.
  const ObjRef composite = FontGetChar(font_, 66, nullptr, true);
  PutReal(composite, kTagWidth, 0, F(1000));
  const ObjRef bar = ObjectNew(kClassCubicPath);
  PathMoveto(bar, 0, F(500));
  PathLineto(bar, 0, F(600));
  PathLineto(bar, F(200), F(600));
  PathLineto(bar, F(200), F(500));
  PathClose(bar);
  XformRecord right{};
  XformSetTranslate(right, F(500), 0);
  MListInsLast(CompPathList(TagObject(composite, kTagPath)), bar);
  MListInsLast(CompPathList(TagObject(composite, kTagPath)), NewCharComp(font_, right, 65));
  const ObjRef target = FontGetChar(strike_, 66, nullptr, true);
  RenderCharBitmap(target, composite, kScanNoGrid);
  Pixels expected{{0, 5}, {1, 5}};
  for (int x = 6; x <= 8; ++x) {
    for (int y = 0; y <= 2; ++y) expected.insert({x, y});
  }
  EXPECT_EQ(Inked(LoadPixels(TagObject(target, kTagBits))), expected);
  EXPECT_EQ(TagReal(target, kTagWidth), F(10));
}

// The stand-in autohinter: one stem across the left 30 units of the outline.
int g_hinted = 0;
bool StemAtLeft(ObjRef character, ObjRef set) {
  ++g_hinted;
  Rect box{};
  CharGetBBox(character, &box);
  AppendHint(GetHintOfType(set, 0, 0), Hint{0, {box.left, box.left + F(30)}});
  return true;
}

TEST_F(CharBitmapTest, HintSetupRunsForTheCharacterAndItsComponentsOnlyWhenAskedAndFitting) {
  SetAutohintService({[](ObjRef) { return ObjectNew(kClassCharVect); }, StemAtLeft});
  const ObjRef composite = FontGetChar(font_, 67, nullptr, true);
  XformRecord right{};
  XformSetTranslate(right, F(500), 0);
  MListInsLast(CompPathList(TagObject(composite, kTagPath)), NewCharComp(font_, right, 65));
  const ObjRef target = FontGetChar(strike_, 67, nullptr, true);
  const uint32_t no_setup[] = {0, kScanNoGrid, kScanNoGrid | kRenderSetupHints};
  for (uint32_t options : no_setup) {
    g_hinted = 0;
    RenderCharBitmap(target, composite, options);
    EXPECT_EQ(g_hinted, 0) << options;
    EXPECT_EQ(CharHintCount(TagObject(outline_, kTagHints), 0), 0) << options;
  }
  RenderCharBitmap(target, composite, kRenderSetupHints);
  EXPECT_EQ(g_hinted, 1);  // the component; the composite has no contours to hint
  EXPECT_EQ(CharHintCount(TagObject(outline_, kTagHints), 0), 1);
  for (ObjRef c : {composite, outline_}) EXPECT_NE(TagLong(c, kTagFlags) & kCharHintsCurrent, 0);
  RenderCharBitmap(target, composite, kRenderSetupHints);
  EXPECT_EQ(g_hinted, 1);
  SetAutohintService({});
}

// Many characters read through one font's kept facts take their stem widths from the width
// clusters as they are when each is read: a hint set-up along the way that enters new widths
// into the clusters is seen by the characters read after it.
TEST_F(CharBitmapTest, KeptFontFactsFollowTheClustersAHintSetUpChanges) {
  SetAutohintService({[](ObjRef) { return ObjectNew(kClassCharVect); }, StemAtLeft});
  FontClusterAdd(font_, F(32), 0);
  const ObjRef set = ObjectNew(kClassCharHint);
  AppendHint(GetHintOfType(set, 0, 0), Hint{0, {F(100), F(130)}});
  PutObject(outline_, kTagHints, kTagHandOver, set);
  PutLong(outline_, kTagFlags, kTagCombineOr, kCharHintsCurrent);
  const ObjRef unhinted = FontGetChar(font_, 66, nullptr, true);
  MListInsLast(CompPathList(TagObject(unhinted, kTagPath)), Square());
  const auto stem_width = [](const ScanGlyph& g) {
    return g.x_stems.empty() ? Fixed{-1} : g.x_stems[0].width;
  };

  FontScanFacts facts(font_);
  EXPECT_EQ(stem_width(ScanGlyphOfCharacter(outline_, facts, kRenderSetupHints)),
            F(32));  // 30 snaps to 32
  EXPECT_EQ(stem_width(ScanGlyphOfCharacter(unhinted, facts, kRenderSetupHints)),
            F(31));  // 30 joined 32
  EXPECT_EQ(stem_width(ScanGlyphOfCharacter(outline_, facts, kRenderSetupHints)), F(31));
  EXPECT_EQ(stem_width(ScanGlyphOfCharacter(outline_, font_, kRenderSetupHints)), F(31));
  SetAutohintService({});
}

TEST_F(CharBitmapTest, DroppingThePreviewMarksItOutOfDate) {
  PutLong(outline_, kTagFlags, 0, 0);
  CurrentPreviewCache().Keep(outline_, {0, 1, 1, 0});
  EXPECT_EQ(CharForgetRenderCache(outline_), (std::vector<uint32_t>{0, 1, 1, 0}));
  EXPECT_EQ(TagLong(outline_, kTagFlags), kPreviewOutOfDate);
  PutLong(outline_, kTagFlags, 0, 8);
  CurrentPreviewCache().Keep(outline_, {0, 1, 1, 0});
  CharDropRenderCache(outline_);
  EXPECT_EQ(CurrentPreviewCache().Find(outline_), nullptr);
  EXPECT_EQ(TagLong(outline_, kTagFlags), 8 | kPreviewOutOfDate);
}

}  // namespace
}  // namespace bitmaps
