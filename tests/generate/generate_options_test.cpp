// The generate options record and what a choice of platform and format means: the bytes of
// the stored record, the writer class and flags word of every format, the format families,
// and the output file names the writers get.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "generate/generate_options.h"
#include "generate/output_files.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generation_test_support.h"

namespace generate {
namespace {

// Checks how the options record is stored, which writer class and flags a platform and format lead
// to, and how output files are named. The first tests work on records in memory and compare the
// results with tables. The OutputNameTest cases store the record first, because MakeOutputFileName
// gets no options argument and depends on the stored choices and the current run's folder. The
// last test covers the closing step of a side file with a stream that counts its Close calls.
TEST(GenerateOptions, TheRecordIsStoredFieldByFieldWithTheDefaults) {
  std::array<uint8_t, kGenerateOptionsSize> bytes{};
  WriteGenerateOptions(GenerateFontsOptions{}, bytes);
  // Six 16-bit words fill offsets 0 to 10, and the one-byte flags follow from offset 12. The words
  // are copied out in the byte order of the machine.
  const int16_t words[] = {3, 1, 1, 1, 2, 3};
  for (size_t i = 0; i < 6; ++i) {
    int16_t word = 0;
    std::memcpy(&word, bytes.data() + 2 * i, 2);
    EXPECT_EQ(word, words[i]) << "offset " << 2 * i;
  }
  const std::array<uint8_t, 14> flags = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1};
  EXPECT_TRUE(std::equal(flags.begin(), flags.end(), bytes.begin() + 12));

  GenerateFontsOptions changed;
  changed.mode = kModeAdvanced;
  changed.platform = 3;
  changed.dropout = 3;
  changed.type3_absolute = 1;
  changed.overwrite = 1;
  WriteGenerateOptions(changed, bytes);
  // Both bytes are 0 in the default record (flags 10 and 12 of the list above, 12 + 10 = 22 and 12
  // + 12 = 24), so a 1 here can only come from the changed choices.
  EXPECT_EQ(bytes[22], 1);
  EXPECT_EQ(bytes[24], 1);
  EXPECT_EQ(ReadGenerateOptions(bytes), changed);
  ResetGenerateFontsOptions(changed);
  EXPECT_EQ(changed, GenerateFontsOptions{});
}

// One row of the routing table. The tweak runs after platform and format are set on a default
// record, so a row names only the choices that differ from the defaults.
struct RouteCase {
  int16_t platform, format;
  void (*tweak)(GenerateFontsOptions&);
  ClassId writer;
  uint32_t flags;
};

void Defaults(GenerateFontsOptions&) {}

TEST(GenerateOptions, EachFormatGoesToItsWriterClassWithItsFlags) {
  // The rows show single choices as single bits. Type 3 gives 0x8100 by default; turning
  // compression off adds 0x4000 (0xC100) and absolute output adds 0x2000 (0xA100). For Type 1
  // outlines flex adds 0x40000000, so 0x80000082 becomes 0xC0000082.
  const RouteCase cases[] = {
      {1, 1, Defaults, kClassOpenType, 0x82 | 0x80000000},
      {1, 2, Defaults, kClassTrueType, 0x40 | 0x1 | 0x4},
      {2, 1, [](GenerateFontsOptions& o) { o.type1_flex = 1; }, kClassOpenType, 0x82 | 0xC0000000},
      {2, 2, [](GenerateFontsOptions& o) { o.glyph_mapping = 2, o.dropout = 3, o.symbol_encoding = 1, o.tt_hints = 0; },
       kClassTrueType, 0x40 | 0x80 | 0x8 | 0x400},
      {2, 2, [](GenerateFontsOptions& o) { o.tt_option100 = 1, o.tt_option200 = 1, o.dropout = 1; }, kClassTrueType,
       0x40 | 0x1 | 0x100 | 0x200},
      {2, 3, Defaults, kClassPSFontGenerator, 0x82 | 0x80000000},
      {2, 4, Defaults, kClassPSFontGenerator, 0x8100},
      {2, 4, [](GenerateFontsOptions& o) { o.type3_compressed = 0; }, kClassPSFontGenerator, 0xC100},
      {2, 4, [](GenerateFontsOptions& o) { o.type3_absolute = 1; }, kClassPSFontGenerator, 0xA100},
      {2, 5, [](GenerateFontsOptions& o) { o.type1_hints = 0; }, kClassPSFontGenerator, 0x84},
      {3, 1, Defaults, kClassOpenType, 0x83 | 0x80000000},
      {3, 2, Defaults, kClassTrueType, 0x45},
      {3, 3, Defaults, kClassPSFontGenerator, 0x83 | 0x80000000},
  };
  for (const RouteCase& c : cases) {
    GenerateFontsOptions options;
    options.platform = c.platform;
    options.format = c.format;
    c.tweak(options);
    FormatRoute route;
    ASSERT_TRUE(RouteOfFormat(options, &route)) << c.platform << "," << c.format;
    EXPECT_EQ(route.writer, c.writer) << c.platform << "," << c.format;
    EXPECT_EQ(route.flags, c.flags) << std::hex << c.platform << "," << c.format;
  }
  // A format number is valid only together with its platform: 3 is refused on platform 1 although
  // platforms 2 and 3 have it. The caller must test the result before using the route.
  for (const auto& [platform, format] : {std::pair{1, 3}, std::pair{3, 4}, std::pair{2, 6}, std::pair{4, 1}}) {
    GenerateFontsOptions options;
    options.platform = static_cast<int16_t>(platform);
    options.format = static_cast<int16_t>(format);
    FormatRoute route;
    EXPECT_FALSE(RouteOfFormat(options, &route)) << platform << "," << format << " is no format of the platform";
  }
}

TEST(GenerateOptions, FamiliesModesAndExtensionsCut) {
  const struct {
    int16_t platform, format;
    FormatFamily family;
  } families[] = {{1, 1, kFamilyOpenTypePS}, {3, 2, kFamilyTrueType}, {2, 3, kFamilyType1}, {3, 3, kFamilyType1},
                  {2, 4, kFamilyType3},      {2, 5, kFamilyMultipleMaster}, {1, 3, kFamilyOpenTypePS},
                  {3, 5, kFamilyOpenTypePS}};
  // FormatFamilyOf has no way to refuse a pair. 1,3 and 3,5 answer kFamilyOpenTypePS, although
  // RouteOfFormat turns 1,3 down.
  for (const auto& f : families) EXPECT_EQ(FormatFamilyOf(f.platform, f.format), f.family) << f.platform << "," << f.format;
  EXPECT_EQ(LineEndModeOfPlatform(2), 3);
  EXPECT_EQ(LineEndModeOfPlatform(3), 2);
  EXPECT_EQ(LineEndModeOfPlatform(1), 0);
  // Unknown platforms get a default instead of a failure: line end mode 0 here and format 1 below.
  EXPECT_EQ(LineEndModeOfPlatform(9), 0);
  EXPECT_EQ(DefaultFormatOfPlatform(7), 1);
  EXPECT_EQ(StripFileExtension("/a/b/font.qlm"), "/a/b/font");
  // Only a dot after the last slash starts an extension, so the dot in the folder's name is left
  // alone. Of several extensions just the last is cut.
  EXPECT_EQ(StripFileExtension("/a.dir/font"), "/a.dir/font");
  EXPECT_EQ(StripFileExtension("font"), "font");
  EXPECT_EQ(StripFileExtension("font.tar.gz"), "font.tar");
}

class OutputNameTest : public testing::GenerationTest {
 protected:
  // Stores the choices, asks for a path and returns its file name, after checking that the path
  // lies directly in the output folder. Overwriting is on so that a name already taken would not
  // be numbered. The null name makes the font's own PostScript name the base.
  std::string Name(int16_t platform, int32_t type, int32_t number = 0, bool absolute = false) {
    GenerateFontsOptions options;
    options.platform = platform;
    options.type3_absolute = absolute;
    options.overwrite = 1;
    Store(options);
    const std::string path = MakeOutputFileName(font_, nullptr, type, number);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), output_);
    return std::filesystem::path(path).filename();
  }
  void SetUp() override {
    GenerationTest::SetUp();
    ChooseOutputFolder();
  }
};

