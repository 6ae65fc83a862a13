// The metrics window opened on a font window's selected glyphs (the message the window command
// sends): a framework window over a "METRICWIN" child titled after the font window, its text
// line spelling the glyphs, typing that changes the line, kerning shown or not, the selection
// keys, and no window without a font window.
#include "app/metrics/metrics_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <tuple>

#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "glyph_command_fixture.h"
#include "app/documents/document_view.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "app/metrics/glyph_line_layout.h"
#include "model/document/characters.h"
#include "model/document/styles.h"
#include "runtime/numeric/em_units.h"
#include "app/metrics/metric_tool.h"
#include "app/tools/tool_framework.h"
#include "ui/framework/app/cursor.h"
#include "winapi/controls/button.h"
#include "winapi/resources.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listview.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/application.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/windows/window.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;
namespace hl = winapi::headless;

class MetricsWindowTest : public GlyphCommandTest {
 protected:
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    MakeFrameAndMenu();
    Send(frame, kMsgMWinOrderFront);
    InstallMetricsWindowMethods();
    // The tool instances, with a system cursor each for the tools of the line.
    InstallToolMethods();
    MakeToolInstances([](const char* name) {
      const std::string_view n(name);
      const char16_t* shape = n == "arrow" ? IDC_ARROW : n == "Hand" ? IDC_HAND : n == "MagnifyPlus" ? IDC_CROSS
                              : n == "MagnifyMinus" ? IDC_NO : nullptr;
      return shape != nullptr ? ui::framework::NewMCursorData(LoadCursorW(nullptr, shape)) : kNullObject;
    });
    font_window_ = app::documents::NewDocumentWindow(kClassFontWin, 1);
    app::documents::SetWindowTitle(font_window_, "Serif");
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    PutObject(document_, kTagFont, kTagHandOver, Retain(glyph.font));
    // The document's commands go to the fixture's manager, whose stack the undo view uses.
    DocSetDM(document_, manager);
    app::documents::AttachDocumentToWindow(font_window_, document_);
    b_ = FontGetChar(glyph.font, 'B', nullptr, false);
  }
  void TearDown() override {
    CloseAllMetricsWindows();
    ReleaseToolInstances();
    app::documents::ForgetWindowDocument(font_window_);
    Send(font_window_, kMsgFree);
    Release(document_);
    GlyphCommandTest::TearDown();
  }
  MetricsWindow* Open(ObjRef characters) {
    const ObjRef window = ObjRef(SendToClass(kClassMetricsWin, kMsgNewMetricsWin, font_window_, characters));
    return MetricsWindow::FromObject(window);
  }
  std::u16string LineText(const MetricsWindow& w) {
    char16_t text[128] = {};
    GetWindowTextW(w.TextLine(), text, 128);
    return text;
  }
  std::vector<int32_t> Codes(const MetricsWindow& w) {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < MListSize(w.Characters()); ++i) codes.push_back(TagLong(MListAt(w.Characters(), i), kTagCharNum));
    return codes;
  }
  // Gives the font a kerning dictionary under the tag with the pairs (left, right, amount).
  ObjRef GiveKerning(uint16_t tag, std::initializer_list<std::tuple<int32_t, int32_t, Fixed>> pairs) {
    const ObjRef kerning = NewKerning();
    PutObject(glyph.font, tag, kTagHandOver, kerning);
    for (const auto& [left, right, amount] : pairs) PutPair(kerning, left, right, amount);
    return kerning;
  }
  ObjRef font_window_ = kNullObject, document_ = kNullObject, b_ = kNullObject;
};

TEST_F(MetricsWindowTest, OpensOnTheSelectedGlyphsUnderTheFontWindow) {
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(MetricsWindow::OpenCount(), 1);
  EXPECT_EQ(ui::framework::WindowObjectOf(w->Handle()), w->Object());
  char16_t class_name[32] = {};
  GetClassNameW(w->Handle(), class_name, 32);
  EXPECT_EQ(std::u16string(class_name), u"METRICWIN");
  EXPECT_EQ(app::documents::WinGetParent(w->Object()), font_window_);
  EXPECT_EQ(w->Title(), "Serif: Metrics");
  EXPECT_EQ(Codes(*w), std::vector<int32_t>{'A'});
  EXPECT_EQ(w->Selected(), 0);
  EXPECT_EQ(LineText(*w), u"A");
  EXPECT_EQ(GetFocus(), w->TextLine()) << "the text line takes the keys first";
  RECT client{};
  GetClientRect(w->Handle(), &client);
  EXPECT_GE(client.right, kMetricsMinClientWidth);
  EXPECT_GE(client.bottom, kMetricsMinClientHeight);
  EXPECT_GT(w->Scale(), 0);
  // The glyph's ink is drawn below the text line's strip.
  hl::RunUntilIdle();
  bool inked = false;
  for (int x = 0; x < client.right && !inked; x += 2) {
    for (int y = kMetricsToolbarHeight + 1; y < client.bottom && !inked; y += 2) {
      inked = hl::WindowPixelAt(w->Handle(), x, y) == RGB(0, 0, 0);
    }
  }
  EXPECT_TRUE(inked);
}

