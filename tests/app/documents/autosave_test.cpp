// Autosave: the copy's name, what it leaves alone, symbolic links, and a writer killed in the
// middle of an autosave.
#include "app/documents/autosave.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "app/documents/documents.h"
#include "documents_test_env.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"

namespace app::documents::testing {
namespace {

// Runs body inside a failure frame and returns the code handed to the handler; 0 means the handler
// never ran.
int16_t AutosaveFailure(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

// The shortest notice stored in the kill test. The child only writes this length or more, so a
// shorter notice read back means a damaged copy.
constexpr int32_t kNotice = 30000;

class AutosaveTest : public DocumentsTest {
 protected:
  // Saving here gives the document a file and leaves it with no unsaved changes, which the first
  // check of the next fixture test relies on.
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
    document = NewUntitledDocument();
    path = folder + "/Serif.qlm";
    SaveDocumentAs(document, path);
  }
  ObjRef document = kNullObject;
  std::string path;
};

TEST(AutosaveNames, SplitAtTheLastDot) {
  const struct {
    const char* name;
    const char* autosaved;
  } cases[] = {{"Serif.qlm", "Serif (Autosaved).qlm"},
               {"Serif", "Serif (Autosaved)."},
               {"My.Font.qlm", "My.Font (Autosaved).qlm"},
               {".qlm", " (Autosaved).qlm"}};
  for (const auto& c : cases) EXPECT_EQ(AutosaveName(c.name), c.autosaved) << c.name;
  // The dot in the folder name must not be taken for the start of an extension.
  EXPECT_EQ(AutosavePath("/a.b/Serif"), "/a.b/Serif (Autosaved).");
}

TEST_F(AutosaveTest, OnlyChangedDocumentsWithAFileAreCopiedAndStayChanged) {
  EXPECT_FALSE(AutosaveDocument(document)) << "nothing unsaved";
  EXPECT_FALSE(AutosaveDocument(NewUntitledDocument())) << "never saved";
  DocMakeDirty(document, true);
  ASSERT_TRUE(AutosaveDocument(document));
  const std::string copy = folder + "/Serif (Autosaved).qlm";
  // An autosave doesn't count as a save: the document stays dirty and keeps its own path.
  EXPECT_TRUE(DocIsDirty(document));
  EXPECT_EQ(DocumentPath(document), path);
  ObjRef read = kNullObject;
  ASSERT_EQ(AutosaveFailure([&] { read = QlmDocOpen(copy); }), 0);
  Release(read);
}

TEST_F(AutosaveTest, ASymbolicLinkIsNeverFollowed) {
  const std::string victim = folder + "/victim";
  WriteText(victim, "keep me");
  // The link sits at exactly the name the autosave will use.
  ASSERT_EQ(symlink(victim.c_str(), (folder + "/Serif (Autosaved).qlm").c_str()), 0);
  DocMakeDirty(document, true);
  EXPECT_EQ(AutosaveFailure([&] { AutosaveDocument(document); }), 5);
  EXPECT_EQ(ReadText(victim), "keep me");
}

TEST_F(AutosaveTest, AKilledAutosaveLeavesThePreviousCopyWhole) {
  // Many glyphs make each write take long enough to be interrupted in the middle.
  const ObjRef font = TagObject(document, kTagFont);
  for (int32_t code = 0; code < 300; ++code) {
    bool created = false;
    PutReal(FontGetChar(font, code, &created, true), kTagWidth, 0, (500 + code) * 65536);
  }
  TagDictPutString(font, kTagNotice, 0, std::string(kNotice, 'n'));
  DocMakeDirty(document, true);
  // A complete copy has to exist before the first kill.
  ASSERT_TRUE(AutosaveDocument(document));
  const std::string copy = folder + "/Serif (Autosaved).qlm";
  std::mt19937 random(47);
  for (int trial = 0; trial < 20; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child edits its own copy of the document, so every trial starts from the parent's
    // unchanged one.
    const pid_t child = fork();
    if (child == 0) {
      for (int n = 0;; ++n) {
        // Length and letter change each round: n = 27 gives 30027 letters b.
        TagDictPutString(font, kTagNotice, 0, std::string(kNotice + n % 1000, char('a' + n % 26)));
        DocMakeDirty(document, true);
        AutosaveDocument(document);
        // Only the first two autosaves are reported, matching the parent's two reads. _exit skips
        // the test program's own shutdown in the child.
        if (n < 2 && write(ready[1], "r", 1) != 1) _exit(92);
      }
    }
    // The kill lands at a random moment of one of the child's later autosaves: the time of
    // one autosave is measured between the first two.
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const auto first = std::chrono::steady_clock::now();
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - first);
    close(ready[0]);
    close(ready[1]);
    // The delay runs from 0 to one cycle less a microsecond, 0 to 3999 for a cycle of 4000; the
    // minimum of 1 prevents a modulo by zero.
    usleep(useconds_t(random() % uint64_t(std::max<int64_t>(cycle.count(), 1))));
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped, nothing can still be writing the copy when it is opened.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ObjRef read = kNullObject;
    ASSERT_EQ(AutosaveFailure([&] { read = QlmDocOpen(copy); }), 0) << "trial " << trial;
    const char* notice = TagDictGetCString(TagObject(read, kTagFont), kTagNotice);
    // A missing notice counts as length 0, so it fails the check instead of building a string from
    // null.
    EXPECT_GE(notice ? std::string(notice).size() : 0u, size_t(kNotice)) << "trial " << trial;
    Release(read);
  }
}

}  // namespace
}  // namespace app::documents::testing
