// Documents: untitled names, opening, saving (also where nothing may be written), reverting,
// closing with the save alert, and the recent files.
#include "app/documents/documents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/documents/app_commands.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/main_menu.h"
#include "app/documents/metrics_commands.h"
#include "app/documents/recent_files.h"
#include "documents_test_env.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "runtime/collections/mlist.h"
#include "model/tag_numbers.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/database.h"
#include "tests/support/test_files.h"

namespace app::documents::testing {
namespace {

std::string ReadAll(const std::string& path) {
  const auto bytes = quill::testing::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}
void WriteAll(const std::string& path, const std::string& text) {
  quill::testing::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int16_t FailureOf(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

std::string Family(ObjRef document) {
  const char* text = TagDictGetCString(TagObject(document, kTagFont), kTagFamilyName);
  return text ? text : "";
}

int FilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}

class DocumentsFlow : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
  }
  std::string Path(const char* name) const { return folder + "/" + name; }
  void Touch(const std::string& path) { std::ofstream(path) << "x"; }
};

TEST_F(DocumentsFlow, UntitledNamesCountUpAndReuseAFreedNumber) {
  const ObjRef a = NewUntitledDocument(), b = NewUntitledDocument(), c = NewUntitledDocument();
  EXPECT_EQ(Family(a), "Untitled");
  EXPECT_EQ(Family(b), "Untitled 2");
  EXPECT_EQ(Family(c), "Untitled 3");
  EXPECT_EQ(WindowTitle(WindowOfDocument(b)), "Untitled 2");
  Send(WindowOfDocument(b), kMsgMWinClose);
  EXPECT_EQ(Family(NewUntitledDocument()), "Untitled 2");
}

TEST_F(DocumentsFlow, SavedDocumentOpensAgainEqualAndJoinsTheRecentFiles) {
  const ObjRef document = NewUntitledDocument();
  // Credits built automatically are dated at each save; kept still, two saves compare equal.
  PutLong(TagObject(document, kTagFont), kTagBuildCreditsAutomaticaly, 0, 0);
  DocMakeDirty(document, true);
  const std::string path = Path("Serif.qlm");
  ASSERT_EQ(FailureOf([&] { SaveDocumentAs(document, path); }), 0);
  EXPECT_FALSE(DocIsDirty(document));
  EXPECT_EQ(DocumentPath(document), path);
  EXPECT_EQ(FilesIn(folder), 1) << "no temporary file stays behind";
  const std::string saved = ReadAll(path);

  Send(WindowOfDocument(document), kMsgMWinClose);
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = OpenDocumentFile(path); }), 0);
  ASSERT_NE(font, kNullObject);
  const ObjRef reopened = TagObject(font, kTagDocument);
  EXPECT_EQ(Family(reopened), "Untitled");
  EXPECT_FALSE(DocIsDirty(reopened));
  EXPECT_EQ(DocumentPath(reopened), path);
  EXPECT_EQ(TheRecentFiles().Paths(), std::vector<std::string>{path});
  EXPECT_EQ(ItemText(kItemRecentFiles, 0), path);
  ASSERT_EQ(FailureOf([&] { SaveDocument(reopened); }), 0);
  EXPECT_EQ(ReadAll(path), saved);
}