TEST_F(OutputNameTest, MultipleMasterOutputIsSelectedInTheStoredRecord) {
  GenerateFontsOptions options;
  // Flex is off by default, so finding it on afterwards shows that only platform and format were
  // rewritten.
  options.type1_flex = 1;
  Store(options);
  const GenerateFontsOptions selected = SelectMultipleMasterOutput();
  EXPECT_EQ(selected.platform, 2);
  EXPECT_EQ(selected.format, 5);
  EXPECT_EQ(selected.type1_flex, 1) << "the other choices stay";
  EXPECT_EQ(StoredGenerateOptions(), selected);
}

TEST_F(OutputNameTest, EveryFileTypeGetsThePlatformsExtension) {
  // The number matters only for type 25, and its place depends on the platform: 12 gives
  // TestFont.12 on platform 2, 12.TestFont on platform 3 and plain TestFont on platform 1.
  // Absolute output turns .pfa into .abs for type 1 on platform 2.
  const struct {
    int16_t platform;
    int32_t type, number;
    bool absolute;
    const char* name;
  } cases[] = {
      {2, 0, 0, false, "TestFont.pfb"},  {2, 1, 0, false, "TestFont.pfa"}, {2, 1, 0, true, "TestFont.abs"},
      {2, 2, 0, false, "TestFont.pfm"},  {2, 4, 0, false, "TestFont.afm"}, {2, 20, 0, false, "TestFont.inf"},
      {2, 3, 0, false, "TestFont.ttf"},  {2, 26, 0, false, "TestFont.otf"}, {2, 24, 0, false, "TestFont.fon"},
      {2, 25, 12, false, "TestFont.12"}, {3, 0, 0, false, "TestFont.pfa"}, {3, 1, 0, false, "TestFont"},
      {3, 4, 0, false, "TestFont.afm"},  {3, 3, 0, false, "TestFont.ttf"}, {3, 26, 0, false, "TestFont.otf"},
      {3, 25, 12, false, "12.TestFont"}, {3, 2, 0, false, "TestFont"},     {1, 0, 0, false, "TestFont"},
      {1, 26, 0, false, "TestFont.otf"}, {1, 3, 0, false, "TestFont.ttf"}, {1, 25, 12, false, "TestFont"},
      {1, 4, 0, false, "TestFont"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.platform, c.type, c.number, c.absolute), c.name) << c.platform << " type " << c.type;
  }
  // Naming a file also selects the platform's line ends. The table ended with platform 1, so
  // platform 3 is named once more before the mode is checked.
  Name(3, 26);
  EXPECT_EQ(GetLineEndMode(), LineEndModeForKind(2)) << "the platform's line ends are selected";
}

