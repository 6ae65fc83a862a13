// Documents saved to disk and opened again: transient parts made afresh, the same bytes on
// a second save, and a failed save that leaves the old file alone and says why.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/database.h"
#include "runtime/io/mfile.h"
#include "runtime/io/text_stream.h"

namespace {

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Callers therefore assert that the saves succeeded before comparing contents.
std::string ReadAll(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    fclose(f);
  }
  return out;
}

// Runs the body inside a failure frame and hands back the code its handler received, or 0 when the
// body finished. Bodies capture by reference, so a result such as an opened document is still
// there afterwards.
int16_t FailureOf(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

class DocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quill-docfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
  }
  void TearDown() override {
    Release(document_);
    // rmdir removes only an empty folder, so the entries are unlinked first. This does not
    // descend, so a test that made a subfolder would leave it behind.
    if (DIR* d = opendir(folder_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") unlink((folder_ + "/" + name).c_str());
      }
      closedir(d);
    }
    rmdir(folder_.c_str());
  }
  // Names that begin with a dot, "." and ".." among them, are not counted.
  int FilesInFolder() {
    int n = 0;
    if (DIR* d = opendir(folder_.c_str())) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  }
  std::string folder_;
  ObjRef document_ = kNullObject;
};

TEST_F(DocumentFileTest, SavedOpenedAndSavedAgainIdentically) {
  const ObjRef font = TagObject(document_, kTagFont);
  PutPair(TagObject(font, kTagKernPairs), 65, 86, -0x500000);
  // Marked dirty by hand so that the clean state checked after the save must come from the save
  // itself.
  DocMakeDirty(document_, true);
  const std::string first = folder_ + "/first.qlm", second = folder_ + "/second.qlm";
  ASSERT_EQ(FailureOf([&] { QlmDocSave(document_, first); }), 0);
  EXPECT_FALSE(DocIsDirty(document_));
  EXPECT_TRUE(DocIsSaved(document_));
  ObjRef copy = kNullObject;
  ASSERT_EQ(FailureOf([&] { copy = QlmDocOpen(first); }), 0);
  ASSERT_NE(copy, kNullObject);
  EXPECT_TRUE(IsClass(QlmDocDM(copy), kClassQlmDocMan));
  // Opening does not count as saving: the first document reports saved after its save, the copy
  // read from that same file does not.
  EXPECT_FALSE(DocIsSaved(copy));
  EXPECT_EQ(GetPair(TagObject(TagObject(copy, kTagFont), kTagKernPairs), 65, 86), -0x500000);
  ASSERT_EQ(FailureOf([&] { QlmDocSave(copy, second); }), 0);
  EXPECT_EQ(ReadAll(second), ReadAll(first));
  Release(copy);
  EXPECT_EQ(FilesInFolder(), 2);
}

TEST_F(DocumentFileTest, AFailedSaveKeepsTheOldFile) {
  const std::string path = folder_ + "/kept.qlm";
  FILE* old = fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  fputs("old", old);
  fclose(old);
  // A file size limit far below the document's size makes the write fail part way.
  rlimit saved{};
  // The limit belongs to the whole process. Only the soft value is lowered, so the process may
  // raise it again without privileges.
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64;
  // Writing past the limit raises SIGXFSZ, which kills the process by default. Ignored, it lets
  // the write return an error that the save can report.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  // The code is kept and checked later, so that the limit and the signal handler are back in place
  // before any expectation runs or any other file is written.
  const int16_t code = FailureOf([&] { QlmDocSave(document_, path); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(code, kErrShortWrite);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(FilesInFolder(), 1);  // no temporary file left behind
  EXPECT_FALSE(DocIsSaved(document_));
}

TEST_F(DocumentFileTest, OpeningRefusesWhatIsNotADocument) {
  EXPECT_EQ(FailureOf([&] { QlmDocOpen(folder_ + "/missing.qlm"); }), kErrFileNotFound);
  // A folder opens but cannot be read: the failed read is the open's failure (a short read),
  // not an empty document handed to the decoder.
  EXPECT_EQ(FailureOf([&] { QlmDocOpen(folder_); }), kErrShortRead);
  const std::string font_only = folder_ + "/font.qlm";
  // A font saved alone is a readable file with the wrong class at its root, so the refusal here is
  // about the root object and not about damaged bytes.
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  ASSERT_EQ(FailureOf([&] { QlmDocSave(font, font_only); }), 0);
  Release(font);
  EXPECT_EQ(FailureOf([&] { Release(QlmDocOpen(font_only)); }), kErrDatabaseFormat);
  const std::string garbage = folder_ + "/garbage.qlm";
  FILE* f = fopen(garbage.c_str(), "wb");
  fputs("Cff1 not a document at all", f);
  fclose(f);
  // Any failure will do here, unlike the cases above, which each name their code.
  EXPECT_NE(FailureOf([&] { Release(QlmDocOpen(garbage)); }), 0);
}

}  // namespace
