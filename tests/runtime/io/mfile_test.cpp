/*
 * Checks directory and file objects, file streams and the path functions around them. The plain
 * tests work on path text; the TempFolder tests plant bytes with Put, act through the runtime and
 * look at the outcome with Get. Put and Get use the standard library directly, so a fault in the
 * runtime's own streams cannot hide itself. Expected errors are caught by FailureOf and compared
 * as codes.
 */
#include "runtime/io/mfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "tests/support/test_files.h"

namespace {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = NewMDir(nullptr, root_); }
  FileRef File(const std::string& name) { return NewMFile(name, dir_); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the code under test opens it. An existing file is replaced.
  void Put(const std::string& name, const std::string& data) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << data;
  }
  // A file that cannot be opened also reads as an empty string, so an empty answer alone does not
  // prove that the file exists.
  std::string Get(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Answers 0 when the body ends normally, so a failure raised with code 0 would look like
  // success.
  static int16_t FailureOf(const std::function<void()>& body) {
    int16_t code = 0;
    if (TryWithFrame(body, [&](int16_t c, int32_t) { code = c; })) return 0;
    return code;
  }

  // Members are initialised in the order they are declared: the folder must exist before root_
  // takes its path, and SetUp then builds dir_ from root_.
  quill::testing::ScratchDir scratch_;
  std::string root_ = scratch_.path();
  DirRef dir_;
};

TEST(MDirectory, PathsEndInTheSeparator) {
  EXPECT_EQ(NewMDir(nullptr, "/fonts")->Path(), "/fonts/");
  EXPECT_EQ(NewMDir(nullptr, "/fonts/")->Path(), "/fonts/");
  EXPECT_EQ(NewMDir(nullptr, "")->Path(), "");
  DirRef a = NewMDir(nullptr, "/a");
  EXPECT_EQ(NewMDir(a.get(), "b")->Path(), "/a/b/");
  EXPECT_EQ(NewMDir(a.get(), "/b")->Path(), "/a//b/") << "a parent is prefixed to absolute text";
  EXPECT_EQ(MDirCompare(*NewMDir(nullptr, "/a"), *NewMDir(nullptr, "/b")), -1);
}

TEST(MFile, SplitsPathsIntoFolderAndName) {
  FileRef f = NewMFile("/fonts/a.txt", nullptr);
  EXPECT_EQ(f->Directory()->Path(), "/fonts/");
  EXPECT_EQ(f->Name(), "a.txt");
  EXPECT_EQ(MFileGetPathname(*f), "/fonts/a.txt");
  EXPECT_EQ(MFileGetPathname(*NewMFile("/a.txt", nullptr)), "/a.txt");

  // With neither a folder in the name nor a directory object, the file belongs to the current
  // working directory.
  FileRef here = NewMFile("a.txt", nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(MFileGetPathname(*here), std::string(cwd) + "/a.txt");

  EXPECT_FALSE(MFileIsSameFile(*NewMFile("/x/A.txt", nullptr), *NewMFile("/x/a.txt", nullptr)));
  EXPECT_TRUE(MFileIsSameFile(*NewMFile("/x/a.txt", nullptr), *NewMFile("/x/a.txt", nullptr)));
  EXPECT_EQ(MFileCompare(*NewMFile("/x/b", nullptr), *NewMFile("/x/a", nullptr)), 1);
}

TEST_F(TempFolder, StreamModes) {
  FileRef missing = File("new.bin");
  MFileStream reader(missing);
  // Opening a missing file for reading raises the memory code, not the kErrFileNotFound that
  // deleting a missing file raises.
  EXPECT_EQ(FailureOf([&] { reader.Open(kStreamRead); }), kErrNotEnoughMemory);

  MFileStream updater(missing);
  updater.Open(kStreamUpdate);
  EXPECT_TRUE(MFileExists(*missing)) << "update mode creates a missing file";
  int32_t n = 5;
  updater.Write(n, "hello");
  // Closing comes before Get, which opens the file a second time by its path.
  updater.Close();
  EXPECT_EQ(Get("new.bin"), "hello");

  // Update mode on an existing file keeps its bytes.
  MFileStream again(missing);
  again.Open(kStreamUpdate);
  EXPECT_EQ(again.GetEnd(), 5);
  // Writing one byte at position 1 replaces the "e" and leaves the other four bytes alone.
  again.SetPosition(1);
  n = 1;
  again.Write(n, "E");
  again.Close();
  EXPECT_EQ(Get("new.bin"), "hEllo");

  MFileStream writer(missing);
  writer.Open(kStreamWrite);
  writer.Close();
  EXPECT_EQ(Get("new.bin"), "") << "write mode truncates";
}

TEST_F(TempFolder, UpdateModeNeverTruncatesOnOtherFailures) {
  // Update mode creates a missing file, so it must tell "missing" from other reasons for a failed
  // open. A folder and a write-protected file both exist and must survive the attempt.
  ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0755), 0);
  MFileStream on_folder(File("folder"));
  EXPECT_EQ(FailureOf([&] { on_folder.Open(kStreamUpdate); }), kErrNotEnoughMemory);
  struct stat info;
  EXPECT_EQ(stat((root_ + "/folder").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  Put("locked.bin", "keep me");
  ASSERT_EQ(chmod((root_ + "/locked.bin").c_str(), 0444), 0);
  // The skip stands after the folder checks, so those still run for the superuser.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  MFileStream s(File("locked.bin"));
  EXPECT_EQ(FailureOf([&] { s.Open(kStreamUpdate); }), kErrFileAccessDenied);
  EXPECT_EQ(Get("locked.bin"), "keep me");
}

TEST_F(TempFolder, ReadsShortThenReportsTheEnd) {
  Put("four.bin", "1234");
  MFileStream s(File("four.bin"));
  s.Open(kStreamRead);
  char buffer[10];
  int32_t n = 10;
  EXPECT_FALSE(s.Read(n, buffer));
  EXPECT_EQ(n, 4);
  // Read left 4 in n, so the request is set again. The first read moved fewer bytes than asked and
  // answered false; the end is reported by the next one, which moves nothing.
  n = 10;
  EXPECT_TRUE(s.Read(n, buffer));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.GetPosition(), 4);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  n = 1;
  EXPECT_EQ(FailureOf([&] { s.Read(n, buffer); }), kErrNotEnoughMemory) << "no handle";
}