// The text line names the line: typed text becomes the glyphs of the font; the glyph after a
// kerned pair moves by the pair's kerning while kerning is shown, and not when it is switched
// off.
TEST_F(MetricsWindowTest, TypedTextAndKerningSetTheLine) {
  GiveKerning(kTagKernPairs, {{'A', 'B', ef::U(-120)}});
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"ABA");
  EXPECT_EQ(Codes(*w), (std::vector<int32_t>{'A', 'B', 'A'}));
  const Fixed a = TagReal(glyph.character, kTagWidth), b = TagReal(b_, kTagWidth);
  EXPECT_EQ(w->Origins(), (std::vector<Fixed>{0, a - ef::U(120), a - ef::U(120) + b}));
  Send(w->Object(), kMsgDoKerningOnOff);
  EXPECT_FALSE(w->UseKerning());
  EXPECT_EQ(w->Origins(), (std::vector<Fixed>{0, a, a + b}));
  // Text naming no glyph of the font empties the line and the selection.
  SetWindowTextW(w->TextLine(), u"");
  EXPECT_TRUE(Codes(*w).empty());
  EXPECT_EQ(w->Selected(), -1);
}

// Tab and Right step forward, Left back, both wrapping around the line.
TEST_F(MetricsWindowTest, SelectionKeysWrapAroundTheLine) {
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"ABA");
  struct Step {
    WPARAM key;
    int32_t selected;
  };
  const Step steps[] = {{VK_RIGHT, 1}, {VK_TAB, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}, {VK_LEFT, 1}};
  for (const Step& s : steps) {
    SendMessageW(w->Handle(), WM_KEYDOWN, s.key, 0);
    EXPECT_EQ(w->Selected(), s.selected) << s.key;
  }
  // A click on a glyph's cell selects it; a click beyond the line keeps the selection.
  const std::vector<Fixed> origins = w->Origins();
  const LONG y = kMetricsToolbarHeight + 40;
  const int second = 20 + static_cast<int>(w->Scale() * (origins[1] / 65536.0 + 10));
  EXPECT_EQ(w->GlyphAt(second), 1);
  SendMessageW(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second, y));
  SendMessageW(w->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(second, y));
  EXPECT_EQ(w->Selected(), 1);
  EXPECT_EQ(w->GlyphAt(5000), -1);
  // A double click asks the font window for the selected glyph's outline window.
  static int32_t opened = -1;
  const Method before = LookupMethod(kClassFontWin, kMsgDoOpenOutlineChar);
  DefineMethod(kClassFontWin, kMsgDoOpenOutlineChar, [](uint32_t, MessageArgs a) -> intptr_t {
    opened = a.Int(0);
    return 0;
  });
  SendMessageW(w->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(second, y));
  EXPECT_EQ(opened, 'B');
  if (before != nullptr) DefineMethod(kClassFontWin, kMsgDoOpenOutlineChar, before);
}

// A width typed into the table's cell and Return: the glyph takes it as one undoable command
// on the document's stack, undo and redo give both values back, and the line follows. The
// first glyph's kerning cell offers nothing to edit.
TEST_F(MetricsWindowTest, AWidthTypedIntoTheTableIsOneUndoStep) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(QlmDocDM(document_), manager);
  app::facts::AAPushBB(app, DMAttachFontBB(manager));
  SetWindowTextW(w->TextLine(), u"AB");
  WinTableView* table = w->Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->NumberOfColumns(), 2);
  EXPECT_EQ(table->NumberOfRows(), kMetricsTableRows);
  const Fixed before = TagReal(glyph.character, kTagWidth);
  TableItemData shown;
  ASSERT_TRUE(w->TableSource().GetItemData(1, 0, shown));
  EXPECT_EQ(shown.number, before / 65536.0);
  table->EditCell(1, 0);
  ASSERT_TRUE(IsWindowVisible(table->Editor()));
  SetWindowTextW(table->Editor(), u"600");
  SendMessageW(table->Editor(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));
  EXPECT_EQ(w->Origins()[1], ef::U(600)) << "the line follows the new width";
  ASSERT_TRUE(w->TableSource().GetItemData(1, 0, shown));
  EXPECT_EQ(shown.number, 600);

  Send(view, kMsgDoUndo);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), before);
  Send(view, kMsgDoRedo);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));

  // A cell taken for editing selects its column's glyph in the line.
  table->EditCell(1, 1);
  EXPECT_EQ(w->Selected(), 1);
  table->EndEditing();

  // Out of the em's range, or the first glyph's kerning: nothing stored, nothing to edit.
  table->EditCell(1, 0);
  SetWindowTextW(table->Editor(), u"5000");
  table->CommitEditing();
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));
  table->EditCell(4, 0);
  EXPECT_EQ(table->EditedRow(), -1);
  EXPECT_FALSE(w->TableSource().GetItemData(4, 0, shown));
  EXPECT_TRUE(w->TableSource().GetItemData(4, 1, shown));
  DMCharBBsPop(manager);
}

