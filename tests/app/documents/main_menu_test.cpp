// The menu bar: what is enabled with and without document windows, the Undo and Redo texts,
// command names and the bindings of menu 1.
#include "app/documents/main_menu.h"

#include <set>

#include "app/documents/app_facts.h"
#include "app/documents/command_texts.h"
#include "app/documents/documents.h"
#include "app/documents/menu_command_road.h"
#include "app/documents/shortcut_text.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "documents_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/app/application.h"
#include "ui/framework/menus/menu_table.h"

namespace app::documents::testing {
namespace {

std::set<uint16_t> EnabledCommands(ObjRef menu) {
  std::set<uint16_t> enabled;
  for (int32_t i = 0; i < ui::framework::ElementCount(menu); ++i) {
    const auto e = ui::framework::LoadElement(menu, i);
    if (e.kind != ui::framework::kElementSubmenu && (e.state & ui::framework::kElementEnabled)) enabled.insert(e.number);
  }
  return enabled;
}

int32_t g_commandNumber = 0;
intptr_t CommandNumber(uint32_t, MessageArgs) { return g_commandNumber; }

class MainMenuTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
  }
};

TEST_F(MainMenuTest, WithoutDocumentsOnlyTheStartingCommandsAreEnabled) {
  const std::set<uint16_t> expected = {10, 20, 990, 991, 70, 90, 452, 454, 110, 760};
  EXPECT_EQ(EnabledCommands(menu), expected);
  EXPECT_EQ(PeekAppFact(Fact::kKeyViewType), FactName(Fact::kNoView));
}

TEST_F(MainMenuTest, WindowListFactEnablesDocumentCommandsAndTheLastCloseDisablesThem) {
  const ObjRef list = NewMList(kClassMList, kClassMWindow);
  MListInsLast(list, Retain(frame));  // the list releases what it drops
  PostAppFact(Fact::kWindowList, list);
  for (uint16_t n : {30, 50, 90, 210, 350, 575, 640, 940}) EXPECT_TRUE(Enabled(n)) << n;
  EXPECT_FALSE(Enabled(40)) << "Save waits for the key view's document rules";
  MListDelAll(list);
  PostAppFact(Fact::kWindowList, list);
  EXPECT_EQ(EnabledCommands(menu), (std::set<uint16_t>{10, 20, 990, 991, 70, 90, 452, 454, 110, 760}));
  EXPECT_EQ(ItemText(kItemUndo), "Can't Undo\tCtrl+Z");
  EXPECT_EQ(ItemText(kItemRedo), "Can't Redo\tCtrl+Y");
  ObjectFree(list);
}

TEST_F(MainMenuTest, UndoAndRedoItemsNameTheCommand) {
  DefineMethod(kClassCommand, kMsgCmdGetNumber, CommandNumber);
  const ObjRef command = ObjectNew(kClassCommand);
  const struct {
    int32_t number;
    uint16_t item;
    const char* text;
  } cases[] = {
      {160, kItemUndo, "Undo &Paste\tCtrl+Z"},
      {510, kItemRedo, "Redo C&urve point\tCtrl+Y"},
      {1016, kItemUndo, "Undo Move\tCtrl+Z"},
      {0, kItemRedo, "Redo\tCtrl+Y"},
      {1023, kItemUndo, "Undo \tCtrl+Z"},
  };
  for (const auto& c : cases) {
    g_commandNumber = c.number;
    MenuSetUndoRedo(menu, command, c.item);
    EXPECT_EQ(ItemText(c.item), c.text) << c.number;
  }
  MenuSetUndoRedo(menu, kNullObject, kItemRedo);
  EXPECT_EQ(ItemText(kItemRedo), "Can't Redo\tCtrl+Y");
  ObjectFree(command);
  DefineMethod(kClassCommand, kMsgCmdGetNumber, nullptr);
}

