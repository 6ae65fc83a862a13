// The library's write entry: the export option defaults, writing by kind (the generators each
// kind reaches, the reports of those not installed, errors and exceptions), the bitmap
// sizes of a font and the TrueType rebuild's reading and composites.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/font_builder.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/library_write.h"
#include "fontlib/formats/type1_font_file.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/formats/font_holder.h"
#include "tests/fontlib/formats/sample_font.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/support/test_files.h"
#include "truetype/tt_layout_service.h"

namespace fontlib::test::writekinds {
namespace {

using fontlib::testing::FontHolder;

// The set of writers is global to the library, so a test that changes it holds one of these. The
// destructor leaves no generator installed; it does not bring back the set that was there before.
struct WritersScope {
  explicit WritersScope(const LibraryWriters& w) { SetLibraryWriters(w); }
  ~WritersScope() { ResetLibraryWriters(); }
};

TEST(LibraryWrite, ClearedOptionsHoldTheDefaultsAndZeroElsewhere) {
  ExportOptions o;
  // Fills the block with a nonzero pattern first, so a field that ClearExportOptions leaves
  // untouched shows up as a wrong value instead of passing as 0.
  std::memset(&o, 0x5A, sizeof o);
  ClearExportOptions(&o);
  // Reads the block as a row of 32-bit fields, which lets the loop below check all 92 by number.
  const int32_t* f = reinterpret_cast<const int32_t*>(&o);
  // Field numbers (from 1) and their defaults; every other field is 0.
  const std::pair<int, int32_t> set[] = {{1, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {11, 1},
                                         {12, 1}, {13, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {20, 1}, {24, 1},
                                         {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {31, 1}, {32, 2}, {34, 1},
                                         {35, 1}, {41, 1}, {42, 12}, {43, 24}, {90, 2}, {91, 2}};
  for (int field = 1; field <= 92; ++field) {
    int32_t expected = 0;
    // Keeps 0 unless a pair names this field. Field 42, for example, ends with 12, and field 2,
    // which has no pair, stays 0.
    for (auto [n, v] : set) expected = n == field ? v : expected;
    EXPECT_EQ(f[field - 1], expected) << "field " << field;
  }
  // The loop knows fields only by position; these two checks tie the value 2 to fields by name.
  EXPECT_EQ(o.type1Encoding, 2);
  EXPECT_EQ(o.lineEnds, 2);
  // A null block has to be accepted; the check is simply that the call returns.
  ClearExportOptions(nullptr);
}

// The test generators capture nothing, so they pass on what they saw through these globals. The -1
// differs from both values the test expects.
int32_t seenAscii = -1;
std::string seenPath;

TEST(LibraryWrite, EachKindReachesItsGenerator) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  // Starts from a copy of the current set and replaces four generators. Each returns its own
  // number, so the status of WriteFontFile tells which one ran.
  LibraryWriters w = GetLibraryWriters();
  w.writeDkf = [](const char*, FONT*) { return int32_t{11}; };
  w.generateType1 = [](const char* path, const WriterProgress&, zt2qlm_transfer*, ExportOptions* o) {
    seenAscii = o->asciiType1;
    seenPath = path;
    return int32_t{12};
  };
  w.generateTrueType = [](const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) { return int32_t{14}; };
  w.generateOpenType = [](const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) { return int32_t{17}; };
  WritersScope scope(w);
  ExportOptions o;
  ClearExportOptions(&o);
  EXPECT_EQ(WriteFontFile(nullptr, "x.dkf", 1, nullptr, &transfer, &o), 11);
  EXPECT_EQ(WriteFontFile(nullptr, "x.pfb", 2, nullptr, &transfer, &o), 12);
  // Kinds 2 and 3 share one generator and one option block, so the switch from 0 here to 1 below
  // can come only from the kind passed to WriteFontFile.
  EXPECT_EQ(seenAscii, 0);
  EXPECT_EQ(seenPath, "x.pfb");
  EXPECT_EQ(WriteFontFile(nullptr, "x.pfa", 3, nullptr, &transfer, &o), 12);
  EXPECT_EQ(seenAscii, 1);
  EXPECT_EQ(WriteFontFile(nullptr, "x.ttf", 4, nullptr, &transfer, &o), 14);
  EXPECT_EQ(WriteFontFile(nullptr, "x.otf", 7, nullptr, &transfer, &o), 17);
  // Numbers between and around the valid kinds are refused with -5 and reach no generator.
  for (int32_t kind : {0, 5, 6, 8, -1}) EXPECT_EQ(WriteFontFile(nullptr, "x", kind, nullptr, &transfer, &o), -5) << kind;
  // A transfer that holds no font is answered like a null transfer, with -1.
  FontHolder empty(nullptr);
  EXPECT_EQ(WriteFontFile(nullptr, "x.pfb", 2, nullptr, &empty, &o), -1);
  EXPECT_EQ(WriteFontFile(nullptr, "x.pfb", 2, nullptr, nullptr, &o), -1);
}

TEST(LibraryWrite, TheInstalledGeneratorsWriteKindOneAsADkfFileThatReadsBack) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  // Passing the current set back changes nothing; the scope is here for its destructor, which
  // clears what InstallLibraryGenerators puts in on the next line.
  WritersScope scope(GetLibraryWriters());
  InstallLibraryGenerators();
  ExportOptions o;
  ClearExportOptions(&o);
  const std::string path = ::testing::TempDir() + "kind_one.dkf";
  ASSERT_EQ(WriteFontFile(nullptr, path.c_str(), kWriteKindDkf, nullptr, &transfer, &o), 0);
  zt2qlm_transfer_send builder;
  // Reads the written file into a fresh builder, so the glyphs found below come from the file and
  // not from the sample font.
  ASSERT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &builder), 0);
  ASSERT_NE(builder.GetFont(), nullptr);
  // The sample's glyphs come back by name (its empty slot is not a glyph of the file).
  for (const char* name : {"A", "B", "C"}) {
    int32_t index = -1;
    EXPECT_TRUE(builder.GetFont()->FindGlyph(name, &index, 0)) << name;
  }
  std::remove(path.c_str());
  // The layout service is global as well, and WritersScope does not cover it, so it is emptied by
  // hand.
  truetype::SetLayoutService({});
}

// What a Type 1 file written by kind says: its bytes, and the glyphs read back from it.
struct Type1Result {
  int32_t status = 0;
  std::vector<uint8_t> bytes;
  // Held through a pointer so that the builder stays at the same address when the result is moved;
  // `read` points to a font that belongs to it.
  std::unique_ptr<zt2qlm_transfer_send> builder = std::make_unique<zt2qlm_transfer_send>();
  FONT* read = nullptr;  // the builder's
};
// Writes the sample font as Type 1, then keeps both the raw bytes and the font read back, so a
// test can check the file's form and its meaning.
Type1Result WriteSampleAsType1(int32_t kind, void (*adjust)(ExportOptions&)) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  ExportOptions o;
  ClearExportOptions(&o);
  // Base choices for these tests: hints on, and no metrics files beside the font. `adjust` runs
  // after them and can override any of them.
  o.type1Hints = 1;
  o.type1NoPfmInf = 1;
  o.type1WriteAfm = 0;
  if (adjust != nullptr) adjust(o);
  // The directory lives only as long as this call, so the bytes and the font are both read before
  // returning.
  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path(kind == kWriteKindType1Ascii ? "sample.pfa" : "sample.pfb");
  Type1Result r;
  r.status = WriteFontFile(nullptr, path.c_str(), kind, nullptr, &transfer, &o);
  r.bytes = quill::testing::ReadFileBytes(path);
  // A failed read leaves `read` null. Named accepts that, so the caller sees a missing glyph
  // rather than a crash.
  if (ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, r.builder.get()) == 0) r.read = r.builder->GetFont();
  return r;
}

