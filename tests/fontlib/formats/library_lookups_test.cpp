// The library's look-ups (the Type 3 test, a font file's full name and copyright, the
// glyph-name table's names and values) and the progress callback of an sfnt read: it is
// called while glyphs are read, and a callback that throws stops the read.
#include "fontlib/formats/library_lookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/name_table.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/sfnt_problem.h"
#include "tests/fontlib/font/temp_folder.h"
#include "tests/fontlib/formats/damaged_glyph.h"
#include "tests/fontlib/formats/recording_receiver.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kHeros = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";

TEST(LibraryLookups, Type3TestReadsTheFirstLineAndTheFontTypeBeforeAnyEncoding) {
  TempFolder folder;
  // Only the first 64 KiB are looked at: a type given at the end of them is seen, one a
  // byte later is not.
  const auto typeAtTheEndOfTheHead = [](size_t beyond) {
    const std::string head = "%!PS-Adobe-3.0\n%";
    const std::string type = "\n/FontType 3";
    return head + std::string(64 * 1024 - head.size() - type.size() + beyond, '-') + type + " def\n";
  };
  struct Case {
    std::string text;
    bool type3;
  };
  const Case cases[] = {
      {"%!PS-Adobe-3.0\r\n  /FontType 3 def\r\n", true},
      {"%!PS-Adobe-3.0\ncurrentdict /FontType 3 put\n", true},  // a line containing the key
      {"%!PS-Adobe-2.0\n/Encoding StandardEncoding def\n/FontType 3 def\n", false},
      {"%!PS-Adobe-2.0\ndup /Encoding exch def\n/FontType 3 def\n", false},
      {"%!PS-AdobeFont-1.0: Sans\n/FontType 1 def\n", false},
      {"%!PS-Adobe-3.0\n/FontType 33 def\n", false},
      {"%!FontType1-1.0\n/FontType 3 def\n", false},
      {"", false},
      {"%!PS-Adob\n/FontType 3 def\n", false},
      {"%!PS-Adobe", false},
      {"%!PS-Adobe\r/FontType 3 def\r", true},
      {typeAtTheEndOfTheHead(0), true},
      {typeAtTheEndOfTheHead(1), false},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Write("sniff.ps", c.text);
    EXPECT_EQ(IsType3PostScriptFile(path.c_str()), c.type3) << c.text.substr(0, 60) << " (" << c.text.size() << " bytes)";
  }
  EXPECT_FALSE(IsType3PostScriptFile((folder.Path() + "/missing.ps").c_str()));
  EXPECT_FALSE(IsType3PostScriptFile(nullptr));
}

TEST(LibraryLookups, FullNameAndCopyrightOfAFontFileFitTheBuffer) {
  char buffer[64] = "untouched";
  ASSERT_TRUE(ReadFontFileFullName(kDejaVu, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "DejaVu Sans");
  ASSERT_TRUE(ReadFontFileFullName(kHeros, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "TeXGyreHeros-Regular");
  ASSERT_TRUE(ReadFontFileCopyright(kDejaVu, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer).find("Copyright (c) 2003 by Bitstream, Inc."), 0u) << buffer;
  EXPECT_EQ(std::string(buffer).size(), sizeof buffer - 1) << "cut to the buffer";
  char small[7];
  ASSERT_TRUE(ReadFontFileFullName(kDejaVu, small, sizeof small));
  EXPECT_STREQ(small, "DejaVu");

  TempFolder folder;
  const std::string text = folder.Write("notes.ttf", "not a font at all");
  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(ReadFontFileFullName(text.c_str(), buffer, sizeof buffer));
  EXPECT_FALSE(ReadFontFileCopyright((folder.Path() + "/missing.otf").c_str(), buffer, sizeof buffer));
  EXPECT_FALSE(ReadFontFileFullName(kDejaVu, buffer, 0));
  EXPECT_STREQ(buffer, "untouched");
}

TEST(LibraryLookups, GlyphNamesAndValuesComeFromTheLibraryTable) {
  ShutdownLibrary();
  char name[32] = "";
  int32_t values[4] = {};
  EXPECT_FALSE(GlyphNameOfUnicode(name, sizeof name, 0x41)) << "no table";
  EXPECT_EQ(UnicodeOfGlyphName("A"), -1);
  EXPECT_EQ(UnicodesOfGlyphName("A", values, 4), 0);

  InitLibrary(QUILL_STANDARD_NAM);
  ASSERT_TRUE(GlyphNameOfUnicode(name, sizeof name, 0x41));
  EXPECT_STREQ(name, "A");
  ASSERT_TRUE(GlyphNameOfUnicode(name, sizeof name, 0x2206));
  EXPECT_STREQ(name, "Delta") << "the main name, not the alternate";
  EXPECT_FALSE(GlyphNameOfUnicode(name, 5, 0x2206)) << "a name that does not fit";
  EXPECT_EQ(UnicodeOfGlyphName("Euro"), 0x20AC);
  EXPECT_EQ(UnicodeOfGlyphName("uni0394"), 0x394);
  EXPECT_EQ(UnicodeOfGlyphName("no.such.glyph"), -1);
  EXPECT_EQ(UnicodeOfGlyphName("increment"), 0x2206) << "an alternate name";
  // A name the table gives two values (a letter and its point).
  const int32_t count = UnicodesOfGlyphName("qofpatah", values, 4);
  ASSERT_EQ(count, 2);
  std::vector<int32_t> both(values, values + count);
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<int32_t>{0x5B7, 0x5E7}));
  EXPECT_EQ(UnicodesOfGlyphName("qofpatah", values, 1), 1) << "no more than the array holds";
  ShutdownLibrary();

  EXPECT_EQ(ZTLibraryPresent(), 1);
  EXPECT_EQ(ZTLibraryLinked(), 1);
  ZTLibraryStartUp();
}

