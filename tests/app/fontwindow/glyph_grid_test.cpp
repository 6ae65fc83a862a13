// The grid over a font made from DejaVuSans: the first selection, searches of every kind,
// Select All, the selection list and typing a glyph.
#include "app/fontwindow/glyph_grid.h"

#include <gtest/gtest.h>

#include "app/fontwindow/type_ahead.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace fontwindow {
namespace {

using Cells = std::vector<int32_t>;

class GlyphGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = testing::MakeDejaVuFont(32, 126, 256).font;
    ASSERT_NE(font_, kNullObject);
    grid_ = std::make_unique<GlyphGrid>(font_);
  }
  void TearDown() override {
    grid_.reset();
    Release(font_);
    CurrentTypeAhead().Reset();
  }
  ObjRef font_ = kNullObject;
  std::unique_ptr<GlyphGrid> grid_;
};

TEST_F(GlyphGridTest, FirstSelectionIsTheGlyphAtOrAfterCapitalA) {
  EXPECT_EQ(grid_->count(), 256);
  EXPECT_EQ(grid_->Setup(), 65);
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{65}));
  EXPECT_EQ(grid_->selection().anchor(), 65);

  const ObjRef empty = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  GlyphGrid empty_grid(empty);
  EXPECT_EQ(empty_grid.Setup(), 65);  // an empty font starts at cell 65
  FontGetChar(empty, 40, nullptr, true);
  EXPECT_EQ(empty_grid.Setup(), 40);  // glyphs only below 65: the last of them
  Release(empty);
}

TEST_F(GlyphGridTest, CellCountFollowsMaxCharsOrTheHighestGlyph) {
  FontGetChar(font_, 300, nullptr, true);  // beyond maxChars
  EXPECT_FALSE(grid_->SetCellCount(false));
  EXPECT_TRUE(grid_->SetCellCount(true));
  EXPECT_EQ(grid_->count(), 301);
  grid_->selection().SelectOnly(300);
  EXPECT_TRUE(grid_->SetCellCount(false));
  EXPECT_TRUE(grid_->selection().SelectedCells().empty());  // bits beyond the new count are lost
}

TEST_F(GlyphGridTest, SearchesOfEveryKind) {
  struct Case {
    int32_t kind;
    std::string text;
    Cells marked;
    int32_t scroll_to;
    bool selected;
  };
  const Case cases[] = {
      {kSearchGlyphName, "A", {65}, 65, true},                 // one match: selected
      {kSearchGlyphName, "B C", {66, 67}, 66, false},          // several: only marked
      {kSearchGlyphName, "a", {97}, 97, true},                 // names compare exactly
      {kSearchGlyphName, "nosuch*", {}, -1, false},
      {kSearchUnicodeValue, "004*", {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}, 64, false},
      {kSearchUnicodeValue, "0061", {97}, 97, true},
      {kSearchUnicodeName, "\"DIGIT ZERO\"", {48}, 48, true},
      {kSearchUnicodeName, "\"latin small letter z\"", {122}, 122, true},
      {kSearchTextRanges, " A/B C ", {65, 66, 67}, 65, true},  // the glyph at the start is selected
      {kSearchTextRanges, "/nosuch A", {65}, -1, false},       // a first token naming nothing only marks
      {kSearchTextRanges, "   ", {}, -1, false},
  };
  for (const Case& c : cases) {
    grid_->selection().SelectOnly(10);
    const GlyphGrid::SearchOutcome outcome = grid_->SetFilter(c.kind, c.text);
    EXPECT_EQ(grid_->selection().MarkedCells(), c.marked) << c.text;
    EXPECT_EQ(outcome.scroll_to, c.scroll_to) << c.text;
    EXPECT_EQ(outcome.selected, c.selected) << c.text;
    EXPECT_EQ(grid_->selection().SelectedCells(), c.selected ? Cells{c.marked.front()} : Cells{10}) << c.text;
  }
  grid_->SetFilter(kSearchGlyphName, "B C");
  grid_->SelectSearchResults();
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{66, 67}));
  EXPECT_EQ(grid_->selection().anchor(), 66);
  EXPECT_EQ(grid_->selection().current(), 67);
}

TEST_F(GlyphGridTest, SelectAllAddsEveryGlyphOfTheFontAndTheBackground) {
  const ObjRef background = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  FontGetChar(background, 200, nullptr, true);
  grid_->selection().SelectOnly(5);
  grid_->SelectAll(false, background);
  const Cells selected = grid_->selection().SelectedCells();
  EXPECT_EQ(selected.size(), 95u + 2u);  // 32 to 126, the earlier 5 and the background's 200
  EXPECT_EQ(selected.front(), 5);
  EXPECT_EQ(selected.back(), 200);
  grid_->SelectAll(true, kNullObject);
  EXPECT_EQ(grid_->selection().SelectedCells().size(), 256u);
  Release(background);
}

TEST_F(GlyphGridTest, SelectionListMakesEmptyCharactersForEmptyCells) {
  grid_->selection().SelectRange(126, 128, true);
  std::vector<int32_t> created;
  const std::vector<ObjRef> list = grid_->SelectionList(&created);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(created, (Cells{127, 128}));
  EXPECT_EQ(FontGetChar(font_, 128, nullptr, false), list[2]);
  EXPECT_EQ(TagLong(list[0], kTagCharNum), 126);
}

TEST_F(GlyphGridTest, TypingSelectsTheGlyphItNames) {
  uint64_t now = 1000;
  CurrentTypeAhead().SetClock([&] { return now; });
  EXPECT_EQ(grid_->TypeGlyph(U'p', 1), 112);
  now += 100;
  EXPECT_EQ(grid_->TypeGlyph(U'e', 1), 37);  // "pe": percent
  now += 100;
  EXPECT_EQ(grid_->TypeGlyph(U'r', 1), 37);
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{37}));
  now += 1000;
  EXPECT_EQ(grid_->TypeGlyph(U'(', 1), 40);  // not a glyph-name character: its own glyph
  EXPECT_EQ(grid_->TypeGlyph(U'\u4E00', 1), -1);  // a character the font cannot hold leaves the selection
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{40}));
}

}  // namespace
}  // namespace fontwindow
