#include "app/shell/app_commands.h"
#include "app/tools/tool_framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/documents/app_commands.h"
#include "app/documents/document_view.h"
#include "app/documents/glyph_import.h"
#include "app/documents/documents.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/outline/outline_snap.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_window.h"
#include "app/tools/guides.h"
#include "app/preferences/preferences.h"
#include "app/shell/application.h"
#include "app/shell/palettes.h"
#include "app/shell/start_up.h"
#include "app/undo/commands.h"
#include "bridge/document_receiver.h"
#include "bridge/received_fonts.h"
#include "bytes/whole_file.h"
#include "model/document/doc_manager.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "opentype/encoding_service.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/alert.h"
#include "runtime/core/atom.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_files.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/app/application.h"
#include "ui/framework/services/installed_fonts.h"
#include "ui/framework/services/truetype_reader.h"
#include "winapi/headless.h"

namespace app::shell {
namespace {

using facts::Fact;
using facts::FactName;

// Tools of these tests note their selection as "select <n>" and "deselect <n>".
std::vector<std::string> tool_events;
std::vector<ObjRef> tools;
std::string ToolName(uint32_t tool) {
  for (size_t i = 0; i < tools.size(); ++i) {
    if (tools[i] == tool) return std::to_string(i);
  }
  return "?";
}
intptr_t ToolSelected(uint32_t self, MessageArgs) {
  tool_events.push_back("select " + ToolName(self));
  return 0;
}
intptr_t ToolDeselected(uint32_t self, MessageArgs) {
  tool_events.push_back("deselect " + ToolName(self));
  return 0;
}

// The application made as the program makes it, without running its event loop.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      kinds_.push_back(request.kind);
      return answer_;
    });
    ASSERT_TRUE(InitialiseGlobals().initialised);
    app_ = NewQKApp();
    DefineMethod(kClassSelectTool, kMsgToolSelect, ToolSelected);
    DefineMethod(kClassSelectTool, kMsgToolDeselect, ToolDeselected);
    tool_events.clear();
  }
  void TearDown() override {
    for (ObjRef tool : tools) DisposeHandle(tool);
    tools.clear();
    FreeApplication(app_);
    FreeGlobals();
    SetAlertPresenter({});
    ResetClassInitialisation();
    winapi::headless::Reset();
  }
  void Notify(int16_t code, int32_t extra = 0) { Send(app_, kMsgMAppNotify, code, extra); }

  quill::testing::ScratchDir runtime_, config_;
  std::vector<std::string> alerts_;
  std::vector<uint16_t> kinds_;
  int answer_ = 1;
  ObjRef app_ = kNullObject;
};

// Cancels and a stopped path engine are never reported; running out of memory offers to
// free undo histories only once a command was performed, and the offer counts as the report.
TEST_F(ApplicationTest, FailuresAreReportedUnlessSilentOrHandledByTheLowMemoryRoad) {
  struct Case {
    int16_t code;
    bool undo_offered;
    int answer;
    size_t alerts;
    bool offered_after;
  };
  const Case cases[] = {
      {0, false, 1, 0, false},     {8201, false, 1, 0, false},  {-50, false, 1, 1, false},
      {-108, false, 1, 1, false},  {-108, true, 2, 1, true},    {-108, true, 6, 1, false},
      {-1100, true, 6, 1, false},  {-50, true, 6, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << " " << c.undo_offered << " " << c.answer);
    alerts_.clear();
    kinds_.clear();
    answer_ = c.answer;
    SetUndoFreeingOffered(c.undo_offered);
    Notify(c.code);
    ASSERT_EQ(alerts_.size(), c.alerts);
    if (c.code == -108 && c.undo_offered) {
      EXPECT_NE(alerts_[0].find("Not enough memory"), std::string::npos);
      EXPECT_EQ(kinds_[0] & 0x0F, 3) << "a Yes/No alert, whose first button answers 6";
    }
    EXPECT_EQ(IsUndoFreeingOffered(), c.offered_after);
  }
  EXPECT_TRUE(IsPassOnErrorCode(static_cast<int16_t>(0xFF94)));  // -108 as a 16-bit value
  EXPECT_FALSE(IsPassOnErrorCode(-109));
}

