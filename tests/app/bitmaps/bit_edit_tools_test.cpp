// The bit-editing tools driven through their messages as the bitmap view sends them, on a
// bitmap character of a 12-pixel strike (ascent 9, descent 3): each drag is one undoable
// command of its own name that undo takes back, a drag that changes nothing records nothing,
// and a floating paste is merged into the bits by the drag that takes it.
#include "app/bitmaps/bit_edit_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_clipboard.h"
#include "app/bitmaps/bitmap_line_tool.h"
#include "app/bitmaps/marquee_tool.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/canvas.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/services/clipboard.h"
#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps::testing {
namespace {

// Each test gets its own application object, document manager, strike and character. The tool
// messages carry only a point and the manager, so the tools find the character through the
// kBMCharSelection fact stored at the end of SetUp.
class BitEditToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The only preference given a value is the undo depth, 8 steps; every other number reads as 0.
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 8 : 0; }, nullptr, nullptr});
    graphics::GInit(32);
    graphics::GInitGraphics();
    canvas_ = std::make_shared<graphics::ImageCanvas>(200, 200);
    graphics::GSetCanvas(canvas_);
    SetScale(20);
    InstallToolMethods();
    InstallBitEditToolMethods();
    app::facts::InstallApplicationFactMethods();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    app_ = Instantiate(kClassZeruApp, 0);
    SetHandleSize(app_, app::facts::kZeruAppSize);
    // Clears the enlarged application object but skips its first two bytes, which Instantiate has
    // already filled.
    std::memset(HandleData(app_) + 2, 0, app::facts::kZeruAppSize - 2);
    app::facts::AttachApplicationBlackBoards(app_);
    app::facts::SetFactApplication(app_);
    SetApplicationObject(app_);
    manager_ = NewQlmDocMan(kClassQlmDocMan, kNullObject);
    // The manager's font blackboard goes on the application's stack, so TearDown has to pop it
    // before it frees the manager.
    app::facts::AAPushBB(app_, DMAttachFontBB(manager_));
    // The lambda captures the fixture, so a test changes the held keys by setting modifiers_.
    // TearDown must clear this source, or it would go on pointing at a destroyed fixture.
    SetToolModifierSource([this] { return modifiers_; });

    // These three numbers fix the area the tools may ink: ascent 9 and descent 3 give rows -3 to
    // 8, and the em of 12 gives columns -96 to 95. The coordinates in the tests below are chosen
    // around those edges.
    strike_ = NewTagDict();
    PutLong(strike_, kTagEm, 0, 12);
    PutLong(strike_, kTagMaxAscent, 0, 9);
    PutLong(strike_, kTagMaxDescent, 0, 3);
    character_ = NewTagDict();
    PutObject(character_, kTagFont, 0, strike_);
    app::facts::AAStoreFact(app_, app::facts::FactName(app::facts::Fact::kBMCharSelection), character_);
  }
  // Takes things down roughly in reverse: tools go while the manager still exists, the manager
  // goes once its blackboard is popped, and the dictionaries go after the application that held
  // the character as a fact. The resets at the end clear state shared by the whole process, which
  // would otherwise leak into the next test.
  void TearDown() override {
    for (ObjRef tool : tools_) SendFree(tool);
    ui::framework::ResetClipboards();
    SetToolModifierSource(nullptr);
    app::facts::AAPopBB(app_);
    SendFree(manager_);
    SetApplicationObject(kNullObject);
    app::facts::SetFactApplication(kNullObject);
    app::facts::DetachApplicationBlackBoards(app_);
    DisposeHandle(app_);
    Release(character_);
    Release(strike_);
    ResetDocManagerState();
    app::facts::ResetFactNames();
    app::facts::ResetRequestPools();
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    graphics::GShutdown();
    SetPreferenceStore({});
  }

  // Sets how many canvas pixels one glyph pixel covers. The Eraser picks its brush size from this
  // matrix, so the scale affects results and not just the display.
  static void SetScale(double pixels_per_unit) {
    XformRecord m{};
    XformSetScale(m, F(pixels_per_unit), F(pixels_per_unit));
    graphics::GSetMatrix(m);
  }

  // The character's bits: a QKBitmap over the bounds with the pixels inked.
  static ObjRef Selectable(const Pixels& pixels, GlyphRect bounds) {
    // The bounds are inclusive pixel indices, so a box from 0 to 5 holds six pixels each way.
    // LoadPixels yields a working copy, and the ink reaches the object only through StorePixels.
    const ObjRef qk = NewBitmapObject(kClassQKBitmap, &bounds);
    MonoBitmap p = LoadPixels(qk);
    for (auto [x, y] : pixels) p.Pixel(F(x), F(y), 1);
    StorePixels(qk, p);
    return qk;
  }
  void GiveBits(const Pixels& pixels, GlyphRect bounds) {
    // kTagHandOver passes the new bitmap to the dictionary, which is why nothing here releases it.
    PutObject(character_, kTagBits, kTagHandOver, Selectable(pixels, bounds));
  }
  void GivePaste(const Pixels& pixels, GlyphRect bounds) {
    PutObject(character_, kTagPasteBits, kTagHandOver, Selectable(pixels, bounds));
  }
  ObjRef Bits() const { return TagObject(character_, kTagBits); }
  Pixels BitsInked() const { return Inked(LoadPixels(Bits())); }
  GlyphRect BitsBox() const { return BitmapBBox(Bits(), false, true); }
  GlyphRect Selection() const { return SelectedRect(Bits()); }
  // Unlike Bits, this may be asked when the tag is absent; it then gives kNullObject, which the
  // tests read as "nothing is floating".
  ObjRef Paste() const { return TagObjectIfKnown(character_, kTagPasteBits); }

  ObjRef Tool(ClassId cls) {
    // Tools are remembered so that TearDown can free them; a test must not free one itself.
    tools_.push_back(NewTool(cls, kNullObject));
    return tools_.back();
  }
  // A press at the first point, moves through the others, a release at the last; points in
  // glyph units (a pixel's centre is its corner plus one half).
  void Drag(ObjRef tool, std::initializer_list<std::pair<double, double>> points) {
    // A list with a single point makes a click: begin and end with no move between. The end
    // message carries no point, so the tool has to finish at the last position it was told of.
    auto it = points.begin();
    Send(tool, kMsgToolBegin, F(it->first), F(it->second), manager_, 1);
    for (++it; it != points.end(); ++it) Send(tool, kMsgToolMoved, F(it->first), F(it->second), manager_);
    Send(tool, kMsgToolEnd, manager_);
  }
  // Gives 0 when there is nothing to undo, so comparing with 0 checks that a drag recorded no
  // command.
  int16_t UndoNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command == kNullObject ? 0 : app::undo::CmdGetNumber(command);
  }

  std::shared_ptr<graphics::ImageCanvas> canvas_;
  ObjRef app_ = kNullObject, manager_ = kNullObject, strike_ = kNullObject, character_ = kNullObject;
  std::vector<ObjRef> tools_;
  uint32_t modifiers_ = 0;
};

