/*
 * Feeds ReadFontFileByKind small damaged, partial and complete fonts and checks two things: the
 * status it returns and the calls that reach the receiver. Collection files are built byte by
 * byte: Put16 and Put32 feed AppendFont, Collection adds the header and offsets, and WriteFile
 * puts the result into a TempFolder that must live until the read ends. Recording receivers turn
 * calls into strings, so a test compares order as well as content. Other tests let the library's
 * own builder assemble a FONT, or answer the questions a Multiple Master font raises. One test
 * skips ReadFontFileByKind and hands a font straight to WalkFont.
 */
#include "fontlib/formats/library_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/formats/font_builder.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/font/mmm_fixture.h"
#include "tests/fontlib/font/temp_folder.h"
#include "tests/fontlib/formats/recording_receiver.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "tests/fontlib/formats/t1_test_helpers.h"

namespace fontlib {
namespace {

using testing::ListingReceiver;

// Appends the low 16 bits, high byte first, as sfnt data requires. Anything above 16 bits is
// dropped, so a caller must pass a value that fits.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// One sfnt font at `at` in the file: an offset table, a directory of one 'name' table and
// the table, with the full name as a Windows Unicode record.
void AppendFont(std::vector<uint8_t>& file, const std::u16string& fullName) {
  // Taken before anything is appended, because table offsets in the directory count from the start
  // of the whole file, not from this font.
  uint32_t at = static_cast<uint32_t>(file.size());
  Put32(file, 0x00010000);
  Put16(file, 1);
  Put16(file, 16);
  Put16(file, 0);
  Put16(file, 0);
  // 12 bytes of offset table and 16 of one directory entry come before the table. In a collection
  // of three, the first font starts at 12 + 3 * 4 = 24, so its table is at 52.
  uint32_t tableAt = at + 12 + 16;
  // A 6-byte header, one 12-byte record and two bytes per UTF-16 unit: "Alpha" gives 6 + 12 + 10 =
  // 28.
  uint32_t length = 6 + 12 + static_cast<uint32_t>(fullName.size()) * 2;
  Put32(file, 0x6E616D65);  // 'name'
  Put32(file, 0);
  Put32(file, tableAt);
  Put32(file, length);
  Put16(file, 0);
  Put16(file, 1);
  // Where the string storage starts within the table: right after the 6-byte header and the single
  // 12-byte record.
  Put16(file, 18);
  // Platform 3 with encoding 1 is Windows Unicode, 0x409 is US English and name 4 is the full
  // name. The length is in bytes, hence the doubling, and the offset 0 counts from the string
  // storage.
  for (uint32_t v : {3u, 1u, 0x409u, 4u, static_cast<uint32_t>(fullName.size() * 2), 0u}) Put16(file, v);
  for (char16_t c : fullName) Put16(file, c);
}

// Builds a collection whose header may lie: claimedCount is written as given, while the offset
// table gets one entry per name. `cleared` is indexed along with `names`, so it needs at least as
// many elements.
std::vector<uint8_t> Collection(const std::vector<std::u16string>& names, const std::vector<bool>& cleared,
                                uint32_t claimedCount) {
  std::vector<uint8_t> file;
  Put32(file, 0x74746366);  // 'ttcf'
  Put32(file, 0x00010000);
  Put32(file, claimedCount);
  size_t table = file.size();
  // Reserves the offset table first, since each font's position is known only once the fonts
  // before it have been appended. The loop below fills the entries in.
  for (size_t i = 0; i < names.size(); ++i) Put32(file, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    uint32_t offset = static_cast<uint32_t>(file.size());
    AppendFont(file, names[i]);
    // The font's bytes stay in the file; only its table entry becomes 0, which is what marks a
    // member as cleared.
    if (cleared[i]) offset = 0;
    // Overwrites the reserved entry in big-endian order: k = 0 stores bits 24 to 31 and k = 3 the
    // lowest eight.
    for (int k = 0; k < 4; ++k) file[table + 4 * i + k] = static_cast<uint8_t>(offset >> (24 - 8 * k));
  }
  return file;
}

std::string WriteFile(const TempFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(LibraryRead, CollectionListsItsFontsAndSkipsClearedOnes) {
  TempFolder folder;
  std::string path = WriteFile(folder, "three.ttc", Collection({u"Alpha", u"Beta", u"Gamma"}, {false, true, false}, 3));
  ListingReceiver receiver;
  int32_t status = ReadFontFileByKind(kReadFlagsOfReaderThread, path.c_str(), 0, nullptr, &receiver);
  // The cleared font keeps its place as an empty name, so positions in the list still match the
  // indexes passed to WantsFont.
  EXPECT_EQ(receiver.listed, (std::vector<std::string>{"Alpha", "", "Gamma"}));
  ASSERT_FALSE(receiver.asked.empty());
  EXPECT_EQ(receiver.asked.front(), 0);
  // Index 1 is the cleared entry, and the receiver must never be offered it.
  for (int32_t index : receiver.asked) EXPECT_NE(index, 1);
  // The member fonts hold only names: without 'head' the first wanted one fails to read.
  EXPECT_EQ(status, -3);
  EXPECT_EQ(receiver.calls.front(), "BeginFileKind 10");
}

TEST(LibraryRead, DamagedCollectionsStopBeforeAnythingIsSent) {
  TempFolder folder;
  std::vector<uint8_t> wrongTag = Collection({u"Alpha"}, {false}, 1);
  // The file still has a .ttc name, and kind 10 is still announced below, so the bad tag is found
  // only after the kind has been sent.
  wrongTag[0] = 'x';
  std::vector<uint8_t> cut = Collection({u"Alpha"}, {false}, 1);
  // 14 bytes keep the 12-byte header but only half of the single 4-byte offset entry.
  cut.resize(14);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t status;
  };
  // A count of 257 is refused with -6, while 200 passes that limit and fails with -3 instead: its
  // offset table would need 800 bytes after the header, and the file is 72 bytes long.
  const Case cases[] = {
      {"tag.ttc", wrongTag, -3},
      {"many.ttc", Collection({u"Alpha"}, {false}, 257), -6},
      {"huge.ttc", Collection({u"Alpha"}, {false}, 0xFFFFFFFF), -6},
      {"claims.ttc", Collection({u"Alpha"}, {false}, 200), -3},
      {"cut.ttc", cut, -3},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile(folder, c.name, c.bytes);
    ListingReceiver receiver;
    EXPECT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &receiver), c.status) << c.name;
    EXPECT_TRUE(receiver.listed.empty()) << c.name;
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"BeginFileKind 10"})) << c.name;
  }
}