// Undo and Redo chosen from the Edit menu (as Ctrl+Z and Ctrl+Y choose them) while the metrics
// window is in front take back and do again a width typed into its table: the items are
// offered and named after the edit, and the line and the table show the restored value.
TEST_F(MetricsWindowTest, TheEditMenusUndoAndRedoReachTheFrontMetricsWindow) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"AB");
  const Fixed before = TagReal(glyph.character, kTagWidth);
  TableItemData typed;
  typed.kind = kItemNumber;
  typed.number = 600;
  ASSERT_TRUE(w->TableSource().SetItemData(1, 0, typed));
  ASSERT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));
  ASSERT_TRUE(Enabled(120)) << "Undo is offered for the width just typed";
  EXPECT_NE(ItemText(120), "Undo") << ItemText(120);

  ui::framework::MenuExecute(menu, 120);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), before);
  EXPECT_EQ(w->Origins()[1], before) << "the line follows the undo";
  TableItemData shown;
  ASSERT_TRUE(w->TableSource().GetItemData(1, 0, shown));
  EXPECT_EQ(shown.number, before / 65536.0) << "the table follows the undo";
  EXPECT_FALSE(Enabled(120)) << "nothing more to undo";
  ASSERT_TRUE(Enabled(130));

  ui::framework::MenuExecute(menu, 130);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));
  EXPECT_EQ(w->Origins()[1], ef::U(600));
  EXPECT_TRUE(Enabled(120));
  EXPECT_FALSE(Enabled(130));
}

// The metric tool in the glyph line at half a pixel per unit: a press on the selected glyph's
// right or left line, on the kerning line of the second glyph or on a glyph's ink, and a move of
// 40 pixels (80 units) change the advance, the first sidebearing or the pair's kerning as a
// user expects; the release records one command that Undo of the Edit menu takes back whole.
// A click that does not move records nothing.
TEST_F(MetricsWindowTest, DraggingALineOrTheGlyphIsOneUndoStep) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"AB");
  w->SetScale(0.5);
  w->SetSnapToGrid(false);
  const auto lsb = [&] {
    Rect box;
    CharGetBBox(glyph.character, &box);
    return box.left;
  };
  const auto kern = [&] { return FontPairKerning(glyph.font, false)('A', 'B').value_or(0); };
  const Fixed advance = TagReal(glyph.character, kTagWidth), first = lsb();
  ASSERT_LT(advance, ef::U(900)) << "room for the drag within the em";
  enum Grab { kRight, kLeft, kKerning, kBody };
  struct Case {
    const char* what;
    Grab grab;
    Fixed advance, first, kern;
  };
  const Case cases[] = {
      {"right line", kRight, advance + ef::U(80), first, 0},
      {"left line", kLeft, advance - ef::U(80), first - ef::U(80), 0},
      {"kerning line of B", kKerning, advance, first, ef::U(80)},
      {"ink of A", kBody, advance, first + ef::U(80), 0},
  };
  const auto press = [&](int x, int y, int dx) {
    const int top = kMetricsToolbarHeight;
    SendMessageW(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y + top));
    SendMessageW(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y + top));
    SendMessageW(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + top));
    SendMessageW(w->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + top));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->Select(c.grab == kKerning ? 1 : 0);
    const LineView v = w->AreaView();
    const std::vector<Fixed> origins = w->Origins();
    const auto pixel = [&](Fixed units) { return static_cast<int>(std::lround(v.left + v.scale * units / 65536.0)); };
    const auto row = [&](Fixed units) { return static_cast<int>(std::lround(v.baseline - v.scale * units / 65536.0)); };
    Rect box;
    CharGetBBox(glyph.character, &box);
    int x = 0, y = v.height / 2;
    switch (c.grab) {
      case kRight: x = pixel(origins[0] + advance); break;
      case kLeft: x = pixel(origins[0]); break;
      case kKerning: x = pixel(origins[1] + TagReal(b_, kTagWidth) / 2); break;
      case kBody:
        x = pixel(origins[0] + (box.left + box.right) / 2);
        y = row((box.top + box.bottom) / 2);
        break;
    }
    press(x, y, 40);
    EXPECT_EQ(TagReal(glyph.character, kTagWidth), c.advance);
    EXPECT_EQ(lsb(), c.first);
    EXPECT_EQ(kern(), c.kern);
    ASSERT_TRUE(Enabled(120));
    ui::framework::MenuExecute(menu, 120);
    EXPECT_EQ(TagReal(glyph.character, kTagWidth), advance);
    EXPECT_EQ(lsb(), first);
    EXPECT_EQ(kern(), 0);
    EXPECT_FALSE(Enabled(120)) << "the drag was one command";
  }
  w->Select(0);
  const LineView v = w->AreaView();
  const int right = static_cast<int>(std::lround(v.left + v.scale * (w->Origins()[0] + advance) / 65536.0));
  press(right, v.height / 2, 0);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), advance);
  EXPECT_FALSE(Enabled(120)) << "a click records nothing";
  // Snapping to the grid (30 units here) lands the dragged advance on the grid.
  w->SetSnapToGrid(true);
  press(right, v.height / 2, 40);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth) % ef::U(30), 0);
  EXPECT_NEAR(TagReal(glyph.character, kTagWidth), advance + ef::U(80), ef::U(15));
}