TEST_F(MainMenuTest, CommandNamesComeFromItemsAndToolNames) {
  EXPECT_EQ(CommandName(1000), "");
  EXPECT_EQ(CommandName(1023), "");
  EXPECT_EQ(CommandName(1016), "Move");
  EXPECT_EQ(CommandName(1022), "Move");
  EXPECT_EQ(CommandName(1001), "Freehand tool");
  EXPECT_EQ(CommandName(50), "Save &as...");
  EXPECT_EQ(CommandName(990), "Clear menu");
  EXPECT_EQ(CommandName(340), "&Transform...");
}

TEST_F(MainMenuTest, ItemsCarryTextShortcutAndMessage) {
  const struct {
    uint16_t number;
    const char* text;
    MessageId message;
  } cases[] = {
      {10, "&New\tCtrl+N", kMsgDoNewDoc},
      {30, "&Close\tCtrl+F4", kMsgMWinClose},
      {41, "Save all", kMsgDoSaveAll},
      {685, "E&PAR...", kMsgDoImportEPAR},
      {782, "&Zentrak font file...", kMsgDoExportZentrakFont},
      {110, "E&xit\tAlt+F4", kMsgMAppQuit},
      {215, "Select &search results\tCtrl+Alt+S", kMsgDoSelectSearchResults},
      {274, "Next kerning pair\tCtrl+'", 0},
      {340, "&Transform...\tCtrl+\\", kMsgDoTransform},
      {580, "Equalize sidebearings\tCtrl+=", kMsgDoCenterChar},
      {620, "Show layers palette\t", kMsgDoToggleLayerWin},
      {760, "&About Quillamander", kMsgDoAbout},
      {850, "", kMsgDoMakeVerticalSerifHint},
      {915, "", kMsgDoBlueZones},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemText(c.number), c.text) << c.number;
    const auto index = ui::framework::FindElement(menu, c.number);
    ASSERT_TRUE(index) << c.number;
    EXPECT_EQ(ui::framework::LoadElement(menu, *index).action, c.message) << c.number;
  }
  // The three point kinds share 510 and answer their position.
  EXPECT_EQ(ItemText(510, 2), "&Tangent point\tCtrl+0");
  EXPECT_EQ(Send(menu, kMsgMMenuGetItemCount, 510), 3);
}

TEST_F(MainMenuTest, PaletteAndSnapChecksFollowFactsAndStartValues) {
  for (uint16_t n : {260, 310, 320, 330}) EXPECT_EQ(Send(menu, kMsgMMenuGetValue, int32_t(n)), 1) << n;
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 250), 0);
  PostAppFact(Fact::kLayerWinVisible, FactName(Fact::kYes));
  PostAppFact(Fact::kToolWinVisible, FactName(Fact::kNo));
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 620), 1);
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 630), 0);
}

TEST(CommandTexts, ProgressTextsAndLabels) {
  EXPECT_EQ(ProgressTextForCommand(160), "Pasting...");
  EXPECT_EQ(ProgressTextForCommand(577), "Setting heights...");
  EXPECT_EQ(ProgressTextForCommand(140), "One moment please...");
  const struct {
    int32_t code;
    const char* label;
  } labels[] = {{1, "C-A"}, {0, "C-@"}, {65, "A"}, {127, "\x7f"}, {200, "A0200"}, {0x141, "A"}, {-1, "A0255"}};
  for (const auto& l : labels) EXPECT_EQ(CharLabelText(l.code), l.label) << l.code;
  EXPECT_TRUE(SameLowByte(0x141, 0x41));
  EXPECT_FALSE(SameLowByte(0x41, 0x42));
  const int32_t a[2] = {1, 5}, b[2] = {1, 7};
  EXPECT_EQ(ComparePairs(a, b), -1);
  EXPECT_EQ(CompareNames("B", "a"), -1);
  EXPECT_EQ(CompareNames("ab", "ab"), 0);
  EXPECT_EQ(CompareNames(nullptr, "a"), 0);
  EXPECT_EQ(CompareNames("ab", "a"), 1);
}