// Returns null for a null font, an unknown name or a negative index, so tests can compare the
// result directly. The glyph still belongs to the font.
const GLYPH* Named(FONT* font, const char* name) {
  int32_t index = -1;
  return font != nullptr && font->FindGlyph(name, &index, 0) && index >= 0 ? font->GetGlyph(index) : nullptr;
}

TEST(LibraryWrite, TheInstalledGeneratorsWriteKindsTwoAndThreeAsType1WithTheBlocksChoices) {
  WritersScope scope(GetLibraryWriters());
  InstallLibraryGenerators();
  {
    Type1Result pfb = WriteSampleAsType1(kWriteKindType1Binary, nullptr);
    ASSERT_EQ(pfb.status, 0);
    ASSERT_GE(pfb.bytes.size(), 2u);
    // A binary Type 1 file starts with the segment marker 0x80, and type 1 means that the first
    // segment is ASCII text.
    EXPECT_EQ(pfb.bytes[0], 0x80);
    EXPECT_EQ(pfb.bytes[1], 0x01);
    ASSERT_NE(pfb.read, nullptr);
    for (const char* name : {".notdef", "A", "B", "C"}) EXPECT_NE(Named(pfb.read, name), nullptr) << name;
    const GLYPH* a = Named(pfb.read, "A");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->hints, nullptr);
    EXPECT_EQ(a->hints->horizontal->count, 1);
    // The flex procedures sit in the encrypted portion, so the search needs the decrypted text.
    // With the default options they must be absent.
    EXPECT_EQ(fontlib::test::DecryptedPart(pfb.bytes).find("FlxProc"), std::string::npos);
  }
  {
    Type1Result pfa = WriteSampleAsType1(kWriteKindType1Ascii, nullptr);
    ASSERT_EQ(pfa.status, 0);
    ASSERT_GE(pfa.bytes.size(), 2u);
    EXPECT_EQ(std::string(pfa.bytes.begin(), pfa.bytes.begin() + 2), "%!");
    EXPECT_NE(Named(pfa.read, "C"), nullptr);
  }
  {
    // Without hints the stems stay out; with flex the flex procedures come in.
    Type1Result plain = WriteSampleAsType1(kWriteKindType1Binary, [](ExportOptions& o) {
      o.type1Hints = 0;
      o.type1Flex = 1;
    });
    ASSERT_EQ(plain.status, 0);
    const GLYPH* a = Named(plain.read, "A");
    ASSERT_NE(a, nullptr);
    // Having no hints may show as no hint record at all or as a record with both lists empty;
    // either is accepted.
    EXPECT_TRUE(a->hints == nullptr || (a->hints->horizontal->count == 0 && a->hints->vertical->count == 0));
    EXPECT_NE(fontlib::test::DecryptedPart(plain.bytes).find("FlxProc"), std::string::npos);
  }
  {
    // Only the encoded glyphs ("A" and "B"; "C" has no code), .notdef first.
    Type1Result encoded = WriteSampleAsType1(kWriteKindType1Binary, [](ExportOptions& o) { o.type1EncodedOnly = 1; });
    ASSERT_EQ(encoded.status, 0);
    EXPECT_NE(Named(encoded.read, "B"), nullptr);
    // "C" exists in the sample, so its absence here comes from type1EncodedOnly alone.
    EXPECT_EQ(Named(encoded.read, "C"), nullptr);
  }
  truetype::SetLayoutService({});
}