// The glyph line's commands and keys: the next and previous glyph, the kerning pairs through
// the View menu (wrapping around the font's pairs), a typed letter, the kerning nudge with the
// menu key, equalizing and the magnification menu.
TEST_F(MetricsWindowTest, TheLinesCommandsAndKeysChangeTheLine) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  const ObjRef kerning = GiveKerning(kTagKernPairs, {{'A', 'B', ef::U(-50)}, {'B', 'A', ef::U(-30)}});
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  const ObjRef window = w->Object();
  using Line = std::vector<int32_t>;
  Send(window, kMsgDoNextChar);
  EXPECT_EQ(Codes(*w), Line{'B'});
  Send(window, kMsgDoPrevChar);
  EXPECT_EQ(Codes(*w), Line{'A'});
  ASSERT_TRUE(Enabled(274));
  struct PairStep {
    uint16_t item;
    Line line;
  };
  const PairStep steps[] = {{274, {'A', 'B'}}, {274, {'B', 'A'}}, {274, {'A', 'B'}}, {290, {'B', 'A'}}};
  for (const PairStep& step : steps) {
    ui::framework::MenuExecute(menu, step.item);
    EXPECT_EQ(Codes(*w), step.line) << step.item;
    EXPECT_EQ(w->Selected(), 1) << "the right glyph of the pair is selected";
  }
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(GetPair(kerning, 'B', 'A'), ef::U(-29));
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, VK_DOWN, 0);
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetPair(kerning, 'B', 'A'), ef::U(-31));
  ui::framework::MenuExecute(menu, 120);
  EXPECT_EQ(GetPair(kerning, 'B', 'A'), ef::U(-30)) << "each nudge is one undo step";
  w->Select(0);
  SendMessageW(w->Handle(), WM_LBUTTONDOWN, 0, 0);  // the line takes the keys
  SendMessageW(w->Handle(), WM_CHAR, 'A', 0);
  EXPECT_EQ(Codes(*w), (Line{'A', 'A'})) << "a typed letter replaces the selected glyph";
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, 'G', 0);
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, 'H', 0);
  EXPECT_FALSE(w->GuidesShown());
  EXPECT_FALSE(w->MetricLinesShown());
  SendMessageW(w->Handle(), WM_SYSKEYDOWN, 'G', 0);
  EXPECT_TRUE(w->GuidesShown()) << "the menu key with G switches the guides back on";

  const Fixed advance = TagReal(glyph.character, kTagWidth);
  Rect box;
  CharGetBBox(glyph.character, &box);
  Send(window, kMsgDoCenterChar);
  Rect centred;
  CharGetBBox(glyph.character, &centred);
  EXPECT_NEAR(centred.left, advance - centred.right, 2) << "equal sidebearings";
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), advance);
  ui::framework::MenuExecute(menu, 120);
  CharGetBBox(glyph.character, &centred);
  EXPECT_EQ(centred.left, box.left);

  struct Zoom {
    int32_t value;
    double scale;
    int32_t shown;
  };
  const Zoom zooms[] = {{4, 8, 4}, {10, 16, 5}, {11, 8, 4}, {0, 0.5, 0}, {11, 0.5, 0}};
  for (const Zoom& z : zooms) {
    Send(menu, kMsgMMenuSetValue, int32_t(700), z.value);
    Send(window, kMsgDoMagnify);
    EXPECT_EQ(w->Scale(), z.scale) << z.value;
    EXPECT_EQ(Send(menu, kMsgMMenuGetValue, int32_t(700)), z.shown) << z.value;
  }
}