// Inclusive on all sides: columns and rows 0 to 5, thus 6 × 6 pixels.
constexpr GlyphRect kBox{0, 0, F(5), F(5)};

TEST(BitEditGeometry, PixelsCornersAndBoxesPushedBackToTheLimits) {
  EXPECT_EQ(PixelUnder({F(2.9), F(3.1)}), (FixedPoint{F(2), F(3)}));
  // The negative case tells rounding down from cutting off the fraction: -0.2 lies in pixel -1,
  // not in pixel 0.
  EXPECT_EQ(PixelUnder({F(-0.2), F(0.4)}), (FixedPoint{F(-1), F(0)}));
  // Corners go to the nearest whole number instead of down, so 2.6 becomes 3 while 2.4 becomes 2.
  EXPECT_EQ(CornerAt({F(2.4), F(2.6)}), (FixedPoint{F(2), F(3)}));
  const GlyphRect limits{F(-10), F(-3), F(10), F(9)};
  struct Case {
    double dx, dy;
    GlyphRect want;
  };
  // A box pushed too far stops just outside the limits, touching them. Moved by 100, the 2 × 2 box
  // ends with its left edge on the right limit, 10; moved by -100 both ways, its right and top
  // edges end on -10 and -3.
  for (const Case& c : {Case{2, 1, {F(2), F(1), F(4), F(3)}}, Case{100, 0, {F(10), F(0), F(12), F(2)}},
                        Case{-100, -100, {F(-12), F(-5), F(-10), F(-3)}}}) {
    EXPECT_EQ(MoveBoxWithin({0, 0, F(2), F(2)}, F(c.dx), F(c.dy), limits), c.want) << c.dx << "," << c.dy;
  }
  const ObjRef strike = NewTagDict();
  PutLong(strike, kTagEm, 0, 12);
  PutLong(strike, kTagMaxAscent, 0, 9);
  PutLong(strike, kTagMaxDescent, 0, 3);
  // The em of 12 gives 96 columns on either side of the origin, -96 to 95. The rows run from minus
  // the descent, -3, to one below the ascent, 9 - 1 = 8, because the limits name the last pixel
  // and not the edge beyond it.
  EXPECT_EQ(StrikeEdgeLimits(strike), (GlyphRect{F(-96), F(-3), F(95), F(8)}));
  Release(strike);
}

