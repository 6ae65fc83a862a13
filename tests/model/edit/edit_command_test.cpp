#include "model/edit/edit_command.h"

#include <gtest/gtest.h>

#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/characters.h"
#include "model/edit/element_query.h"
#include "model/edit/element_refs.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mlist.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

class EditCommandTest : public GlyphEditTest {
 protected:
  // The command of a move by (dx, dy), performed.
  ObjRef Move(int32_t kind, uint32_t code, double dx, double dy, Fixed join = kNoJoining, int16_t number = 1016) {
    XformRecord t{};
    XformSetTranslate(t, U(dx), U(dy));
    EditRequest r;
    r.character = glyph.character;
    r.kind = kind;
    r.code = code;
    r.transform = &t;
    r.join_tolerance = join;
    r.target = manager;
    r.number = number;
    const ObjRef command = CharEditPoints(r);
    if (command != kNullObject) Send(command, kMsgDoIt);
    return command;
  }
};

TEST_F(EditCommandTest, SelectedPointsMoveWithTheirHandlesAndUndoRestoresThem) {
  Select(glyph.character, {0, 5});
  const PathTriple before5 = Triple(glyph.character, 5);
  const FixedPoint before1 = OnCurve(glyph.character, 1);
  const ObjRef command = Move(kElementSelection, 0, 10, 5);
  EXPECT_EQ(app::undo::CmdGetNumber(command), 1016);
  EXPECT_EQ(OnCurve(glyph.character, 0).x, U(110));
  EXPECT_EQ(OnCurve(glyph.character, 0).y, U(105));
  const PathTriple after5 = Triple(glyph.character, 5);
  EXPECT_EQ(after5.out.x, before5.out.x + U(10));
  EXPECT_EQ(after5.out.y, before5.out.y + U(5));
  EXPECT_EQ(OnCurve(glyph.character, 1).x, before1.x);
  EXPECT_GT(NoticeCount(), 0);
  Send(command, kMsgUndoIt);
  EXPECT_EQ(OnCurve(glyph.character, 0).x, U(100));
  EXPECT_EQ(Triple(glyph.character, 5), before5);
  Send(command, kMsgFree);
}

TEST_F(EditCommandTest, WidthNeverGoesBelowZeroAndAnUnmovedWidthRecordsOnlyANotice) {
  struct Case {
    double dx, width;
    int entries;
  };
  for (const Case& c : {Case{-900, 0, 2}, Case{100, 900, 2}, Case{0, 800, 1}}) {
    SCOPED_TRACE(c.dx);
    PutReal(glyph.character, kTagWidth, 0, U(800));
    const ObjRef command = Move(ElementKind(kTagWidth), 0, c.dx, 0, 0, 575);
    EXPECT_EQ(TagReal(glyph.character, kTagWidth), U(c.width));
    EXPECT_EQ(app::undo::DictCommandCount(command), c.entries);
    Send(command, kMsgFree);
  }
}

// Whether the selection or the whole outline is moved, with or without a component, the hints
// follow only when every point is selected.
TEST_F(EditCommandTest, HintsFollowOnlyADragOfEveryPoint) {
  // A path stands in for the hints: it answers Transform as a hint set does.
  PutObject(glyph.character, kTagHints, kTagHandOver, Square(0, 0, 10, 10));
  struct Case {
    const char* what;
    int32_t kind;
    bool contours_alone;
  };
  for (const Case& c :
       {Case{"selection", kElementSelection, false}, Case{"whole outline", kElementAll, false},
        Case{"whole outline of contours", kElementAll, true}}) {
    if (c.contours_alone) {
      // Cleaned up, the contours are stored as whole triples.
      MListDelIndex(CompPathList(Outline(glyph.character)), 2);
      CharCleanupPaths(Outline(glyph.character), kNullObject);
    }
    for (bool all : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << ", every point selected " << all);
      const ObjRef hints = TagObject(glyph.character, kTagHints);
      PathTriple before{};
      PathGetTriple(hints, 0, before);
      if (all) {
        Select(glyph.character, {0, 1, 2, 3, 4, 5, 6, 7});
      } else {
        PathTriple t = Triple(glyph.character, 7);
        t.on.flags &= ~kPointSelected;
        PathSetTriple(Outline(glyph.character), 7, t);
      }
      const ObjRef command = Move(c.kind, 0, 20, 0);
      PathTriple after{};
      PathGetTriple(TagObject(glyph.character, kTagHints), 0, after);
      EXPECT_EQ(after.on.x, before.on.x + (all ? U(20) : 0));
      Send(command, kMsgFree);
    }
  }
}

