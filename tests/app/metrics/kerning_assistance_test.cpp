// Kerning Assistance: the table's cells and rows, the classes stored in the document with
// their cleaned texts (unusable rows dropped), read back with texts rebuilt from the glyphs
// where none is kept, and the dialog driven as a user drives it: Insert line, typed classes,
// a .keq file appended, OK passing the font's pairs on, Cancel changing nothing.
#include "app/metrics/kerning_assistance_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/metrics/equivalence_files.h"
#include "app/metrics/kerning_equivalence_source.h"
#include "app/metrics/metrics_menu_commands.h"
#include "app/metrics/win_table_view.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "named_glyph_font.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/io/mfile.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace kerning_assistance {

namespace fw = ui::framework;
namespace ef = app::documents::testing::ef;
using PairTable = std::map<std::pair<int, int>, double>;

constexpr int32_t kAGrave = 0xC0, kAAcute = 0xC1;

void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

class KerningAssistanceTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    InstallTableViewMaker();
    InstallMetricsMenuCommands();
    MakeFrameAndMenu();
    document = app::documents::AppNewDocument();
    font = TagObject(document, kTagFont);
    testing::NameGlyphs(font, {{'A', "A"}, {'V', "V"}, {'W', "W"}, {kAGrave, "Agrave"}, {kAAcute, "Aacute"}});
    for (const int32_t code : {int32_t('A'), int32_t('V'), int32_t('W'), kAGrave, kAAcute}) PutLong(FontGetChar(font, code, nullptr, false), kTagUnicode, 0, code);
    PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
    PutPair(TagObject(font, kTagKernPairs), 'A', 'V', ef::U(-80));
    app::documents::PostAppFact(app::documents::Fact::kFont, font);
    DocMakeDirty(document, false);
  }
  void TearDown() override {
    SetFilePromptHandlers({});
    app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
    fw::ResetDialogManager();
    GlyphCommandTest::TearDown();
  }
  ObjRef List(uint16_t tag) { return TagObject(document, tag); }
  std::string TextAt(uint16_t tag, int32_t i) { return std::string(MStrView(MListAt(List(tag), i))); }
  PairTable All() {
    PairTable out;
    PairForAll(
        TagObject(font, kTagKernPairs),
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  ObjRef document = kNullObject, font = kNullObject;
};

TEST_F(KerningAssistanceTest, CellsAndRowsOfTheTable) {
  KerningEquivalenceSource source;
  source.SetPlaceholder(0, "Type names here");
  EXPECT_EQ(source.InsertRowAt(-5, {kKernEquLinkAll, 0, "A", "V"}), 0);
  EXPECT_EQ(source.InsertRowAt(7, {0, 0, "B", "W"}), 1) << "past the end appends";
  EXPECT_EQ(source.InsertRowAt(0, {0, 0, "", ""}), 1) << "after the first row";
  TableItemData item;
  ASSERT_TRUE(source.GetItemData(0, 1, item));
  EXPECT_EQ(item.kind, kItemCheckBox);
  EXPECT_EQ(item.check_state, 1);
  item = {};
  item.kind = kItemPlaceholder;
  ASSERT_TRUE(source.GetItemData(1, 0, item));
  EXPECT_EQ(item.text, "Type names here");
  item = {};
  item.kind = kItemCheckBox;
  item.check_state = 1;
  ASSERT_TRUE(source.SetItemData(2, 3, item));
  EXPECT_EQ(source.rows[2].second_flags, kKernEquLinkAll);
  item = {};
  item.text = "Q";
  EXPECT_TRUE(source.SetItemData(2, 2, item));
  EXPECT_EQ(source.rows[2].second, "Q");
  EXPECT_FALSE(source.SetItemData(3, 0, item));
  EXPECT_FALSE(source.GetItemData(0, 4, item));
}

TEST_F(KerningAssistanceTest, UsableRowsAreStoredAndReadBack) {
  KerningEquivalenceSource source;
  source.rows = {{kKernEquLinkAll, kKernEquLinkAll, "A \xC3\x80 /Aacute", "V W"},
                 {0, 0, "A", ""},                 // no second side: dropped
                 {0, kKernEquLinkAll, "W", "? ?"}};  // names no glyph: dropped
  StoreKerningEquivalences(font, source);
  ASSERT_EQ(MListSize(List(33)), 1);
  ASSERT_EQ(MListSize(List(34)), 1);
  EXPECT_TRUE(MEItemContains(MListAt(List(33), 0), kAAcute));
  EXPECT_EQ(TextAt(118, 0), "A\xC3\x80/Aacute");
  EXPECT_EQ(TextAt(119, 0), "VW");

  KerningEquivalenceSource loaded;
  LoadKerningEquivalences(font, loaded);
  EXPECT_EQ(loaded.rows, (std::vector<KernEquRow>{{kKernEquLinkAll, kKernEquLinkAll, "A\xC3\x80/Aacute", "VW"}}));
  // Without kept texts each side is spelled from its glyphs' characters.
  RemoveTag(document, 118);
  RemoveTag(document, 119);
  loaded.rows.clear();
  LoadKerningEquivalences(font, loaded);
  EXPECT_EQ(loaded.rows, (std::vector<KernEquRow>{{kKernEquLinkAll, kKernEquLinkAll, "A\xC3\x80\xC3\x81", "VW"}}));
  // Lists that disagree in length show nothing.
  MListInsLast(List(33), NewMetricEqu(kClassMEItem, 0, 0, 0));
  loaded.rows.clear();
  LoadKerningEquivalences(font, loaded);
  EXPECT_TRUE(loaded.rows.empty());
}

TEST_F(KerningAssistanceTest, OKStoresTheClassesAndPassesThePairsOn) {
  const std::string path = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "rows.keq")).string();
  const std::vector<KernEquRow> in_file{{0, 0, "W", "A"}};
  ASSERT_TRUE(WriteEquFile(path, KernEquFileText(in_file)));
  SetFilePromptHandlers({[&](void*) { return NewMFile(path, nullptr); }, nullptr, nullptr});
  quill_test::ModalScript script({[] {
    // Ctrl+I: a new row at the top, both sides linked.
    winapi::headless::KeyDown(VK_CONTROL);
    winapi::headless::PressKey('I');
    winapi::headless::KeyUp(VK_CONTROL);
  }, [] {  // the dialog's own loop has translated the keys
    ASSERT_EQ(KerningAssistanceRows().NumberOfRows(), 1);
    EXPECT_EQ(KerningAssistanceRows().rows[0].first_flags, kKernEquLinkAll);
    WinTableView::OfList(fw::DialogItemWindow(105))->EndEditing();
    KerningAssistanceRows().rows[0].first = "A \xC3\x80 \xC3\x81";
    KerningAssistanceRows().rows[0].second = "V W";
    Click(101);  // the file's row is added after it
    EXPECT_EQ(KerningAssistanceRows().NumberOfRows(), 2);
    Click(1);
  }});
  Send(view, kMsgDoKerningEquivalences);
  std::filesystem::remove(path);
  ASSERT_EQ(MListSize(List(33)), 2);
  EXPECT_EQ(TextAt(118, 0), "A\xC3\x80\xC3\x81");
  EXPECT_EQ(TagLong(document, kTagFlags) & 1, 1);
  EXPECT_TRUE(DocIsDirty(document));
  // "A V" reached every pair of the two linked classes.
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -80}, {{'A', 'W'}, -80}, {{kAGrave, 'V'}, -80}, {{kAGrave, 'W'}, -80},
                              {{kAAcute, 'V'}, -80}, {{kAAcute, 'W'}, -80}}));

  // Cancel leaves the document's classes although the table was edited.
  quill_test::ModalScript cancel({[] {
    KerningAssistanceRows().rows.clear();
    Click(2);
  }});
  EXPECT_FALSE(EditKerningEquivalences(font, nullptr, false));
  EXPECT_EQ(MListSize(List(33)), 2);
}

