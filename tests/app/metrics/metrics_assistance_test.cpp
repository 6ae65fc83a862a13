// Metrics Assistance: the table's tick rule, unit choice and placeholders; the classes stored
// in the document with their texts and read back; and the dialog driven as a user drives it:
// Insert line, a class filled in, OK applying it to the glyphs, Cancel changing nothing.
#include "app/metrics/metrics_assistance_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/metrics/metrics_equivalence_source.h"
#include "app/metrics/metrics_menu_commands.h"
#include "app/metrics/win_table_view.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/metric_equivalence.h"
#include "named_glyph_font.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace metrics_assistance {

namespace fw = ui::framework;
namespace ef = app::documents::testing::ef;

// Exercises the table source directly, then the store and load functions, then the whole dialog.
// Rows carry their metric ticks, unit and link choice as bits of one flags value, so the checks
// mask out the bits they are about. The dialog tests share the rows returned by
// MetricsAssistanceRows: a script edits them while the dialog is open, and the document's lists
// and glyph widths are read once it has closed.
constexpr int32_t kTicks = kMetEquLeft | kMetEquRight | kMetEquWidth;

// Goes through SetItemData as a click on the check box would, so the tick rule runs. Returns all
// the flags of row 0; callers mask them.
int32_t Tick(MetricsEquivalenceSource& source, int32_t column, bool on) {
  TableItemData item;
  item.kind = kItemCheckBox;
  item.check_state = on ? 1 : 0;
  EXPECT_TRUE(source.SetItemData(0, column, item));
  return source.rows[0].flags;
}

TEST(MetricsEquivalenceSource, AtMostTwoMetricsAndTheUnitChoice) {
  struct Case {
    const char* name;
    int32_t before, column, after;
  };
  // A third tick clears the next metric in the circle left, right, width, left: ticking width
  // (column 3) on left and right clears left.
  const Case cases[] = {
      {"left, right, width in order leave right and width", kMetEquLeft | kMetEquRight, 3, kMetEquRight | kMetEquWidth},
      {"left with right and width clears right", kMetEquRight | kMetEquWidth, 1, kMetEquLeft | kMetEquWidth},
      {"right with left and width clears width", kMetEquLeft | kMetEquWidth, 2, kMetEquLeft | kMetEquRight},
      {"two ticks stay two", kMetEquLeft, 2, kMetEquLeft | kMetEquRight},
  };
  for (const Case& c : cases) {
    MetricsEquivalenceSource source;
    source.rows = {{c.before | kMetEquUnits, "A", "B", 0}};
    EXPECT_EQ(Tick(source, c.column, true) & kTicks, c.after) << c.name;
  }
  MetricsEquivalenceSource source;
  source.rows = {{0, "A", "B", 0}};
  source.SetPlaceholder(7, "p7");
  TableItemData item;
  ASSERT_TRUE(source.GetItemData(0, 6, item));
  EXPECT_EQ(item.choice, 1) << "a row without a unit shows %";
  item.choice = 0;
  source.SetItemData(0, 6, item);
  // Comparing the whole low byte also proves that the two units exclude each other: choosing %
  // next must clear the units bit.
  EXPECT_EQ(source.rows[0].flags & 0xFF, kMetEquUnits);
  item.choice = 1;
  source.SetItemData(0, 6, item);
  EXPECT_EQ(source.rows[0].flags & 0xFF, kMetEquPercent);
  item = {};
  item.kind = kItemPlaceholder;
  ASSERT_TRUE(source.GetItemData(0, 7, item));
  EXPECT_EQ(item.text, "p7") << "check-box columns answer placeholders too";
  EXPECT_EQ(Tick(source, 8, true) & kMetEquLinkAll, kMetEquLinkAll);
  // Row positions are clamped: -3 becomes 0, and with two rows then present, 9 becomes 2, the end.
  EXPECT_EQ(source.InsertRowAt(-3, {}), 0);
  EXPECT_EQ(source.InsertRowAt(9, {}), 2);
}

void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