TEST_F(DocumentsFlow, DocumentsAreKnownByTheirHeaderOrTheirExtension) {
  const ObjRef document = NewUntitledDocument();
  ASSERT_EQ(FailureOf([&] { SaveDocumentAs(document, Path("Serif.qlm")); }), 0);
  const std::string saved = ReadAll(Path("Serif.qlm"));
  WriteAll(Path("Serif"), saved);
  WriteAll(Path("cut"), saved.substr(0, 7));
  WriteAll(Path("font.otf"), std::string("OTTO\0\x0b\0\x80", 8));
  const struct {
    const char* name;
    bool document;
  } cases[] = {
      {"Serif.qlm", true},    // header and extension
      {"Serif", true},        // the header alone
      {"cut", false},         // a header cut short
      {"font.otf", false},    // another kind of file
      {"absent.QLM", true},   // the extension alone, in any case
      {"absent", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDocumentFile(Path(c.name)), c.document) << c.name;
}

// The bytes this process has read from files so far.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// 200 MB named as a document (sparse, so that making it costs nothing) that holds none: refused
// from its first bytes, not read whole.
TEST_F(DocumentsFlow, ALargeFileNamedAsADocumentIsRefusedFromItsFirstBytes) {
  const std::string path = Path("Large.qlm");
  WriteAll(path, "No document.\n");
  ASSERT_EQ(truncate(path.c_str(), off_t{200} << 20), 0);
  const uint64_t before = BytesReadSoFar();
  EXPECT_EQ(FailureOf([&] { OpenDocumentFile(path); }), kErrDatabaseFormat);
  EXPECT_LT(BytesReadSoFar() - before, uint64_t{1} << 20);
  EXPECT_EQ(MListSize(DocumentWindowList()), 0);
}

TEST_F(DocumentsFlow, SaveWhereNothingMayBeWrittenFailsAndLeavesNoFile) {
  const ObjRef document = NewUntitledDocument();
  const std::string locked = Path("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  // Writes into a read-only folder fail for an ordinary user; the check runs as one.
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
    const int16_t code = FailureOf([&] { SaveDocumentAs(document, locked + "/Serif.qlm"); });
    _exit(code == 5 ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failure 5 expected";
  EXPECT_EQ(FilesIn(locked), 0);
  EXPECT_TRUE(DocumentPath(document).empty());
}

TEST_F(DocumentsFlow, FontFilesOpenThroughTheReaderChainIntoTheirOwnWindow) {
  EXPECT_EQ(FailureOf([&] { OpenDocumentFile(Path("Missing.pfa")); }), 2);
  EXPECT_TRUE(TheRecentFiles().Paths().empty()) << "nothing read, nothing remembered";
  EXPECT_EQ(MListSize(DocumentWindowList()), 0);

  const std::string path = Path("NimbusSans-Regular.pfa");
  WriteAll(path, ReadAll("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = OpenDocumentFile(path); }), 0);
  ASSERT_NE(font, kNullObject);
  const ObjRef document = TagObject(font, kTagDocument);
  const ObjRef window = WindowOfDocument(document);
  ASSERT_NE(window, kNullObject);
  EXPECT_EQ(WindowTitle(window), Family(document));
  EXPECT_FALSE(Family(document).empty());
  EXPECT_TRUE(DocumentPath(document).empty()) << "a font file is not the document's own file";
  EXPECT_EQ(TheRecentFiles().Paths(), std::vector<std::string>{path});

  // A reader that reads nothing leaves the recent files alone.
  TheRecentFiles().Clear();
  SetFontFileReader([](ObjRef, const std::string&) -> ObjRef { return kNullObject; });
  EXPECT_EQ(FailureOf([&] { EXPECT_EQ(OpenDocumentFile(path), kNullObject); }), 0);
  EXPECT_TRUE(TheRecentFiles().Paths().empty());
}

// Every entry of the folder with its size and modification time.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat info{};
    stat(entry.path().c_str(), &info);
    entries.push_back(entry.path().string() + " " + std::to_string(info.st_size) + " " +
                      std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A file named on the command line that cannot be opened gives one alert that names it and
// says why; nothing is written or remembered, and the next file still opens.
TEST_F(DocumentsFlow, EachFileThatCannotBeOpenedGivesOneAlertNamingItAndTheReason) {
  std::vector<std::string> alerts;
  SetAlertPresenter([&](const AlertRequest& request) {
    alerts.push_back(request.message);
    return 1;
  });
  const auto sans = quill::testing::ReadFileBytes("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf");
  ASSERT_GT(sans.size(), 3000u);
  quill::testing::WriteFileBytes(Path("damaged.otf"), std::vector<std::uint8_t>(sans.begin(), sans.begin() + 3000));
  WriteAll(Path("notes.otf"), "not a font");
  ASSERT_EQ(mkdir(Path("Fonts").c_str(), 0755), 0);
  const std::string good = Path("NimbusSans-Regular.pfa");
  WriteAll(good, ReadAll("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
  const std::vector<std::string> before = Listing(folder);

  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {Path("damaged.otf"), "of a problem reading font."},
      {Path("notes.otf"), "the file is in an unknown format."},
      {Path("missing.otf"), "the file was not found."},
      {Path("Fonts"), "it is not the right kind of document."},
  };
  for (const Case& c : cases) {
    alerts.clear();
    int16_t raised = 1;
    TryWithFrame([&] { AppOpenFile(c.path); }, [&](int16_t code, int32_t) { raised = code; });
    EXPECT_EQ(raised, kErrNone) << c.path << ": reported here, then a silent abort";
    EXPECT_EQ(alerts, std::vector<std::string>{"Could not read the file \"" + c.path + "\", because " + c.reason})
        << c.path;
  }
  EXPECT_EQ(MListSize(DocumentWindowList()), 0);
  EXPECT_TRUE(TheRecentFiles().Paths().empty());

  alerts.clear();
  EXPECT_EQ(FailureOf([&] { AppOpenFile(good); }), 0);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(MListSize(DocumentWindowList()), 1);
  EXPECT_EQ(TheRecentFiles().Paths(), std::vector<std::string>{good});
  EXPECT_EQ(Listing(folder), before) << "opening writes nothing";

  // A file this user may not read, as an ordinary user (the tests may run as root).
  const std::string locked = Path("locked.pfa");
  WriteAll(locked, ReadAll(good));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
    alerts.clear();
    AppOpenFile(locked);
    const std::string expected =
        "Could not read the file \"" + locked + "\", because you do not have appropriate access privileges.";
    _exit(alerts == std::vector<std::string>{expected} ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "one alert for the unreadable file expected";
}

TEST_F(DocumentsFlow, SaveAndRevertItemsFollowTheDocument) {
  const std::string path = Path("NimbusSans-Regular.pfa");
  WriteAll(path, ReadAll("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = OpenDocumentFile(path); }), 0);
  const ObjRef document = TagObject(font, kTagDocument);
  // Never saved: it counts as changed, and its source file lets it revert.
  UpdateDocMenuItems(menu, document);
  EXPECT_TRUE(Enabled(kItemSave));
  EXPECT_TRUE(Enabled(kItemSaveAll));
  EXPECT_TRUE(Enabled(kItemRevert));
  unlink(path.c_str());
  UpdateDocMenuItems(menu, document);
  EXPECT_FALSE(Enabled(kItemRevert)) << "the source file is gone";

  const ObjRef saved = NewUntitledDocument();
  ASSERT_EQ(FailureOf([&] { SaveDocumentAs(saved, Path("Serif.qlm")); }), 0);
  UpdateDocMenuItems(menu, saved);
  EXPECT_FALSE(Enabled(kItemSave));
  EXPECT_FALSE(Enabled(kItemRevert));
  EXPECT_FALSE(Enabled(kItemClearKerning));
  DocMakeDirty(saved, true);
  UpdateDocMenuItems(menu, saved);
  EXPECT_TRUE(Enabled(kItemSave));
  EXPECT_TRUE(Enabled(kItemRevert));
}

TEST_F(DocumentsFlow, RevertOpensTheFileBeforeTheWindowGoes) {
  const ObjRef document = NewUntitledDocument();
  const std::string path = Path("Serif.qlm");
  ASSERT_EQ(FailureOf([&] { SaveDocumentAs(document, path); }), 0);
  const ObjRef window = WindowOfDocument(document);
  DocMakeDirty(document, true);

  // A file that cannot be read any more: the window and its changes stay.
  const std::string good = ReadAll(path);
  WriteAll(path, std::string(good.size(), '\x01'));
  EXPECT_NE(FailureOf([&] { RevertDocumentWindow(window); }), 0);
  EXPECT_EQ(WindowOfDocument(document), window);
  EXPECT_TRUE(DocIsDirty(document));

  // Cancel in the confirmation changes nothing either.
  WriteAll(path, good);
  SetAlertPresenter([](const AlertRequest&) { return 2; });
  EXPECT_EQ(RevertDocumentWindow(window), kNullObject);
  EXPECT_EQ(WindowOfDocument(document), window);

  SetAlertPresenter([](const AlertRequest& r) {
    EXPECT_EQ(r.buttons[0], "Revert");
    return 1;
  });
  ObjRef reverted = kNullObject;
  ASSERT_EQ(FailureOf([&] { reverted = RevertDocumentWindow(window); }), 0);
  ASSERT_NE(reverted, kNullObject);
  EXPECT_EQ(WindowOfDocument(document), kNullObject) << "the old window is closed";
  EXPECT_FALSE(DocIsDirty(DocumentOfWindow(reverted)));
}

// A font file counts as open while its window shows it, except to the revert that reads it again.
TEST_F(DocumentsFlow, RevertReadsAnOpenFontFileAgainIntoANewWindow) {
  const std::string path = Path("NimbusSans-Regular.pfa");
  WriteAll(path, ReadAll("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = OpenDocumentFile(path); }), 0);
  const ObjRef document = TagObject(font, kTagDocument);
  const ObjRef window = WindowOfDocument(document);
  EXPECT_EQ(FailureOf([&] { OpenDocumentFile(path); }), kErrFileBusy) << "opening it twice";

  DocMakeDirty(document, true);
  // The question's kind has the Yes/No/Cancel set: "Revert" answers Yes.
  SetAlertPresenter([](const AlertRequest& request) { return (request.kind & 0x0F) == 4 ? 6 : 1; });
  ObjRef reverted = kNullObject;
  ASSERT_EQ(FailureOf([&] { reverted = RevertDocumentWindow(window); }), 0);
  ASSERT_NE(reverted, kNullObject);
  EXPECT_EQ(WindowOfDocument(document), kNullObject) << "the old window is closed";
  EXPECT_EQ(MListSize(DocumentWindowList()), 1);
  EXPECT_EQ(FailureOf([&] { OpenDocumentFile(path); }), kErrFileBusy) << "the reverted window holds the file";
}

// Questions of the Yes/No/Cancel kind answer 6 for their first button, OK/Cancel ones 1; Cancel
// is 2 in both.
TEST_F(DocumentsFlow, ClearingKerningActsOnTheFirstButtonOfEitherButtonSet) {
  const ObjRef font = TagObject(NewUntitledDocument(), kTagFont);
  for (const auto& [answer, cleared] : {std::pair{6, true}, std::pair{1, true}, std::pair{2, false}}) {
    SCOPED_TRACE(answer);
    SetAlertPresenter([answer = answer](const AlertRequest&) { return answer; });
    const ObjRef before = TagObject(font, kTagKernPairs);
    EXPECT_EQ(ClearKerning(font), cleared);
    EXPECT_EQ(TagObject(font, kTagKernPairs) != before, cleared);
  }
}

TEST_F(DocumentsFlow, RevertOfAMissingFileReportsThePath) {
  const ObjRef document = NewUntitledDocument();
  const std::string path = Path("Gone.qlm");
  ASSERT_EQ(FailureOf([&] { SaveDocumentAs(document, path); }), 0);
  unlink(path.c_str());
  std::string explanation;
  SetAlertPresenter([&](const AlertRequest& r) {
    explanation = r.message + "|" + r.explanation;
    return 1;
  });
  EXPECT_EQ(RevertDocumentWindow(WindowOfDocument(document)), kNullObject);
  EXPECT_EQ(explanation, "Cannot revert to saved file.|The file does not exist on the path stored as a source:\n" + path);
  EXPECT_NE(WindowOfDocument(document), kNullObject);
}

TEST_F(DocumentsFlow, ClosingAChangedDocumentAsksFirst) {
  const ObjRef document = NewUntitledDocument();
  const ObjRef window = WindowOfDocument(document);
  DocMakeDirty(document, true);
  std::string asked;
  SetAlertPresenter([&](const AlertRequest& r) {
    asked = r.buttons[0] + "/" + r.buttons[1] + "/" + r.buttons[2] + ": " + r.message;
    return 2;  // Cancel
  });
  EXPECT_EQ(FailureOf([&] { CloseDocumentWindow(window); }), kErrNone);
  EXPECT_EQ(asked, "Save.../Cancel/Don't Save: Do you want to save the changes you made in the document \"Untitled\"?");
  EXPECT_EQ(WindowOfDocument(document), window) << "Cancel keeps the window";
  // Save without a file waits for the save dialog: the window stays open.
  SetAlertPresenter([](const AlertRequest&) { return 1; });
  EXPECT_EQ(FailureOf([&] { CloseDocumentWindow(window); }), kErrNone);
  EXPECT_EQ(WindowOfDocument(document), window);
  SetAlertPresenter([](const AlertRequest&) { return 7; });  // No: Don't Save
  CloseDocumentWindow(window);
  EXPECT_EQ(MListSize(DocumentWindowList()), 0);
}

TEST_F(DocumentsFlow, RecentFilesKeepTenNewestOnceEach) {
  RecentFiles files;
  for (int i = 0; i < 11; ++i) {
    Touch(Path(("f" + std::to_string(i)).c_str()));
    files.Append(Path(("f" + std::to_string(i)).c_str()));
  }
  ASSERT_EQ(files.Paths().size(), kRecentFilesMax);
  EXPECT_EQ(files.Paths().front(), Path("f10"));
  EXPECT_EQ(files.Paths().back(), Path("f1")) << "the oldest fell off";
  files.Append(folder + "/./f5");  // the same file spelt otherwise moves up, once
  EXPECT_EQ(files.Paths().size(), kRecentFilesMax);
  EXPECT_EQ(files.Paths().front(), folder + "/./f5");
  EXPECT_EQ(std::count(files.Paths().begin(), files.Paths().end(), Path("f5")), 0);

  char slots[kRecentFilesMax * kRecentSlotBytes];
  files.WriteSlots(slots, kRecentFilesMax);
  RecentFiles back;
  back.ReadSlots(slots, kRecentFilesMax);
  EXPECT_EQ(back.Paths(), files.Paths());

  unlink(Path("f9").c_str());
  TheRecentFiles() = files;
  UpdateRecentFilesMenu(menu);
  EXPECT_EQ(TheRecentFiles().Paths().size(), kRecentFilesMax - 1) << "a missing file is dropped";
  EXPECT_EQ(Send(menu, kMsgMMenuGetItemCount, int32_t(kItemRecentFiles)), int32_t(kRecentFilesMax - 1));
  Send(menu, kMsgMMenuSetValue, int32_t(kItemRecentFiles), 1);
  EXPECT_EQ(ChosenRecentFile(menu), Path("f10"));
}

}  // namespace
}  // namespace app::documents::testing
