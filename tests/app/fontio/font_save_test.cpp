// Saving documents: the file is replaced whole, a failed write (a file size limit) leaves
// the old file and no temporary, a save killed at any moment leaves a whole file, a read-only
// file is not replaced, failures say what failed, the windows and recent files hear of a
// save, and names taken from font data stay one path component.
#include "app/fontio/font_rw.h"
#include "app/fontio/save_failure.h"
#include "app/fontio/save_services.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "model/bitmaps/display_strike.h"
#include "model/bitmaps/glyph_preview.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_values.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/text_stream.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio {
namespace {

using testing::kTagFile;
using testing::kTagPostScriptFontName;

// Runs the body in a failure frame and returns the code it raised, or 1 if it raised nothing. The
// extra value is dropped; the test that needs it sets up its own frame.
int16_t FailureCodeOf(const std::function<void()>& body) {
  int16_t raised = 1;
  TryWithFrame(body, [&](int16_t code, int32_t) { raised = code; });
  return raised;
}

// Fixture for saving, with helpers that act as the file dialog, the windows and the recent files.
// Its callbacks capture the fixture, so TearDown replaces them with empty ones before the base
// class cleans up. A test that does not call AnswerWith has no dialog to ask.
class FontSaveTest : public testing::FontIOTest {
 protected:
  void TearDown() override {
    SetSaveServices({});
    SetSaveWindowRefresher({});
    testing::FontIOTest::TearDown();
  }
  // Answers `path` when asked for a file, and notes what the save asked of the windows and
  // the recent files.
  void AnswerWith(const std::string& path) {
    // Two services: the first stands for the file dialog and counts how often it is asked, the
    // second receives the path of a finished save. Calling AnswerWith again changes the answer but
    // does not reset what was noted so far.
    SetSaveServices({[this, path](ObjRef) {
                       ++asked_;
                       return path;
                     },
                     [this](const std::string& saved) { recent_.push_back(saved); }});
    SetSaveWindowRefresher([this](ObjRef, const WindowRefresh& how) {
      // Each refresh adds one word: t for the title, i for the cells, ti for both, then a space.
      // "t ti " thus reads as two refreshes, in that order.
      refreshes_ += std::string(how.title ? "t" : "") + (how.invalidate ? "i" : "") + " ";
    });
  }
  // The document must already have a file, since the file object found under the tag is
  // dereferenced without a test.
  std::string FileOf(ObjRef document) {
    return MFileGetPathname(*FileOfObject(TagObject(document, kTagFile)));
  }
  int asked_ = 0;
  std::vector<std::string> recent_;
  std::string refreshes_;

  // A document whose database file is `path`, with `characters` characters.
  ObjRef DocumentSavedAs(const std::string& path, int32_t characters, const char* family) {
    const ObjRef document = NewDocument();
    const ObjRef font = TagObject(document, kTagFont);
    TagDictPutString(font, kTagFamilyName, 0, family);
    // Creates characters with the codes 0 to characters - 1. Their number is how a test makes a
    // document small or large on disk.
    for (int32_t n = 0; n < characters; ++n) FontGetChar(font, n, nullptr, true);
    // Names the file without writing it: nothing is on disk until FontWriteDB runs, and the path
    // may be one that cannot be written at all.
    PutObject(document, kTagFile, kTagTransient, File(path));
    return document;
  }
  // Counts regular files directly in the scratch folder, without going into subfolders. A
  // temporary file left by a save would be counted, which is how the tests notice one. Links are
  // followed, so a dangling link does not count.
  int FilesInFolder() const {
    int n = 0;
    std::error_code unreadable;  // a link loop is no file
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) n += entry.is_regular_file(unreadable);
    return n;
  }
  // Reads the file into a separate document, so the answer comes from the disk and not from the
  // document that was saved. The name is copied into a string before that document is released.
  std::string FamilyOnDisk(const std::string& path) {
    const ObjRef read = QlmDocOpen(path);
    std::string family = TagDictGetCString(TagObject(read, kTagFont), kTagFamilyName);
    Release(read);
    return family;
  }
};