TEST(LibraryRead, SourcesAndKindsWithoutAReader) {
  TempFolder folder;
  std::string zeroType = WriteFile(folder, "font.t42", std::vector<uint8_t>(128, 0));
  testing::RecordingReceiver receiver;
  // A null path fails before any kind is announced, which is why four reads leave only three calls
  // in the final check.
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, nullptr, 0, nullptr, &receiver), -1);
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, zeroType.c_str(), 0, nullptr, &receiver), -5);
  // The kind is announced before the file is opened: kind 1 is recorded although the read itself
  // fails.
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, "x.dkf", 0, nullptr, &receiver), -3);
  // A memory image is read as an sfnt font: four bytes hold no table directory.
  const uint8_t image[4] = {0, 1, 0, 0};
  EXPECT_EQ(ReadFontFileByKind(0, image, 4, nullptr, &receiver), -3);
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"BeginFileKind 12", "BeginFileKind 1", "BeginFileKind 7"}));
}

class RefusingKind : public zt2qlm_transfer {
 public:
  bool BeginFileKind(int32_t) override {
    // The reader hands this value back as its own status, so a receiver that refuses has to set an
    // error before returning false.
    SetError(-42);
    return false;
  }
  void ListFonts(int32_t, const char*) override { listed = true; }
  bool listed = false;
};

TEST(LibraryRead, ReceiverThatRefusesTheKindGetsNothing) {
  TempFolder folder;
  std::string path = WriteFile(folder, "one.ttc", Collection({u"Alpha"}, {false}, 1));
  RefusingKind receiver;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &receiver), -42);
  EXPECT_FALSE(receiver.listed);
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

TEST(LibraryRead, Type1FontReachesTheLibraryBuilder) {
  TempFolder folder;
  std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", std::ios::binary);
  // A missing font fails this test, while the OpenType test below skips when its font is absent.
  ASSERT_TRUE(in) << "fonts-urw-base35 is needed";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string path = folder.Write("NimbusSans-Regular.pfa", bytes);
  zt2qlm_transfer_send builder;
  EXPECT_EQ(ReadFontFileByKind(kReadFlagsOfReaderThread, path.c_str(), 0, nullptr, &builder), 0);
  FONT* font = builder.GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->info.fontName, "NimbusSans-Regular");
  EXPECT_GT(font->GlyphCount(), 300);
  int32_t index = -1;
  // Asserted rather than expected, because the index is used for GetGlyph on the next line.
  ASSERT_TRUE(font->FindGlyph("A", &index, 0));
  const GLYPH* a = font->GetGlyph(index);
  EXPECT_GT(a->nodeCount, 3);
  EXPECT_EQ(a->advances[0].x, 667);  // the AFM's width of A
  // The file's path and its texts cross: /Copyright as the copyright, /Notice where a
  // description goes (the builder keeps it there).
  EXPECT_EQ(std::string(font->info.sourcePath ? font->info.sourcePath : ""), path);
  EXPECT_STREQ(font->info.copyright, "Copyright (URW)++,Copyright 2014 by (URW)++ Design & Development");
  EXPECT_STREQ(font->info.description, "(URW)++,Copyright 2014 by (URW)++ Design & Development");
}

