/*
 * Replacing a file has to be all or nothing: the target ends up with the whole new content or
 * keeps the old, and no temporary file stays behind. The tests run this on real files in a new
 * folder each, saving either with ReplaceFile in one call or with a FileReplacement that is
 * dropped before it is committed. They then look at the content, the mode and the names left in
 * the folder. Interrupted saves are imitated by planting files named like temporaries, and
 * symbolic links must survive a save made through them.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/safe_replace.h"

namespace {

// Each test has a folder of its own, so the list from Names can be compared exactly and a stray
// temporary file shows up.
class SafeReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quill-bytes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Writes straight to the path, without the code under test. The stream is a temporary and closes
  // at the end of the statement, so the content is there for the next line.
  void WriteRaw(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Hidden names are listed too, which matters because the temporary files start with a dot. The
  // order is whatever readdir gives: sort before comparing more than one name.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    DIR* dir = opendir(folder_.c_str());
    while (dirent* e = readdir(dir)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    closedir(dir);
    return names;
  }
  std::string folder_;
};

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(SafeReplace, ReplacesAndKeepsTheTargetsMode) {
  const std::string target = folder_ + "/font.ttf";
  WriteRaw(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  // Starts at a value that is not success, so the check for 0 proves that a good save sets it.
  int error = -1;
  ASSERT_TRUE(bytes::ReplaceFile(target, Bytes("new content"), &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Read(target), "new content");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(), std::vector<std::string>{"font.ttf"});
}

TEST_F(SafeReplace, NewFileGetsTheUsualMode) {
  const std::string target = folder_ + "/new.qlm";
  // The expected mode depends on the umask, 0666 without 022 being 0644, so it is fixed here. It
  // belongs to the whole process and is put back before the mode is checked.
  const mode_t old = umask(022);
  ASSERT_TRUE(bytes::ReplaceFile(target, Bytes("x")));
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeReplace, AbandonedReplacementLeavesTheOldFileAndNoTemporary) {
  const std::string target = folder_ + "/doc.qlm";
  WriteRaw(target, "precious");
  {
    // The inner block ends the replacement's life without a commit; its destructor has to remove
    // the temporary file before the checks below.
    bytes::FileReplacement replacement(target);
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement.Write("half", 4));
  }  // never committed
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(Names(), std::vector<std::string>{"doc.qlm"});
}

TEST_F(SafeReplace, FailureIsReportedAndTheTargetUntouched) {
  // The target is a folder: the rename cannot replace it.
  const std::string target = folder_ + "/sub";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  WriteRaw(target + "/keep", "k");
  int error = 0;
  EXPECT_FALSE(bytes::ReplaceFile(target, Bytes("x"), &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(Read(target + "/keep"), "k");
  // Names shows that the temporary file is gone after the failed save too.
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
  // A folder that does not exist cannot take a temporary file.
  EXPECT_FALSE(bytes::ReplaceFile(folder_ + "/missing/x", Bytes("x"), &error));
  EXPECT_NE(error, 0);
}

TEST_F(SafeReplace, LeftoversOfAnInterruptedSaveAreRemovedByTheNextSave) {
  const std::string target = folder_ + "/doc.qlm";
  // A process id that cannot be running (above the kernel's limit) marks an interrupted save;
  // our own id marks a save in progress, which must be left alone.
  const std::string stale = ".doc.qlm.999999999.partial-AbC123";
  // The planted names follow the pattern dot, target name, process id, ".partial-" and six
  // characters.
  const std::string live = ".doc.qlm." + std::to_string(getpid()) + ".partial-XyZ789";
  const std::string other = ".other.qlm.999999999.partial-AbC123";
  // Only the first may go: the second carries the id of this running process, and the third
  // belongs to another target although its process is gone.
  for (const auto& n : {stale, live, other}) WriteRaw(folder_ + "/" + n, "junk");
  ASSERT_TRUE(bytes::ReplaceFile(target, Bytes("doc")));
  auto names = Names();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {live, other, "doc.qlm"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(SafeReplace, NamesUpToTheLongestAFolderHoldsAreReplaced) {
  // Names of 233 to 255 bytes leave no room for the temporary name's additions; two that
  // differ only at their end keep their interrupted saves apart. "é" is two bytes: the
  // shortened name never cuts one.
  const std::string stem(200, 'a');
  // The names are 233, 255, 255 and 240 bytes long. In the last one é follows 218 bytes, towards
  // the end, where a shortened name may be cut.
  for (const std::string& name : {stem + std::string(33, 'b'), stem + std::string(55, 'c'),
                                  stem + std::string(54, 'd') + "e", stem + std::string(18, 'f') + "\xC3\xA9" + std::string(20, 'g')}) {
    SCOPED_TRACE(name.size());
    const std::string target = folder_ + "/" + name;
    WriteRaw(target, "old");
    int error = 0;
    ASSERT_TRUE(bytes::ReplaceFile(target, Bytes("new"), &error)) << strerror(error);
    EXPECT_EQ(Read(target), "new");
    // Opened only to learn the temporary name; it is never committed, so it goes away at the end
    // of each round.
    bytes::FileReplacement replacement(target);
    ASSERT_TRUE(replacement.ok());
    // The limit of 255 bytes holds for the name alone, so the folder and its slash are taken off.
    const std::string temporary = replacement.temporaryPath().substr(folder_.size() + 1);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.substr(0, 100), "." + name.substr(0, 99));
    // C3 is the first byte of é. Directly before a "~" it would mean that the character had been
    // cut in half.
    EXPECT_EQ(temporary.find("\xC3~"), std::string::npos);
  }
  // A left-over of one long name is not taken for one of the other's.
  const std::string one = folder_ + "/" + stem + std::string(54, 'x') + "1";
  const std::string two = folder_ + "/" + stem + std::string(54, 'x') + "2";
  std::string left;
  {
    // A real replacement shows how the long name is shortened, which the test could not spell out
    // itself.
    bytes::FileReplacement interrupted(one);
    ASSERT_TRUE(interrupted.ok());
    left = interrupted.temporaryPath();
    // Swaps our process id for one that cannot be running: the id ends where ".partial-" starts,
    // so stepping back by its number of digits finds its beginning. With id 4321 the last four
    // characters before ".partial-" are dropped.
    const std::string stale = left.substr(0, left.find(".partial-") - std::to_string(getpid()).size()) +
                              "999999999.partial-AbC123";
    WriteRaw(stale, "junk");
    left = stale;
  }
  // The order matters: saving the second name must spare the left-over, and only then does saving
  // the first, its owner, remove it.
  ASSERT_TRUE(bytes::ReplaceFile(two, Bytes("2")));
  EXPECT_EQ(Read(left), "junk");
  ASSERT_TRUE(bytes::ReplaceFile(one, Bytes("1")));
  EXPECT_EQ(access(left.c_str(), F_OK), -1);
}

TEST_F(SafeReplace, SavingThroughALinkReplacesTheFileItPointsTo) {
  ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0755), 0);
  struct Case {
    const char* what;
    // A relative target is resolved from the folder the link is in, so "../real.ttf" in sub/up.ttf
    // means real.ttf in the test's folder.
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::string saved;   // the name saved to
    std::string real;    // the file that must hold the new content
    bool existed;        // the real file was there before
  };
  const Case cases[] = {
      {"relative", {{"link.ttf", "real.ttf"}}, "link.ttf", "real.ttf", true},
      {"into a subfolder", {{"down.ttf", "sub/real.ttf"}}, "down.ttf", "sub/real.ttf", true},
      {"absolute", {{"abs.ttf", folder_ + "/sub/real.ttf"}}, "abs.ttf", "sub/real.ttf", true},
      {"out of a subfolder", {{"sub/up.ttf", "../real.ttf"}}, "sub/up.ttf", "real.ttf", true},
      {"chain", {{"a.ttf", "b.ttf"}, {"b.ttf", "sub/real.ttf"}}, "a.ttf", "sub/real.ttf", true},
      {"to a file not made yet", {{"new-link.ttf", "sub/new.ttf"}}, "new-link.ttf", "sub/new.ttf", false},
  };
  for (const Case& c : cases) {
    // Each round deletes its real file at the end, so both are made afresh. Mode 0640 differs from
    // the 0644 a new file gets under the usual umask, so a mode that was not carried over shows.
    for (const char* real : {"real.ttf", "sub/real.ttf"}) {
      WriteRaw(folder_ + "/" + real, "old");
      ASSERT_EQ(chmod((folder_ + "/" + real).c_str(), 0640), 0);
    }
    for (const auto& [name, to] : c.links) ASSERT_EQ(symlink(to.c_str(), (folder_ + "/" + name).c_str()), 0) << c.what;
    ASSERT_TRUE(bytes::ReplaceFile(folder_ + "/" + c.saved, Bytes("new"))) << c.what;
    EXPECT_EQ(Read(folder_ + "/" + c.real), "new") << c.what;
    struct stat st {};
    for (const auto& [name, to] : c.links) {
      // lstat looks at the link itself, where stat would follow it and could not tell whether the
      // save had put a plain file in its place.
      ASSERT_EQ(lstat((folder_ + "/" + name).c_str(), &st), 0) << c.what;
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what << ": " << name << " is no longer a link";
    }
    ASSERT_EQ(stat((folder_ + "/" + c.real).c_str(), &st), 0) << c.what;
    // A file made by this save has no earlier mode to keep.
    if (c.existed) {
      EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
    }
    for (const auto& [name, to] : c.links) unlink((folder_ + "/" + name).c_str());
    unlink((folder_ + "/" + c.real).c_str());
  }
  // A loop of links names no file: refused, nothing made.
  ASSERT_EQ(symlink("loop-b", (folder_ + "/loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", (folder_ + "/loop-b").c_str()), 0);
  int error = 0;
  EXPECT_FALSE(bytes::ReplaceFile(folder_ + "/loop-a", Bytes("x"), &error));
  EXPECT_EQ(error, ELOOP);
  struct stat st {};
  EXPECT_EQ(lstat((folder_ + "/loop-a").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