TEST_F(FontSaveTest, SaveReplacesTheFileWholeAndMarksTheDocumentSaved) {
  const std::string path = scratch_.Path("Doc.qlm");
  // The old content is not a database, so the save has to replace it without being able to read
  // it.
  quill::testing::WriteFileBytes(path, {'o', 'l', 'd'});
  const ObjRef document = DocumentSavedAs(path, 3, "New Family");
  DocMakeDirty(document, true);
  ASSERT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), false); }), 1);
  EXPECT_TRUE(DocIsSaved(document));
  EXPECT_FALSE(DocIsDirty(document));
  EXPECT_EQ(FamilyOnDisk(path), "New Family");
  EXPECT_EQ(FilesInFolder(), 1);
  Release(document);
}

TEST_F(FontSaveTest, DocumentWithoutAFileAsksForOne) {
  const ObjRef document = NewDocument();
  // The document has no file and no dialog is installed, so asking for a file raises
  // kErrPendingService before anything is written.
  EXPECT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), false); }), kErrPendingService);
  EXPECT_EQ(FilesInFolder(), 0);
  Release(document);
}

TEST_F(FontSaveTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string path = scratch_.Path("Doc.qlm");
  const ObjRef first = DocumentSavedAs(path, 1, "Old Family");
  FontWriteDB(TagObject(first, kTagFont), false);
  const auto before = quill::testing::ReadFileBytes(path);
  Release(first);

  // A file size limit far below the new document's size: the disk is full part way.
  const ObjRef second = DocumentSavedAs(path, 400, "New Family");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Room for the old file and 16 bytes more, which the 400 characters exceed. Only the soft limit
  // is lowered, so it can be raised again afterwards.
  small.rlim_cur = before.size() + 16;
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
  // save reports as kErrFileTooLarge.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int16_t code = FailureCodeOf([&] { FontWriteDB(TagObject(second, kTagFont), false); });
  // The limit holds for every file this process writes, so it is lifted right after the save,
  // before any result is checked or printed.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(code, kErrFileTooLarge);
  EXPECT_EQ(quill::testing::ReadFileBytes(path), before);
  EXPECT_EQ(FilesInFolder(), 1);
  EXPECT_FALSE(DocIsSaved(second));
  Release(second);
}

TEST_F(FontSaveTest, SaveKilledAtAnyMomentLeavesAWholeFile) {
  const std::string path = scratch_.Path("Doc.qlm");
  const ObjRef first = DocumentSavedAs(path, 1, "Family 0");
  // A whole file must exist before the first child starts, as a child may be killed before it has
  // finished a single save. Family 0 is then what is found.
  FontWriteDB(TagObject(first, kTagFont), false);
  Release(first);
  // A fixed seed gives the same row of delays in each run, although the point a child has reached
  // when it is killed still varies.
  std::mt19937 random(52);
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves without end, each time a different family, until killed.
      const ObjRef document = DocumentSavedAs(path, 300, "Family 1");
      for (int i = 0;; ++i) {
        // The number alternates between 1 and 2: i = 0 gives Family 1, i = 1 gives Family 2.
        // Successive saves therefore differ in content.
        TagDictPutString(TagObject(document, kTagFont), kTagFamilyName, 0, "Family " + std::to_string(i % 2 + 1));
        // A failed save ends the child with status 3. The parent then sees a normal exit instead
        // of a kill and fails the trial.
        TryWithFrame([&] { FontWriteDB(TagObject(document, kTagFont), false); }, [](int16_t, int32_t) { _exit(3); });
      }
    }
    // Waits 5 to 64 milliseconds, so that the kills fall at different points of the child's start
    // and its saves.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so that nothing is still writing when the file is read.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial;
    std::string family;
    // Reading happens in a failure frame: a file cut short would raise, and the trial would be
    // reported by its number instead of the failure escaping the test.
    EXPECT_EQ(FailureCodeOf([&] { family = FamilyOnDisk(path); }), 1) << "trial " << trial;
    EXPECT_TRUE(family == "Family 0" || family == "Family 1" || family == "Family 2") << family;
  }
  // The next save clears what the killed ones left behind.
  const ObjRef last = DocumentSavedAs(path, 1, "Family 3");
  FontWriteDB(TagObject(last, kTagFont), false);
  EXPECT_EQ(FamilyOnDisk(path), "Family 3");
  EXPECT_EQ(FilesInFolder(), 1);
  Release(last);
}