TEST_F(TempFolder, ExistsNeverTouchesTheProbedPath) {
  Put("there.txt", "data");
  EXPECT_TRUE(MFileExists(*File("there.txt")));
  EXPECT_EQ(Get("there.txt"), "data");
  EXPECT_FALSE(MFileExists(*File("absent.txt")));
  EXPECT_FALSE(MFileExists(*File("there.txt/inside"))) << "a file is no folder";
  EXPECT_FALSE(MFileExists(*File(std::string(5000, 'n')))) << "a name too long cannot exist";
  EXPECT_FALSE(PathExists((root_ + "/absent.txt").c_str()));
}

TEST_F(TempFolder, CreateDeleteRenameAndSize) {
  FileRef f = File("made.txt");
  MFileCreate(*f);
  EXPECT_TRUE(MFileExists(*f));
  // Gives the file content, so that a second create would have something to destroy.
  Put("made.txt", "abc");
  MFileCreate(*f);
  EXPECT_EQ(Get("made.txt"), "abc") << "an existing file is left alone";
  EXPECT_EQ(MFileGetSize(*f), 3);
  // A missing file has size 0 and raises nothing.
  EXPECT_EQ(MFileGetSize(*File("absent")), 0);

  // Renaming also updates the object: f now names the moved file, and the delete below relies on
  // that.
  MFileRename(*f, root_ + "/moved.txt");
  EXPECT_EQ(f->Name(), "moved.txt");
  EXPECT_EQ(f->Directory()->Path(), root_ + "/");
  EXPECT_EQ(Get("moved.txt"), "abc");
  EXPECT_EQ(FailureOf([&] { MFileRename(*File("absent"), root_ + "/x"); }), kErrNotEnoughMemory);

  MFileDelete(*f);
  EXPECT_FALSE(MFileExists(*f));
  EXPECT_EQ(FailureOf([&] { MFileDelete(*f); }), kErrFileNotFound);
  EXPECT_EQ(MFileGetName(*NewMFile("a/b.txt", dir_)), "b.txt");
}

TEST_F(TempFolder, AccessCheck) {
  Put("r.txt", "x");
  FileRef f = File("r.txt");
  EXPECT_TRUE(MFileAccessCheck(*f, 0x80000000u));
  EXPECT_TRUE(MFileAccessCheck(*f, 0x40000000u));
  EXPECT_FALSE(MFileAccessCheck(*File("absent"), 0x80000000u));
}

TEST_F(TempFolder, EachListsEveryEntryAndSurvivesFailures) {
  Put("a.txt", "");
  Put("b.txt", "");
  ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
  std::set<std::string> seen;
  std::set<std::string> folders;
  MDirEach(*dir_, [&](const MDirectory&, const char* name, bool is_dir) {
    seen.insert(name);
    if (is_dir) folders.insert(name);
    // Raised after the name was recorded. The listing has to swallow the failure and go on, or
    // entries after a.txt would be missing from the set.
    if (std::string(name) == "a.txt") Failure(-1, 0);
  });
  EXPECT_EQ(seen, (std::set<std::string>{".", "..", "a.txt", "b.txt", "sub"}));
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "sub"}));
}

}  // namespace
