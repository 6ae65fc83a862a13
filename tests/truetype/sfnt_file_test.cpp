/*
 * Feeds small sfnt files built in memory to the TTF reader and writer and checks the tables, bytes
 * and error codes that come out. The directory and writer tests mostly load the bytes of BuildSfnt
 * through a memory stream, save the font again and parse the result with Directory, which does not
 * go through the font classes. The remaining tests mainly start from a default font and exercise
 * table lookup, glyph editing, embedded font extraction and refused writes. Errors stay in the
 * font object, so GetError is asked after the step that should have set or spared it.
 */
#include "truetype/sfnt_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/truetype/test_support.h"
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/registries.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveToBytes;
using testing::TableBytes;

// Version 0.5 of 'maxp' ends after the glyph count, so these six bytes are a complete table.
std::vector<uint8_t> MaxpBytes(uint16_t glyphs) {
  std::vector<uint8_t> v;
  PutU32(v, 0x00005000);
  PutU16(v, glyphs);
  return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The tag is an owned string, so entries stay valid after the file bytes they were read from are
// gone.
struct DirEntry {
  std::string tag;
  uint32_t checksum, offset, length;
};

// Keeps the entries in file order, because the callers check that order. It does no bounds checks
// of its own and expects a complete directory.
std::vector<DirEntry> Directory(const std::vector<uint8_t>& file) {
  bytes::Reader r(file.data(), file.size());
  r.U32();
  const uint16_t n = r.U16();
  // Passes over the three 16-bit search fields, which have their own test in
  // SearchFieldsFollowTheTableCount.
  r.Skip(6);
  std::vector<DirEntry> entries;
  for (uint16_t i = 0; i < n; ++i) {
    const uint32_t tag = r.U32();
    // Braces evaluate their elements from left to right, so the three reads land in checksum,
    // offset and length. Function call arguments would not promise that order.
    DirEntry e{TagText(tag), r.U32(), r.U32(), r.U32()};
    entries.push_back(e);
  }
  return entries;
}

// The result points into dir, so the vector must outlive it. It is null when the tag is absent,
// which the tests for dropped tables rely on.
const DirEntry* Find(const std::vector<DirEntry>& dir, const std::string& tag) {
  for (const DirEntry& e : dir)
    if (e.tag == tag) return &e;
  return nullptr;
}

TEST(SfntDirectory, TableCountOutsideOneTo1024FailsWithReadError) {
  // The two values lie just outside either end of the accepted range.
  for (uint16_t count : {uint16_t(0), uint16_t(1025)}) {
    std::vector<uint8_t> file;
    PutU32(file, 0x00010000);
    PutU16(file, count);
    // 76 bytes hold the header and four zeroed entries, so with a count of 0 the error cannot come
    // from a file that is cut short.
    file.resize(12 + 16 * 4, 0);
    TTF_FILE_RAM in(file.data(), static_cast<int32_t>(file.size()));
    TTF font;
    font.LoadFrom(&in);
    EXPECT_EQ(font.GetError(), kTTReadFailure) << count;
  }
}

TEST(SfntDirectory, ModeDecidesWhichTableTheDirectoryNeeds) {
  // The single entry is well formed, so with mode 0 only the missing 'maxp' can make the read
  // fail.
  const auto withoutMaxp = BuildSfnt({{"abcd", Bytes("1234")}});
  TTF_FILE_RAM in(withoutMaxp.data(), static_cast<int32_t>(withoutMaxp.size()));
  TTF font;
  EXPECT_EQ(font.ReadDirectory(&in, 0), 0);
  EXPECT_EQ(font.GetError(), kTTReadFailure);

  const auto cid = BuildSfnt({{"CID ", Bytes("1234")}});
  TTF_FILE_RAM cidIn(cid.data(), static_cast<int32_t>(cid.size()));
  TTF cidFont;
  // Mode 1 accepts a file that has 'CID ' and no 'maxp'. The return value is 1 for success,
  // against 0 above.
  EXPECT_EQ(cidFont.ReadDirectory(&cidIn, 1), 1);
  EXPECT_EQ(cidFont.GetError(), kTTNoError);
}

TEST(SfntDirectory, DirectoryCutShortIsAReadError) {
  auto file = BuildSfnt({{"maxp", MaxpBytes(0)}, {"abcd", Bytes("1234")}});
  // 36 bytes keep the header, the whole first entry, and the tag and checksum of the second, whose
  // offset and length are gone.
  file.resize(12 + 16 + 8);
  auto f = LoadFromBytes(file);
  EXPECT_EQ(f.font->GetError(), kTTReadFailure);
}

TEST(SfntDirectory, TableOutsideTheFileFailsButTheOthersLoad) {
  auto file = BuildSfnt({{"maxp", MaxpBytes(0)}, {"abcd", Bytes("12345678")}, {"wxyz", Bytes("ok!!")}});
  // Point 'abcd' far beyond the end, with a huge length.
  bytes::Writer patch;
  // Added in 32 bits, this offset and length wrap to 0x7FFFFEF0, which is less than the offset. A
  // range check has to cope with such a sum as well as with an offset beyond the end.
  patch.U32(0x7FFFFFF0);
  patch.U32(0xFFFFFF00);
  // Byte 36 is the offset field of the second entry: 12 for the header, 16 for the 'maxp' entry, 8
  // for the tag and checksum of 'abcd'.
  std::memcpy(file.data() + 12 + 16 + 8, patch.bytes().data(), 8);
  auto f = LoadFromBytes(file);
  EXPECT_EQ(f.font->GetError(), kTTReadFailure);
  const auto& unregistered = f.font->GetUnregisteredTables();
  // The table that failed stays listed, so 'wxyz' is at index 1. The list holds child positions,
  // which GetChild turns into tables.
  ASSERT_EQ(unregistered.size(), 2u);
  auto* good = dynamic_cast<TTF_TABLE*>(f.font->GetChild(unregistered[1]));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetData(nullptr), 4u);
}