TEST_F(BitEditToolsTest, PencilInksFromAClearPixelAndClearsFromAnInkedOneInOneUndoableStep) {
  struct Case {
    Pixels before;
    Pixels after;
  };
  // The pixel under the press decides for the whole drag: clear means ink, inked means clear. The
  // points name columns 1, 2 and 4 only, so column 3 shows that the tool fills the gap between two
  // moves. Pixel (1, 4) lies off the path and must stay.
  const Case cases[] = {
      {{}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 4}}, {{1, 4}}},
  };
  for (const Case& c : cases) {
    GiveBits(c.before, kBox);
    Drag(Tool(kClassPencilTool), {{1.5, 1.5}, {2.5, 1.5}, {4.5, 1.6}});
    EXPECT_EQ(BitsInked(), c.after);
    EXPECT_EQ(UndoNumber(), kPencilCommand);
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(BitsInked(), c.before);
  }
}

TEST_F(BitEditToolsTest, PencilOutsideTheEdgeLimitsRecordsNothingUnlessItMergedAPaste) {
  GiveBits({{1, 1}}, kBox);
  // Rows 20 and 30 are above the top row 8, so the stroke touches no pixel and leaves no command.
  Drag(Tool(kClassPencilTool), {{1.5, 20.5}, {3.5, 30.5}});
  EXPECT_EQ(UndoNumber(), 0);
  EXPECT_EQ(BitsInked(), (Pixels{{1, 1}}));

  GivePaste({{3, 3}, {20, 20}}, GlyphRect{F(3), F(3), F(20), F(20)});
  // The same stroke again inks nothing, but the press merges the floating paste, and that change
  // alone must be undoable. Pixel (20, 20) is lost because row 20 is over the limit.
  Drag(Tool(kClassPencilTool), {{1.5, 20.5}, {3.5, 30.5}});
  EXPECT_EQ(UndoNumber(), kPencilCommand);
  EXPECT_EQ(BitsInked(), (Pixels{{1, 1}, {3, 3}}));  // only the part inside the limits
  EXPECT_FALSE(TagKnown(character_, kTagPasteBits));
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_TRUE(TagKnown(character_, kTagPasteBits));
  EXPECT_EQ(BitsInked(), (Pixels{{1, 1}}));
}