// In front, the window posts the facts of its line (and its font, whose units the numbers are
// read in) and follows them when others post them; a change of one of its glyphs posted by any
// command shows in the line.
TEST_F(MetricsWindowTest, TheWindowInFrontPostsAndFollowsItsLinesFacts) {
  using app::facts::Fact;
  using app::facts::FactName;
  using app::facts::PeekAppFact;
  EmUnitScope kept(GetFontUnitsPerEm(), GetInternalUnitsPerEm());
  PutReal(glyph.font, kTagEm, 0, ef::U(2048));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetFontUnitsPerEm(), ef::U(2048)) << "the document's commands read numbers in this font's units";
  EXPECT_EQ(PeekAppFact(FactName(Fact::kFont)), glyph.font);
  SetWindowTextW(w->TextLine(), u"AB");
  EXPECT_EQ(PeekAppFact(FactName(Fact::kKernChars)), w->Characters());
  EXPECT_EQ(PeekAppFact(FactName(Fact::kUseKerning)), FactName(Fact::kYes));
  EXPECT_EQ(PeekAppFact(FactName(Fact::kKeyViewType)), FactName(Fact::kMetricView));
  w->Select(1);
  EXPECT_EQ(app::facts::PeekAppFactInteger(FactName(Fact::kKernSelection)), 1 << 16);
  const ObjRef selection = PeekAppFact(FactName(Fact::kCharSelection));
  ASSERT_NE(selection, kNullObject);
  ASSERT_EQ(MListSize(selection), 1);
  EXPECT_EQ(MListAt(selection, 0), b_) << "the selected glyph is the character selection";

  app::facts::PostAppFactNumber(FactName(Fact::kKernSelection), 0);
  EXPECT_EQ(w->Selected(), 0);
  app::facts::PostAppFact(FactName(Fact::kUseKerning), FactName(Fact::kNo));
  EXPECT_FALSE(w->UseKerning());

  PutReal(glyph.character, kTagWidth, 0, ef::U(432));
  app::facts::PostAppFact(FactName(Fact::kDictChanged), glyph.character);
  hl::RunUntilIdle();
  EXPECT_EQ(w->Origins()[1], ef::U(432)) << "the line follows a change of its glyph";
  TableItemData shown;
  ASSERT_TRUE(w->TableSource().GetItemData(1, 0, shown));
  EXPECT_NEAR(shown.number, 432 * 1000.0 / 2048, 0.001) << "shown in 1000 units to the em of 2048";
}

// The selection fact names the table row the selected glyph is edited in: a cell taken for
// editing posts its row, the selection keys keep it, a press on a glyph's ink selects it in
// the line, a press beside any ink takes it out of metric editing (no metric lines to draw or
// grab); a selection posted by others is followed with its row. A text posted as
// "KernString" (as the button bar posts its file's lines) is shown in the text line.
TEST_F(MetricsWindowTest, TheSelectionFactCarriesTheTableRowAndTheTextLineFollowsKernString) {
  using app::facts::Fact;
  using app::facts::FactName;
  EmUnitScope same(ef::U(1000), ef::U(1000));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"AB");
  w->SetScale(0.5);
  const auto posted = [] { return uint32_t(app::facts::PeekAppFactInteger(FactName(Fact::kKernSelection))); };
  w->Table()->EditCell(2, 1);  // the first sidebearing of B
  EXPECT_EQ(posted(), (1u << 16) | 3u);
  w->Table()->EndEditing();
  w->Select(0);
  EXPECT_EQ(posted(), 3u) << "a glyph step keeps the row";

  const LineView view = w->AreaView();
  const std::vector<Fixed> origins = w->Origins();
  Rect box;
  CharGetBBox(b_, &box);
  const auto device_x = [&](Fixed x) { return static_cast<int>(std::lround(view.left + view.scale * x / 65536.0)); };
  const int ink_x = device_x(origins[1] + (box.left + box.right) / 2);
  const int ink_y = static_cast<int>(std::lround(view.baseline - view.scale * (box.top + box.bottom) / 2 / 65536.0));
  struct Press {
    int x, y;
    uint32_t selection;
    bool lines;
  };
  const Press presses[] = {
      {ink_x, ink_y, 1u << 16, true},                                            // B's ink
      {device_x(origins[1] + box.right / 4), 3, (1u << 16) | kNotForMetricEditing, false},  // B's cell, top
  };
  for (const Press& p : presses) {
    SendMessageW(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y + kMetricsToolbarHeight));
    SendMessageW(w->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y + kMetricsToolbarHeight));
    EXPECT_EQ(posted(), p.selection) << p.x << "," << p.y;
    EXPECT_EQ(w->AreaView().selected_for_editing, p.lines) << p.x << "," << p.y;
  }
  app::facts::PostAppFactNumber(FactName(Fact::kKernSelection), static_cast<int32_t>(5));
  EXPECT_EQ(w->Selected(), 0);
  EXPECT_EQ(w->SelectedRow(), 5);

  const ObjRef text = Retain(NewMString(kClassMString, "BA"));
  app::facts::PostAppFact(FactName(Fact::kKernString), text);
  Release(text);
  EXPECT_EQ(LineText(*w), u"BA");
  EXPECT_EQ(Codes(*w), (std::vector<int32_t>{'B', 'A'}));
  const std::string path = folder + "/kern_string.txt";
  app::documents::testing::WriteText(path, "AA\nB\n");
  ASSERT_TRUE(w->LoadTextFile(path));
  const ObjRef line = app::facts::PeekAppFact(FactName(Fact::kKernString));
  ASSERT_NE(line, kNullObject);
  EXPECT_EQ(MStrView(line), "AA") << "the bar posts its file's first line";
  EXPECT_EQ(LineText(*w), u"AA");
}

