// Correct Direction on an outline and on a character: nesting order, directions, start points
// and the reversed form asked for with the menu key.
#include "model/paths/outline_direction.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/engine/engine_state.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "path_test_support.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace outline_direction_test {

ObjRef Outline(const std::vector<ObjRef>& paths) {
  const ObjRef comp = NewCompPath();
  for (ObjRef p : paths) MListInsLast(CompPathList(comp), p);
  return comp;
}

ObjRef At(ObjRef outline, int32_t i) { return MListAt(CompPathList(outline), i); }

FixedPoint Start(ObjRef path) {
  PathTriple t;
  PathGetTriple(path, 0, t);
  return {t.on.x, t.on.y};
}

Rect Bounds(ObjRef path) {
  Rect r;
  PathGetBBox(path, r);
  return r;
}

int16_t FailureCode(const std::function<void()>& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

struct EngineReset {
  ~EngineReset() { BezEngineReset(); }
};

// A counter given before its outer contour, both counterclockwise and starting at the lower
// left: the outer contour comes first and turns clockwise, the counter stays counterclockwise,
// and both start at their rightmost point (the lower of two). With the menu key everything is
// turned round once more: the counter first, clockwise, the outer one counterclockwise.
TEST(OutlineDirection, OrdersTurnsAndStartsAtTheRightmostPoint) {
  EngineReset reset;
  struct Case {
    bool reverse;
    Rect first;
    int first_clockwise;
    int second_clockwise;
  };
  const Rect outer{0, 0, U(100), U(100)}, counter{U(30), U(30), U(70), U(70)};
  const Case cases[] = {{false, outer, 1, 0}, {true, counter, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverse ? "reversed" : "plain");
    Owned outline(Outline({Box(30, 30, 70, 70), Box(0, 0, 100, 100)}));
    EXPECT_TRUE(OutlineCorrectDirection(outline, c.reverse));
    EXPECT_EQ(Bounds(At(outline, 0)), c.first);
    EXPECT_EQ(PathIsClockwise(At(outline, 0)), c.first_clockwise);
    EXPECT_EQ(PathIsClockwise(At(outline, 1)), c.second_clockwise);
    if (!c.reverse) {
      EXPECT_EQ(Start(At(outline, 0)), (FixedPoint{U(100), 0}));
      EXPECT_EQ(Start(At(outline, 1)), (FixedPoint{U(70), U(30)}));
      EXPECT_FALSE(OutlineCorrectDirection(outline, false));  // nothing left to do
    }
    EXPECT_TRUE(OutlineCorrectDirection(outline, true) || c.reverse);
  }
}

// Start points move in nested composites too; components and open contours keep theirs.
TEST(OutlineDirection, StartsMoveInsideNestedCompositesOnly) {
  Owned outline(NewCompPath());
  const ObjRef nested = Outline({Box(0, 0, 10, 10)});
  const ObjRef open = NewCubic();
  PathMoveto(open, 0, 0);
  PathLineto(open, U(50), 0);
  PathLineto(open, U(60), U(10));
  MListInsLast(CompPathList(outline), nested);
  MListInsLast(CompPathList(outline), open);
  MListInsLast(CompPathList(outline), NewCharComp(kNullObject, IdentityXform, 65));
  EXPECT_TRUE(OutlineStartAtExtremes(outline, kExtremeRight));
  EXPECT_EQ(Start(At(nested, 0)), (FixedPoint{U(10), 0}));
  EXPECT_EQ(Start(open), (FixedPoint{0, 0}));
  EXPECT_FALSE(OutlineStartAtExtremes(outline, kExtremeRight));
  EXPECT_TRUE(OutlineStartAtExtremes(outline, kExtremeTop));
  EXPECT_EQ(Start(At(nested, 0)), (FixedPoint{U(10), U(10)}));
}

// On a character: the path is corrected in place and stays the character's; the menu key
// (bit 1 of the modifiers) asks for the reversed form even when nothing else changes.
TEST(OutlineDirection, CharacterIsCorrectedInPlace) {
  EngineReset reset;
  Owned character(NewTagDict());
  const ObjRef outline = Outline({Box(0, 0, 100, 100)});
  Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(0), outline);
  EXPECT_TRUE(CharCorrectDirection(character, nullptr));
  ASSERT_EQ(TagDictGetTyped(character, kTagPath, kTagObject, nullptr), outline);
  EXPECT_EQ(PathIsClockwise(At(outline, 0)), 1);
  const uint16_t other_key = 0x0001, menu_key = kCorrectDirectionReverseKey;
  EXPECT_FALSE(CharCorrectDirection(character, &other_key));
  EXPECT_TRUE(CharCorrectDirection(character, &menu_key));
  EXPECT_EQ(PathIsClockwise(At(outline, 0)), 0);
  Owned empty(NewTagDict());
  EXPECT_FALSE(CharCorrectDirection(empty, &menu_key));
}