// A glyph with a mask outline ("A" with a small triangle beside it), its mask applied or
// not, written by each kind and read back: every writer writes the glyph's own outline, the
// document format keeps the mask beside it, and the font's glyph is left as it was.
TEST(LibraryWrite, EveryWriterWritesTheOwnOutlineOfAGlyphWithAMask) {
  WritersScope scope(GetLibraryWriters());
  InstallLibraryGenerators();
  // Empties the layout service before the first write, so the TrueType cases run without one.
  truetype::SetLayoutService({});
  struct Case {
    int32_t kind;
    const char* file;
    bool applied;
  } cases[] = {{kWriteKindDkf, "mask.dkf", true},        {kWriteKindDkf, "mask.dkf", false},
               {kWriteKindType1Binary, "mask.pfb", true}, {kWriteKindType1Binary, "mask.pfb", false},
               {kWriteKindTrueType, "mask.ttf", true},    {kWriteKindTrueType, "mask.ttf", false}};
  const auto boxOf = [](const CONTOUR& c) {
    BOX box;
    c.GetBounds(&box, 0);
    return std::array<int, 4>{box.min.x, box.min.y, box.max.x, box.max.y};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.applied ? " applied" : " not applied"));
    // A new font for each case, since adding and swapping the mask changes the glyph for good.
    auto font = fontlib::testing::MakeSampleFont();
    GLYPH* a = const_cast<GLYPH*>(Named(font.get(), "A"));
    ASSERT_NE(a, nullptr);
    // Taken before the mask exists, so it is the reference for the glyph's own outline whatever is
    // swapped later.
    const auto own = boxOf(*a);
    a->mask = new CONTOUR(1);
    fontlib::testing::AddNode(a->mask, kNodeMove, {100, 100});
    fontlib::testing::AddNode(a->mask, kNodeLine, {300, 100});
    fontlib::testing::AddNode(a->mask, kNodeLine, {200, 300});
    const auto triangle = boxOf(*a->mask);
    // Exchanges outline and mask: afterwards the glyph's contour is the triangle, with box 100,
    // 100 to 300, 300, and its own outline sits in the mask.
    if (c.applied) a->SwapMask(0);
    // Measured after the swap, so the comparison following the write shows that the writer left
    // the glyph in the state it was given.
    const auto before = boxOf(*a);

    FontHolder transfer(font.get());
    ExportOptions o;
    ClearExportOptions(&o);
    o.type1NoPfmInf = 1;
    o.type1WriteAfm = 0;
    quill::testing::ScratchDir scratch;
    const std::string path = scratch.Path(c.file);
    ASSERT_EQ(WriteFontFile(nullptr, path.c_str(), c.kind, nullptr, &transfer, &o), 0);
    EXPECT_EQ(a->maskFlag, c.applied ? 1u : 0u);
    EXPECT_EQ(boxOf(*a), before);
    ASSERT_NE(a->mask, nullptr);
    // In the applied case the mask must still hold the own outline after writing; a writer that
    // swapped back for its output and stopped there would fail here.
    EXPECT_EQ(boxOf(*a->mask), c.applied ? own : triangle);

    zt2qlm_transfer_send builder;
    ASSERT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &builder), 0);
    const GLYPH* read = Named(builder.GetFont(), "A");
    ASSERT_NE(read, nullptr);
    // The outline comes back as drawn (TrueType's quadratic conversion may move the box by a
    // unit), never as the mask's triangle.
    const std::array<int, 4> box = boxOf(*read);
    for (size_t k = 0; k < box.size(); ++k) EXPECT_NEAR(box[k], own[k], 1) << "box value " << k;
    if (c.kind == kWriteKindDkf) {
      // The document always reads back with the mask not applied, even when it was applied at
      // writing: flag 0, own outline in the glyph, triangle in the mask.
      EXPECT_EQ(read->maskFlag, 0u);
      ASSERT_NE(read->mask, nullptr);
      EXPECT_EQ(boxOf(*read->mask), triangle);
    }
  }
  truetype::SetLayoutService({});
}

