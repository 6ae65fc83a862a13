// Saving documents: the file is replaced whole, a failed write (a file size limit) leaves
// the old file and no temporary, a save killed at any moment leaves a whole file, and names
// taken from font data stay one path component.
#include "app/fontio/font_rw.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/text_stream.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio {
namespace {

using testing::kTagFile;
using testing::kTagPostScriptFontName;

int16_t FailureCodeOf(const std::function<void()>& body) {
  int16_t raised = 1;
  TryWithFrame(body, [&](int16_t code, int32_t) { raised = code; });
  return raised;
}

class FontSaveTest : public testing::FontIOTest {
 protected:
  // A document whose database file is `path`, with `characters` characters.
  ObjRef DocumentSavedAs(const std::string& path, int32_t characters, const char* family) {
    const ObjRef document = NewDocument();
    const ObjRef font = TagObject(document, kTagFont);
    TagDictPutString(font, kTagFamilyName, 0, family);
    for (int32_t n = 0; n < characters; ++n) FontGetChar(font, n, nullptr, true);
    PutObject(document, kTagFile, kTagTransient, File(path));
    return document;
  }
  int FilesInFolder() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) n += entry.is_regular_file();
    return n;
  }
  std::string FamilyOnDisk(const std::string& path) {
    const ObjRef read = QlmDocOpen(path);
    std::string family = TagDictGetCString(TagObject(read, kTagFont), kTagFamilyName);
    Release(read);
    return family;
  }
};

TEST_F(FontSaveTest, SaveReplacesTheFileWholeAndMarksTheDocumentSaved) {
  const std::string path = scratch_.Path("Doc.qlm");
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
  small.rlim_cur = before.size() + 16;
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int16_t code = FailureCodeOf([&] { FontWriteDB(TagObject(second, kTagFont), false); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(code, kErrShortWrite);
  EXPECT_EQ(quill::testing::ReadFileBytes(path), before);
  EXPECT_EQ(FilesInFolder(), 1);
  EXPECT_FALSE(DocIsSaved(second));
  Release(second);
}

TEST_F(FontSaveTest, SaveKilledAtAnyMomentLeavesAWholeFile) {
  const std::string path = scratch_.Path("Doc.qlm");
  const ObjRef first = DocumentSavedAs(path, 1, "Family 0");
  FontWriteDB(TagObject(first, kTagFont), false);
  Release(first);
  std::mt19937 random(52);
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves without end, each time a different family, until killed.
      const ObjRef document = DocumentSavedAs(path, 300, "Family 1");
      for (int i = 0;; ++i) {
        TagDictPutString(TagObject(document, kTagFont), kTagFamilyName, 0, "Family " + std::to_string(i % 2 + 1));
        TryWithFrame([&] { FontWriteDB(TagObject(document, kTagFont), false); }, [](int16_t, int32_t) { _exit(3); });
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial;
    std::string family;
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

TEST_F(FontSaveTest, SuggestedNamesAreOnePathComponent) {
  struct Case {
    const char* postScriptName;  // null: none, the font's name is used
    const char* name;
    const char* suggested;
  };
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
    EXPECT_EQ(SuggestedDatabaseName(font), c.suggested) << c.name;
    Release(font);
  }
}

}  // namespace
}  // namespace fontio
