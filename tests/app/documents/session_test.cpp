// A headless session on the menu bar's road: a new document gets glyphs and edits, is saved
// as a document file, closed, and opened again from the Open recent submenu equal to what was
// saved; a save where nothing may be written is reported and leaves no file.
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/documents/clipboard_road.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/edit_commands.h"
#include "app/documents/file_commands.h"
#include "app/documents/main_menu.h"
#include "app/documents/metrics_commands.h"
#include "app/documents/recent_files.h"
#include "app/documents/document_view.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/edit/edit_copy.h"
#include "runtime/core/preferences.h"
#include "documents_test_env.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/services/clipboard.h"
#include "winapi/clipboard.h"
#include "winapi/memory_stream.h"

namespace app::documents::testing {
namespace {

class SessionTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
    view = ObjectNew(kClassQKView);
  }
  void TearDown() override {
    ObjectFree(view);
    DocumentsTest::TearDown();
  }
  // Makes the document's font the current one, as its key view does.
  void MakeKey(ObjRef document) { PostAppFact(Fact::kFont, TagObject(document, kTagFont)); }
  ObjRef view = kNullObject;
};

// The font window's paste stands in: the copied glyph's width goes into the glyph's command.
intptr_t PasteWidth(uint32_t, MessageArgs args) {
  const ObjRef item = args.Obj(0), command = args.Obj(1);
  Send(command, kMsgTagDictPutMReal, int32_t(kTagWidth), 0, TagReal(item, kTagWidth));
  Send(command, kMsgTagDictChanged, int32_t(kTagWidth));
  return 0;
}

std::u16string SystemClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (const auto* chars = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)))) text = chars;
  CloseClipboard();
  return text;
}