TEST_F(FontSaveTest, ReadOnlyFileAsksForANewNameAndStaysAsItWas) {
  const std::string path = scratch_.Path("Locked.qlm");
  const ObjRef first = DocumentSavedAs(path, 1, "Old Family");
  FontWriteDB(TagObject(first, kTagFont), false);
  Release(first);
  // On POSIX, renaming over a file needs write permission on the folder, not on the file. The mode
  // by itself would not stop a replacement, so the save has to look at it.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const auto before = quill::testing::ReadFileBytes(path);

  const std::string other = scratch_.Path("Other.qlm");
  AnswerWith(other);
  const ObjRef document = DocumentSavedAs(path, 2, "New Family");
  // The argument false is a plain save, which asks for a file only when it has to. Here the
  // document has one, but it is read-only, so the dialog is asked once and its answer becomes the
  // document's file.
  ASSERT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), false); }), 1);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(quill::testing::ReadFileBytes(path), before);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(FamilyOnDisk(other), "New Family");
  EXPECT_EQ(FileOf(document), other);
  // Chosen again in the dialog, the read-only file is refused, not replaced.
  AnswerWith(path);
  // The argument true asks for a file even though the document has one, as Save As does. After the
  // refusal the document must still name the file it had before.
  EXPECT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), true); }), kErrFileAccessDenied);
  EXPECT_EQ(quill::testing::ReadFileBytes(path), before);
  EXPECT_EQ(FileOf(document), other);
  Release(document);
}

TEST_F(FontSaveTest, NamesAsLongAsAFolderHoldsSave) {
  // The four characters of ".qlm" are part of the length: 251 times n and the extension make 255,
  // the longest name common Linux file systems take. A temporary file named by adding to such a
  // name would not fit.
  for (size_t length : {233u, 244u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".qlm";
    const std::string path = scratch_.Path(name);
    const ObjRef document = DocumentSavedAs(path, 1, "Long");
    EXPECT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), false); }), 1) << length;
    EXPECT_EQ(FamilyOnDisk(path), "Long") << length;
    Release(document);
  }
  EXPECT_EQ(FilesInFolder(), 3);
}

