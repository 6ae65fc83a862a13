// The program's own TrueType reader of whole fonts: real fonts read with the outlines, codes
// and widths FreeType reads from them, collections whose member is chosen, cancelled or
// missing, the reader's naming and kept tables, and composites that contain themselves.
#include "app/fontio/truetype_font_read.h"

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>

#include "bytes/writer.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/sfnt_fixture.h"

namespace fontio {
namespace {

using testing::Bytes;

constexpr const char* kRealFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};

struct Read {
  ObjRef font = kNullObject;
  int16_t code = 0;
  int32_t extra = 0;
};
Read ReadFont(const Bytes& file, const CollectionChooser& choose = {}) {
  Read r;
  TryWithFrame([&] { r.font = TrueTypeFontRead(file, choose); }, [&](int16_t c, int32_t e) { r.code = c, r.extra = e; });
  return r;
}

// The anchor points of a glyph outline: FreeType's on-curve points and the midpoints between
// two off-curve points, as a set of (x, y) in half units.
using Anchors = std::set<std::pair<long, long>>;
Anchors FreeTypeAnchors(const FT_Outline& outline) {
  Anchors anchors;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    for (int i = first; i <= last; ++i) {
      const int next = i == last ? first : i + 1;
      const bool on = FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON;
      const bool nextOn = FT_CURVE_TAG(outline.tags[next]) == FT_CURVE_TAG_ON;
      if (on) anchors.insert({2 * outline.points[i].x, 2 * outline.points[i].y});
      if (!on && !nextOn) {
        anchors.insert({outline.points[i].x + outline.points[next].x, outline.points[i].y + outline.points[next].y});
      }
    }
    first = last + 1;
  }
  return anchors;
}

// The anchors of a character's own contours, in half units; false when it has components.
bool CharacterAnchors(ObjRef character, Anchors& anchors) {
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  for (int32_t k = 0; k < MListSize(list); ++k) {
    const ObjRef path = MListAt(list, k);
    if (IsKindOf(path, kClassCharCompPath)) return false;
    for (int32_t i = 0; i < PathCountTriples(path); ++i) {
      PathTriple t;
      PathGetTriple(path, i, t);
      anchors.insert({std::lround(t.on.x / 32768.0), std::lround(t.on.y / 32768.0)});
    }
  }
  return true;
}

class TrueTypeFontReadTest : public testing::FontIOTest {};

TEST_F(TrueTypeFontReadTest, RealFontsReadWithFreeTypesOutlinesCodesAndWidths) {
  for (const char* path : kRealFonts) {
    if (!quill::testing::FileExists(path)) continue;
    SCOPED_TRACE(path);
    const Read r = ReadFont(quill::testing::ReadFileBytes(path));
    ASSERT_EQ(r.code, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
    EXPECT_EQ(TagLong(r.font, kTagEm), face->units_per_EM);

    const ObjRef chars = TagObject(r.font, kTagChars);
    int compared = 0, withUnicode = 0, notInFreeType = 0, movedByHeader = 0;
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t code = 0, value = 0;
      DictElement(chars, i, &code, &value);
      const ObjRef character = value;
      const int32_t unicode = FontCodeGetUnicode(r.font, int32_t(code));
      if (unicode < 0) continue;
      const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(unicode));
      // A few glyphs reached only through the Macintosh subtable get values from their names
      // ("controlHT", "dotlessj") that the Unicode subtable leaves out.
      if (glyph == 0) {
        ++notInFreeType;
        continue;
      }
      ++withUnicode;
      ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      EXPECT_EQ(FixedToDouble(TagReal(character, kTagWidth)), face->glyph->metrics.horiAdvance) << code;
      Anchors mine;
      if (!CharacterAnchors(character, mine)) continue;
      const Anchors judged = FreeTypeAnchors(face->glyph->outline);
      ++compared;
      if (mine == judged) continue;
      // FreeType places a glyph by the box its 'glyf' header states, the reader by its points:
      // a header off the points moves the whole outline.
      Anchors moved;
      const long dx = judged.empty() || mine.empty() ? 0 : judged.begin()->first - mine.begin()->first;
      for (const auto& [x, y] : mine) moved.insert({x + dx, y});
      EXPECT_EQ(moved, judged) << "code " << code << " U+" << std::hex << unicode;
      ++movedByHeader;
    }
    EXPECT_GT(withUnicode, 2000);
    EXPECT_LT(notInFreeType, 32);
    EXPECT_LT(movedByHeader * 50, compared);
    EXPECT_GT(compared, 1000);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    Release(r.font);
  }
}

// A font of four glyphs, glyph 4 being "A" at code 65, with the tables given besides.
Bytes SmallFont(std::map<std::string, Bytes> tables) {
  tables.emplace("maxp", testing::Maxp(6));
  tables.emplace("cmap", testing::Cmap({{3, 1, testing::Format4({{65, 66, 4 - 65}})}}));
  tables.emplace("glyf", Bytes(4, 0));
  tables.emplace("loca", testing::Words({0, 0, 0, 0, 0, 0, 0}));
  tables.emplace("hmtx", testing::Words({500, 0, 0, 0, 0, 0, 250, 0, 600, 0, 700, 0}));
  return testing::SfntFile(tables);
}