TEST_F(ApplicationTest, TogglingAPaletteTwiceReturnsTheFactToItsFirstValue) {
  const ObjRef key = FactName(Fact::kToolWinVisible);
  ApplyPrefsToMenus();
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kYes));
  Send(app_, kMsgDoToggleToolWin);
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kNo));
  Send(app_, kMsgDoToggleToolWin);
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kYes));
  // A fact nobody posted yet becomes "Yes".
  Send(app_, kMsgDoToggleBrowser);
  EXPECT_EQ(facts::PeekAppFact(FactName(Fact::kBrowserVisible)), FactName(Fact::kYes));
}

// A snap to a guide plays the program's guide sound when the sound preference is on.
TEST_F(ApplicationTest, SnappingToAGuidePlaysTheGuideSound) {
  const ObjRef document = documents::AppNewDocument();
  OutlineWindow* window = OpenOutlineWindow(document, 'A');
  ASSERT_NE(window, nullptr);
  OutlineView& view = window->View();
  const ObjRef guides = NewGuidelines();
  GLAdd(guides, 300 << 16, true);
  PutObject(view.Character(), kTagGuidelines, kTagHandOver, guides);
  view.SetSnap(kViewSnapGuides, true);
  static_cast<uint8_t*>(GetPrefPtr(47))[17] = 1;
  ResetSnapSound();
  const int before = winapi::headless::Sounds().started;
  FixedPoint on_guide{0, 300 << 16};
  EXPECT_EQ(SnapOutlinePoint(view, on_guide, true), kSnapGuide);
  EXPECT_EQ(winapi::headless::Sounds().started, before + 1);
  CloseAllOutlineWindows();
  Send(documents::WindowOfDocument(document), kMsgMWinClose);
}

// Guides that come with a font read through the font library join the guide lines of its
// document's guides character.
TEST_F(ApplicationTest, GuidesOfAReceivedFontJoinItsDocumentsGuideLines) {
  bridge::ZT2QlmTransfer receiver;
  receiver.Reset();
  receiver.BeginFileKind(4);
  receiver.ListFonts(1, "Test");
  receiver.WantsFont(0);
  receiver.NewFont("Test Font");
  receiver.SetIntValue(1, 1000);
  receiver.AddHorizontalGuide(500);
  receiver.AddHorizontalGuide(-200);
  receiver.AddVerticalGuide(120);
  const ObjRef result = receiver.GetResult();
  ASSERT_NE(result, kNullObject);
  const ObjRef font = OidArrayGet(result, 0);
  constexpr uint16_t kTagGuidesCharacter = 32;  // the document's guides character
  const ObjRef guides = TagObject(TagObject(TagObject(font, kTagDocument), kTagGuidesCharacter), kTagGuidelines);
  EXPECT_EQ(GLHCount(guides), 2);
  EXPECT_EQ(GLVCount(guides), 1);
  bridge::FreeReceivedFonts(result);
  receiver.Reset();
}

TEST_F(ApplicationTest, SettingTheToolDeselectsTheOldOneFirst) {
  for (int i = 0; i < 2; ++i) tools.push_back(NewTool(kClassSelectTool, kNullObject));
  Send(app_, kMsgAAppSetTool, tools[0]);
  Send(app_, kMsgAAppSetTool, tools[0]);
  Send(app_, kMsgAAppSetTool, tools[1]);
  Send(app_, kMsgAAppSetTool, kNullObject);
  EXPECT_EQ(tool_events, (std::vector<std::string>{"select 0", "deselect 0", "select 0", "deselect 0", "select 1",
                                                   "deselect 1"}));
  EXPECT_EQ(facts::PeekAppFact(FactName(Fact::kCurTool)), kNullObject);
}

TEST_F(ApplicationTest, ViewMenuMarksFollowThePreferencesBothWays) {
  ApplyPrefsToMenus();
  const ObjRef menu = MenuBarObject();
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 250), 0);  // Preview off by default
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 330), 1);
  Send(menu, kMsgMMenuSetValue, 250, 1);
  Send(menu, kMsgMMenuSetValue, 310, 0);
  Send(menu, kMsgMMenuSetValue, 620, 1);  // the palette items follow their facts (menu bar)
  Send(menu, kMsgMMenuSetValue, 630, 0);
  CapturePrefsFromMenus();
  EXPECT_EQ(preferences::GetPref(18), 1);
  EXPECT_EQ(preferences::GetPref(22), 0);
  EXPECT_EQ(preferences::GetPref(21), 1);
  EXPECT_FALSE(preferences::PaletteShown(preferences::Palette::kTools));
  EXPECT_TRUE(preferences::PaletteShown(preferences::Palette::kLayers));
}