// Components are looked up in the font the character names: one of a character the font
// holds stays, one of a character it lacks (or of no font) is taken out, whether the outline
// holds contours besides or not; an outline of contours alone is left as it is.
TEST(CharPathOps, StructureCheckKeepsComponentsOfCharactersTheFontHolds) {
  Owned font(NewTagDict());
  const ObjRef chars = NewDict(kClassLODict, 0);
  Send(font, kMsgTagDictPutObj, int32_t(kTagChars), int32_t(kTagHandOver), chars);
  const ObjRef base = NewTagDict();
  Send(base, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), Outline({Box(0, 0, 10, 10)}));
  Send(chars, kMsgLODictPut, 65, base);
  struct Case {
    const char* what;
    std::vector<int32_t> components;  // character numbers; -1 for a contour
    bool has_components;
    int32_t members_after;
  };
  const Case cases[] = {
      {"nothing", {}, false, 0},
      {"contours alone", {-1, -1}, false, 2},
      {"a held character", {65}, true, 1},
      {"a missing character", {66}, true, 0},
      {"contours and both", {-1, 66, 65, -1}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned character(NewTagDict());
    Send(character, kMsgTagDictPutObj, int32_t(kTagFont), int32_t(kTagBackReference), font.obj);
    const ObjRef outline = NewCompPath();
    Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), outline);
    for (const int32_t n : c.components)
      MListInsLast(CompPathList(outline), n < 0 ? Box(0, 0, 5, 5) : NewCharComp(kNullObject, IdentityXform, n));
    EXPECT_EQ(OutlineHasComponents(outline), c.has_components);
    EXPECT_EQ(FailureCode([&] { CharRunPathOp(character); }), 0);
    EXPECT_EQ(MListSize(CompPathList(outline)), c.members_after);
    for (int32_t i = 0; i < MListSize(CompPathList(outline)); ++i) {
      const ObjRef member = At(outline, i);
      if (IsKindOf(member, kClassCharCompPath)) {
        EXPECT_EQ(CharCompChar(member), base);
      }
    }
  }
  // Without a font no component finds its character.
  const ObjRef loose = Outline({NewCharComp(kNullObject, IdentityXform, 65)});
  OutlineCheckStructure(loose, kNullObject);
  EXPECT_EQ(MListSize(CompPathList(loose)), 0);
  SendFree(loose);
}

// A font holding the given characters (number, outline; a null outline leaves the character
// without a path).
ObjRef FontOf(const std::vector<std::pair<int32_t, ObjRef>>& characters) {
  const ObjRef font = NewTagDict();
  const ObjRef chars = NewDict(kClassLODict, 0);
  Send(font, kMsgTagDictPutObj, int32_t(kTagChars), int32_t(kTagHandOver), chars);
  for (const auto& [number, outline] : characters) {
    const ObjRef ch = NewTagDict();
    if (outline != kNullObject) Send(ch, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), outline);
    Send(chars, kMsgLODictPut, number, ch);
  }
  return font;
}

ObjRef CharactersOf(ObjRef font) { return static_cast<ObjRef>(TagDictGetTyped(font, kTagChars, kTagObject, nullptr)); }