TEST(LibraryRead, OpenTypeFontArrivesWithItsFeatureBlocks) {
  const char* path = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
  if (!std::ifstream(path)) GTEST_SKIP() << "no TeX Gyre Termes";
  zt2qlm_transfer_send builder;
  ASSERT_EQ(ReadFontFileByKind(kReadFlagsOfReaderThread, path, 0, nullptr, &builder), 0);
  FONT* font = builder.GetFont();
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->layout, nullptr);
  std::string tags;
  for (const auto& block : font->layout->featureBlocks) {
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->text.empty()) << block->tag;
    // The space closes each tag, so a search such as "liga " cannot match letters that run across
    // two neighbouring tags.
    tags += block->tag + " ";
  }
  EXPECT_NE(tags.find("liga "), std::string::npos) << tags;
  EXPECT_NE(tags.find("kern "), std::string::npos) << tags;
  EXPECT_NE(tags.find("aalt "), std::string::npos) << tags;
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

// Answers the master chooser as a test says: which masters, and the design coordinates of an
// intermediate design or none.
class ChoosingReceiver : public testing::RecordingReceiver {
 public:
  // Answers for WantsFont by index; an index past the end counts as not wanted.
  std::vector<bool> wanted;
  std::vector<double> instance;  // empty: no intermediate design
  void AddAxis(const char* name, double lowest, double highest) override {
    // A null name is the call that ends the axis list and is logged as "(end)". Casting to int
    // cuts off fractions, so limits compare as whole numbers.
    calls.push_back(std::string("AddAxis ") + (name ? name : "(end)") + " " + std::to_string(int(lowest)) + " " +
                    std::to_string(int(highest)));
  }
  void SetDesignWeights(const double* values) override {
    calls.push_back("SetDesignWeights " + std::to_string(int(values[0])));
  }
  void ListFonts(int32_t count, const char* names) override {
    std::string line = "ListFonts";
    // The names arrive as one run of null-terminated strings, so each step moves past the current
    // text and its terminator.
    for (int32_t i = 0; i < count; ++i, names += std::strlen(names) + 1) line += std::string(" [") + names + "]";
    calls.push_back(line);
  }
  bool GetInstanceWeights(double* values) override {
    calls.push_back("GetInstanceWeights");
    // Writes one value per element of `instance`, so a test must not give more coordinates than
    // the font has axes.
    for (size_t i = 0; i < instance.size(); ++i) values[i] = instance[i];
    return !instance.empty();
  }
  bool WantsFont(int32_t index) override { return index < static_cast<int32_t>(wanted.size()) && wanted[index]; }
  void SetName(int32_t code, const char* text) override {
    // Other name codes are dropped, which keeps the strings built by Fonts() down to the two names
    // the tests compare.
    if (code == 28 || code == 29) RecordingReceiver::SetName(code, text);
  }
  // The fonts sent, each as its names and the advance of A.
  std::vector<std::string> Fonts() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      // "NewFont " is 8 characters long, so the entry starts with the font's name. Calls made
      // before the first NewFont belong to no font and are passed over.
      if (call.starts_with("NewFont ")) out.push_back(call.substr(8));
      if (!out.empty() && (call.starts_with("SetName ") || call.starts_with("BeginGlyph A "))) out.back() += " | " + call;
    }
    return out;
  }
};