// In front, the glyph line is the key view and its current tool is the metric tool object;
// the modifiers choose the line's tool as the application's current tool, and over the line the
// pointer shows that tool's cursor. A press with Space held scrolls with the hand, one with
// Control and Space zooms.
TEST_F(MetricsWindowTest, TheLinesToolIsTheMetricToolObjectOrTheToolOfTheModifiers) {
  using app::facts::Fact;
  using app::facts::FactName;
  using app::facts::PeekAppFact;
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"ABABABABABABABABABAB");
  const ObjRef metric = ToolInstance(kClassMetricTool);
  ASSERT_NE(metric, kNullObject);
  EXPECT_EQ(ClassOf(metric), kClassMetricTool);
  EXPECT_EQ(PeekAppFact(FactName(Fact::kCurTool)), metric);
  EXPECT_EQ(w->CurrentTool(), metric);
  EXPECT_EQ(MetricsWindowOfLineView(PeekAppFact(FactName(Fact::kKeyView))), w->Object());

  POINT over_line{40, kMetricsToolbarHeight + 30};
  ClientToScreen(w->Handle(), &over_line);
  hl::MoveMouseTo(over_line);
  struct Case {
    uint32_t modifiers;
    ObjRef tool;
  };
  const Case cases[] = {
      {kToolSpace, ToolInstance(kClassHandTool)},
      {kToolSpace | kToolControl, ToolInstance(kClassMagnifyTool)},
      {kToolSpace | kToolControl | kToolAlt, ToolInstance(kClassMagnifyTool, true)},
      {kToolControl, metric},
      {kToolSpace | kToolShift, ToolInstance(kClassHandTool)},
      {0, metric},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.tool, kNullObject);
    w->ModifiersChanged(c.modifiers);
    EXPECT_EQ(PeekAppFact(FactName(Fact::kCurTool)), c.tool) << c.modifiers;
    EXPECT_EQ(w->CurrentTool(), c.tool) << c.modifiers;
    EXPECT_EQ(hl::Cursor(), ui::framework::CursorHandle(ToolCursor(c.tool))) << c.modifiers;
  }

  // Presses with the keys held: Space drags the line with the hand, Control and Space zoom in
  // about the press.
  w->SetScale(1);
  const auto press = [&](std::initializer_list<int> keys, int x, int to_x) {
    for (int key : keys) hl::KeyDown(key);
    hl::RunUntilIdle();
    const int y = kMetricsToolbarHeight + 30;
    SendMessageW(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to_x, y));
    SendMessageW(w->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(to_x, y));
    for (int key : keys) hl::KeyUp(key);
    hl::RunUntilIdle();
  };
  w->ScrollTo(200);
  SetFocus(w->Handle());  // the glyph line takes the keys
  const std::vector<int32_t> line = Codes(*w);
  press({VK_SPACE}, 300, 260);
  EXPECT_NEAR(w->Scroll(), 240, 0.01) << "the line follows the hand";
  EXPECT_EQ(Codes(*w), line) << "Space types no glyph into the line";
  press({VK_CONTROL, VK_SPACE}, 300, 300);
  EXPECT_GT(w->Scale(), 1) << "the magnifier zooms in";
  press({}, 10, 10);
  EXPECT_EQ(w->CurrentTool(), metric) << "no key held: the metric tool again";
}

