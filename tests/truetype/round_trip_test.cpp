// Fonts read and written back must look the same to other programs: the same glyph names to
// fontTools, the same points and advances to FreeType, headers that follow from the glyphs, and
// a font damaged on disk must not silently come back as a smaller valid one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "tests/truetype/freetype_outlines.h"
#include "tests/truetype/test_support.h"
#include "truetype/glyf_table.h"
#include "truetype/post_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::ExpectSameOutlines;
using testing::LoadFromBytes;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SaveToBytes;
using testing::ScratchDir;
using testing::WriteFileBytes;

// The script does two jobs here: "fixtures" fills a folder with small fonts, and "compare" judges
// a written font against its original.
const std::string kJudge = std::string(QUILL_SOURCE_DIR) + "/tests/truetype/font_judge.py";

// Gives back what the script printed, without its final newlines, so that callers can compare it
// with "ok". A failing exit status is recorded but does not stop the test, and the text is still
// returned.
std::string Judge(const std::string& original, const std::string& written) {
  std::string output;
  EXPECT_EQ(RunProgram({"/usr/bin/python3", kJudge, "compare", original, written}, &output), 0) << output;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

void ExpectSanitized(const std::string& path, const ScratchDir& dir) {
  // The verdict is the exit status; the font the tool writes is not read by the tests.
  std::string output;
  EXPECT_EQ(RunProgram({"ots-sanitize", path, dir.Path("sanitized.ttf")}, &output), 0) << path << output;
}

// The bytes of one table of an sfnt file.
std::pair<size_t, size_t> TableRange(const std::vector<uint8_t>& font, const char* tag) {
  bytes::Reader r(font);
  // Skips the version, then after the count the three search fields, which puts the reader at byte
  // 12, where the 16-byte directory entries begin.
  r.Skip(4);
  const uint16_t count = r.U16();
  r.Skip(6);
  for (uint16_t i = 0; i < count; ++i) {
    const std::string t(r.Text(4));
    // The checksum stands between the tag and the offset.
    r.Skip(4);
    const uint32_t offset = r.U32(), length = r.U32();
    if (t == tag) return {offset, length};
  }
  // A missing table has length 0. Callers check the length before patching, since offset 0 would
  // hit the font's own header.
  return {0, 0};
}

TEST(PostNames, StandardNumbersAreWrittenOnlyForNamesEveryReaderDecodes) {
  // fontTools' standard order is the one readers use.
  std::string order;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c",
                        "from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder as s; "
                        "print(' '.join(s))"},
                       &order),
            0);
  std::vector<std::string> names;
  // Splits at spaces and newlines. Empty pieces are skipped, so the newline that print adds at the
  // end yields no name.
  for (size_t at = 0, next; at < order.size(); at = next + 1) {
    next = order.find_first_of(" \n", at);
    if (next == std::string::npos) next = order.size();
    if (next > at) names.push_back(order.substr(at, next - at));
  }
  ASSERT_EQ(names.size(), 258u);
  int differing = 0;
  for (int32_t n = 0; n < 258; ++n) {
    EXPECT_EQ(StandardGlyphNameForReaders(n), names[n]) << n;
    EXPECT_EQ(FindStandardGlyphNameForReaders(names[n].c_str()), n) << names[n];
    // Where our name for a number differs from the readers' name, writing the number would rename
    // the glyph in other programs. The search must therefore not find our name.
    if (names[n] != StandardGlyphName(n)) {
      ++differing;
      // Our own name for that number is written as a text.
      EXPECT_EQ(FindStandardGlyphNameForReaders(StandardGlyphName(n)), -1) << StandardGlyphName(n);
    }
  }
  EXPECT_EQ(differing, 8);
}

// Has the script make the fixtures once for the whole suite, in one folder that the tests share.
// RoundTrip writes into that same folder, so an output name must not be that of a fixture. The
// folder exists only between the suite's set-up and tear-down, so Fixture and RoundTrip may be
// called only from within its tests.
class SmallFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    std::string output;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", kJudge, "fixtures", dir_->Path("")}, &output), 0) << output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Fixture(const char* name) { return dir_->Path(name); }

  // Reads the font in one load mode and writes it next to the fixture.
  std::string RoundTrip(const std::string& path, uint32_t mode, const char* out) {
    // Mode 0 reads the glyphs whole, and kLoadGlyphHeadersOnly reads them on demand. The checks
    // here do not end the test, so a path comes back even after a failure.
    auto f = LoadFromBytes(ReadFileBytes(path), mode);
    EXPECT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_EQ(f.font->GetDamage(), 0u) << f.font->DescribeDamage();
    const auto written = SaveToBytes(*f.font);
    EXPECT_EQ(f.font->GetError(), kTTNoError);
    WriteFileBytes(dir_->Path(out), written);
    return dir_->Path(out);
  }

  static ScratchDir* dir_;
};
ScratchDir* SmallFixtures::dir_ = nullptr;