TEST_F(FontSaveTest, FailuresSayWhatFailed) {
  const std::string folder = scratch_.Path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(symlink(scratch_.Path("missing/x.qlm").c_str(), scratch_.Path("dangling.qlm").c_str()), 0);
  // The two links name each other by relative targets, which are resolved in the folder that holds
  // the links, so following either one never reaches a file.
  ASSERT_EQ(symlink("loop-b.qlm", scratch_.Path("loop-a.qlm").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.qlm", scratch_.Path("loop-b.qlm").c_str()), 0);
  struct Case {
    std::string name;
    int16_t code;
    const char* report;
  };
  // Each path fails for its own reason and must give its own code and wording. The last name is
  // one character longer than the 255 that the test above saves.
  const Case cases[] = {
      {"dangling.qlm", kErrDanglingLink, "it is a link to a place that does not exist"},
      {"loop-a.qlm", kErrLinkLoop, "its links lead round in a loop"},
      {"folder", kErrFolderInTheWay, "a folder has that name"},
      {"missing/x.qlm", kErrFolderNotFound, "the folder it goes in does not exist"},
      {std::string(256, 'x'), kErrNameTooLong, "the file name is too long"},
  };
  std::string reported;
  // The presenter writes to a local variable, so it has to be removed before the test returns.
  SetAlertPresenter([&](const AlertRequest& request) {
    reported = request.message;
    return 1;
  });
  for (const Case& c : cases) {
    const ObjRef document = DocumentSavedAs(scratch_.Path(c.name), 1, "Family");
    int32_t extra = 0;
    int16_t code = 1;
    TryWithFrame([&] { FontWriteDB(TagObject(document, kTagFont), false); },
                 [&](int16_t raised, int32_t raisedExtra) {
                   code = raised;
                   extra = raisedExtra;
                 });
    EXPECT_EQ(code, c.code) << c.name;
    // The code and the extra value are passed on just as they were raised; together they must give
    // the full sentence, the extra part saying that a document was being saved.
    ReportFailure(code, extra);
    EXPECT_EQ(reported, std::string("Could not save the document, because ") + c.report + ".") << c.name;
    Release(document);
  }
  SetAlertPresenter({});
  // Nothing was made: the links are links still, the folder holds nothing.
  EXPECT_EQ(FilesInFolder(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(FontSaveTest, DiskFullAndOtherSystemFailuresHaveTheirCodes) {
  const std::string plain = scratch_.Path("plain.qlm");
  struct Case {
    int error;
    int16_t code;
  };
  const Case cases[] = {
      {ENOSPC, kErrDiskFull}, {EDQUOT, kErrDiskFull}, {EFBIG, kErrFileTooLarge}, {EACCES, kErrFileAccessDenied},
      {EROFS, kErrFileAccessDenied}, {EIO, kErrShortWrite},
  };
  // Checks the mapping from system error numbers directly, since a full disk or a failing device
  // cannot easily be produced in a test. Different errors may share a code: ENOSPC and EDQUOT both
  // mean that there is no room.
  for (const Case& c : cases) EXPECT_EQ(SaveFailureCode(c.error, plain), c.code) << strerror(c.error);
  std::string reported;
  SetAlertPresenter([&](const AlertRequest& request) {
    reported = request.message;
    return 1;
  });
  TryWithFrame([] { RaiseSaveFailure(ENOSPC, "x"); }, [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  SetAlertPresenter({});
  EXPECT_EQ(reported, "Could not save the document, because there is not enough space on the disk.");
}

TEST_F(FontSaveTest, SaveAsOverAFileOpenElsewhereIsRefusedAndKeepsTheDocumentsFile) {
  const std::string mine = scratch_.Path("Mine.qlm"), theirs = scratch_.Path("Theirs.qlm");
  const ObjRef open = DocumentSavedAs(theirs, 1, "Theirs");
  FontWriteDB(TagObject(open, kTagFont), false);
  const auto before = quill::testing::ReadFileBytes(theirs);
  // Puts the other document in a window, which is what makes its file count as busy.
  testing::DocumentsInWindows().push_back(open);
  const ObjRef document = DocumentSavedAs(mine, 1, "Mine");
  AnswerWith(theirs);
  EXPECT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), true); }), kErrFileBusy);
  EXPECT_EQ(FileOf(document), mine);
  EXPECT_EQ(quill::testing::ReadFileBytes(theirs), before);
  // The first save above did succeed, but the recorder was installed only afterwards by
  // AnswerWith. An empty list therefore speaks for the refused save alone.
  EXPECT_TRUE(recent_.empty());
  Release(document);
  Release(open);
}

TEST_F(FontSaveTest, SavedDocumentRefreshesItsWindowAndJoinsTheRecentFiles) {
  const std::string path = scratch_.Path("Saved.qlm");
  AnswerWith(path);
  const ObjRef document = NewDocument();
  DocMakeDirty(document, true);
  // A new document has no file, so even a plain save asks for one.
  ASSERT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), false); }), 1);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(FileOf(document), path);
  // The title as the file is chosen, then the title and the cells once it is saved.
  EXPECT_EQ(refreshes_, "t ti ");
  EXPECT_EQ(recent_, std::vector<std::string>{path});
  EXPECT_FALSE(DocIsDirty(document));
  EXPECT_FALSE(TagKnown(document, 64)) << "the temporary file is no longer named";

  // A failed Save As: the document keeps its file, its cells and title are drawn again, and
  // the recent files do not hear of it.
  refreshes_.clear();
  // Both records add up over the whole test, so they are emptied before the second save is
  // checked.
  recent_.clear();
  AnswerWith(scratch_.Path("missing/New.qlm"));
  DocMakeDirty(document, true);
  EXPECT_EQ(FailureCodeOf([&] { FontWriteDB(TagObject(document, kTagFont), true); }), kErrFolderNotFound);
  EXPECT_EQ(FileOf(document), path);
  EXPECT_EQ(refreshes_, "t ti ");
  EXPECT_TRUE(recent_.empty());
  // Nothing reached the disk, so the changes must still count as unsaved.
  EXPECT_TRUE(DocIsDirty(document));
  Release(document);
}