TEST_F(TrueTypeFontReadTest, NamesValuesKerningAndUnknownTablesComeWithTheFont) {
  bytes::Writer head;
  head.U32(0x00010000);
  head.U32(0);
  head.U32(0);
  head.U32(0x5F0F3CF5);
  head.U16(0);
  head.U16(1000);
  head.Zeros(32);
  const Bytes name = testing::Join({testing::Words({0, 2, 30, 1, 0, 0, 0, 5, 0, 1, 0, 0, 4, 12, 5}),
                                    Bytes{'N', 'o', 't', 'e', '.', 'D', 'e', 'm', 'o', ' ', 'R', 'e', 'g', 'u', 'l', 'a', 'r'}});
  const Bytes kern = testing::Words({0, 1, 0, 20, 1, 1, 6, 0, 0, 4, 5, -30});
  const Bytes extra{1, 2, 3, 4, 5, 6};
  const Read r = ReadFont(SmallFont({{"head", head.Take()}, {"name", name}, {"kern", kern}, {"ZZZZ", extra},
                                     {"OS/2", testing::Words({0, 0, 400, 5, 8})}}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(TagLong(r.font, kTagEm), 1000);
  EXPECT_EQ(TagLong(r.font, kTagMaxChars), 256);
  EXPECT_STREQ(TagDictGetCString(r.font, kTagName), "Demo");
  EXPECT_STREQ(TagDictGetCString(r.font, kTagNotice), "Note.");
  EXPECT_EQ(TagLong(r.font, kTagEmbedding), 8);
  EXPECT_EQ(FixedToDouble(GetPair(TagObject(r.font, kTagKernPairs), 65, 66)), -30);
  EXPECT_EQ(FixedToDouble(TagReal(FontGetChar(r.font, 66, nullptr, false), kTagWidth)), 700);
  EXPECT_EQ(FontCodeGetUnicode(r.font, 65), 65);

  const ObjRef kept = TagObject(r.font, kTagTrueTypeTables);
  ASSERT_NE(kept, kNullObject);
  ASSERT_EQ(ArrayGetCount(kept), 2);
  uint32_t words[2] = {};
  ArrayGetItem(kept, 0, &words[0]);
  ArrayGetItem(kept, 1, &words[1]);
  EXPECT_EQ(words[0], 0x01020304u);
  EXPECT_EQ(words[1], 0x05060000u);
  EXPECT_EQ(ArrayGetCount(TagObject(r.font, kTagTrueTypeTagTable)), 1);
  Release(r.font);
}

// A collection of two copies of a font.
Bytes Collection(const Bytes& font) {
  bytes::Writer out;
  out.U32(bytes::Tag("ttcf"));
  out.U32(0x00010000);
  out.U32(2);
  out.U32(20);
  out.U32(20);
  Bytes file = out.Take();
  // Table offsets of the member are from the start of the collection.
  Bytes member = font;
  const uint16_t tables = uint16_t(member[4] << 8 | member[5]);
  for (uint16_t i = 0; i < tables; ++i) {
    const size_t at = 12 + 16 * size_t(i) + 8;
    const uint32_t offset = uint32_t(member[at] << 24 | member[at + 1] << 16 | member[at + 2] << 8 | member[at + 3]) + 20;
    for (int b = 0; b < 4; ++b) member[at + size_t(b)] = uint8_t(offset >> (24 - 8 * b));
  }
  file.insert(file.end(), member.begin(), member.end());
  return file;
}

TEST_F(TrueTypeFontReadTest, CollectionsReadTheChosenMemberAndReportCancelAndDamage) {
  const Bytes collection = Collection(SmallFont({}));
  std::vector<std::string> offered;
  const Read chosen = ReadFont(collection, [&](const std::vector<std::string>& names) {
    offered = names;
    return 1;
  });
  ASSERT_EQ(chosen.code, 0);
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_NE(FontGetChar(chosen.font, 65, nullptr, false), kNullObject);
  Release(chosen.font);

  const Read cancelled = ReadFont(collection, [](const std::vector<std::string>&) { return -1; });
  EXPECT_EQ(cancelled.code, 0);
  EXPECT_EQ(cancelled.extra, kExtraCancel);
  EXPECT_EQ(cancelled.font, kNullObject);

  Bytes empty = collection;
  empty[11] = 0;  // no members
  EXPECT_EQ(ReadFont(empty).code, kErrTrueTypeMalformed);
}

TEST_F(TrueTypeFontReadTest, ACompositeThatContainsItselfFails) {
  // Glyph 4 is a composite of itself.
  const Bytes composite = testing::Words({-1, 0, 0, 10, 10, 0x0002, 4, 0});
  Bytes loca = testing::Words({0, 0, 0, 0, 0, int32_t(composite.size() / 2), int32_t(composite.size() / 2)});
  const Read r = ReadFont(SmallFont({{"glyf", composite}, {"loca", loca}}));
  EXPECT_EQ(r.code, kErrTrueTypeMalformed);
  EXPECT_EQ(r.font, kNullObject);
}

}  // namespace
}  // namespace fontio