// The program's own failure as the reporting hook knows it.
struct ProgramFailure {
  int code;
};
// Rethrows the exception being handled to learn its type, so it may be called only from within a
// catch handler; with no current exception, `throw;` ends the program.
bool IsProgramFailure() {
  try {
    throw;
  } catch (const ProgramFailure&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Installs reporting hooks for one test and leaves none behind, since they too are global to the
// library.
struct ReportsScope {
  explicit ReportsScope(const LibraryWriteReports& r) { SetLibraryWriteReports(r); }
  ~ReportsScope() { SetLibraryWriteReports({}); }
};

TEST(LibraryWrite, ExceptionsAnswerOneUnlessTheHookClaimsThem) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  LibraryWriters w = GetLibraryWriters();
  // The return type is spelled out because a body that only throws would otherwise be deduced as
  // void.
  w.generateTrueType = [](const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) -> int32_t {
    throw std::runtime_error("broken");
  };
  // The generator's progress callback throws the program's failure (the user's Cancel).
  w.generateOpenType = [](const char*, const WriterProgress& progress, zt2qlm_transfer*, ExportOptions*) {
    // The callback throws from inside this call, so the failure passes through the generator
    // before it reaches WriteFontFile.
    return int32_t{progress(1, 0)};
  };
  WritersScope scope(w);
  ExportOptions o;
  ClearExportOptions(&o);
  const WriterProgress cancel = [](int32_t, intptr_t) -> int { throw ProgramFailure{7}; };
  // Without the hook every exception is the entry's error.
  EXPECT_EQ(WriteFontFile(nullptr, "x.otf", 7, cancel, &transfer, &o), 1);
  // The first hook, for missing generators, stays unset; only the one that claims exceptions is
  // given.
  ReportsScope reports({nullptr, IsProgramFailure});
  // A runtime_error is not claimed by the hook, so it still ends as status 1.
  EXPECT_EQ(WriteFontFile(nullptr, "x.ttf", 4, nullptr, &transfer, &o), 1);
  try {
    WriteFontFile(nullptr, "x.otf", 7, cancel, &transfer, &o);
    // Reached only if WriteFontFile returns normally instead of letting the claimed exception
    // through.
    ADD_FAILURE() << "the program's failure was swallowed";
  } catch (const ProgramFailure& f) {
    EXPECT_EQ(f.code, 7);
  }
}

// Filled by the missing-generator hook, which captures nothing and so needs a place outside the
// test.
std::vector<std::string> missingNamed;

TEST(LibraryWrite, GeneratorsNotInstalledReportThemselvesMissing) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  ResetLibraryWriters();
  ExportOptions o;
  ClearExportOptions(&o);
  missingNamed.clear();
  // Without a hook the status alone tells; with it, the hook hears which generator is missing.
  EXPECT_EQ(WriteFontFile(nullptr, "x", 2, nullptr, &transfer, &o), kWriteGeneratorMissing);
  // Set after the first write, so that call leaves no entry: five names are expected below, not
  // six.
  ReportsScope reports({[](const char* generator, const char* provider) {
                          EXPECT_NE(*provider, '\0');
                          missingNamed.push_back(generator);
                        },
                        nullptr});
  for (int32_t kind : {1, 2, 3, 4, 7})
    EXPECT_EQ(WriteFontFile(nullptr, "x", kind, nullptr, &transfer, &o), kWriteGeneratorMissing) << kind;
  // Asserted before indexing. Entries follow the order of the kinds 1, 2, 3, 4, 7, so entries 1
  // and 2 are the two Type 1 kinds and must name the same generator.
  ASSERT_EQ(missingNamed.size(), 5u);
  EXPECT_NE(missingNamed[0].find("DKF"), std::string::npos);
  EXPECT_NE(missingNamed[1].find("GenerateType1Font"), std::string::npos);
  EXPECT_EQ(missingNamed[1], missingNamed[2]);
  EXPECT_NE(missingNamed[3].find("TrueType"), std::string::npos);
  EXPECT_NE(missingNamed[4].find("OpenType"), std::string::npos);
}