TEST_F(SmallFixtures, GlyphNamesReadersDecodeDifferentlyKeepTheirNames) {
  // "null" and "middot" are stored texts; "periodcentered" is standard number 195.
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    // Both modes write the same file, so each result is judged before the next round replaces it.
    const std::string out = RoundTrip(Fixture("names.ttf"), mode, "names-out.ttf");
    EXPECT_EQ(Judge(Fixture("names.ttf"), out), "ok") << "mode " << mode;
    ExpectSanitized(out, *dir_);
  }
}

TEST_F(SmallFixtures, GlyphsWhoseStoredBoxWasWrongStayInPlace) {
  const std::string original = Fixture("stale-box.ttf");
  const std::string out = RoundTrip(original, 0, "stale-box-out.ttf");
  ExpectSameOutlines(original, out);
  EXPECT_EQ(Judge(original, out), "ok");
  auto back = LoadFromBytes(ReadFileBytes(out), 0);
  const TTGLYPH* a = back.font->GetGlyph(1);
  // The origin lies at xMin - lsb, here 100 - 100 = 0. Had only the box been corrected, it would
  // be 100 - 50 = 50 and the glyph would be drawn 50 units further left.
  EXPECT_EQ(a->xMin, 100);
  EXPECT_EQ(a->lsb, 100);  // the stored 50 moved with the box: the origin is still at 0
}

TEST_F(SmallFixtures, DamagedFontsAreReportedAndSavedOnlyWithConsent) {
  const auto good = ReadFileBytes(Fixture("names.ttf"));
  // One kind of damage: the table to patch, the change made at its offset, and the flag that
  // loading must then report.
  struct Case {
    const char* what;
    const char* table;
    uint32_t damage;
    void (*patch)(std::vector<uint8_t>& font, size_t at);
  };
  // The location table holds two-byte words, so glyph 1 starts at the word at +2 and glyph 2 at
  // the word at +4. The patch makes the second word one less than the first, which needs a low
  // byte above zero at +3.
  const Case cases[] = {
      {"a glyph location running backwards", "loca", kTTDamageLocaOrder,
       [](std::vector<uint8_t>& f, size_t at) {
         // Short offsets (words): glyph 2 starts before glyph 1.
         f[at + 4] = f[at + 2], f[at + 5] = static_cast<uint8_t>(f[at + 3] - 1);
       }},
      {"no long metrics", "hhea", kTTDamageNoLongMetrics,
       [](std::vector<uint8_t>& f, size_t at) { f[at + 34] = 0, f[at + 35] = 0; }},
      {"more glyphs claimed than located", "maxp", kTTDamageGlyphCount,
       [](std::vector<uint8_t>& f, size_t at) { f[at + 4] = 0xB0, f[at + 5] = 0x00; }},
  };
  for (const Case& c : cases) {
    // Every case patches its own copy, so that damage does not add up from case to case.
    std::vector<uint8_t> font = good;
    const auto [at, length] = TableRange(font, c.table);
    ASSERT_GT(length, 0u) << c.table;
    c.patch(font, at);
    auto f = LoadFromBytes(font, 0);
    EXPECT_EQ(f.font->GetError(), kTTNoError) << c.what;
    // Damage is reported apart from errors: the load itself succeeds. The comparison is exact, so
    // the table checksum, which the patch does not update, must raise no flag of its own.
    EXPECT_EQ(f.font->GetDamage(), c.damage) << c.what;
    EXPECT_FALSE(f.font->DescribeDamage().empty()) << c.what;
    auto stream = std::make_unique<TTF_FILE_RAM>(4096);
    // SaveTo gives 0 when it refuses, and the reason is then in GetError.
    EXPECT_EQ(f.font->SaveTo(stream.get()), 0) << c.what;
    EXPECT_EQ(f.font->GetError(), kTTDamaged) << c.what;
    f.font->AcceptRepairs();
    // A new stream, so that nothing from the refused attempt can count towards this one. The same
    // font object is saved again without being reloaded.
    auto again = std::make_unique<TTF_FILE_RAM>(4096);
    EXPECT_EQ(f.font->SaveTo(again.get()), 1) << c.what << " error " << f.font->GetError();
  }
}