TEST_F(BitEditToolsTest, ShiftConstrainsThePencilToTheAxisThroughTheStart) {
  GiveBits({}, kBox);
  modifiers_ = kToolShift;
  // Without Shift the release at (4.5, 2.4) would be in row 2. The drag goes 3 across and only 0.9
  // up, so the horizontal axis wins and the run stays in row 1.
  Drag(Tool(kClassPencilTool), {{1.5, 1.5}, {4.5, 2.4}});
  EXPECT_EQ(BitsInked(), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(BitEditToolsTest, EraserBrushFollowsTheViewScale) {
  struct Case {
    double scale;
    Pixels left;
  };
  Pixels full;
  for (int x = 0; x <= 5; ++x)
    for (int y = 0; y <= 5; ++y) full.insert({x, y});
  for (const Case& c : {Case{20, {}}, Case{8, {}}}) {
    SetScale(c.scale);
    GiveBits(full, kBox);
    Drag(Tool(kClassEraserTool), {{2.2, 2.2}});
    Pixels want = full;
    // At 20 canvas pixels per glyph pixel the brush is one pixel; at 8 it is 2 × 2, reaching right
    // and up from the pixel under the pointer, so (2, 2) to (3, 3) are cleared.
    const int size = c.scale > 16 ? 1 : 2;
    for (int x = 2; x < 2 + size; ++x)
      for (int y = 2; y < 2 + size; ++y) want.erase({x, y});
    EXPECT_EQ(BitsInked(), want) << c.scale;
    EXPECT_EQ(UndoNumber(), kEraserCommand);
  }
}

TEST_F(BitEditToolsTest, EraserDragClearsTheStrokeAndDoubleClickEmptiesTheCharacter) {
  SetScale(20);
  // Each segment of the stroke ends before the corner it reaches; the next one starts there.
  GiveBits({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 4}}, kBox);
  Drag(Tool(kClassEraserTool), {{1.2, 2.2}, {3.2, 2.2}, {4.2, 2.2}});
  // The stroke passes corners 1, 3 and 4: the first segment clears columns 1 and 2, the second
  // column 3, and column 4 keeps its ink. Pixel (2, 4) is in another row.
  EXPECT_EQ(BitsInked(), (Pixels{{0, 2}, {4, 2}, {5, 2}, {2, 4}}));
  EXPECT_EQ(UndoNumber(), kEraserCommand);

  const ObjRef eraser = Tool(kClassEraserTool);
  // This message stands for the double click; it needs no press or point and clears all the ink as
  // one command.
  Send(eraser, kMsgToolEditParms, manager_);
  EXPECT_EQ(BitsInked(), Pixels{});
  EXPECT_EQ(UndoNumber(), kEraserCommand);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 2}, {4, 2}, {5, 2}, {2, 4}}));
  // The second undo takes back the earlier stroke, which leaves the stack empty and shows that the
  // two erasures were separate commands.
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(UndoNumber(), 0);

  // With no ink to remove, emptying the character must not leave an undo step that does nothing.
  GiveBits({}, kEmptyBounds);
  Send(eraser, kMsgToolEditParms, manager_);
  EXPECT_EQ(UndoNumber(), 0);
}

TEST_F(BitEditToolsTest, TransposeMovesOnlyTheBoundsAndStopsAtTheLimits) {
  GiveBits({{0, 0}, {1, 1}}, GlyphRect{0, 0, F(1), F(1)});
  // Kept only to compare identity: a plain move must keep this object, and a cut must replace it.
  const ObjRef before = Bits();
  Drag(Tool(kClassTransposeTool), {{0.5, 0.5}, {2.5, 1.5}, {3.5, 2.5}});
  EXPECT_EQ(Bits(), before);  // the same bitmap, moved
  // The drag runs from (0.5, 0.5) to (3.5, 2.5), an offset of (3, 2), which takes (0, 0) to (3, 2)
  // and (1, 1) to (4, 3).
  EXPECT_EQ(BitsInked(), (Pixels{{3, 2}, {4, 3}}));
  EXPECT_EQ(UndoNumber(), kMoveCommand);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {1, 1}}));

  // Over the right edge the columns beyond it are cut off into new bits; pushed far beyond
  // the limits the bitmap stops just outside them, touching them, and so is cut away whole.
  struct Case {
    double x, y;
    Pixels after;
  };
  // An offset of 95 puts (0, 0) on the last column, 95, and (1, 1) on column 96, which is cut off.
  for (const Case& c : {Case{95.5, 0.5, {{95, 0}}}, Case{500.5, 500.5, {}}}) {
    Drag(Tool(kClassTransposeTool), {{0.5, 0.5}, {c.x, c.y}});
    EXPECT_EQ(BitsInked(), c.after) << c.x;
    EXPECT_NE(Bits(), before);
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(Bits(), before);
    EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {1, 1}}));
    EXPECT_EQ(BitsBox(), (GlyphRect{0, 0, F(1), F(1)}));
  }
}