TEST(LibraryWrite, BitmapSizesAreListedOnceInTheOrderMet) {
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  auto addStrike = [](GLYPH* g, int16_t size) {
    BITMAP_STRIKE strike;
    strike.size = size;
    g->strikes.Append(&strike, 1);
  };
  // The first glyph has 12 and 16, the second 16 and 24. The repeated 16 is listed once, giving
  // 12, 16, 24 and a count of 3.
  addStrike(font->glyphs->data[0], 12);
  addStrike(font->glyphs->data[0], 16);
  addStrike(font->glyphs->data[1], 16);
  addStrike(font->glyphs->data[1], 24);
  int32_t sizes[8] = {};
  EXPECT_EQ(ListBitmapSizes(&transfer, sizes, 8), 3);
  EXPECT_EQ(std::vector<int32_t>(sizes, sizes + 3), (std::vector<int32_t>{12, 16, 24}));
  // With room for two sizes the answer is 2: the count never exceeds the capacity passed in.
  EXPECT_EQ(ListBitmapSizes(&transfer, sizes, 2), 2);
  FontHolder empty(nullptr);
  EXPECT_EQ(ListBitmapSizes(&empty, sizes, 8), -1);
  // Releases the strikes added above. The null check is needed because the sample font has an
  // empty slot.
  for (int32_t i = 0; i < font->glyphs->count; ++i) if (font->glyphs->data[i] != nullptr) font->glyphs->data[i]->FreeStrikes();
}