int16_t SessionFailure(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

TEST_F(SessionTest, NewEditSaveCloseAndReopenFromRecentFiles) {
  const ObjRef document = AppNewDocument();
  const ObjRef font = TagObject(document, kTagFont);
  EXPECT_TRUE(Enabled(kItemClose)) << "a document window enables the document commands";
  for (int32_t code : {65, 66, 67}) {
    bool created = false;
    const ObjRef glyph = FontGetChar(font, code, &created, true);
    ASSERT_TRUE(created);
    PutReal(glyph, kTagWidth, 0, (400 + code) * 65536);
  }
  // Credits built automatically are dated at each save; kept still, two saves compare equal.
  PutLong(font, kTagBuildCreditsAutomaticaly, 0, 0);
  DocMakeDirty(document, true);
  MakeKey(document);
  const std::string path = folder + "/Session.qlm";
  SetSavePathPrompt([&](ObjRef) { return path; });
  Send(view, kMsgDoSaveAs);
  ASSERT_EQ(DocumentPath(document), path);
  EXPECT_FALSE(DocIsDirty(document));
  const std::string saved = ReadText(path);

  TheRecentFiles().Append(path);
  UpdateRecentFilesMenu(menu);
  Send(WindowOfDocument(document), kMsgMWinClose);
  EXPECT_FALSE(Enabled(kItemClose)) << "the last window closed";

  ASSERT_EQ(ItemText(kItemRecentFiles, 0), path);
  Send(menu, kMsgMMenuSetValue, int32_t(kItemRecentFiles), 0);
  ASSERT_EQ(SessionFailure([&] { AppOpenRecent(menu); }), 0);
  ASSERT_EQ(MListSize(DocumentWindowList()), 1);
  const ObjRef reopened = DocumentOfWindow(MListAt(DocumentWindowList(), 0));
  const ObjRef reopenedFont = TagObject(reopened, kTagFont);
  for (int32_t code : {65, 66, 67}) {
    bool created = false;
    const ObjRef glyph = FontGetChar(reopenedFont, code, &created, false);
    ASSERT_NE(glyph, kNullObject) << code;
    EXPECT_EQ(TagReal(glyph, kTagWidth), (400 + code) * 65536);
  }
  const std::string again = folder + "/Again.qlm";
  ASSERT_EQ(SessionFailure([&] { SaveDocumentAs(reopened, again); }), 0);
  EXPECT_EQ(ReadText(again), saved) << "the reopened document is the one saved";
}

// A new document gets its names completed; a save refreshes the measured dimensions and the
// credit texts.
TEST_F(SessionTest, NewDocumentIsNamedAndASaveRefreshesDimensionsAndCredits) {
  const ObjRef document = AppNewDocument();
  const ObjRef font = TagObject(document, kTagFont);
  const std::string family = TagDictGetCString(font, kTagFamilyName);
  EXPECT_FALSE(family.empty());
  EXPECT_EQ(std::string(TagDictGetCString(font, kTagName)), family + " Regular");
  EXPECT_EQ(TagLong(font, kTagHintingOptions), 3);
  EXPECT_EQ(TagLong(font, kTagAutocalculateFontDimensions), 1);

  PutReal(font, kTagItalicAngle, 0, -12 * 65536);
  LODictPutString(TagObject(font, kTagCopyright), 0, "Acme");
  MakeKey(document);
  const std::string path = folder + "/Named.qlm";
  SetSavePathPrompt([&](ObjRef) { return path; });
  ASSERT_EQ(SessionFailure([&] { Send(view, kMsgDoSaveAs); }), 0);
  EXPECT_EQ(TagReal(font, kTagItalicAngle), 0);
  EXPECT_EQ(std::string(LODictGetCString(TagObject(font, kTagCopyright), 3)), family + " is a trademark of Acme.");
  EXPECT_NE(ReadText(path).find(family + " is a trademark of Acme."), std::string::npos) << "saved with the file";
}

// The road of an edit: Set width on three selected glyphs records one undoable command per
// glyph; a glyph's own blackboard (pushed while its window is key) undoes and redoes it.
TEST_F(SessionTest, AnEditIsUndoneAndRedoneThenSavedAndReopened) {
  undo::InstallCommandMethods();
  undo::InstallDictCommandMethods();
  SetApplicationObject(app);
  SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : 0; },
                      [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
  const ObjRef document = AppNewDocument();
  const ObjRef font = TagObject(document, kTagFont);
  const ObjRef glyphs = Retain(NewMList(kClassMList, kClassOutlineCharacter));
  for (int32_t code : {65, 66, 67}) {
    bool created = false;
    const ObjRef glyph = FontGetChar(font, code, &created, true);
    PutReal(glyph, kTagWidth, 0, (100 * code - 6000) * 65536);  // 500, 600, 700
    MListInsLast(glyphs, glyph);
  }
  MakeKey(document);
  PostAppFact(Fact::kCharSelection, glyphs);
  const ObjRef manager = QlmDocDM(document);
  DVSetDocMan(view, manager);
  const Fixed limit = LargestAllowedWidth(TagLong(font, kTagEm));
  SetSetWidthPrompt([limit](int32_t* mode, Fixed* value, Fixed, Fixed smallest, Fixed largest, Fixed allowed) {
    EXPECT_EQ(smallest, 500 * 65536);
    EXPECT_EQ(largest, 700 * 65536);
    EXPECT_EQ(allowed, limit);
    *mode = 2;  // change by a percentage
    *value = 10 * 65536;
    return true;
  });
  Send(view, kMsgDoSetWidth);
  const ObjRef b = MListAt(glyphs, 1);
  EXPECT_EQ(TagReal(MListAt(glyphs, 0), kTagWidth), 550 * 65536);
  EXPECT_EQ(TagReal(b, kTagWidth), 660 * 65536);
  EXPECT_TRUE(DocIsDirty(document));

  DMAttachCharBB(manager, 66);
  DMCharBBsPush(manager, 66);
  Send(view, kMsgDoUndo);
  EXPECT_EQ(TagReal(b, kTagWidth), 600 * 65536);
  EXPECT_EQ(TagReal(MListAt(glyphs, 0), kTagWidth), 550 * 65536) << "each glyph undoes by itself";
  Send(view, kMsgDoRedo);
  EXPECT_EQ(TagReal(b, kTagWidth), 660 * 65536);
  DMCharBBsPop(manager);

  const std::string path = folder + "/Edited.qlm";
  ASSERT_EQ(SessionFailure([&] { SaveDocumentAs(document, path); }), 0);
  PostAppFact(Fact::kCharSelection, kNullObject);
  DVSetDocMan(view, kNullObject);
  Release(glyphs);
  Send(WindowOfDocument(document), kMsgMWinClose);
  ObjRef reopened = kNullObject;
  ASSERT_EQ(SessionFailure([&] { reopened = OpenDocumentFile(path); }), 0);
  bool created = false;
  EXPECT_EQ(TagReal(FontGetChar(reopened, 66, &created, false), kTagWidth), 660 * 65536);
  EXPECT_EQ(TagReal(FontGetChar(reopened, 67, &created, false), kTagWidth), 770 * 65536);
  SetApplicationObject(kNullObject);
  undo::ResetDictCommandState();
  undo::ResetCommandState();
}

TEST_F(SessionTest, ASaveWhereNothingMayBeWrittenIsReportedAndLeavesNoFile) {
  const ObjRef document = AppNewDocument();
  MakeKey(document);
  const std::string locked = folder + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  SetSavePathPrompt([&](ObjRef) { return locked + "/Session.qlm"; });
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
    int alerts = 0;
    SetAlertPresenter([&](const AlertRequest&) { return ++alerts, 1; });
    const int16_t code = SessionFailure([&] { Send(view, kMsgDoSaveAs); });
    if (code != 0) Send(app, kMsgMAppNotify, code, 0);
    _exit(code == 5 && alerts == 1 ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::is_empty(locked));
  EXPECT_TRUE(DocIsDirty(document) || DocumentPath(document).empty());
}

TEST_F(SessionTest, SaveAndSaveAsGoThroughTheDatabaseWriter) {
  const ObjRef first = AppNewDocument();
  MakeKey(first);
  int asked = 0;
  std::string answer = folder + "/First.qlm";
  SetSavePathPrompt([&](ObjRef) { return ++asked, answer; });
  ASSERT_EQ(SessionFailure([&] { Send(view, kMsgDoSaveAs); }), 0);
  ASSERT_EQ(DocumentPath(first), folder + "/First.qlm");
  // The saved file heads the recent files and their menu.
  EXPECT_EQ(ItemText(kItemRecentFiles, 0), folder + "/First.qlm");

  // Save over a read-only file asks for a new name and leaves the file as it was.
  ASSERT_EQ(chmod((folder + "/First.qlm").c_str(), 0444), 0);
  const std::string before = ReadText(folder + "/First.qlm");
  DocMakeDirty(first, true);
  answer = folder + "/Second.qlm";
  ASSERT_EQ(SessionFailure([&] { Send(view, kMsgDoSave); }), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(DocumentPath(first), folder + "/Second.qlm");
  EXPECT_EQ(ReadText(folder + "/First.qlm"), before);
  EXPECT_EQ(std::filesystem::status(folder + "/First.qlm").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_FALSE(DocIsDirty(first));
  EXPECT_EQ(ItemText(kItemRecentFiles, 0), folder + "/Second.qlm");
  EXPECT_EQ(ItemText(kItemRecentFiles, 1), folder + "/First.qlm");

  // Another document cannot take a file that is open: -49, and the file stays the first's.
  const ObjRef other = AppNewDocument();
  MakeKey(other);
  const std::string second = ReadText(folder + "/Second.qlm");
  EXPECT_EQ(SessionFailure([&] { Send(view, kMsgDoSaveAs); }), kErrFileBusy);
  EXPECT_EQ(ReadText(folder + "/Second.qlm"), second);
  EXPECT_TRUE(DocumentPath(other).empty());

  // Cancel in the dialog ends the command quietly.
  answer.clear();
  EXPECT_EQ(SessionFailure([&] { Send(view, kMsgDoSave); }), 0);
  EXPECT_TRUE(DocumentPath(other).empty());
}

TEST_F(SessionTest, CommandsOfLaterSubsystemsSayWhatIsMissing) {
  const ObjRef document = AppNewDocument();
  for (MessageId m : {kMsgDoPrint}) {
    PostAppFact(Fact::kFont, kNullObject);
    EXPECT_EQ(SessionFailure([&] { Send(view, m); }), 0) << "nothing without a font: " << m;
    MakeKey(document);
    EXPECT_EQ(SessionFailure([&] { Send(view, m); }), kErrPendingService) << m;
  }
}

// Copy in one font's window and Paste in another's go through the framework's clipboards: the
// copies wait on the program's one internal clipboard, their characters go out as text.
TEST_F(SessionTest, CopyInOneFontAndPasteInAnother) {
  undo::InstallCommandMethods();
  undo::InstallDictCommandMethods();
  undo::SetCharCloneForEdit(&CharCloneForEdit);
  SetApplicationObject(app);
  ConnectFrameworkClipboard();
  DefineMethod(kClassQKView, kMsgPasteChar, PasteWidth);
  SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : 0; },
                      [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
  const ObjRef from = AppNewDocument(), to = AppNewDocument();
  const auto glyphs = [](ObjRef document, std::initializer_list<std::pair<int32_t, int32_t>> codes_and_unicodes) {
    const ObjRef list = Retain(NewMList(kClassMList, kClassOutlineCharacter));
    for (const auto& [code, unicode] : codes_and_unicodes) {
      const ObjRef glyph = FontGetChar(TagObject(document, kTagFont), code, nullptr, true);
      PutReal(glyph, kTagWidth, 0, (300 + code) * 65536);
      PutLong(glyph, kTagUnicode, 0, unicode);
      MListInsLast(list, glyph);
    }
    return list;
  };
  const ObjRef copied = glyphs(from, {{65, 'A'}, {47, '/'}, {164, 0x2044}});
  MakeKey(from);
  PostAppFact(Fact::kCharSelection, copied);
  DVSetDocMan(view, QlmDocDM(from));
  Send(view, kMsgDoCopy);
  EXPECT_EQ(MListSize(ui::framework::InternalClipboard()), 3);
  EXPECT_EQ(SystemClipboardText(), u"A///") << "A, the slash doubled, the fraction slash as a slash";

  const ObjRef targets = glyphs(to, {{66, 'B'}, {67, 'C'}, {68, 'D'}, {69, 'E'}});
  MakeKey(to);
  PostAppFact(Fact::kCharSelection, targets);
  DVSetDocMan(view, QlmDocDM(to));
  Send(view, kMsgDoPaste);
  for (const auto& [index, width] : {std::pair{0, 365}, {1, 347}, {2, 464}, {3, 365}}) {
    EXPECT_EQ(TagReal(MListAt(targets, index), kTagWidth), width * 65536) << index;
  }
  EXPECT_EQ(TagReal(MListAt(copied, 0), kTagWidth), 365 * 65536) << "the copied glyphs stay as they were";

  PostAppFact(Fact::kCharSelection, kNullObject);
  DVSetDocMan(view, kNullObject);
  ui::framework::ResetClipboards();
  Release(copied);
  Release(targets);
  for (ObjRef document : {from, to}) Send(WindowOfDocument(document), kMsgMWinClose);
  DisconnectFrameworkClipboard();
  InstallEditCommandMethods();
  SetApplicationObject(kNullObject);
  undo::SetCharCloneForEdit(nullptr);
  undo::ResetDictCommandState();
  undo::ResetCommandState();
}

}  // namespace
}  // namespace app::documents::testing
