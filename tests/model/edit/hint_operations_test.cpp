// The small hint operations on the edit glyph: the selection rule of a click, points selected
// within two user units of a selected hint's edge, hints transformed with the outline, the
// hand-made set, and a copy without the selected hints.
#include "model/edit/hint_operations.h"

#include <gtest/gtest.h>

#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

TEST(HintSelectionRule, HitsAndMissesWithAndWithoutTheExtension) {
  const struct {
    bool hit;
    uint32_t modifiers;
    uint16_t before, after;
    bool answer;
  } rows[] = {{true, 0, 0, 1, true},  {true, 0, 1, 1, false}, {false, 0, 1, 0, true}, {false, 0, 0, 0, false},
              {true, 1, 0, 1, true},  {true, 1, 1, 0, true},  {false, 1, 1, 1, true}, {false, 1, 0, 0, false},
              {true, 0, 0x41, 0x41, false}};
  for (const auto& r : rows) {
    uint16_t flags = r.before;
    EXPECT_EQ(HintSelectionRule(r.hit, r.modifiers, flags), r.answer) << r.hit << r.modifiers << r.before;
    EXPECT_EQ(flags, r.after) << r.hit << r.modifiers << r.before;
  }
  uint16_t flags = 0x10;
  SetOrClearHintBits(flags, 0x80, true);
  EXPECT_EQ(flags, 0x90);
  SetOrClearHintBits(flags, 0x10, false);
  EXPECT_EQ(flags, 0x80);
}

class HintOperationsTest : public GlyphEditTest {
 protected:
  ObjRef Set() {
    if (!TagKnown(glyph.character, kTagHints)) PutObject(glyph.character, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));
    return TagObject(glyph.character, kTagHints);
  }
  void Add(int32_t type, uint16_t flags, std::initializer_list<double> values) {
    Hint h;
    h.flags = flags;
    int i = 0;
    for (const double v : values) h.v[i++] = U(v);
    AppendHint(GetHintOfType(Set(), type, 0), h);
  }
};

// The square's left edge is at x = 100: a hint edge 1.9 user units away reaches it, 2.0 does
// not (user and stored units are the same here).
TEST_F(HintOperationsTest, PointsWithinTwoUserUnitsOfASelectedHintAreSelected) {
  SetFontUnitsScale(1000 << 16);
  SetInternalUnitsScale(1000 << 16);
  for (const auto& [edge, selected] : {std::pair{98.0, false}, std::pair{98.1, true}}) {
    GetHintOfType(Set(), 0, 0);
    ArrayRemoveItems(GetHintOfType(Set(), 0, 0), 0, ArrayGetCount(GetHintOfType(Set(), 0, 0)));
    Add(0, kHintSelected | 0x2, {edge, 1000});
    Add(0, 0x2, {300, 1000});  // not selected: the square's right edge stays as it is
    SelectPointsOnHintsOfType(glyph.character, 0);
    const std::vector<int32_t> expected = selected ? std::vector<int32_t>{0, 3} : std::vector<int32_t>{};
    EXPECT_EQ(SelectedTriples(glyph.character), expected) << edge;
  }
}

TEST_F(HintOperationsTest, HandMadeHintsFollowATransformAndCopiesDropTheSelected) {
  Add(0, 0x2, {100, 300});
  Add(1, kHintSelected | 0x4, {100, 300});
  EXPECT_EQ(GetHandEditedHints(glyph.character), kNullObject);
  SetCharHintFlags(Set(), kHintSetFixed);
  ASSERT_EQ(GetHandEditedHints(glyph.character), Set());
  XformRecord move{};
  XformSetTranslate(move, U(10), U(-5));
  TransformCharHints(Set(), move);
  Hint v, h;
  GetNdxHint(GetHintOfType(Set(), 0, 0), 0, &v);
  GetNdxHint(GetHintOfType(Set(), 1, 0), 0, &h);
  EXPECT_EQ(v.v[0], U(110));
  EXPECT_EQ(h.v[0], U(95));
  const ObjRef copy = Retain(CopyHintsWithoutSelected(Set()));
  EXPECT_EQ(CharHintCount(copy, 0), 1);
  EXPECT_EQ(CharHintCount(copy, 1), 0);
  EXPECT_EQ(CharHintCount(Set(), 1), 1) << "the set itself keeps its hints";
  Release(copy);
  EXPECT_EQ(CopyHintsWithoutSelected(kNullObject), kNullObject);
}

}  // namespace