TEST(SfntWriter, SearchFieldsFollowTheTableCount) {
  // The range is 16 times the largest power of two not above n, the selector is that power's
  // exponent, and the shift is 16 * n less the range. For n = 12 the power is 8, giving 128, 3 and
  // 192 - 128 = 64.
  struct Case {
    int32_t n;
    uint16_t range, selector, shift;
  } cases[] = {{1, 16, 0, 0}, {2, 32, 1, 0}, {3, 32, 1, 16}, {4, 64, 2, 0},
               {12, 128, 3, 64}, {16, 256, 4, 0}, {31, 256, 4, 240}};
  for (const Case& c : cases) {
    uint16_t range, selector, shift;
    TTF::SearchFields(c.n, &range, &selector, &shift);
    EXPECT_EQ(range, c.range) << c.n;
    EXPECT_EQ(selector, c.selector) << c.n;
    EXPECT_EQ(shift, c.shift) << c.n;
  }
}

TEST(SfntWriter, SortsTheDirectoryPadsTablesAndKeepsUnknownTablesByteForByte) {
  // The input is deliberately out of order, and 'zzzz' has five bytes so that it needs padding.
  const auto file = BuildSfnt({{"zzzz", Bytes("12345")},
                               {"GSUB", Bytes("gsub-bytes")},
                               {"maxp", MaxpBytes(0)},
                               {"kern", Bytes("kern-tablebytes")},
                               {";xyz", Bytes("skipped")},
                               {"head", std::vector<uint8_t>(54, 0)}});
  auto f = LoadFromBytes(file);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const auto out = SaveToBytes(*f.font);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const auto dir = Directory(out);
  ASSERT_EQ(dir.size(), 5u);  // the ';' table is dropped
  // The strict comparison also rules out a repeated tag. Capitals sort before small letters, which
  // puts GSUB ahead of head.
  for (size_t i = 1; i < dir.size(); ++i) EXPECT_LT(dir[i - 1].tag, dir[i].tag);
  EXPECT_EQ(dir[0].tag, "GSUB");
  EXPECT_EQ(dir[1].tag, "head");
  // Data: head first, then maxp, kern, GSUB; the unlisted tag last.
  EXPECT_LT(Find(dir, "head")->offset, Find(dir, "maxp")->offset);
  EXPECT_LT(Find(dir, "maxp")->offset, Find(dir, "kern")->offset);
  EXPECT_LT(Find(dir, "GSUB")->offset, Find(dir, "zzzz")->offset);
  const DirEntry* z = Find(dir, "zzzz");
  // The directory records the true length of 5, not the padded 8.
  EXPECT_EQ(z->length, 5u);
  EXPECT_EQ(std::string(out.begin() + z->offset, out.begin() + z->offset + 5), "12345");
  EXPECT_EQ(out.size() % 4, 0u);
  // Five data bytes occupy eight in the file, so bytes 5 to 7 are the padding and must be zero.
  for (uint32_t k = 5; k < 8; ++k) EXPECT_EQ(out[z->offset + k], 0);
  const DirEntry* g = Find(dir, "GSUB");
  EXPECT_EQ(std::string(out.begin() + g->offset, out.begin() + g->offset + g->length), "gsub-bytes");
  for (const DirEntry& e : dir) EXPECT_EQ(e.offset % 4, 0u) << e.tag;
  // Checksums of the directory match the tables, and the whole file sums to the magic value.
  uint32_t total = 0;
  // Reads four bytes at a time and so depends on the file size being a multiple of four, as
  // checked above.
  for (size_t k = 0; k < out.size(); k += 4)
    total += (uint32_t(out[k]) << 24) | (uint32_t(out[k + 1]) << 16) | (uint32_t(out[k + 2]) << 8) | out[k + 3];
  // The sum comes out only if the adjustment stored in 'head' was worked out from the final bytes
  // of the whole file, directory included.
  EXPECT_EQ(total, 0xB1B0AFBAu);
  // Despite its name, os2 is the 'kern' entry.
  const DirEntry* os2 = Find(dir, "kern");
  uint32_t sum = 0;
  // The 15 bytes of 'kern' round up to 16, because a table checksum takes in the zero padding of
  // its last word.
  for (uint32_t k = 0; k < (os2->length + 3) / 4 * 4; k += 4) {
    const uint8_t* p = out.data() + os2->offset + k;
    sum += (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  EXPECT_EQ(os2->checksum, sum);
}

TEST(SfntWriter, AppleBitmapTablesComeBackUnderTheirOpenTypeTags) {
  const auto file = BuildSfnt({{"maxp", MaxpBytes(0)},
                               {"bdat", Bytes("bitmap-data")},
                               {"bloc", Bytes("locations")},
                               {"bhed", std::vector<uint8_t>(54, 0)}});
  auto f = LoadFromBytes(file);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  // The data is already reachable as EBDT after loading, before anything is written.
  EXPECT_NE(f.font->GetEBDT(), nullptr);
  // 'bhed' is left out without an error, and the saved directory below has no entry for it either.
  EXPECT_EQ(f.font->GetBhed(), nullptr);
  const auto dir = Directory(SaveToBytes(*f.font));
  EXPECT_NE(Find(dir, "EBDT"), nullptr);
  EXPECT_NE(Find(dir, "EBLC"), nullptr);
  EXPECT_EQ(Find(dir, "bdat"), nullptr);
  EXPECT_EQ(Find(dir, "bhed"), nullptr);
}

TEST(SfntFont, ResetBuildsTheTenDefaultTables) {
  TTF font;
  EXPECT_EQ(font.GetChildCount(), 10);
  for (int32_t id : {kIdHead, kIdMaxp, kIdOS2, kIdName, kIdGlyf, kIdPost, kIdLoca, kIdCmap,
                     kIdHhea, kIdHmtx})
    EXPECT_NE(font.GetTable(id), nullptr) << id;
  // An id that holds no table gives null, and so does a negative one.
  EXPECT_EQ(font.GetTable(31), nullptr);
  EXPECT_EQ(font.GetTable(-1), nullptr);
  EXPECT_EQ(font.GetVhea(), nullptr);
  EXPECT_EQ(font.GetVersion(), 0x00010000u);
  EXPECT_STREQ(font.GetTypeName(), "type_TTF");
  EXPECT_STREQ(font.GetHead()->GetTypeName(), "type_headTABLE");
}

// Classes derived from the ones the font makes: the typed getters must still find them, and
// must refuse an object of another class held under the same place.
class DerivedGlyf : public glyfTABLE {
 public:
  using glyfTABLE::glyfTABLE;
};
class DerivedGlyph : public TTGLYPH {};

TEST(SfntFont, TypedGettersAnswerForTheExactClassDerivedClassesAndStrangers) {
  TTF font;
  glyfTABLE* made = font.GetGlyf();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(font.GetTable(kIdGlyf), made);
  EXPECT_EQ(font.GetTableObject(kIdGlyf), made);
  EXPECT_EQ(font.GetTableObject(kIdVhea), nullptr);
  EXPECT_EQ(font.GetTableObject(-1), nullptr);

  // Glyphs: the exact class, a derived one, and a child that is no glyph at all.
  made->CreateGlyphs(1);
  // Becomes glyph 1, after the one CreateGlyphs made, and the raw table added next becomes child
  // 2.
  made->AddGlyph(new DerivedGlyph);
  made->AddChild(new TTF_TABLE(MakeTag("junk"), made, 0, 0, 0));
  // The count takes in every child of the glyf table, so it includes the one that GetGlyph(2)
  // refuses. Code that walks the glyphs has to expect null below the count.
  ASSERT_EQ(font.GetGlyphCount(), 3);
  EXPECT_NE(font.GetGlyph(0), nullptr);
  EXPECT_EQ(font.GetGlyph(1), made->GetChild(1));
  EXPECT_EQ(font.GetGlyph(2), nullptr);
  EXPECT_EQ(font.GetGlyph(3), nullptr);

  // A derived table under the glyf id is still the glyf table.
  font.RemoveTable(kIdGlyf);
  auto* derived = new DerivedGlyf(&font);
  font.SetTable(kIdGlyf, derived);
  EXPECT_EQ(font.GetGlyf(), derived);
  EXPECT_EQ(font.GetTable(kIdGlyf), derived);

  // A raw table under the glyf id is a table but no glyf table.
  font.RemoveTable(kIdGlyf);
  auto* raw = new TTF_TABLE(MakeTag("glyf"), &font, 0, 0, 0);
  font.SetTable(kIdGlyf, raw);
  EXPECT_EQ(font.GetGlyf(), nullptr);
  EXPECT_EQ(font.GetTable(kIdGlyf), raw);
  EXPECT_EQ(font.GetGlyph(0), nullptr);
  // Without a real glyf table the count is 0, even though GetTable still finds something under the
  // id.
  EXPECT_EQ(font.GetGlyphCount(), 0);
}

TEST(SfntFont, RemoveTableRenumbersTheLaterTables) {
  TTF font;
  // Pointers taken before the removal show that the ids still lead to the same objects, not merely
  // to some table.
  TTF_TABLE* loca = font.GetTable(kIdLoca);
  TTF_TABLE* hmtx = font.GetTable(kIdHmtx);
  // The return value is the number of tables left, 9 of the default ten. It is the same when the
  // id was already empty, so it does not tell whether something was removed.
  EXPECT_EQ(font.RemoveTable(kIdName), 9);
  EXPECT_EQ(font.GetName(), nullptr);
  EXPECT_EQ(font.GetTable(kIdLoca), loca);
  EXPECT_EQ(font.GetTable(kIdHmtx), hmtx);
  EXPECT_EQ(font.RemoveTable(kIdName), 9);  // nothing left to remove
}

TEST(SfntFont, DeleteAndAddGlyphs) {
  TTF font;
  for (int i = 0; i < 5; ++i) font.AddGlyph("g", 1, 0, 0, 10, 10);
  EXPECT_STREQ(font.GetGlyph(4)->GetName(), "g");
  // A result other than 0 means refusal.
  EXPECT_NE(font.DeleteGlyphs(0, 2), 0);  // glyph 0 stays
  EXPECT_EQ(font.GetError(), kTTInvalid);
  // The end of the range is exclusive, and 6 lies beyond the five glyphs.
  EXPECT_NE(font.DeleteGlyphs(2, 6), 0);
  // Removes glyphs 1 and 2, which leaves three.
  EXPECT_EQ(font.DeleteGlyphs(1, 3), 0);
  EXPECT_EQ(font.GetGlyphCount(), 3);
  // The former glyph 4 has moved to place 2, and its own index must have followed.
  EXPECT_EQ(font.GetGlyph(2)->glyphIndex, 2);
  // A kerning table still held as bytes would keep the old glyph numbers: refused.
  const uint8_t kern[4] = {0, 0, 0, 0};
  font.SetTable(kIdKern, new TTF_TABLE(MakeTag("kern"), &font, 0, 0, 0));
  font.GetKern()->SetData(kern, 4);
  EXPECT_NE(font.DeleteGlyphs(1, 2), 0);
  // The refusal has to come before any glyph is touched.
  EXPECT_EQ(font.GetGlyphCount(), 3);
}

TEST(SfntFont, ExtractsAnEmbeddedFontFile) {
  testing::ScratchDir dir;
  const auto file = BuildSfnt({{"maxp", MaxpBytes(0)}, {"ZTDK", Bytes("embedded font bytes")}});
  TTF_FILE_RAM in(file.data(), static_cast<int32_t>(file.size()));
  TTF font;
  const std::string path = dir.Path("extracted.dkf");
  // The target already exists, so extraction must replace its content.
  testing::WriteFileBytes(path, Bytes("old"));
  EXPECT_EQ(font.ExtractEmbeddedFont(&in, path.c_str()), 1);
  EXPECT_EQ(testing::ReadFileBytes(path), Bytes("embedded font bytes"));
  // The same font and stream serve a second time, so only the missing folder can make this call
  // fail.
  EXPECT_EQ(font.ExtractEmbeddedFont(&in, dir.Path("missing/x.dkf").c_str()), 0);

  const auto plain = BuildSfnt({{"maxp", MaxpBytes(0)}});
  TTF_FILE_RAM plainIn(plain.data(), static_cast<int32_t>(plain.size()));
  TTF other;
  EXPECT_EQ(other.ExtractEmbeddedFont(&plainIn, dir.Path("none.dkf").c_str()), 0);
}

TEST(SfntFont, ExtractedFontKeepsThePermissionsOfTheFileItReplaces) {
  testing::ScratchDir dir;
  const auto file = BuildSfnt({{"maxp", MaxpBytes(0)}, {"ZTDK", Bytes("embedded")}});
  TTF_FILE_RAM in(file.data(), static_cast<int32_t>(file.size()));
  TTF font;
  const std::string path = dir.Path("shared.dkf");
  testing::WriteFileBytes(path, Bytes("old"));
  // Set explicitly, so that the expected mode does not depend on the umask of the process.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(font.ExtractEmbeddedFont(&in, path.c_str()), 1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
  // and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A stream that accepts nothing: a disk that is full, a pipe that was closed.
class RefusingStream : public TTF_FILE_RAM {
 public:
  // The block starts at 64 KiB, well above the budgets used here, so it is the budget and not the
  // capacity that ends the writing.
  explicit RefusingStream(int32_t acceptBytes) : TTF_FILE_RAM(1 << 16), left_(acceptBytes) {}
  int32_t Write(const void* data, int32_t n) override {
    // A write that crosses the budget is taken in part: with 8 bytes left, a write of 12 returns 8
    // and the next returns 0. The writer must therefore compare the count and not only look for 0.
    const int32_t taken = std::min(n, left_);
    left_ -= taken;
    return taken > 0 ? TTF_FILE_RAM::Write(data, taken) : 0;
  }

 private:
  // Bytes still accepted, counted down over all writes.
  int32_t left_;
};

TEST(SfntFont, WritesTheStreamRefusesMakeTheSaveFail) {
  // Refused at once, inside the directory, inside a table's data.
  for (int32_t accepted : {0, 20, 300}) {
    // A new font for each budget keeps an error of the previous round from satisfying the check.
    TTF font;
    RefusingStream out(accepted);
    EXPECT_EQ(font.SaveTo(&out), 0) << accepted;
    EXPECT_EQ(font.GetError(), kTTWriteFailure) << accepted;
  }
  // A fixed block too small for the font: the memory stream turns unusable.
  std::vector<uint8_t> block(64);
  TTF font;
  TTF_FILE_RAM small(block.data(), static_cast<int32_t>(block.size()));
  EXPECT_EQ(font.SaveTo(&small), 0);
  // Any error will do here, since the test does not fix which one the font reports.
  EXPECT_NE(font.GetError(), kTTNoError);
}

TEST(SfntDirectory, ATagListedTwiceIsReadAndWrittenOnce) {
  // One pair has a tag with its own table class and the other an unregistered tag, since both
  // kinds must drop the second entry.
  const auto file = BuildSfnt({{"maxp", MaxpBytes(3)},
                               {"maxp", MaxpBytes(7)},
                               {"wxyz", Bytes("one!")},
                               {"wxyz", Bytes("two!")}});
  auto f = LoadFromBytes(file);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  ASSERT_EQ(f.font->GetChildCount(), 2);
  EXPECT_EQ(f.font->GetMaxp()->numGlyphs, 3);  // the first entry of a tag is the one kept
  const auto out = SaveToBytes(*f.font);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const auto dir = Directory(out);
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0].tag, "maxp");
  EXPECT_EQ(dir[1].tag, "wxyz");
  EXPECT_EQ(std::string(out.begin() + dir[1].offset, out.begin() + dir[1].offset + 4), "one!");
}

TEST(SfntFont, ProgressCallbackCanCancelTheWrite) {
  TTF font;
  int32_t calls = 0;
  // Returning true cancels. The && counts only calls of kind 1, so the third of those stops the
  // save however many other calls come between.
  font.SetProgressCallback([&](int32_t kind, int32_t, int32_t) { return kind == 1 && ++calls == 3; });
  TTF_FILE_RAM out(1024);
  font.SaveTo(&out);
  EXPECT_EQ(font.GetError(), kTTCancelled);
}

TEST(SfntFont, SavingWithoutAStreamFails) {
  TTF font;
  font.Save();
  EXPECT_EQ(font.GetError(), kTTNoStream);
}

TEST(SfntFont, PartialReaderLoadsOnlyTheNameTable) {
  // An empty but complete name table: format 0, no records, and string storage starting at byte 6,
  // right after the header.
  const auto file = BuildSfnt({{"maxp", MaxpBytes(0)}, {"name", std::vector<uint8_t>{0, 0, 0, 0, 0, 6}}});
  TTF_FILE_RAM in(file.data(), static_cast<int32_t>(file.size()));
  TTF font(kLoadGlyphHeadersOnly);
  EXPECT_EQ(font.ReadNameTable(&in), 1);
  EXPECT_EQ(font.GetTable(kIdName)->GetState(), kTTRead);
  // 'maxp' is known from the directory, but its data has not been read.
  EXPECT_EQ(font.GetTable(kIdMaxp)->GetState(), kTTListed);
  EXPECT_EQ(font.ReadDirectory(&in, 0), 1);  // the directory is read once
}

}  // namespace
}  // namespace truetype