// Messages that are declared but not offered fail with their own code, never as running out
// of memory; a modal run that fails (here: no window to show) puts the menu bar and the
// palettes back before the failure goes on.
TEST_F(ApplicationTest, UnofferedMessagesFailWithTheirOwnCode) {
  int16_t code = 0;
  TryWithFrame([&] { Send(app_, kMsgMAppInterrupt); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrUnimplemented);
  code = 0;
  TryWithFrame([&] { Send(app_, kMsgMAppRunModalFor, kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  code = 0;
  TryWithFrame([&] { HidePalettesForModal(); RestorePalettesAfterModal(); RestorePalettesAfterModal(); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
}

TEST_F(ApplicationTest, CommandsOfPartsNotBuiltNameWhatIsMissing) {
  // Without its service the Multiple Master command names what is missing.
  SetApplicationServices({});
  int16_t code = 0;
  TryWithFrame([&] { Send(app_, kMsgDoMultiMaster); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
  // Page set-up does nothing without a font.
  code = 1;
  TryWithFrame([&] { Send(app_, kMsgDoPageSetup); code = 0; }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  // Blending with no font window open still opens the dialog, with an empty list.
  int listed = -1;
  ApplicationServices services;
  services.blend_fonts = [&](ObjRef list) { listed = static_cast<int>(Send(list, kMsgMListSize)); };
  SetApplicationServices(std::move(services));
  Send(app_, kMsgDoInterpolate);
  EXPECT_EQ(listed, 0);
}

// The OpenType tables find the platforms' encodings among the loaded ones (here the Unicode
// list the program carries; the others come with the font library's registry).
TEST_F(ApplicationTest, EncodingSlotsOfPlatformsComeFromTheLoadedEncodings) {
  const int32_t unicode = otf::EncodingSlotOfPlatform(0, 3);
  EXPECT_EQ(unicode, FindEncodingSlotById(-1));
  EXPECT_NE(unicode, Encodings().roles.empty);
  EXPECT_EQ(otf::PlatformOfEncodingSlot(unicode), 0);
  EXPECT_EQ(otf::EncodingIDOfEncodingSlot(unicode), 3);
  EXPECT_EQ(otf::RecodeChar(unicode, unicode, 'A'), 'A');
  EXPECT_EQ(otf::EncodingSlotOfPlatform(3, 1), Encodings().roles.empty);
}

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A character imported from an installed TrueType font after the program's start-up: the
// shell's services put the glyph into a new document's character as one undoable command and
// record the source's notice in the font's trail.
class CharacterImportTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    document_ = app::documents::AppNewDocument();
    font_ = TagObject(document_, kTagFont);
    manager_ = QlmDocDM(document_);
  }
  void TearDown() override {
    if (document_ != kNullObject) Send(app::documents::WindowOfDocument(document_), kMsgMWinClose);
    ApplicationTest::TearDown();
  }
  ObjRef Glyph(int32_t code) {
    bool created = false;
    return FontGetChar(font_, code, &created, true);
  }
  int32_t Contours(ObjRef glyph) {
    const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
    return path == kNullObject ? 0 : MListSize(CompPathList(path));
  }
  int16_t Import(ObjRef glyph, bool replace, uint16_t code) {
    int16_t failure = 0;
    TryWithFrame([&] { ui::framework::ImportCharacterFromFile(kDejaVuSans, glyph, replace, manager_, code); },
                 [&](int16_t c, int32_t) { failure = c; });
    return failure;
  }
  std::vector<std::string> Trail() {
    std::vector<std::string> texts;
    const ObjRef trail = TagObjectIfKnown(font_, kTagNoticeTrail);
    for (int32_t i = 0; trail != kNullObject && i < ArrayGetCount(trail); ++i) {
      texts.emplace_back(MStrView(OidArrayGet(trail, uint16_t(i))));
    }
    return texts;
  }

  ObjRef document_ = kNullObject, font_ = kNullObject, manager_ = kNullObject;
};

TEST_F(CharacterImportTest, AnImportIsOneUndoableChangeWithItsNoticeInTheTrail) {
  const ObjRef a = Glyph('A');
  ASSERT_FALSE(TagKnown(a, kTagPath) && Contours(a) > 0) << "a new glyph has no outline";
  ASSERT_EQ(Import(a, true, 'A'), 0);
  EXPECT_EQ(Contours(a), 2) << "the outside and the counter of DejaVu's A";
  std::vector<uint8_t> file;
  ASSERT_TRUE(bytes::ReadWholeFile(kDejaVuSans, &file));
  const ui::framework::TrueTypeReader reader(std::move(file), TagReal(font_, kTagEm));
  EXPECT_EQ(TagReal(a, kTagWidth), reader.AdvanceWidth('A')) << "an empty outline takes the advance";
  const std::vector<std::string> trail = Trail();
  ASSERT_EQ(trail.size(), 1u);
  EXPECT_NE(trail[0].find(" %Font: DejaVu Sans %Notice: Copyright"), std::string::npos) << trail[0];

  // The command sits on the manager's stack: undoing it gives the glyph back as it was.
  ASSERT_NE(DMCmdStkGetUndoCmd(manager_), kNullObject);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Contours(a), 0);
  EXPECT_NE(TagReal(a, kTagWidth), reader.AdvanceWidth('A'));
  app::undo::DMCmdRedoIt(manager_);
  EXPECT_EQ(Contours(a), 2);
}

TEST_F(CharacterImportTest, AddingKeepsTheOutlineAndWidthAndASpaceChangesNothing) {
  const ObjRef o = Glyph('O');
  ASSERT_EQ(Import(o, true, 'O'), 0);
  ASSERT_EQ(Contours(o), 2);
  const Fixed width = TagReal(o, kTagWidth);
  ASSERT_EQ(Import(o, false, '-'), 0);
  EXPECT_EQ(Contours(o), 3) << "the hyphen's bar added to the O";
  EXPECT_EQ(TagReal(o, kTagWidth), width);
  EXPECT_EQ(Trail().size(), 1u) << "the same note is recorded once";

  const ObjRef undo = DMCmdStkGetUndoCmd(manager_);
  ASSERT_EQ(Import(o, true, ' '), 0);
  EXPECT_EQ(Contours(o), 3);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), undo) << "no command for a glyph without contours";
}


// The File menu's TrueType character import as the user meets it: the first selected glyph,
// the installed-font dialog over the choice kept in the preferences, the outline read from
// DejaVu Sans as one undoable change, then the editor's clean-up of the glyph's paths.
class ImportTTCharCommandTest : public CharacterImportTest {
 protected:
  void SetUp() override {
    CharacterImportTest::SetUp();
    view_ = ObjectNew(kClassQKView);
    app::documents::DVSetDocMan(view_, manager_);
    selection_ = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
  }
  void TearDown() override {
    facts::PostAppFact(FactName(Fact::kCharSelection), kNullObject);
    app::documents::DVSetDocMan(view_, kNullObject);
    ObjectFree(view_);
    Release(selection_);
    CharacterImportTest::TearDown();
  }
  void Select(ObjRef glyph) {
    MListInsLast(selection_, glyph);
    facts::PostAppFact(FactName(Fact::kCharSelection), selection_);
  }
  // Chooses `family` and types `code` in the dialog, then presses Import (or Cancel).
  void RunCommand(bool whole_glyphs, const std::string& family, const std::string& code, bool import = true) {
    app::documents::SetViewUserFlags(view_, whole_glyphs ? app::documents::kViewWholeGlyphs : 0);
    const std::string families = "|" + ui::framework::TrueTypeFamilyList().value_or("");
    const size_t at = families.find("|" + family + "|");
    ASSERT_NE(at, std::string::npos) << family << " is installed";
    const int16_t entry = int16_t(std::count(families.begin(), families.begin() + at + 1, '|'));
    quill_test::ModalScript script({[&] {
                                      ui::framework::SetDialogItemText(ui::framework::kImportCodeItem, code);
                                      ui::framework::SetPopupSelection(ui::framework::kImportFamilyItem, entry);
                                    },
                                    [&] {
                                      winapi::headless::Click(ui::framework::DialogItemWindow(import ? 1 : 2), 4, 4);
                                      winapi::headless::RunUntilIdle();
                                    }});
    Send(view_, kMsgDoImportTTChar);
  }
  // On-curve points without a point type.
  int32_t UntypedPoints(ObjRef glyph) {
    int32_t untyped = 0;
    const ObjRef list = CompPathList(TagObjectIfKnown(glyph, kTagPath));
    for (int32_t c = 0; c < MListSize(list); ++c) {
      const ObjRef contour = MListAt(list, c);
      for (int32_t i = 0; i < PathCountTriples(contour); ++i) {
        PathTriple t;
        PathGetTriple(contour, i, t);
        if ((t.on.flags & kPointTypeBits) == 0) ++untyped;
      }
    }
    return untyped;
  }
  ui::framework::CharacterChoice Kept() {
    return app::documents::ReadCharacterChoice(
        {static_cast<const uint8_t*>(GetPrefPtr(40)), app::documents::kCharacterChoiceSize});
  }

  ObjRef view_ = kNullObject, selection_ = kNullObject;
};

TEST_F(ImportTTCharCommandTest, TheChosenGlyphReplacesTheFirstSelectedOutlineAndIsCleanedUp) {
  const ObjRef o = Glyph('O'), b = Glyph('B');
  Select(o);
  Select(b);
  RunCommand(true, "DejaVu Sans", "O");
  ASSERT_EQ(Contours(o), 2) << "DejaVu's O in the first selected glyph";
  EXPECT_EQ(Contours(b), 0) << "only the first selected glyph is read into";
  EXPECT_EQ(UntypedPoints(o), 0) << "the clean-up after the import types every point";
  EXPECT_EQ(Trail().size(), 1u);
  const ui::framework::CharacterChoice kept = Kept();
  EXPECT_EQ(kept.familyName, "DejaVu Sans");
  EXPECT_EQ(kept.code, 'O');
  EXPECT_EQ(kept.accepted, 1);

  // An outline view adds to the outline; the glyph grid replaces it.
  RunCommand(false, "DejaVu Sans", "-");
  EXPECT_EQ(Contours(o), 3);
  RunCommand(true, "DejaVu Sans", "-");
  EXPECT_EQ(Contours(o), 1);
  app::undo::DMCmdUndoIt(manager_);
  app::undo::DMCmdUndoIt(manager_);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Contours(o), 0) << "each import is one step of the undo stack";
}

TEST_F(ImportTTCharCommandTest, CancelOrNoSelectedGlyphChangesNothing) {
  const ObjRef a = Glyph('A');
  // Without a selected glyph no dialog opens (the script would otherwise import).
  facts::PostAppFact(FactName(Fact::kCharSelection), selection_);
  RunCommand(true, "DejaVu Sans", "A");
  EXPECT_EQ(Contours(a), 0);
  EXPECT_EQ(Kept().accepted, 0) << "the dialog did not run";
  Select(a);
  RunCommand(true, "DejaVu Sans", "A", false);
  EXPECT_EQ(Contours(a), 0);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
  EXPECT_EQ(Kept().accepted, 0);
}

}  // namespace
}  // namespace app::shell

namespace app::shell {
namespace {

// Element ▸ Bitmap info…: the sizes typed make the strikes; a list that does not parse is
// refused with an alert and the dialog stays open.
class BitmapInfoCommandTest : public CharacterImportTest {
 protected:
  void SetUp() override {
    CharacterImportTest::SetUp();
    view_ = ObjectNew(kClassQKView);
    app::documents::DVSetDocMan(view_, manager_);
  }
  void TearDown() override {
    app::documents::DVSetDocMan(view_, kNullObject);
    ObjectFree(view_);
    CharacterImportTest::TearDown();
  }
  static std::function<void()> Type(const char* text) {
    return [text] { ui::framework::SetDialogItemText(5, text); };
  }
  static std::function<void()> Press(int item) {
    return [item] {
      winapi::headless::Click(ui::framework::DialogItemWindow(int16_t(item)), 4, 4);
      winapi::headless::RunUntilIdle();
    };
  }
  int32_t Strikes() { return MListSize(TagObject(document_, kTagBitmapFonts)); }
  ObjRef view_ = kNullObject;
};

TEST_F(BitmapInfoCommandTest, TypedSizesMakeStrikesAndABadListIsRefused) {
  const ObjRef square = ObjectNew(kClassCubicPath);
  PathMoveto(square, 0, 0);
  PathLineto(square, 0, 400 << 16);
  PathLineto(square, 400 << 16, 400 << 16);
  PathClose(square);
  MListInsLast(CompPathList(TagObject(Glyph('A'), kTagPath)), square);
  {
    quill_test::ModalScript script({Type("12,x"), Press(1), Type("12,16"), Press(1)});
    Send(view_, kMsgDoBitmapInfo);
  }
  EXPECT_EQ(std::count(alerts_.begin(), alerts_.end(), "Cannot use bitmap sizes"), 1);

  ASSERT_EQ(Strikes(), 2);
  EXPECT_NE(QlmDocGetBMFont(document_, kTagBitmapFonts, 16, false, kBMFontExact), kNullObject);
  {
    quill_test::ModalScript script({Type("20"), Press(2)});
    Send(view_, kMsgDoBitmapInfo);
  }
  EXPECT_EQ(Strikes(), 2) << "Cancel changes nothing";
}

}  // namespace
}  // namespace app::shell