class MetricsAssistanceTest : public app::documents::testing::GlyphCommandTest {
 protected:
  // A starts 600 wide and B and C 300, so a width copied from A is visible. The dirty mark is
  // cleared last, because creating and filling the document may set it.
  void SetUp() override {
    GlyphCommandTest::SetUp();
    InstallTableViewMaker();
    InstallMetricsMenuCommands();
    MakeFrameAndMenu();
    document = app::documents::AppNewDocument();
    font = TagObject(document, kTagFont);
    testing::NameGlyphs(font, {{'A', "A"}, {'B', "B"}, {'C', "C"}});
    for (const int32_t code : {int32_t('A'), int32_t('B'), int32_t('C')}) {
      const ObjRef glyph = FontGetChar(font, code, nullptr, false);
      PutLong(glyph, kTagUnicode, 0, code);
      PutReal(glyph, kTagWidth, 0, ef::U(code == 'A' ? 600 : 300));
    }
    app::documents::PostAppFact(app::documents::Fact::kFont, font);
    DocMakeDirty(document, false);
  }
  // The font fact is withdrawn before the fixture is torn down, so it no longer names this test's
  // font.
  void TearDown() override {
    app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
    fw::ResetDialogManager();
    GlyphCommandTest::TearDown();
  }
  // Widths are 16.16 fixed point; dividing by 65536 keeps fractions such as 601.25.
  double Width(int code) { return TagReal(FontGetChar(font, code, nullptr, false), kTagWidth) / 65536.0; }
  ObjRef List(uint16_t tag) { return TagObject(document, tag); }
  ObjRef document = kNullObject, font = kNullObject;
};

TEST_F(MetricsAssistanceTest, UsableRowsAreStoredWithTheirTextsAndReadBack) {
  // Lists 43, 124 and 120 run in parallel: entry 0 of each belongs to the same class, with the
  // base text in 124 and the members in 120. Spaces between members are not kept, so "B C" returns
  // as "BC".
  MetricsEquivalenceSource source;
  source.rows = {{kMetEquUnits | kMetEquWidth | kMetEquLinkBase, "A", "B C", 10},
                 {kMetEquPercent | kMetEquWidth, "B", "", 5},        // no members: dropped
                 {kMetEquPercent | kMetEquLeft, "?", "C", 5}};       // no base glyph: dropped
  StoreMetricEquivalences(font, source);
  ASSERT_EQ(MListSize(List(43)), 1);
  EXPECT_EQ(MStrView(MListAt(List(124), 0)), "A");
  EXPECT_EQ(MStrView(MListAt(List(120), 0)), "BC");
  MetricsEquivalenceSource loaded;
  LoadMetricEquivalences(font, loaded);
  EXPECT_EQ(loaded.rows, (std::vector<MetricEquRow>{{kMetEquUnits | kMetEquWidth | kMetEquLinkBase, "A", "BC", 10}}));
  // Without kept texts the glyphs' characters spell them.
  RemoveTag(document, 124);
  RemoveTag(document, 120);
  // Emptied so that the comparison cannot pass on rows left from the first load.
  loaded.rows.clear();
  LoadMetricEquivalences(font, loaded);
  EXPECT_EQ(loaded.rows, (std::vector<MetricEquRow>{{kMetEquUnits | kMetEquWidth | kMetEquLinkBase, "A", "BC", 10}}));
}

TEST_F(MetricsAssistanceTest, InsertLineThenOKAppliesTheClassAndCancelKeepsTheDocument) {
  // The script must exist before the command is sent, since the send returns only after the dialog
  // closes. Item 103 inserts a line, 105 is the table, 1 is OK and 2 is Cancel.
  quill_test::ModalScript script({[] {
    EXPECT_EQ(MetricsAssistanceRows().NumberOfRows(), 0);
    Click(103);
    ASSERT_EQ(MetricsAssistanceRows().NumberOfRows(), 1);
    EXPECT_EQ(MetricsAssistanceRows().rows[0].flags, kMetEquPercent | kMetEquLinkBase);
    // Closes any open cell editor before the row is replaced directly, so its text cannot be
    // written over the new row.
    WinTableView::OfList(fw::DialogItemWindow(105))->EndEditing();
    MetricsAssistanceRows().rows[0] = {kMetEquUnits | kMetEquWidth | kMetEquLinkBase, "A", "B C", 10};
    Click(1);
  }});
  Send(view, kMsgDoMetricsEquivalences);
  ASSERT_EQ(MListSize(List(43)), 1);
  // A new font stores 125 units per em and shows 1000: the 10 units typed are 1.25 stored.
  EXPECT_EQ(Width('B'), 601.25);
  EXPECT_EQ(Width('C'), 601.25);
  EXPECT_TRUE(DocIsDirty(document));

  quill_test::ModalScript cancel({[] {
    ASSERT_EQ(MetricsAssistanceRows().NumberOfRows(), 1);
    // Only the dialog's rows are emptied; list 43 must still hold its one class after Cancel.
    MetricsAssistanceRows().rows.clear();
    Click(2);
  }});
  EXPECT_FALSE(MetricsAssistanceRun(font));
  EXPECT_EQ(MListSize(List(43)), 1);
}

}  // namespace metrics_assistance
}  // namespace app::metrics