TEST_F(BitEditToolsTest, MarqueeSelectsThePixelsBetweenTheCornersWithoutAnUndoStep) {
  struct Case {
    double x0, y0, x1, y1;
    GlyphRect want;
  };
  GiveBits({{1, 1}}, kBox);
  // Each end goes to the nearest corner, and the selection names the pixels between: corners 2 and
  // 5 give columns 2 to 4. In the last case the drag runs leftwards, so the ends are swapped;
  // corner 6 gives column 5 as the right side and -200 is held at -96.
  for (const Case& c : {Case{2.2, 2.8, 4.9, 7.1, {F(2), F(3), F(4), F(6)}},  // corners (2, 3) and (5, 7)
                        Case{2, 3, 2, 3, kEmptyBounds},                       // a click
                        Case{2, 3, 6, 3, kEmptyBounds},                       // only across
                        Case{6, 3, -200, 5, {F(-96), F(3), F(5), F(4)}}}) {  // cut to the limits
    // Starts from an old selection so that an empty result proves it was dropped. Each press lies
    // outside it, since a press inside would drag the selected pixels instead.
    SetSelectedRect(Bits(), {F(0), F(0), F(1), F(1)});
    Drag(Tool(kClassMarqueeTool), {{c.x0, c.y0}, {c.x1, c.y1}});
    EXPECT_EQ(Selection(), c.want) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
  EXPECT_EQ(UndoNumber(), 0);
}

TEST_F(BitEditToolsTest, MarqueeDragsTheSelectionOffAsAFloatingPasteAndAltLeavesACopy) {
  for (const bool copy : {false, true}) {
    GiveBits({{1, 1}, {2, 1}, {4, 4}}, kBox);
    SetSelectedRect(Bits(), {F(1), F(1), F(2), F(1)});
    modifiers_ = copy ? kToolAlt : 0;
    // The corners go from (1, 1) to (4, 3), an offset of (3, 2), so the selected pair lands on (4,
    // 3) and (5, 3). It stays floating there and is not yet part of the bits.
    Drag(Tool(kClassMarqueeTool), {{1.4, 1.4}, {3, 2}, {4.4, 3.4}});
    EXPECT_EQ(UndoNumber(), kMoveCommand);
    EXPECT_EQ(BitsInked(), copy ? (Pixels{{1, 1}, {2, 1}, {4, 4}}) : (Pixels{{4, 4}})) << copy;
    ASSERT_NE(Paste(), kNullObject);
    EXPECT_EQ(Inked(LoadPixels(Paste())), (Pixels{{4, 3}, {5, 3}})) << copy;
    EXPECT_TRUE(Selection().IsEmpty());
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(BitsInked(), (Pixels{{1, 1}, {2, 1}, {4, 4}}));
    EXPECT_EQ(Paste(), kNullObject);
    // The selection belongs to the undone state too, so the user can repeat the drag at once.
    EXPECT_EQ(Selection(), (GlyphRect{F(1), F(1), F(2), F(1)}));
    modifiers_ = 0;
  }
}

TEST_F(BitEditToolsTest, MarqueeMovesAFloatingPasteAndANewSelectionMergesIt) {
  GiveBits({{0, 0}}, kBox);
  GivePaste({{2, 2}, {3, 3}}, GlyphRect{F(2), F(2), F(3), F(3)});
  Drag(Tool(kClassMarqueeTool), {{2.5, 2.5}, {4.5, 3.5}});
  EXPECT_EQ(UndoNumber(), kMoveCommand);
  EXPECT_EQ(BitmapBBox(Paste(), false, true), (GlyphRect{F(4), F(3), F(5), F(4)}));
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BitmapBBox(Paste(), false, true), (GlyphRect{F(2), F(2), F(3), F(3)}));
  // Moves the paste out again, so the merge below has to use its new place: (2, 2) and (3, 3)
  // arrive as (4, 3) and (5, 4).
  app::undo::DMCmdRedoIt(manager_);

  // A click away from the paste merges it into the bits and leaves no selection.
  Drag(Tool(kClassMarqueeTool), {{-5, -2}});
  EXPECT_EQ(UndoNumber(), kMarqueeCommand);
  EXPECT_EQ(Paste(), kNullObject);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {4, 3}, {5, 4}}));
  EXPECT_TRUE(Selection().IsEmpty());
  app::undo::DMCmdUndoIt(manager_);
  ASSERT_NE(Paste(), kNullObject);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}}));
}