TEST_F(EditCommandTest, VerticalMetricsLinesStopAtEachOther) {
  // Top = ascent + vertOrigin = 800, bottom = vertOrigin - vertWidth - descent = -1200.
  struct Case {
    uint16_t tag;
    double dy, top, bottom;
  };
  for (const Case& c : {Case{kTagVertOrigin, -3000, -1200, -1200}, Case{kTagVertOrigin, 100, 900, -1200},
                        Case{kTagVertWidth, 3000, 800, 800}, Case{kTagVertWidth, -100, 800, -1300}}) {
    SCOPED_TRACE(c.tag * 10000 + c.dy);
    PutReal(glyph.character, kTagVertOrigin, 0, 0);
    PutReal(glyph.character, kTagVertWidth, 0, U(1000));
    const ObjRef command = Move(ElementKind(c.tag), 0, 0, c.dy, 0, 577);
    EXPECT_EQ(CharVertTop(glyph.character), U(c.top));
    EXPECT_EQ(CharVertBottom(glyph.character), U(c.bottom));
    Send(command, kMsgFree);
  }
}

TEST_F(EditCommandTest, ADraggedComponentCornerScalesAboutTheOppositeCorner) {
  const uint32_t code = kCodeItemIndex | 2 | (2u << 16);  // corner 2 of the component at 2
  ElementGeometry before;
  ASSERT_TRUE(CharPointQuery(glyph.character, ElementKind(kTagPath), code, before));
  const ObjRef command = Move(ElementKind(kTagPath), code, 100, 50);
  ElementGeometry after;
  ASSERT_TRUE(CharPointQuery(glyph.character, ElementKind(kTagPath), code, after));
  EXPECT_EQ(after.anchor.x, before.anchor.x + U(100));
  EXPECT_EQ(after.anchor.y, before.anchor.y + U(50));
  EXPECT_EQ(after.point.x, before.point.x);
  EXPECT_EQ(after.point.y, before.point.y);
  Send(command, kMsgFree);
}

TEST_F(EditCommandTest, AWholeOutlineCodeMovesEveryPoint) {
  const ObjRef command = Move(ElementKind(kTagPath), kCodeWholeOutline, -100, 0);
  EXPECT_EQ(OnCurve(glyph.character, 0).x, 0);
  EXPECT_EQ(OnCurve(glyph.character, 7).x, U(300));
  Send(command, kMsgFree);
}

TEST_F(EditCommandTest, ADragThatBringsAnOpenEndNearAnotherJoinsThem) {
  const ObjRef list = CompPathList(Outline(glyph.character));
  while (MListSize(list) > 0) MListDelItem(list, MListAt(list, 0));
  for (double x : {0.0, 100.0}) {
    const ObjRef line = ObjectNew(kClassCubicPath);
    PathMoveto(line, U(x), 0);
    PathLineto(line, U(x + 95), 0);
    PathCleanup(line);  // an open path's last point is stored on clean-up
    MListInsLast(list, line);
  }
  Select(glyph.character, {2});  // (100, 0), the start of the second line: 1 unit from (95, 0) after the drag
  const ObjRef command = Move(kElementSelection, 0, -4, 0, U(2));
  EXPECT_EQ(MListSize(CompPathList(Outline(glyph.character))), 1);
  EXPECT_EQ(PathCountTriples(Outline(glyph.character)), 3);
  Send(command, kMsgUndoIt);
  EXPECT_EQ(MListSize(CompPathList(Outline(glyph.character))), 2);
  Send(command, kMsgFree);
}

}  // namespace