// One finder answers, member after member, what each member answers to the path-list
// message, whether the run stays with one font, moves between fonts and comes back, or meets
// components whose character cannot be found.
TEST(CharPathOps, ComponentListFinderAnswersAsThePathListMessage) {
  const ObjRef a_outline = Outline({Box(0, 0, 10, 10)});
  const ObjRef b_outline = Outline({Box(0, 0, 20, 20)});
  Owned first(FontOf({{65, a_outline}, {66, kNullObject}, {67, Box(0, 0, 5, 5)}}));
  Owned second(FontOf({{65, b_outline}}));
  Owned bare(NewTagDict());  // a font without a character dictionary
  const ObjRef gone = NewTagDict();
  SendFree(gone);  // a font handle no longer live
  struct Case {
    const char* what;
    ObjRef font;
    int32_t number;
  };
  const Case cases[] = {
      {"first font, held", first.obj, 65},
      {"first font, missing", first.obj, 70},
      {"second font, same number", second.obj, 65},
      {"back to the first", first.obj, 65},
      {"character without a path", first.obj, 66},
      {"character whose path is a contour", first.obj, 67},
      {"no font", kNullObject, 65},
      {"font without characters", bare.obj, 65},
      {"freed font", gone, 65},
      {"second font again", second.obj, 65},
  };
  Owned nested(Outline({Box(0, 0, 1, 1)}));
  ComponentListFinder finder;
  EXPECT_EQ(finder.PathList(nested), CompPathList(nested));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned comp(NewCharComp(c.font, IdentityXform, c.number));
    EXPECT_EQ(finder.PathList(comp), static_cast<ObjRef>(Send(comp, kMsgGetPathList)));
  }
  Owned held(NewCharComp(second.obj, IdentityXform, 65));
  EXPECT_EQ(ComponentListFinder().PathList(held), CompPathList(b_outline));
}

// Components inside one check may name different fonts: each is looked up in its own. The
// outline's component reaches a character of the first font whose outline holds a component
// of the second font (kept: that font holds it) and one of the first (dropped: it does not);
// a component of the second font that leads back to the outline is a cycle.
TEST(CharPathOps, StructureCheckLooksUpEachComponentInItsOwnFont) {
  const ObjRef accent = Outline({Box(0, 0, 5, 5)});
  Owned second(FontOf({{80, accent}}));
  Owned first(FontOf({}));
  const ObjRef base = Outline({Box(0, 0, 10, 10), NewCharComp(second.obj, IdentityXform, 80),
                               NewCharComp(first.obj, IdentityXform, 80)});
  const ObjRef base_character = NewTagDict();
  Send(base_character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), base);
  Send(CharactersOf(first), kMsgLODictPut, 65, base_character);
  {
    Owned outline(Outline({NewCharComp(kNullObject, IdentityXform, 65)}));
    EXPECT_EQ(FailureCode([&] { OutlineCheckStructure(outline, first.obj); }), 0);
    EXPECT_EQ(MListSize(CompPathList(outline)), 1);
    ASSERT_EQ(MListSize(CompPathList(base)), 2);
    EXPECT_EQ(CharCompFont(At(base, 1)), second.obj);
  }
  // Character 81 of the second font is the checked outline itself (the font owns it).
  const ObjRef outline = Outline({NewCharComp(kNullObject, IdentityXform, 65)});
  const ObjRef loop = NewTagDict();
  Send(loop, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), outline);
  Send(CharactersOf(second), kMsgLODictPut, 81, loop);
  MListInsLast(CompPathList(accent), NewCharComp(second.obj, IdentityXform, 81));
  EXPECT_EQ(FailureCode([&] { OutlineCheckStructure(outline, first.obj); }), kErrRecursiveComponent);
  EXPECT_EQ(MListSize(CompPathList(accent)), 2);
}

// The character passes: a component cycle raises 11202 from both; the clean-up types the
// points of the character's path.
TEST(CharPathOps, StructureCheckAndCleanUpOfTheCharactersPath) {
  Owned character(NewTagDict());
  const ObjRef outline = NewCompPath();
  Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(0), outline);
  const ObjRef inner = NewCompPath();
  MListInsLast(CompPathList(outline), inner);
  MListInsLast(CompPathList(inner), outline);
  EXPECT_EQ(FailureCode([&] { CharRunPathOp(character); }), kErrRecursiveComponent);
  EXPECT_EQ(FailureCode([&] { CharRunPathOpResult(character); }), kErrRecursiveComponent);
  MListDelItem(CompPathList(inner), outline);
  MListInsLast(CompPathList(inner), Box(0, 0, 10, 10));
  EXPECT_EQ(FailureCode([&] { CharRunPathOp(character); }), 0);
  EXPECT_FALSE(CharRunPathOpResult(character));
  PathTriple t;
  PathGetTriple(At(inner, 0), 0, t);
  EXPECT_NE(t.on.flags & kPointTypeBits, 0);
}

}  // namespace outline_direction_test