// Vertical mode: the glyphs advance by their vertical extent with the vertical kerning, the
// table shows and takes the vertical advance as one undoable command, and the mode is posted.
TEST_F(MetricsWindowTest, VerticalModeLaysOutAndEditsTheVerticalMetrics) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  GiveKerning(kTagVertKernPairs, {{'A', 'B', ef::U(-40)}});
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"AB");
  const std::vector<Fixed> horizontal = w->Origins();
  Send(w->Object(), kMsgDoVerticalModeOnOff);
  ASSERT_TRUE(w->Vertical());
  const Fixed extent = CharVertExtent(glyph.character);
  EXPECT_EQ(w->Origins()[1], extent - ef::U(40));
  TableItemData shown;
  ASSERT_TRUE(w->TableSource().GetItemData(1, 0, shown));
  EXPECT_EQ(shown.number, extent / 65536.0);
  ASSERT_TRUE(w->TableSource().GetItemData(4, 1, shown));
  EXPECT_EQ(shown.number, -40);
  const ObjRef mode = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kVerticalMode));
  ASSERT_NE(mode, kNullObject);
  EXPECT_EQ(MListAt(mode, 1), app::facts::FactName(app::facts::Fact::kYes));

  TableItemData typed;
  typed.kind = kItemNumber;
  typed.number = extent / 65536.0 - 100;
  ASSERT_TRUE(w->TableSource().SetItemData(1, 0, typed));
  EXPECT_EQ(CharVertExtent(glyph.character), extent - ef::U(100));
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), horizontal[1]) << "the horizontal advance stays";
  ui::framework::MenuExecute(menu, 120);
  EXPECT_EQ(CharVertExtent(glyph.character), extent);

  Send(w->Object(), kMsgDoVerticalModeOnOff);
  EXPECT_EQ(w->Origins(), horizontal);
}

// The document's commands chosen while the metrics window is in front reach its glyph line's
// document view, on the selected glyph: Align width to grid (a grid of 30 here) rounds the
// selected A's advance. (The line following such a change is the facts test's.)
TEST_F(MetricsWindowTest, TheDocumentsCommandsActOnTheSelectedGlyph) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  PutReal(glyph.character, kTagWidth, 0, ef::U(611));
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  const ObjRef first = static_cast<ObjRef>(Send(w->Object(), kMsgMWinGetFirstResponder));
  ASSERT_NE(first, kNullObject);
  EXPECT_TRUE(IsKindOf(first, kClassMetricsOutlineView));
  EXPECT_EQ(app::documents::DVGetDocMan(first), manager);
  ASSERT_TRUE(Enabled(576));
  ui::framework::MenuExecute(menu, 576);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(600));
}

// The button bar: a text file's lines shown one at a time in the text line, the arrows stepping
// through them and wrapping at both ends, the kerning box following and switching the display;
// the row labels beside the table follow vertical mode.
TEST_F(MetricsWindowTest, TheButtonBarShowsATextFilesLinesAndSwitchesKerning) {
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  const HWND previous = w->ButtonBar().Control(kPreviousLineButton), next = w->ButtonBar().Control(kNextLineButton);
  EXPECT_FALSE(IsWindowEnabled(previous)) << "no text yet";
  const std::string path = folder + "/lines.txt";
  app::documents::testing::WriteText(path, "AB\r\nBA\rBB\n");
  ASSERT_TRUE(w->LoadTextFile(path));
  EXPECT_TRUE(IsWindowEnabled(previous));
  EXPECT_TRUE(IsWindowEnabled(next));
  using Line = std::vector<int32_t>;
  EXPECT_EQ(Codes(*w), (Line{'A', 'B'}));
  struct Step {
    int button;
    Line line;
  };
  const Step steps[] = {{kNextLineButton, {'B', 'A'}}, {kNextLineButton, {'B', 'B'}}, {kNextLineButton, {'A', 'B'}},
                        {kPreviousLineButton, {'B', 'B'}}};
  for (const Step& step : steps) {
    SendMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w->ButtonBar().Control(step.button)));
    EXPECT_EQ(Codes(*w), step.line) << step.button;
  }
  EXPECT_FALSE(w->LoadTextFile(folder + "/missing.txt"));
  EXPECT_EQ(Codes(*w), (Line{'B', 'B'})) << "the loaded text stays";

  const HWND box = w->ButtonBar().Control(kKerningBox);
  EXPECT_TRUE(w->ButtonBar().KerningTicked());
  SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(kKerningBox, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  EXPECT_FALSE(w->UseKerning());
  Send(w->Object(), kMsgDoKerningOnOff);
  EXPECT_TRUE(w->ButtonBar().KerningTicked()) << "the box follows the menu's switch";

  // The row labels are the info view's: left of the table, whose first column is the first
  // glyph's, level with the table's rows, naming the vertical metrics in vertical mode.
  const HWND info = w->InfoView().Handle();
  ASSERT_NE(info, nullptr);
  RECT info_box{}, table_box{}, first_row{LVIR_BOUNDS, 0, 0, 0};
  GetWindowRect(info, &info_box);
  GetWindowRect(w->Table()->List(), &table_box);
  EXPECT_EQ(info_box.right - info_box.left, kMetricsInfoWidth);
  EXPECT_EQ(table_box.left, info_box.right - 1);
  EXPECT_EQ(info_box.top, table_box.top);
  ASSERT_TRUE(SendMessageW(w->Table()->List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first_row)));
  const MetricsInfoState shown = w->InfoView().State();
  EXPECT_EQ(shown.rows.first_top, first_row.top + (table_box.top - info_box.top));
  EXPECT_EQ(shown.rows.row_height, first_row.bottom - first_row.top);
  EXPECT_FALSE(shown.vertical);
  TableItemData first;
  ASSERT_TRUE(w->TableSource().GetItemData(0, 0, first));
  EXPECT_EQ(first.text, "B") << "the first column is the line's first glyph";
  Send(w->Object(), kMsgDoVerticalModeOnOff);
  EXPECT_TRUE(w->InfoView().State().vertical);
}