TEST_F(BitEditToolsTest, LineDrawsOneRunInOneUndoableStep) {
  struct Case {
    const char* what;
    Pixels before;
    uint32_t modifiers;
    double x0, y0, x1, y1;
    Pixels after;
  };
  // The press pixel chooses between inking and clearing, as with the Pencil. With Alt the press is
  // the middle of the line: two pixels right of column 3 are matched by two to the left, giving
  // columns 1 to 5. The last run is cut at row 8, the top of the strike.
  const Case cases[] = {
      {"on a clear pixel", {{0, 0}}, 0, 1.5, 1.5, 4.5, 1.5, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"on an inked pixel", {{1, 1}, {2, 1}, {3, 1}, {0, 0}}, 0, 1.5, 1.5, 3.5, 1.5, {{0, 0}}},
      {"with Shift", {{0, 0}}, kToolShift, 1.5, 1.5, 4.5, 2.4, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"with Alt", {{0, 0}}, kToolAlt, 3.5, 3.5, 5.5, 3.5, {{0, 0}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"partly above the strike", {{0, 0}}, 0, 2.5, 6.5, 2.5, 40.5,
       {{0, 0}, {2, 6}, {2, 7}, {2, 8}}},
  };
  for (const Case& c : cases) {
    GiveBits(c.before, kBox);
    modifiers_ = c.modifiers;
    // The halfway point gives the tool a move before the final one, yet only the run from press to
    // release may be left in the bits.
    Drag(Tool(kClassBMLineTool), {{c.x0, c.y0}, {(c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2}, {c.x1, c.y1}});
    EXPECT_EQ(BitsInked(), c.after) << c.what;
    EXPECT_EQ(UndoNumber(), kLineCommand) << c.what;
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(BitsInked(), c.before) << c.what;
  }
}

TEST_F(BitEditToolsTest, LineOutsideTheStrikeRecordsNothingAndInsideItMergesThePaste) {
  GiveBits({{0, 0}}, kBox);
  GivePaste({{3, 3}}, GlyphRect{F(3), F(3), F(3), F(3)});
  // Here the Line differs from the Pencil: when its run misses the strike, it leaves the paste
  // floating and records nothing.
  Drag(Tool(kClassBMLineTool), {{1.5, 20.5}, {5.5, 30.5}});
  EXPECT_EQ(UndoNumber(), 0);
  EXPECT_NE(Paste(), kNullObject);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}}));

  Drag(Tool(kClassBMLineTool), {{1.5, 1.5}, {2.5, 1.5}});
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 3}}));
  EXPECT_EQ(Paste(), kNullObject);
  // One undo removes the line and lifts the paste off again, because both changes are in the same
  // command.
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}}));
  EXPECT_NE(Paste(), kNullObject);
}

TEST_F(BitEditToolsTest, CommittingAPasteIsOneStepAndSelectingWithoutOneIsNone) {
  GiveBits({{0, 0}, {2, 2}}, kBox);
  CommitPasteAndSelect(character_, manager_, true);
  // Without a paste, selecting everything takes the whole box of the bits, 0 to 5, although the
  // ink ends at 2.
  EXPECT_EQ(Selection(), (GlyphRect{0, 0, F(5), F(5)}));
  EXPECT_EQ(UndoNumber(), 0);

  for (const bool select_all : {false, true}) {
    GivePaste({{3, 3}, {200, 3}}, GlyphRect{F(3), F(3), F(200), F(3)});
    const GlyphRect changed = CommitPasteAndSelect(character_, manager_, select_all);
    // The changed area is the paste's box cut to the limits: its right side goes from 200 to 95,
    // even though no ink remains out there.
    EXPECT_EQ(changed, (GlyphRect{F(3), F(3), F(95), F(3)}));
    EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {2, 2}, {3, 3}}));  // inside the edge limits only
    EXPECT_EQ(Paste(), kNullObject);
    // After a merge the selection closes around the ink, (0, 0) to (3, 3), and not around the
    // earlier box up to 5.
    EXPECT_EQ(Selection(), select_all ? (GlyphRect{0, 0, F(3), F(3)}) : kEmptyBounds);
    EXPECT_EQ(UndoNumber(), kMarqueeCommand);
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_NE(Paste(), kNullObject);
    EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {2, 2}}));
    RemoveTag(character_, kTagPasteBits);
  }
}

TEST_F(BitEditToolsTest, ClearTakesThePasteOrTheSelectedPixelsInOneStep) {
  // The caller supplies the command number, and the undo step must carry exactly that number.
  constexpr int16_t kClear = 165;
  GiveBits({{0, 0}, {2, 2}, {3, 3}}, kBox);
  ClearBitmapSelection(character_, manager_, kClear);  // nothing selected, nothing floating
  EXPECT_EQ(UndoNumber(), 0);

  SetSelectedRect(Bits(), {F(2), F(2), F(3), F(3)});
  ClearBitmapSelection(character_, manager_, kClear);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}}));
  EXPECT_TRUE(Selection().IsEmpty());
  EXPECT_EQ(UndoNumber(), kClear);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {2, 2}, {3, 3}}));

  GivePaste({{4, 4}}, GlyphRect{F(4), F(4), F(4), F(4)});
  // A floating paste takes precedence: it is removed whole, and the bits are not touched although
  // pixels are selected again after the undo.
  ClearBitmapSelection(character_, manager_, kClear);
  EXPECT_EQ(Paste(), kNullObject);
  EXPECT_EQ(BitsInked(), (Pixels{{0, 0}, {2, 2}, {3, 3}}));  // the selection stays when a paste goes
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_NE(Paste(), kNullObject);
}