TEST_F(OutputNameTest, ANameTakenIsNumberedWithinThirtyOneCharacters) {
  GenerateFontsOptions options;
  options.platform = 1;
  Store(options);
  std::ofstream(output_ + "/TestFont.otf") << "x";
  EXPECT_EQ(std::filesystem::path(MakeOutputFileName(font_, nullptr, 26, 0)).filename(), "TestFont 2.otf");
  // The limit of 31 counts the extension and the number. Of the 40 letters at most 27 fit beside
  // ".otf", and at most 25 once " 2" is added, so the base must be cut further to make room for
  // the number.
  const std::string longName(40, 'L');
  const std::string first = std::filesystem::path(MakeOutputFileName(font_, longName.c_str(), 26, 0)).filename();
  ASSERT_LE(first.size(), 31u);
  std::ofstream(output_ + "/" + first) << "x";
  const std::string second = std::filesystem::path(MakeOutputFileName(font_, longName.c_str(), 26, 0)).filename();
  EXPECT_LE(second.size(), 31u);
  EXPECT_NE(second, first);
  EXPECT_NE(second.find(" 2.otf"), std::string::npos) << second;
  // The two files are the ones this test created itself.
  EXPECT_EQ(OutputFiles().size(), 2u) << "naming writes nothing";
}

TEST_F(OutputNameTest, NamesFromFontDataStayInTheFolder) {
  // The names try parent steps, an absolute path, nothing but dots and a line break. Name also
  // checks the parent folder for each of them.
  for (const char* hostile : {"../Evil", "a/../../b", "/etc/passwd", "..", "...Dots", "x\ny"}) {
    TagDictPutString(font_, fontio::testing::kTagPostScriptFontName, 0, hostile);
    const std::string name = Name(1, 26);
    EXPECT_EQ(name.find('/'), std::string::npos) << hostile;
    EXPECT_NE(name.front(), '.') << hostile;
  }
  TagDictPutString(font_, fontio::testing::kTagPostScriptFontName, 0, "...Dots");
  EXPECT_EQ(Name(1, 26), "Dots.otf") << "leading dots are dropped";
}

TEST_F(OutputNameTest, AFolderThatCannotBeWrittenRaisesFive) {
  std::ofstream(output_ + "/TestFont.otf") << "old";
  CurrentGenerationRun().output_folder = output_ + "/missing";
  int16_t code = 0;
  TryWithFrame([&] { MakeOutputFileName(font_, nullptr, 26, 0); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 5);
  EXPECT_FALSE(std::filesystem::exists(output_ + "/missing"));
  // The superuser may write in spite of the permission bits, so this half makes sense only for
  // other users.
  if (geteuid() != 0) {
    ChooseOutputFolder();
    chmod(output_.c_str(), 0555);
    // Reset, or the 5 from the missing folder would satisfy the check below.
    code = 0;
    TryWithFrame([&] { MakeOutputFileName(font_, nullptr, 26, 0); }, [&](int16_t c, int32_t) { code = c; });
    // Write permission comes back before the check, since the rest of the test and the clean-up
    // need the folder.
    chmod(output_.c_str(), 0755);
    EXPECT_EQ(code, 5);
  }
  GenerateFontsOptions options;
  options.overwrite = 1;
  Store(options);
  ChooseOutputFolder();
  MakeOutputFileName(font_, nullptr, 26, 0);
  std::ifstream in(output_ + "/TestFont.otf");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "old") << "overwriting names the file without removing it";
}

TEST(SideFileEnd, TheStreamIsClosedOnlyWhenOpenAndBothAreLetGo) {
  struct Counting : HeapStream {
    int* closed;
    explicit Counting(int* c) : closed(c) {}
    void Close() override { ++*closed; }
  };
  int closed = 0;
  // The first round closes the stream and the second, with the flag already false, must not, which
  // leaves the count at 1. In both rounds the flag, the stream and the file are cleared in the
  // caller's variables.
  for (bool open : {true, false}) {
    StreamRef stream = std::make_shared<Counting>(&closed);
    FileRef file = NewMFile("/tmp/side.pfm", nullptr);
    bool flag = open;
    CloseStreamAndReleaseFile(flag, stream, file);
    EXPECT_FALSE(flag);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace generate