// Changes the length a table's directory entry gives.
void SetTableLength(std::vector<uint8_t>& font, const char* tag, uint32_t length) {
  // Numbers in the file are big-endian. The directory starts at byte 12 with 16 bytes per entry,
  // and the length is the last four of them, at +12. Only this field changes: the table's data
  // stays in the file, now partly beyond its stated end.
  const uint16_t count = static_cast<uint16_t>(font[4] << 8 | font[5]);
  for (size_t entry = 12; entry < 12 + 16u * count; entry += 16) {
    if (std::string(font.begin() + entry, font.begin() + entry + 4) != tag) continue;
    // Highest byte first: a length of 20 is stored as 0, 0, 0, 20.
    for (int k = 0; k < 4; ++k) font[entry + 12 + k] = static_cast<uint8_t>(length >> (24 - 8 * k));
    return;
  }
  // Without this, a misspelled tag would leave the font intact and the test would examine an
  // undamaged file.
  ADD_FAILURE() << "no " << tag;
}

TEST_F(SmallFixtures, FontsWhoseReadFailedAreNeverWritten) {
  const auto good = ReadFileBytes(Fixture("names.ttf"));
  // Metrics cut short.
  std::vector<uint8_t> font = good;
  // Four bytes hold one advance and one bearing. The fixture's five glyphs need at least 4 + 4 * 2
  // = 12 bytes.
  SetTableLength(font, "hmtx", 4u);
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    auto f = LoadFromBytes(font, mode);
    EXPECT_EQ(f.font->GetError(), kTTReadFailure);
    EXPECT_TRUE(f.font->ReadFailed());
    // The order matters: the second round accepts repairs on the same object and must still be
    // refused, because consent covers repairs and not a failed read.
    for (bool accepted : {false, true}) {
      if (accepted) f.font->AcceptRepairs();
      TTF_FILE_RAM out(4096);
      EXPECT_EQ(f.font->SaveTo(&out), 0) << "accepted " << accepted;
      EXPECT_EQ(f.font->GetError(), kTTDamaged);
      // The refusal comes before a single byte is written.
      EXPECT_EQ(out.GetLength(), 0);
    }
  }
  auto f = LoadFromBytes(good, 0);
  EXPECT_FALSE(f.font->ReadFailed());
}

// Glyph data cut short: the glyphs whose entries lie beyond the table are read empty, and the
// font is written only once the caller accepts that repair.
TEST_F(SmallFixtures, FontsWithGlyphsReadEmptyAreWrittenOnlyWithRepairsAccepted) {
  std::vector<uint8_t> font = ReadFileBytes(Fixture("names.ttf"));
  SetTableLength(font, "glyf", 20u);
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    auto f = LoadFromBytes(font, mode);
    // Unlike the short metrics above, this counts as damage that can be repaired, so consent is
    // enough to save.
    EXPECT_FALSE(f.font->ReadFailed());
    EXPECT_EQ(f.font->GetDamage(), kTTDamageGlyphData);
    EXPECT_FALSE(f.font->GetGlyf()->DamagedGlyphs().empty());
    TTF_FILE_RAM refused(4096);
    EXPECT_EQ(f.font->SaveTo(&refused), 0);
    EXPECT_EQ(f.font->GetError(), kTTDamaged);
    f.font->AcceptRepairs();
    TTF_FILE_RAM out(4096);
    EXPECT_NE(f.font->SaveTo(&out), 0) << "mode " << mode;
    EXPECT_GT(out.GetLength(), 0);
  }
}

TEST_F(SmallFixtures, GlyphCountsPastTheLocationsAreCutToThem) {
  // maxp claims 45,056 glyphs; loca locates the fixture's 5: only 5 glyph objects are made.
  std::vector<uint8_t> font = ReadFileBytes(Fixture("names.ttf"));
  const auto [maxp, length] = TableRange(font, "maxp");
  ASSERT_GE(length, 6u);
  // High byte first: 0xB0 * 256 = 45,056.
  font[maxp + 4] = 0xB0, font[maxp + 5] = 0x00;
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    auto f = LoadFromBytes(font, mode);
    EXPECT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_EQ(f.font->GetGlyphCount(), 5);
    EXPECT_EQ(f.font->GetDamage(), static_cast<uint32_t>(kTTDamageGlyphCount));
    f.font->AcceptRepairs();
    const auto written = SaveToBytes(*f.font);
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    auto back = LoadFromBytes(written, 0);
    EXPECT_EQ(back.font->GetGlyphCount(), 5);
    // The repaired count was written out, so the new file no longer disagrees with itself.
    EXPECT_EQ(back.font->GetDamage(), 0u);
  }
}