TEST_F(BitEditToolsTest, CopyTakesThePasteOrTheSelectedPixels) {
  const auto clipboard_pixels = [] {
    const ObjRef list = ui::framework::InternalClipboard();
    // An empty clipboard is reported as the pixel (-1, -1), which no copy in this test can
    // produce, so it can't be confused with a bitmap without ink.
    return MListSize(list) == 0 ? Pixels{{-1, -1}} : Inked(LoadPixels(MListAt(list, 0)));
  };
  GiveBits({{0, 0}, {2, 2}, {3, 3}}, kBox);
  CopyBitmapSelection(character_);  // nothing selected
  EXPECT_EQ(clipboard_pixels(), (Pixels{{-1, -1}}));
  SetSelectedRect(Bits(), {F(2), F(2), F(5), F(5)});
  CopyBitmapSelection(character_);
  EXPECT_EQ(clipboard_pixels(), (Pixels{{2, 2}, {3, 3}}));
  GivePaste({{7, 7}}, GlyphRect{F(7), F(7), F(7), F(7)});
  // The selection from before is still set, so getting only (7, 7) shows that the paste is
  // preferred.
  CopyBitmapSelection(character_);
  EXPECT_EQ(clipboard_pixels(), (Pixels{{7, 7}}));
  EXPECT_EQ(UndoNumber(), 0);
}

TEST_F(BitEditToolsTest, PasteFloatsTheClipboardBitmapStretchedIntoTheSelection) {
  const GlyphRect small{0, 0, F(1), F(1)};
  ui::framework::ExportToClipboard(ui::framework::kClipInternal,
                                   WithPixels({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, small));
  GiveBits({{0, 0}}, kBox);
  // With nothing selected the block keeps its own size and position.
  PasteBitmap(character_, manager_, 12, F(1000), kNullObject);
  ASSERT_NE(Paste(), kNullObject);
  EXPECT_EQ(Inked(LoadPixels(Paste())), (Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(UndoNumber(), kPasteCommand);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Paste(), kNullObject);

  // A 4 × 4 selection: the 2 × 2 block is stretched to fill it and the selection goes.
  SetSelectedRect(Bits(), {F(10), F(10), F(13), F(13)});
  PasteBitmap(character_, manager_, 12, F(1000), kNullObject);
  ASSERT_NE(Paste(), kNullObject);
  EXPECT_EQ(BitmapBBox(Paste(), false, true), (GlyphRect{F(10), F(10), F(13), F(13)}));
  // All 4 × 4 pixels are inked, since the source block has no clear pixel to stretch.
  EXPECT_EQ(Inked(LoadPixels(Paste())).size(), 16u);
  EXPECT_TRUE(Selection().IsEmpty());
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Selection(), (GlyphRect{F(10), F(10), F(13), F(13)}));
}

TEST_F(BitEditToolsTest, MarqueeHoverShowsMoveOverTheSelectionOrThePaste) {
  GiveBits({{0, 0}}, kBox);
  EXPECT_FALSE(MarqueeHoverMoves(character_, {F(1), F(1)}));
  SetSelectedRect(Bits(), {F(1), F(1), F(2), F(2)});
  // Selected pixels 1 to 2 cover the area from corner 1 to corner 3, and both edges count as
  // inside. So (3, 3) still moves, while 3.1 and 0.9 are just out.
  for (auto [x, y, moves] : {std::tuple{1.0, 1.0, true}, {3.0, 3.0, true}, {2.5, 1.5, true}, {3.1, 2.0, false},
                             {0.9, 1.5, false}}) {
    EXPECT_EQ(MarqueeHoverMoves(character_, {F(x), F(y)}), moves) << x << "," << y;
  }
  GivePaste({{5, 5}}, GlyphRect{F(5), F(5), F(5), F(5)});  // the paste's box replaces the selection
  EXPECT_FALSE(MarqueeHoverMoves(character_, {F(1.5), F(1.5)}));
  EXPECT_TRUE(MarqueeHoverMoves(character_, {F(5.5), F(6)}));
}

}  // namespace
}  // namespace bitmaps::testing
