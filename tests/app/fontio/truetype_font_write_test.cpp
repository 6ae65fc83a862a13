// The program's own TrueType writer: fonts read from real files written again pass
// ots-sanitize, load in FreeType glyph by glyph and read back with the same glyphs, names,
// widths and kerning; and the writer's fixed choices (the first four glyphs, the .notdef
// box, the name records, the embedding bits, symbol fonts, the notice trail).
#include "app/fontio/truetype_font_write.h"

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <array>
#include <map>

#include "app/fontio/truetype_file_tables.h"
#include "app/fontio/truetype_font_read.h"
#include "bytes/reader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "postscript/ps_views.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/ps_font_fixture.h"
#include "tests/support/run_program.h"
#include "ui/framework/services/notice_trail.h"

namespace fontio {
namespace {

constexpr const char* kWrittenFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};

// Glyphs are compared by name because a character may have another code after writing and reading
// back. A code without a name gives an empty string.
std::string CodeName(ObjRef font, int32_t code) {
  const ObjRef name = EncodingNameAt(TagObject(font, kTagEncoding), code);
  return name != kNullObject ? std::string(MStrView(name)) : std::string();
}

// A character's glyph as the file reader gives it: width, anchors and components.
struct Shape {
  double width = 0;
  // In half units, like the reader's tests, so that a midpoint between two whole coordinates stays
  // a whole number.
  std::vector<std::pair<long, long>> anchors;
  int components = 0;
  bool operator==(const Shape&) const = default;
};
std::map<std::string, Shape> Shapes(ObjRef font) {
  std::map<std::string, Shape> shapes;
  const ObjRef chars = TagObject(font, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    Shape s;
    s.width = FixedToDouble(TagReal(character, kTagWidth));
    const ObjRef list = CompPathList(TagObject(character, kTagPath));
    for (int32_t k = 0; k < MListSize(list); ++k) {
      const ObjRef path = MListAt(list, k);
      // A component is only counted; its contours aren't followed, so a composite's anchors cover
      // just the contours it owns itself.
      if (IsKindOf(path, kClassCharCompPath)) {
        ++s.components;
        continue;
      }
      for (int32_t t = 0; t < PathCountTriples(path); ++t) {
        PathTriple triple;
        PathGetTriple(path, t, triple);
        // Dividing the fixed-point value by 32768 instead of 65536 gives half units: 10.5 units
        // become 21.
        s.anchors.push_back({std::lround(triple.on.x / 32768.0), std::lround(triple.on.y / 32768.0)});
      }
    }
    // Sorting makes the list independent of contour order and of the point where each contour
    // starts.
    std::sort(s.anchors.begin(), s.anchors.end());
    // If two codes share a name, the one later in the dictionary replaces the earlier, and
    // nameless characters all share the empty key.
    shapes[CodeName(font, int32_t(code))] = s;
  }
  return shapes;
}

std::map<std::pair<std::string, std::string>, double> PairsByName(ObjRef font) {
  std::map<std::pair<std::string, std::string>, double> pairs;
  const ObjRef kerning = TagObject(font, kTagKernPairs);
  int16_t left = 0;
  uint16_t right = 0;
  // left and right are the cursor: GetFirstPair fills them and GetNextPair moves on from their
  // current values, so the loop body must not change them.
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) {
    pairs[{CodeName(font, left), CodeName(font, right)}] = FixedToDouble(GetPair(kerning, left, right));
  }
  return pairs;
}