// (The Windows character set's codes, "Alt+0233" for U+00E9, need the Unicode-indexed
// encoding, which the font library's registry brings.)
TEST_F(MainMenuTest, KeystrokeTextsNameTheKeysOrNothing) {
  const ObjRef font = TagObject(NewUntitledDocument(), kTagFont);
  struct Case {
    int32_t unicode;  // the glyph's Unicode tag
    const char* text;
    bool produced;
  };
  const Case cases[] = {
      {'a', "a", true},           {'A', "Shift+a", true},   {'!', "Shift+1", true},     {'?', "Shift+/", true},
      {'\b', "Backspace", true},  {'\t', "Tab", true},      {'\r', "Enter", true},       {'\n', "Ctrl+Enter", true},
      {0x4E00, "**", false},      {0x1F600, "**", false},
  };
  int32_t code = 300;
  for (const Case& c : cases) {
    bool created = false;
    const ObjRef glyph = FontGetChar(font, code++, &created, true);
    PutLong(glyph, kTagUnicode, 0, c.unicode);
    char text[32] = "unchanged";
    EXPECT_EQ(FormatShortcutText(glyph, 0, text, sizeof text), c.produced) << c.unicode;
    EXPECT_STREQ(text, c.text) << c.unicode;
  }
  // Without a glyph the code's name in the display encoding counts: 65 is "A".
  const EncodingSlotScope display(TagObject(font, kTagEncoding), kNoEncodingSlot);
  char text[32] = {};
  EXPECT_TRUE(FormatShortcutText(kNullObject, 65, text, sizeof text));
  EXPECT_STREQ(text, "Shift+a");
  // Short buffers: the text is cut, and two bytes or less give nothing.
  EXPECT_TRUE(FormatShortcutText(kNullObject, 65, text, 4));
  EXPECT_STREQ(text, "Shi");
  EXPECT_FALSE(FormatShortcutText(kNullObject, 65, text, 2));
  EXPECT_FALSE(FormatShortcutText(kNullObject, 65, nullptr, 32));
}

// A chosen command that stops because a service it needs is not built names itself and the
// service (not "an error occurred"); any other failure goes on unchanged.
int16_t g_raised = 0;
intptr_t RaiseFromCommand(uint32_t, MessageArgs) {
  if (g_raised == kErrPendingService) PendingService("the preferences dialog (RunPreferencesDialog)", "preferences (app/)");
  Failure(g_raised, 0);
  return 0;
}

TEST_F(MainMenuTest, ACommandWaitingForAServiceNamesItselfAndTheService) {
  std::vector<AlertRequest> alerts;
  SetAlertPresenter([&](const AlertRequest& r) {
    alerts.push_back(r);
    return 1;
  });
  // Preferences (70) performs a message the application answers.
  const Method before = LookupMethod(kClassZeruApp, kMsgMAppPrintFile);
  DefineMethod(kClassZeruApp, kMsgMAppPrintFile, RaiseFromCommand);
  Send(menu, kMsgMMenuSetAction, 70, int32_t(kMsgMAppPrintFile));
  struct Case {
    int16_t code;
    const char* message;
    const char* explanation;
    int16_t passed_on;
  };
  const Case cases[] = {
      {kErrPendingService, "\"Preferences\" is not available yet.",
       "It needs the preferences dialog (RunPreferencesDialog), which comes with preferences (app/).", 0},
      {-108, nullptr, nullptr, -108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    alerts.clear();
    g_raised = c.code;
    int16_t passed_on = 0;
    TryWithFrame([&] { ui::framework::MenuExecute(menu, 70); }, [&](int16_t code, int32_t) { passed_on = code; });
    EXPECT_EQ(passed_on, c.passed_on);
    if (c.message == nullptr) {
      EXPECT_TRUE(alerts.empty());
      continue;
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, c.message);
    EXPECT_EQ(alerts[0].explanation, c.explanation);
  }
  // A failure of that code that named no service still names the command.
  alerts.clear();
  ClearLastPendingService();
  ReportWaitingCommand(70, LastPendingService());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].message.find("\"Preferences\""), std::string::npos) << alerts[0].message;
  DefineMethod(kClassZeruApp, kMsgMAppPrintFile, before);
}

}  // namespace
}  // namespace app::documents::testing