// "Create new kerning pairs" comes up ticked unless a remembered choice is used. Unticked by a
// click, OK makes no new pair through the classes and remembers the choice in
// the document and the preference; the next run shows it, and ticked again OK creates pairs.
TEST_F(KerningAssistanceTest, CreateNewKerningPairsIsReadAsTheBoxShowsIt) {
  const auto classes = [] {
    KerningAssistanceRows().rows = {{kKernEquLinkAll, kKernEquLinkAll, "A \xC3\x80", "V W"}};
    WinTableView::OfList(fw::DialogItemWindow(105))->ReloadData();
  };
  uint8_t remembered[2] = {1, 0};
  quill_test::ModalScript untick({[&] {
    EXPECT_EQ(fw::GetDialogItemNumber(106), 1) << "ticked when no remembered choice is used";
    classes();
    Click(106);
    Click(1);
  }});
  ASSERT_TRUE(EditKerningEquivalences(font, remembered, false));
  EXPECT_EQ(remembered[0], 0);
  EXPECT_EQ(TagLong(document, kTagFlags) & 1, 0);
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -80}})) << "no pair made";

  quill_test::ModalScript tick({[&] {
    EXPECT_EQ(fw::GetDialogItemNumber(106), 0) << "the remembered choice";
    Click(106);
    Click(1);
  }});
  ASSERT_TRUE(EditKerningEquivalences(font, remembered, true));
  EXPECT_EQ(remembered[0], 1);
  EXPECT_EQ(TagLong(document, kTagFlags) & 1, 1);
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -80}, {{'A', 'W'}, -80}, {{kAGrave, 'V'}, -80}, {{kAGrave, 'W'}, -80}}));
}

}  // namespace kerning_assistance
}  // namespace app::metrics