// The box of a set of anchors (half units): left, bottom, right, top.
std::array<long, 4> Extent(const std::vector<std::pair<long, long>>& anchors) {
  // An outline without anchors keeps this zero box, so two empty outlines compare as equal.
  std::array<long, 4> box{0, 0, 0, 0};
  for (size_t i = 0; i < anchors.size(); ++i) {
    const auto [x, y] = anchors[i];
    // The first anchor seeds the box, otherwise the initial zeros would count as a point. From
    // (10, 20) and (4, 30) the box becomes 4, 20, 10, 30.
    box = i == 0 ? std::array<long, 4>{x, y, x, y}
                 : std::array<long, 4>{std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  }
  return box;
}
bool Near(const std::array<long, 4>& a, const std::array<long, 4>& b) {
  for (size_t i = 0; i < 4; ++i) {
    // The boxes are in half units, so a difference of 2 allows one font unit on each side.
    if (std::abs(a[i] - b[i]) > 2) return false;
  }
  return true;
}

class TrueTypeFontWriteTest : public testing::FontIOTest {
 protected:
  quill::testing::ScratchDir scratch_;
};

// The same bytes go through three judges: ots-sanitize for the file structure, FreeType for
// outlines and bearings against the source file, and the program's own reader for names, widths,
// components and kerning.
TEST_F(TrueTypeFontWriteTest, RealFontsWrittenAgainPassOtsLoadInFreeTypeAndReadBackTheSame) {
  for (const char* path : kWrittenFonts) {
    if (!quill::testing::FileExists(path)) continue;
    SCOPED_TRACE(path);
    const ObjRef font = TrueTypeFontRead(quill::testing::ReadFileBytes(path), {});
    const std::vector<uint8_t> written = WriteSfntFont(font, 0, "Test 1.0");
    const std::string target = scratch_.Path("written.ttf");
    quill::testing::WriteFileBytes(target, written);
    std::string output;
    EXPECT_EQ(quill::testing::RunProgram({"ots-sanitize", target, scratch_.Path("sanitized.ttf")}, &output), 0) << output;

    FT_Library library = nullptr;
    FT_Face face = nullptr, source = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, target.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_New_Face(library, path, 0, &source), 0);
    // Going by glyph index also loads glyphs that no code reaches, which the loop over characters
    // below would miss.
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      EXPECT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << g;
    }
    // Every character's outline keeps its exact extent (curves included) within a unit, every
    // glyph's left side bearing is the leftmost of its points, and the font's box is the
    // source's.
    int moved = 0, characters = 0;
    FT_UInt index = 0;
    // The loop walks the source's codes and ends when FreeType reports index 0. Codes the written
    // font lacks are passed over here and don't enter the count; missing names are caught after
    // reading back.
    for (FT_ULong code = FT_Get_First_Char(source, &index); index != 0; code = FT_Get_Next_Char(source, code, &index)) {
      const FT_UInt written_index = FT_Get_Char_Index(face, code);
      if (written_index == 0 || FT_Load_Glyph(source, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_BBox a{}, b{};
      // This is the exact box of the curves. Off-curve points may differ between the two files,
      // since the outline is rebuilt, so a box of control points would not be comparable.
      FT_Outline_Get_BBox(&source->glyph->outline, &a);
      ASSERT_EQ(FT_Load_Glyph(face, written_index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      FT_Outline_Get_BBox(&face->glyph->outline, &b);
      ++characters;
      if (std::max({std::abs(a.xMin - b.xMin), std::abs(a.yMin - b.yMin), std::abs(a.xMax - b.xMax),
                    std::abs(a.yMax - b.yMax)}) > 1) {
        ++moved;
      }
      if (face->glyph->outline.n_points > 0) {
        // Here the box of all points is wanted, off-curve ones included, because that is what the
        // side bearing is measured against.
        FT_BBox points{};
        FT_Outline_Get_CBox(&face->glyph->outline, &points);
        EXPECT_EQ(face->glyph->metrics.horiBearingX, points.xMin) << "side bearing of " << code;
      }
    }
    // At most one character in a thousand may move by more than a unit; with 5000 compared, 5 may
    // and 6 may not.
    EXPECT_LE(moved * 1000, characters) << moved << " of " << characters << " characters moved";
    for (const auto& [ours, theirs] : {std::pair{face->bbox.xMin, source->bbox.xMin}, std::pair{face->bbox.yMin, source->bbox.yMin},
                                      std::pair{face->bbox.xMax, source->bbox.xMax}, std::pair{face->bbox.yMax, source->bbox.yMax}}) {
      EXPECT_LE(std::abs(ours - theirs), 2) << "the font's box";
    }
    FT_Done_Face(source);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const ObjRef back = TrueTypeFontRead(written, {});
    const auto before = Shapes(font), after = Shapes(back);
    EXPECT_GT(before.size(), 2000u);
    // The cubic outlines go back to quadratic ones with points added where a curve needs
    // them (at its extremes among others, so the extent of the on-curve points can grow to the
    // curve's own): widths and components stay, and the characters at the codes the writer
    // keeps for its own glyphs (tab, return) give way to them.
    int differ = 0;
    for (const auto& [name, shape] : before) {
      if (name == "controlHT" || name == "controlCR") continue;
      const auto it = after.find(name);
      // Width and component count must match exactly, while the extents get the tolerance of Near.
      const bool same = it != after.end() && it->second.width == shape.width &&
                        it->second.components == shape.components &&
                        Near(Extent(it->second.anchors), Extent(shape.anchors));
      if (!same) ++differ;
      // A lost glyph or changed width fails at once by name. A difference only in extent or
      // components just adds to the count, which is judged as a whole below.
      if (it == after.end() || it->second.width != shape.width) ADD_FAILURE() << "glyph " << name;
    }
    // Fewer than 2 percent may differ: of 3000 glyphs, 59 pass and 60 fail.
    EXPECT_LT(differ * 50, int(before.size()));
    EXPECT_EQ(PairsByName(back), PairsByName(font));
    Release(back);
    Release(font);
  }
}

// A new font of 1000 units with the characters given (name, code, width), the encoding
// naming them.
ObjRef SmallDocument(const std::vector<std::tuple<std::string, int32_t, int32_t>>& glyphs) {
  // The caller owns the returned font and must release it. Codes must lie in 0 to 255, as a
  // character beyond that would get no name in the 256-entry encoding.
  const ObjRef font = Retain(NewFont(kClassOutlineFont, "Small", 800, 200, 1000, 256));
  AddCharList(font, kClassOutlineCharacter);
  const ObjRef encoding = NewPSArray(256);
  for (int32_t code = 0; code < 256; ++code) {
    std::string text = ".notdef";
    for (const auto& [name, at, width] : glyphs) {
      // There is no break, so when two entries give the same code the later one names it.
      if (at == code) text = name;
    }
    const ObjRef atom = MakeName(text);
    EncodingVectorPut(encoding, code, atom);
    Release(atom);
  }
  // The encoding is passed with kTagHandOver and not released here, unlike each name in the loop
  // above.
  PutObject(font, kTagEncoding, kTagHandOver, encoding);
  for (const auto& [name, code, width] : glyphs) {
    // The final true lets FontGetChar make the character that isn't there yet. Only its width is
    // set, no outline.
    PutReal(FontGetChar(font, code, nullptr, true), kTagWidth, 0, IntToFixedClamped(width));
  }
  return font;
}

struct WrittenTables {
  // This must stay declared before tables: members are initialised in declaration order, and
  // tables is built from file after the constructor's argument has been moved into it.
  std::vector<uint8_t> file;
  TrueTypeFileTables tables;
  explicit WrittenTables(std::vector<uint8_t> bytes) : file(std::move(bytes)), tables(file) {}
  // Each call starts a fresh reader at the offset, so successive reads from one result advance
  // while separate calls don't affect each other.
  bytes::Reader At(const char* tag, size_t offset) const {
    bytes::Reader in(tables.Table(bytes::Tag(tag)));
    in.Skip(offset);
    return in;
  }
};

TEST_F(TrueTypeFontWriteTest, AnEmptyFontStillHasItsFourGlyphsNamesAndSpace) {
  const ObjRef font = SmallDocument({});
  const WrittenTables t(WriteSfntFont(font, 0, "Test 1.0"));
  // The document has no characters, so these four glyphs are the ones the writer adds itself.
  EXPECT_EQ(t.tables.NumGlyphs(), 4);
  EXPECT_EQ(t.At("post", 0).U32(), 0x00020000u);
  // The glyph count follows the 32-byte header of "post".
  EXPECT_EQ(t.At("post", 32).U16(), 4);
  // The average is 0 although .notdef itself has a width.
  EXPECT_EQ(t.At("OS/2", 2).I16(), 0) << "xAvgCharWidth";
  bytes::Reader name = t.At("name", 0);
  name.Skip(2);
  EXPECT_EQ(name.U16(), 39);
  // The strings begin right after the records: 6 header bytes and 39 records of 12 bytes make 474.
  EXPECT_EQ(name.U16(), 474);
  const std::optional<Format4> unicode = t.tables.FindFormat4(false);
  ASSERT_TRUE(unicode);
  // Space is the last of the writer's four glyphs, and its code opens the first segment.
  EXPECT_EQ(unicode->Glyph(0, 32), 3);
  // A format 4 subtable has to end with a segment for 0xFFFF, since a search stops at the first
  // end code not below the character.
  EXPECT_EQ(unicode->startCode.back(), 0xFFFF);
  // The .notdef box: half the em wide, an eighth of that as margin.
  EXPECT_EQ(t.tables.ReadMetrics(t.tables.ReadFontValues())[0], (std::pair<uint16_t, int16_t>{500, 62}));
  Release(font);
}

TEST_F(TrueTypeFontWriteTest, EqualWidthsNoticesAndSymbolFontsShapeTheTables) {
  const ObjRef font = SmallDocument({{"A", 0x41, 600}, {"B", 0x42, 600}});
  TagDictPutString(font, kTagNotice, 0, "Copyright 2026 Someone RWE");
  // Without an embedding value in the font the writer falls back to 8, checked below.
  RemoveTag(font, kTagEmbedding);
  const WrittenTables fixed(WriteSfntFont(font, 0, "Test 1.0"));
  // All characters are 600 wide, so .notdef takes that width instead of half the em, and an eighth
  // of it, 75, as margin.
  EXPECT_EQ(fixed.tables.ReadMetrics(fixed.tables.ReadFontValues())[0], (std::pair<uint16_t, int16_t>{600, 75}));
  EXPECT_EQ(fixed.At("OS/2", 8).U16(), 8) << "fsType";
  // The ten panose bytes start at offset 32 and the fourth is the proportion; 9 stands for
  // monospaced.
  EXPECT_EQ(fixed.At("OS/2", 32 + 3).U8(), 9) << "panose proportion";
  // The notice travels in the trail at the end of 'cvt '.
  const auto trail = ui::framework::ReadNoticeTrail(fixed.tables.Table(bytes::Tag("cvt ")));
  ASSERT_TRUE(trail);
  EXPECT_EQ(*trail, std::vector<std::string>{"Copyright 2026 Someone RWE"});

  const WrittenTables symbol(WriteSfntFont(font, kTTWriteSymbol, "Test 1.0"));
  // The header takes 4 bytes and each encoding record 8, so this skips two records and lands on
  // the third.
  bytes::Reader cmap = symbol.At("cmap", 4 + 16);
  EXPECT_EQ(cmap.U16(), 3);
  EXPECT_EQ(cmap.U16(), 0) << "Windows symbol encoding";
  const std::optional<Format4> unicode = symbol.tables.FindFormat4(false);
  ASSERT_TRUE(unicode);
  uint16_t glyphOfA = 0;
  unicode->Walk([&](int32_t k, uint16_t g) {
    // Symbol fonts place their codes at 0xF000 and up, so "A", 0x41, is found at 0xF041. If the
    // walk never meets it, glyphOfA stays 0 and the check below fails.
    if (k == 0xF041) glyphOfA = g;
  });
  // Glyphs 0 to 3 are the writer's own, so a character from the document must come after them.
  EXPECT_GT(glyphOfA, 3);
  Release(font);
}

TEST(TrueTypeNoticeTrail, TextsEndInZeroValuesThenTheSentenceAndTheCounts) {
  EXPECT_TRUE(CvtNoticeTrail({}).empty());
  const std::vector<uint16_t> values = CvtNoticeTrail({"abc"});
  ASSERT_GE(values.size(), 5u);
  // Two characters share a value, the first in the high byte. The odd "c" is filled up with a zero
  // byte, and a whole zero value then closes the text.
  EXPECT_EQ(values[0], 0x6162);
  EXPECT_EQ(values[1], 0x6300);
  EXPECT_EQ(values[2], 0);
  // The last two values are the number of texts and the length of the whole trail, counting
  // itself, which lets a reader find the start from the end of the table.
  EXPECT_EQ(values[values.size() - 2], 1);
  EXPECT_EQ(values.back(), values.size());
  // Two ordinary values, 10 and 20, stand before the trail to show that the reader leaves them
  // out.
  std::vector<uint8_t> cvt{0, 10, 0, 20};
  for (uint16_t v : values) cvt.push_back(uint8_t(v >> 8)), cvt.push_back(uint8_t(v));
  EXPECT_EQ(ui::framework::ReadNoticeTrail(cvt), (std::vector<std::string>{"abc"}));
}

}  // namespace
}  // namespace fontio

namespace fontio {
namespace {

// A font of `count` characters named g1, g2, ... at codes 1 up, each 500 wide.
ObjRef ManyCharacters(int count) {
  std::vector<std::tuple<std::string, int32_t, int32_t>> glyphs;
  // Codes start at 1, so count may be at most 255 for each character to get its name in the
  // encoding of SmallDocument.
  for (int i = 1; i <= count; ++i) glyphs.emplace_back("g" + std::to_string(i), i, 500);
  return SmallDocument(glyphs);
}

TEST_F(TrueTypeFontWriteTest, MacintoshGlyphBytesKerningSubtablesAndDeviceWidthsStayInRange) {
  const ObjRef font = ManyCharacters(250);
  // One very wide character makes the widths unequal and its device width too large for a byte.
  PutReal(FontGetChar(font, 200, nullptr, false), kTagWidth, 0, IntToFixedClamped(20000));
  const ObjRef kerning = TagObject(font, kTagKernPairs);
  for (int32_t left = 33; left <= 142; ++left) {
    // 110 left codes times 100 right codes give 11,000 pairs. The right codes are put in
    // descending order, so the sorted order expected below doesn't simply follow the order of
    // insertion.
    for (int32_t right = 139; right >= 40; --right) PutPair(kerning, left, right, IntToFixedClamped(-left));
  }
  const WrittenTables t(WriteSfntFont(font, 0, "Test 1.0"));

  // Every code of the Macintosh subtable with a glyph index up to 255 keeps it.
  bytes::Reader mac = t.At("cmap", 28 + 6);
  int mappedAbove225 = 0;
  for (int code = 0; code < 256; ++code) mappedAbove225 += mac.U8() > 225;
  EXPECT_GT(mappedAbove225, 20);

  // 11,000 pairs: two subtables, each sorted by (left << 16 | right).
  const auto pairs = t.tables.ReadKerning();
  EXPECT_EQ(pairs.size(), 11000u);
  EXPECT_EQ(t.At("kern", 2).U16(), 2);
  for (size_t i = 1; i < pairs.size(); ++i) {
    // A subtable's length is a 16-bit number: 14 + 6 * 10920 = 65534 still fits, one more pair
    // would not. The remaining 80 pairs go into the second subtable, where the order restarts.
    if (i == 10920) continue;  // the second subtable starts again
    // Packing the left glyph above the right one compares left first. The strict comparison also
    // rules out a repeated pair within a subtable.
    ASSERT_LT(uint32_t(pairs[i - 1].left) << 16 | pairs[i - 1].right, uint32_t(pairs[i].left) << 16 | pairs[i].right) << i;
  }

  // 20,000 units at 24 pixels per em is 480 pixels: the byte holds 255.
  bytes::Reader hdmx = t.At("hdmx", 4);
  const uint32_t recordSize = hdmx.U32();
  // After the 8-byte header come records of equal size; this is the sixteenth. It opens with the
  // pixel size and then the largest width.
  bytes::Reader last = t.At("hdmx", 8 + 15 * recordSize);
  EXPECT_EQ(last.U8(), 24);
  EXPECT_EQ(last.U8(), 255);
  Release(font);
}

}  // namespace
}  // namespace fontio

namespace fontio {
namespace {

constexpr const char* kUrwSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

using UrwWriteTest = testing::PostScriptFontTest;

// The source here has cubic outlines from a Type 1 font, so the quadratic curves are all newly
// made. The checks are on structure, loading, widths and kerning, not on the extent of the
// outlines.
TEST_F(UrwWriteTest, AType1FontWrittenAsTrueTypePassesOtsAndKeepsItsWidthsAndKerning) {
  if (!quill::testing::FileExists(kUrwSans)) GTEST_SKIP() << "no URW fonts";
  const ObjRef font = Read(quill::testing::ReadFileBytes(kUrwSans));
  ASSERT_NE(font, kNullObject);
  quill::testing::ScratchDir scratch;
  const std::vector<uint8_t> written = WriteSfntFont(font, 0, "Test 1.0");
  const std::string target = scratch.Path("urw.ttf");
  quill::testing::WriteFileBytes(target, written);
  std::string output;
  EXPECT_EQ(quill::testing::RunProgram({"ots-sanitize", target, scratch.Path("sanitized.ttf")}, &output), 0) << output;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, target.c_str(), 0, &face), 0);
  EXPECT_GT(face->num_glyphs, 300);
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    EXPECT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << g;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  const ObjRef back = TrueTypeFontRead(written, {});
  const auto before = Shapes(font), after = Shapes(back);
  for (const auto& [name, shape] : before) {
    // Nameless characters share one key in Shapes, and the writer supplies its own .notdef, so
    // neither can be matched to a counterpart.
    if (name.empty() || name == ".notdef") continue;
    const auto it = after.find(name);
    // This has to be an ASSERT, as the next line dereferences the iterator.
    ASSERT_NE(it, after.end()) << name;
    EXPECT_EQ(it->second.width, shape.width) << name;
  }
  EXPECT_EQ(PairsByName(back), PairsByName(font));
  Release(back);
}

}  // namespace
}  // namespace fontio