// Composites: "B" made of "A" moved and "C" scaled.
class Composites : public composite_data_interface {
 public:
  // 7 is the identifier that CountComponents recognises, and -1 says that the glyph is no
  // composite.
  int32_t FindComposite(const char* name) override { return std::strcmp(name, "B") == 0 ? 7 : -1; }
  int32_t CountComponents(int32_t id) override { return id == 7 ? 3 : 0; }
  void GetComponent(int32_t, int32_t index, Component* out) override {
    // The middle name matches no glyph, to show that an unknown component is left out while those
    // around it survive.
    static const char* names[] = {"A", "nosuchglyph", "C"};
    out->glyphName = names[index];
    // Adds a bit above the low 16, so the offsets must come out as 10, 20 and 30 once cut to 16
    // bits.
    out->dx = 0x10000 + 10 * (index + 1);  // only the low 16 bits count
    out->dy = 5;
    out->xScale = index == 2 ? 0.5 : 1.0;
    out->yScale = 1.0;
  }
};

TEST(LibraryWrite, ComponentDescriptionClearsToZeroScales) {
  // Every field starts nonzero, so each check below proves that Clear wrote to it. Clear also
  // returns the same object.
  COMPONENT_DESC c{"A", 3, 4, 1.0, 2.0, 9};
  const COMPONENT_DESC& same = c.Clear();
  EXPECT_EQ(&same, &c);
  EXPECT_EQ(c.glyphName, nullptr);
  EXPECT_EQ(c.dx, 0);
  EXPECT_EQ(c.dy, 0);
  EXPECT_EQ(c.xScale, 0.0);
  EXPECT_EQ(c.yScale, 0.0);
  EXPECT_EQ(c.reserved, 0u);
}

std::string rebuiltPicture;

TEST(LibraryWrite, RebuildReadsTheFontAndPutsTheComponentsIn) {
  // A null source gives -1 and a file that cannot be opened gives -3. Both come before the skip,
  // so they are checked even where the font is not installed.
  EXPECT_EQ(RebuildTrueTypeFont(1, nullptr, 0, "out.ttf", nullptr, nullptr), -1);
  EXPECT_EQ(RebuildTrueTypeFont(1, "/nonexistent/font.ttf", 0, "out.ttf", nullptr, nullptr), -3);
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::ifstream(dejavu)) GTEST_SKIP() << "no DejaVu Sans";
  LibraryWriters w = GetLibraryWriters();
  // Writes no file: it describes glyph "B" as text, so the test sees the font exactly as the
  // rebuild hands it to the writer.
  w.writeTrueType = [](const char*, FONT* font, uint32_t flags, const WriterProgress&) {
    auto find = [&](const char* name) {
      for (int32_t i = 0; i < font->glyphs->count; ++i) {
        if (std::strcmp(font->glyphs->data[i]->GetName(), name) == 0) return i;
      }
      return int32_t{-1};
    };
    const int32_t a = find("A"), c = find("C");
    const GLYPH* g = font->GetGlyph(find("B"));
    // Returns a status other than 0 when "B" is absent, which makes the check on
    // RebuildTrueTypeFont fail rather than compare an old picture.
    if (g == nullptr) return int32_t{5};
    rebuiltPicture = std::to_string(flags) + ":" + std::to_string(g->nodeCount);
    for (int32_t k = 0; g->components != nullptr && k < g->components->count; ++k) {
      const COMPONENT& comp = g->components->data[k];
      // Component glyphs are indexes into the font; they are turned back into letters, and
      // anything other than A or C shows as "?".
      rebuiltPicture += " " + std::string(comp.glyph == a ? "A" : comp.glyph == c ? "C" : "?") + "@" +
                        std::to_string(comp.offsets[0].x) + "," + std::to_string(comp.offsets[0].y) + "x" +
                        std::to_string(comp.scales[0].x);
    }
    return int32_t{0};
  };
  WritersScope scope(w);
  Composites composites;
  EXPECT_EQ(RebuildTrueTypeFont(1, dejavu, 0, "out.ttf", nullptr, &composites), 0);
  // The 0 after the colon is the node count: "B" has lost its own outline and consists of
  // components. A sits at 10, 5 in full size and C at 30, 5 with half the x scale, while the
  // unknown component at 20 is gone.
  EXPECT_EQ(rebuiltPicture, std::to_string(0x1024D12) + ":0 A@10,5x1.000000 C@30,5x0.500000");
}

}  // namespace
}  // namespace fontlib::test::writekinds