TEST(LibraryRead, MultipleMasterFontGoesAsChosenMastersOrAnIntermediateDesign) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = test::Assembled(test::TwoMasterSource(), "-b");
  const std::string path = WriteFile(folder, "TinyMM.pfb", bytes);
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<bool> wanted;
    std::vector<double> instance;
    std::vector<std::string> fonts;
  };
  // Names 28 and 29 differ only in the last separator: the first keeps the space, the second has
  // an underscore.
  const std::string light = "Tiny_100 wt | SetName 28 Tiny_100 wt | SetName 29 Tiny_100_wt | BeginGlyph A 600";
  const std::string bold = "Tiny_900 wt | SetName 28 Tiny_900 wt | SetName 29 Tiny_900_wt | BeginGlyph A 650";
  // The advance of A follows the design. 500 lies halfway between 100 and 900, giving 625 between
  // 600 and 650; weights of 0.25 and 0.75 give 637.5, which arrives as 637.
  const Case cases[] = {
      {"both masters", kReadFromPath, {true, true}, {}, {light, bold}},
      {"the second master", kReadFromPath, {false, true}, {}, {bold}},
      {"an intermediate design", kReadFromPath, {false, false}, {500}, {"Tiny_500 wt | SetName 28 Tiny_500 wt | SetName 29 Tiny_500_wt | BeginGlyph A 625"}},
      {"nothing", kReadFromPath, {false, false}, {}, {}},
      // The current design (weights 0.25 and 0.75: 700 on the axis) alone, asked nothing.
      {"the current design", kReadFromPath | kReadMasterDesignOnly, {true}, {}, {"Tiny_700 wt | SetName 28 Tiny_700 wt | SetName 29 Tiny_700_wt | BeginGlyph A 637"}},
  };
  for (const Case& c : cases) {
    ChoosingReceiver receiver;
    receiver.wanted = c.wanted;
    receiver.instance = c.instance;
    EXPECT_EQ(ReadFontFileByKind(c.flags, path.c_str(), 0, nullptr, &receiver), 0) << c.what;
    EXPECT_EQ(receiver.Fonts(), c.fonts) << c.what;
    if (c.flags & kReadMasterDesignOnly) {
      EXPECT_FALSE(receiver.Has("GetInstanceWeights")) << c.what;
      continue;
    }
    // Axes in design units, the current design's coordinate, then the masters by name.
    const std::vector<std::string> asked(receiver.calls.begin() + 1, receiver.calls.begin() + 6);
    // The slice skips the opening BeginFileKind and takes the next five calls. The order matters:
    // axes, current design and master names are all sent before the receiver is asked for an
    // intermediate design.
    EXPECT_EQ(asked, (std::vector<std::string>{"AddAxis Weight 100 900", "AddAxis (end) 0 0", "SetDesignWeights 700",
                                               "ListFonts [Tiny_100 wt] [Tiny_900 wt]", "GetInstanceWeights"}))
        << c.what;
  }
}

// A Multiple Master metrics file beside the font gives each master its x-height and cap
// height; those stand, rather than heights measured again from the glyphs.
TEST(LibraryRead, MultipleMasterHeightsComeFromTheMetricsFileBesideTheFont) {
  TempFolder folder;
  // An H 720 units tall and an x 515 units tall, which heights are measured from.
  std::string source = test::Replaced(test::TwoMasterSource(), "/CharStrings 6 dict", "/CharStrings 8 dict");
  // Puts two glyphs in front of /acute, which is why the CharStrings count was raised from 6 to 8.
  // Neither outline varies between masters, so measuring would give 515 and 720 for both.
  source = test::Replaced(source, "/acute {",
                          "/H {\n\t20 600 hsbw\n\t0 0 rmoveto\n\t500 0 rlineto\n\t0 720 rlineto\n\t"
                          "-500 0 rlineto\n\tclosepath\n\tendchar\n\t} ND\n"
                          "/x {\n\t20 500 hsbw\n\t0 0 rmoveto\n\t400 0 rlineto\n\t0 515 rlineto\n\t"
                          "-400 0 rlineto\n\tclosepath\n\tendchar\n\t} ND\n/acute {");
  const std::string path = WriteFile(folder, "TinyMM.pfb", test::Assembled(source, "-b"));
  // Shares the base name TinyMM with the font and has to exist before the read starts.
  WriteFile(folder, "TinyMM.mmm", testing::SampleMmm());
  ChoosingReceiver read;
  read.wanted = {true, true};
  ASSERT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &read), 0);
  // Each master's x-height (11) and cap height (12), in the order the masters are sent.
  const auto heights = [](const ChoosingReceiver& r) {
    std::vector<std::string> out;
    // "SetIntValue " takes 12 characters, so what remains is the code and the value, such as "11
    // 480".
    for (const std::string& call : r.calls)
      if (call.starts_with("SetIntValue 11 ") || call.starts_with("SetIntValue 12 ")) out.push_back(call.substr(12));
    return out;
  };
  EXPECT_EQ(heights(read), (std::vector<std::string>{"11 480", "12 680", "11 500", "12 690"}));
}

// A walk handed a Multiple Master font directly sends every master as a font of its own.
TEST(LibraryRead, WalkSendsEachMasterOfAMultipleMasterFont) {
  test::ReadResult read = test::ReadType1(test::Assembled(test::TwoMasterSource(), "-b"));
  ASSERT_EQ(read.result, 1);
  // `wanted` stays empty, so WantsFont would refuse every index; both masters arriving shows that
  // the walk does not depend on that answer.
  ChoosingReceiver receiver;
  EXPECT_TRUE(WalkFont(2, 0, read.font.get(), &receiver, 0, nullptr));
  // Asserted because the next line indexes the second font.
  ASSERT_EQ(receiver.Fonts().size(), 2u);
  EXPECT_TRUE(receiver.Fonts()[1].ends_with("BeginGlyph A 650")) << receiver.Fonts()[1];
  EXPECT_EQ(receiver.GetError(), 0);
}

}  // namespace
}  // namespace fontlib