// A long line scrolls: the wheel by an eighth of the window a notch, kept between the line's
// start and its end; Space with a drag moves the line with the mouse; Control with the wheel
// zooms keeping the point under the pointer in its place.
TEST_F(MetricsWindowTest, TheLineScrollsWithTheWheelAndTheHandAndZoomsAboutThePointer) {
  MetricsWindow* w = Open(glyphs);
  ASSERT_NE(w, nullptr);
  SetWindowTextW(w->TextLine(), u"ABABABABABABABABABAB");
  w->SetScale(1);
  RECT client{};
  GetClientRect(w->Handle(), &client);
  POINT origin{0, 0};
  ClientToScreen(w->Handle(), &origin);
  const auto wheel = [&](int notches, WPARAM keys, int x) {
    SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, notches * 120),
                 MAKELPARAM(origin.x + x, origin.y + kMetricsToolbarHeight + 20));
  };
  wheel(-2, 0, 10);
  EXPECT_NEAR(w->Scroll(), client.right / 4.0, 0.01);
  wheel(5, 0, 10);
  EXPECT_EQ(w->Scroll(), 0) << "never before the line's start";
  wheel(-200, 0, 10);
  const double end = w->Scroll();
  EXPECT_GT(end, 0);
  const double margin = kLineMargin / 65536.0 * w->Scale();
  EXPECT_NEAR(w->AreaView().left + w->Scale() * (w->Origins().back() + TagReal(b_, kTagWidth)) / 65536.0 + margin,
              client.right, 1)
      << "the line's end and its margin meet the window's right edge";
  w->HandPress(100);
  w->HandMove(160);
  w->HandRelease();
  EXPECT_NEAR(w->Scroll(), end - 60, 0.01);
  const double under = (300 - w->AreaView().left) / w->Scale();
  wheel(1, MK_CONTROL, 300);
  EXPECT_NEAR(w->Scale(), 1.5, 0.01);
  EXPECT_NEAR((300 - w->AreaView().left) / w->Scale(), under, 1) << "the point under the pointer stays";
}

// The table shows values in the units the user works in (the font's UserEm) and stores them in
// the font's em: with an em of 2048 and 1000 user units, a stored advance of 800 shows as
// 390.625, 500 typed stores 1024, and a value beyond the em is refused.
TEST_F(MetricsWindowTest, TheTableShowsAndTakesTheFontsUnits) {
  PutReal(glyph.font, kTagEm, 0, ef::U(2048));
  app::facts::AAPushBB(app, DMAttachFontBB(manager));
  MetricsTableSource source(glyph.font, manager, nullptr);
  source.SetLine(glyphs);
  TableItemData shown;
  ASSERT_TRUE(source.GetItemData(1, 0, shown));
  EXPECT_NEAR(shown.number, 390.625, 0.001);
  TableItemData typed;
  typed.kind = kItemNumber;
  typed.number = 500;
  EXPECT_TRUE(source.SetItemData(1, 0, typed));
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(1024));
  typed.number = 1001;  // beyond the em
  EXPECT_FALSE(source.SetItemData(1, 0, typed));
  DMCharBBsPop(manager);
}

// Without a font window (the class's own `New`) no window is made and the failure is silent.
TEST_F(MetricsWindowTest, NoWindowWithoutAFontWindow) {
  int16_t code = 1;
  const bool ok = TryWithFrame([&] { SendToClass(kClassMetricsWin, kMsgNew); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(code, kErrNone);
  EXPECT_EQ(MetricsWindow::OpenCount(), 0);
}

}  // namespace
}  // namespace app::metrics