// The glyph cells' cached renderings belong to the display strike's characters, which a save
// empties away: the save lets each rendering go and marks it to be made again, so no cached
// picture outlives the character it was made for.
TEST_F(FontSaveTest, SavingLetsTheGlyphCellsCachedRenderingsGo) {
  const std::string path = scratch_.Path("Cached.qlm");
  AnswerWith(path);
  const ObjRef document = NewDocument();
  const ObjRef font = TagObject(document, kTagFont);
  // Held, so that the trim before writing keeps the empty characters.
  std::vector<ObjRef> held;
  for (int32_t code : {65, 66}) held.push_back(Retain(FontGetChar(font, code, nullptr, true)));
  const ObjRef strike = bitmaps::DisplayStrike(document, true);
  ASSERT_NE(strike, kNullObject);
  // The strike's own character is the key of the cache, not the font's character with the same
  // code held above.
  const ObjRef shown = FontGetChar(strike, 65, nullptr, true);
  ASSERT_NE(shown, kNullObject);
  // Puts a picture of 44 by 42 pixels in the cache by hand, so no window has to draw. Its content
  // does not matter; the test asks only whether it is still there after the save.
  bitmaps::CurrentPreviewCache().Keep(shown, std::vector<uint32_t>(44 * 42, 0xFFFFFFFFu));
  ASSERT_EQ(FailureCodeOf([&] { FontWriteDB(font, false); }), 1);
  // The character was not retained and may be gone after the save, so its handle serves only as a
  // key here.
  EXPECT_EQ(bitmaps::CurrentPreviewCache().Find(shown), nullptr);
  EXPECT_EQ(bitmaps::CurrentPreviewCache().Size(), 0u);
  for (ObjRef character : held) Release(character);
  Release(document);
}

TEST_F(FontSaveTest, SuggestedNamesAreOnePathComponent) {
  struct Case {
    const char* postScriptName;  // null: none, the font's name is used
    const char* name;
    const char* suggested;
  };
  // Separators, control characters and leading dots are dropped, so "../../etc/passwd" becomes
  // "etcpasswd". If nothing is left of a PostScript name, as with "..", the result is Untitled and
  // not the font's other name.
  const Case cases[] = {
      {"Sample-Bold", "Sample Bold", "Sample-Bold.qlm"},
      {nullptr, "Sample Bold", "Sample Bold.qlm"},
      {"../../etc/passwd", "x", "etcpasswd.qlm"},
      {"/abs/Name", "x", "absName.qlm"},
      {"..", "x", "Untitled.qlm"},
      {"Tab\tName\n", "x", "TabName.qlm"},
  };
  for (const Case& c : cases) {
    const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    if (c.postScriptName) TagDictPutString(font, kTagPostScriptFontName, 0, c.postScriptName);
    TagDictPutString(font, kTagName, 0, c.name);
    // A failure is labelled with the font's name, because the PostScript name is null in one case
    // and could not be printed.
    EXPECT_EQ(SuggestedDatabaseName(font), c.suggested) << c.name;
    Release(font);
  }
}

}  // namespace
}  // namespace fontio