// Counts the glyph steps a read reports; throws at the step `stopAt` when it is set.
struct ProgressSeen {
  int glyphSteps = 0;
  int ranges = 0;
  int stopAt = 0;
};
thread_local ProgressSeen* t_seen = nullptr;
struct Stopped {};

int CountingProgress(int32_t what, int32_t) {
  if (what == 2) ++t_seen->ranges;
  if (what != 1) return 0;
  if (++t_seen->glyphSteps == t_seen->stopAt) throw Stopped{};
  return 0;
}

TEST(LibraryLookups, SfntReadsReportTheirGlyphsAndStopWhenTheCallbackThrows) {
  for (const char* path : {kDejaVu, kHeros}) {
    ProgressSeen seen;
    t_seen = &seen;
    testing::RecordingReceiver receiver;
    EXPECT_EQ(ReadFontFileByKind(kReadFromPath, path, 0, CountingProgress, &receiver), 0) << path;
    EXPECT_EQ(seen.ranges, 1) << path;
    EXPECT_GE(seen.glyphSteps, 50) << path << ": a step every few glyphs";

    ProgressSeen stopping;
    stopping.stopAt = 3;
    t_seen = &stopping;
    testing::RecordingReceiver stopped;
    EXPECT_THROW(ReadFontFileByKind(kReadFromPath, path, 0, CountingProgress, &stopped), Stopped) << path;
    EXPECT_EQ(stopping.glyphSteps, 3) << path;
    EXPECT_FALSE(stopped.Has("EndFont")) << path << ": nothing reached the receiver";
  }
  t_seen = nullptr;
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

// A glyph whose outline entry is damaged reads as an empty glyph and is named after the read;
// the glyphs after it keep their outlines.
TEST(LibraryRead, DamagedGlyphEntriesAreNamedAndTheFontStillReads) {
  const auto contours = [](const testing::RecordingReceiver& r) {
    return std::count_if(r.calls.begin(), r.calls.end(), [](const std::string& c) { return c.rfind("MoveTo", 0) == 0; });
  };
  testing::RecordingReceiver sound;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, kDejaVu, 0, nullptr, &sound), 0);
  EXPECT_TRUE(DamagedGlyphsOfLastRead().empty());

  std::vector<uint8_t> font = quill::testing::ReadFileBytes(kDejaVu);
  constexpr int32_t kGlyphA = 36;
  ASSERT_TRUE(testing::InvertGlyphBox(font, kGlyphA));
  TempFolder folder;
  const std::string path = folder.Write("damaged.ttf", std::string(font.begin(), font.end()));
  testing::RecordingReceiver receiver;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &receiver), 0);
  EXPECT_EQ(DamagedGlyphsOfLastRead(), std::vector<std::string>{"A"});
  EXPECT_EQ(contours(receiver), contours(sound) - 2) << "only the two contours of A are missing";

  testing::RecordingReceiver again;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, kDejaVu, 0, nullptr, &again), 0);
  EXPECT_TRUE(DamagedGlyphsOfLastRead().empty()) << "each read starts afresh";
}

// What is wrong with an sfnt file, told from its header: collections that list no fonts or
// too many, headers of no known kind; a sound font shows nothing.
TEST(LibraryLookups, SfntProblemsAreToldFromTheHeader) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string problem;
  };
  const Case cases[] = {
      {{0, 1, 0}, "The file is too short to hold a font."},
      {{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0}, "The collection lists no fonts."},
      {{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 1, 0x2C}, "The collection lists 300 fonts; at most 256 can be read."},
      {{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20}, "The file ends inside the collection's list of fonts: it is cut short."},
      {{'w', 'O', 'F', 'F', 0, 1, 0, 0, 0, 0, 0, 0}, "The font's header names no kind of font that can be read."},
      {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "The font lists no tables."},
      {quill::testing::ReadFileBytes(kDejaVu), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeSfntProblem(c.bytes), c.problem) << c.problem;
}

// A Type 1 font with its AFM file beside it reads the file's kerning; without it, none.
TEST(LibraryRead, Type1FontTakesTheKerningOfItsAfmFile) {
  constexpr const char* kUrw = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular";
  const auto bytes = quill::testing::ReadFileBytes(std::string(kUrw) + ".t1");
  const auto afm = quill::testing::ReadFileBytes(std::string(kUrw) + ".afm");
  ASSERT_FALSE(bytes.empty());
  ASSERT_FALSE(afm.empty());
  const auto pairs = [](const testing::RecordingReceiver& r) {
    return std::count_if(r.calls.begin(), r.calls.end(), [](const std::string& c) { return c.rfind("AddKerningPair", 0) == 0; });
  };
  TempFolder folder;
  const std::string alone = folder.Write("alone/NimbusSans.pfb", std::string(bytes.begin(), bytes.end()));
  const std::string paired = folder.Write("paired/NimbusSans.pfb", std::string(bytes.begin(), bytes.end()));
  folder.Write("paired/NimbusSans.afm", std::string(afm.begin(), afm.end()));
  InitLibrary(QUILL_STANDARD_NAM);
  testing::RecordingReceiver without;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, alone.c_str(), 0, nullptr, &without), 0);
  EXPECT_EQ(pairs(without), 0);
  testing::RecordingReceiver with;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, paired.c_str(), 0, nullptr, &with), 0);
  EXPECT_GT(pairs(with), 3000) << "the file lists 3838 pairs";
  ShutdownLibrary();
}

}  // namespace
}  // namespace fontlib
