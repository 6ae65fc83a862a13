#include "fontlib/font/library_context.h"

#include <gtest/gtest.h>

#include "fontlib/glyph/library_options.h"
#include "tests/support/reset_all_contexts.h"

namespace fontlib {
namespace {

TEST(LibraryContextTest, ResetAllContextsForgetsFoldersNameTableOptionsEncodingFilesAndCodePages) {
  SetLibraryFolder(1, "/tmp/first/");
  SetLibraryFolder(4, "/tmp/fourth/");
  InitLibrary(nullptr);
  ENCODINGFILE file;
  file.name = "Test";
  file.path = "/tmp/test.enc";
  LibraryEncodingFiles().entries.push_back(file);
  AddEncoding(new CODEPAGE());
  ASSERT_NE(LibraryNameTable(), nullptr);
  ASSERT_NE(LibraryOptions(), nullptr);

  ResetAllContexts();

  for (int32_t which = 1; which <= 4; ++which) EXPECT_EQ(LibraryFolder(which), "") << which;
  EXPECT_EQ(LibraryNameTable(), nullptr);
  EXPECT_EQ(LibraryOptions(), nullptr);
  EXPECT_TRUE(LibraryEncodingFiles().entries.empty());
  EXPECT_EQ(GetEncodingCount(), 0);
  // The library starts again as a fresh program starts it.
  InitLibrary(nullptr);
  EXPECT_NE(LibraryNameTable(), nullptr);
  EXPECT_NE(LibraryOptions(), nullptr);
}

}  // namespace
}  // namespace fontlib