TEST_F(SmallFixtures, DeletingGlyphsRenumbersCompositesInBothLoadModes) {
  // .notdef A B acute Bacute(B + acute) Aacute(A + acute): deleting A decomposes Aacute and
  // moves Bacute's components down by one.
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    SCOPED_TRACE(mode ? "glyphs on demand" : "glyphs read whole");
    auto f = LoadFromBytes(ReadFileBytes(Fixture("composites.ttf")), mode);
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    // The end of the range is not included: only glyph 1 goes, and six glyphs become five. Here 0
    // means success, the reverse of SaveTo.
    ASSERT_EQ(f.font->DeleteGlyphs(1, 2), 0);
    // Saved and read again, so that the checks below see what was written and not the objects in
    // memory.
    auto back = LoadFromBytes(SaveToBytes(*f.font), 0);
    ASSERT_EQ(back.font->GetError(), kTTNoError);
    ASSERT_EQ(back.font->GetGlyphCount(), 5);
    // Bacute was glyph 4 and moves to 3; its parts B and acute move from 2 and 3 to 1 and 2.
    TTGLYPH* bacute = back.font->GetGlyph(3);
    EXPECT_STREQ(bacute->GetName(), "Bacute");
    ASSERT_EQ(bacute->GetKind(), kGlyphComposite);
    ASSERT_EQ(bacute->components.size(), 2u);
    EXPECT_EQ(bacute->components[0].glyphIndex, 1);  // B
    EXPECT_EQ(bacute->components[1].glyphIndex, 2);  // acute
    TTGLYPH* aacute = back.font->GetGlyph(4);
    // Aacute lost a part, so it now carries the outlines itself and no longer refers to acute.
    EXPECT_EQ(aacute->GetKind(), kGlyphSimple);
    EXPECT_EQ(aacute->numberOfContours, 2);
    EXPECT_EQ(aacute->xMin, 100);
    EXPECT_EQ(aacute->yMax, 860);
  }
}

// These tables name glyphs by number, so renumbering would make their rules apply to other glyphs.
// Each is tried alone, as one of them is enough for a refusal, and the refused call must leave the
// glyph count as it was.
TEST_F(SmallFixtures, GlyphsAreNotDeletedWhileLayoutTablesHoldGlyphNumbers) {
  for (const char* tag : {"GSUB", "GPOS", "GDEF"}) {
    auto f = LoadFromBytes(ReadFileBytes(Fixture(("layout-" + std::string(tag) + ".ttf").c_str())), 0);
    ASSERT_EQ(f.font->GetError(), kTTNoError) << tag;
    EXPECT_EQ(f.font->DeleteGlyphs(1, 2), 1) << tag;
    EXPECT_EQ(f.font->GetError(), kTTInvalid) << tag;
    EXPECT_EQ(f.font->GetGlyphCount(), 5) << tag;
  }
  // The same deletion succeeds without such a table, which shows that the table caused the
  // refusal.
  auto plain = LoadFromBytes(ReadFileBytes(Fixture("names.ttf")), 0);
  EXPECT_EQ(plain.font->DeleteGlyphs(1, 2), 0);
}

// ---- real fonts -----------------------------------------------------------------------------

std::vector<std::string> CorpusFonts() {
  // A few fonts in every run; every font of the families with QUILL_FULL_FONT_CORPUS=1.
  if (!std::getenv("QUILL_FULL_FONT_CORPUS")) {
    return {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
            "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf",
            "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"};
  }
  std::vector<std::string> fonts;
  for (const char* folder : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
                             "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/crosextra",
                             "/usr/share/texmf/fonts/opentype/public/tex-gyre"}) {
    // The iterator throws if a folder is missing, so the full run needs all five installed.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string ext = e.path().extension().string();
      // The folders may hold other files as well; the comparison includes the dot and is case
      // sensitive.
      if (ext == ".ttf" || ext == ".otf") fonts.push_back(e.path().string());
    }
  }
  // Directory order is unspecified; sorting makes runs comparable.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

TEST(RealFontRoundTrips, OtherProgramsSeeTheSameFontInBothLoadModes) {
  for (const std::string& path : CorpusFonts()) {
    for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
      SCOPED_TRACE(path + (mode ? " (glyphs on demand)" : " (glyphs read whole)"));
      // A new folder for every font and mode, so no check can pick up a file from an earlier
      // round.
      ScratchDir dir;
      auto f = LoadFromBytes(ReadFileBytes(path), mode);
      ASSERT_EQ(f.font->GetError(), kTTNoError);
      // An undamaged font must raise no flag, or the save below would be refused for want of
      // consent. A failed ASSERT ends the whole test, so the remaining fonts are not tried,
      // whereas the EXPECT checks let the loop go on.
      ASSERT_EQ(f.font->GetDamage(), 0u) << f.font->DescribeDamage();
      const std::string out = dir.Path(std::filesystem::path(path).filename().string());
      WriteFileBytes(out, SaveToBytes(*f.font));
      ASSERT_EQ(f.font->GetError(), kTTNoError);
      ExpectSanitized(out, dir);
      EXPECT_EQ(Judge(path, out), "ok");
      ExpectSameOutlines(path, out);
    }
  }
}

}  // namespace
}  // namespace truetype
