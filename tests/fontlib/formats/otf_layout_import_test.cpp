// The layout steps of the OpenType reader on real fonts: 'GSUB' indices after those of
// 'GPOS', kerning pairs, class texts with their key glyphs and kerning classes, a 'kern'
// table that leaves the layout without scripts, features and lookups, and a cut 'GDEF' that
// ends the layout import while the font is still delivered; the features kept as blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/gdef_import.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/layout/glyph_ref.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/layout/layout_kerning.h"
#include "tests/fontlib/glyph/glyph_builders.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

const char* kTermes = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int32_t PairCount(const FONT& font) {
  int32_t pairs = 0;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    if (const GLYPH* g = font.glyphs->data[i]) pairs += g->firstPairs.count;
  }
  return pairs;
}

int32_t ReadWithLayout(const std::vector<uint8_t>& bytes, FONT* font, layout::OT_DATA* data) {
  OTF_READER reader(data);
  return reader.ReadFont(bytes, font, nullptr, kLibraryImportFlags);
}

// The file with the directory length of one table set to `length`.
std::vector<uint8_t> WithTableLength(std::vector<uint8_t> file, const char* tag, uint32_t length) {
  const uint32_t tables = bytes::LoadU16(&file[4]);
  for (uint32_t i = 0; i < tables; ++i) {
    uint8_t* entry = &file[12 + 16 * i];
    if (std::memcmp(entry, tag, 4) == 0) {
      for (int b = 0; b < 4; ++b) entry[12 + b] = static_cast<uint8_t>(length >> (24 - 8 * b));
    }
  }
  return file;
}

TEST(OpenTypeLayoutImport, CffFontKeepsItsLayoutAndKerning) {
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(kTermes);
  FONT font(1);
  layout::OT_DATA data;
  ASSERT_EQ(ReadWithLayout(bytes, &font, &data), 0);
  // GPOS lookups come first; every GSUB lookup is stored after the last of them.
  size_t gpos = 0;
  while (gpos < data.lookups.size() && data.lookups[gpos]->table == layout::kTableGpos) ++gpos;
  ASSERT_GT(gpos, 0u);
  ASSERT_LT(gpos, data.lookups.size());
  for (size_t i = gpos; i < data.lookups.size(); ++i) EXPECT_EQ(data.lookups[i]->table, layout::kTableGsub) << i;
  EXPECT_GT(data.features.size(), 0u);
  EXPECT_GT(data.scripts.size(), 0u);
  EXPECT_TRUE(data.classTable.empty());
  EXPECT_TRUE(data.Data().empty()) << "the buffer does not outlive the file's bytes";
  EXPECT_GT(PairCount(font), 10000);
  // The features became blocks with their text, an aalt block among them; the prefix text
  // holds the language systems only, as the font's class texts carry the classes.
  ASSERT_GT(data.featureBlocks.size(), 1u);
  const int32_t aalt = data.FindFeatureBlock("aalt");
  ASSERT_GE(aalt, 0);
  EXPECT_NE(data.featureBlocks[static_cast<size_t>(aalt)]->text.find("feature aalt"), std::string::npos);
  const int32_t liga = data.FindFeatureBlock("liga");
  ASSERT_GE(liga, 0);
  EXPECT_NE(data.featureBlocks[static_cast<size_t>(liga)]->text.find("sub f i by f_i;"), std::string::npos)
      << data.featureBlocks[static_cast<size_t>(liga)]->text;
  EXPECT_TRUE(data.LanguageSystemText().starts_with("languagesystem DFLT dflt;")) << data.LanguageSystemText();
  EXPECT_TRUE(data.LanguageSystemText().ends_with("\r\n"));
  EXPECT_EQ(data.LanguageSystemText().find('@'), std::string::npos);
  EXPECT_TRUE(data.ClassText().empty());
}

TEST(OpenTypeLayoutImport, KernTableLeavesNoLookupsButKeepsThePairs) {
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(kDejaVu);
  FONT font(1);
  layout::OT_DATA data;
  ASSERT_EQ(ReadWithLayout(bytes, &font, &data), 0);
  EXPECT_TRUE(data.scripts.empty());
  EXPECT_TRUE(data.features.empty());
  EXPECT_TRUE(data.lookups.empty());
  // The feature blocks made before the lists were cleared stay with their text.
  ASSERT_GE(data.FindFeatureBlock("liga"), 0);
  EXPECT_FALSE(data.featureBlocks[static_cast<size_t>(data.FindFeatureBlock("liga"))]->text.empty());
  EXPECT_EQ(PairCount(font), 2727);
  // Kerning classes of the GPOS class pairs: texts "_key: key' members", sorted by bytes,
  // named in the class blob.
  ASSERT_GT(font.classes.count, 0);
  int kerningClasses = 0;
  for (int32_t i = 0; i < font.classes.count; ++i) {
    const std::string text = font.classes.data[i];
    if (i > 0) {
      EXPECT_LT(std::strcmp(font.classes.data[i - 1], text.c_str()), 0);
    }
    if (text[0] != '_') continue;
    ++kerningClasses;
    // The first member is the key glyph, marked, and the class is named after it.
    const size_t members = text.find(':') + 2;
    const std::string key = text.substr(members, text.find(' ', members) - members);
    ASSERT_EQ(key.back(), '\'') << text;
    EXPECT_EQ(text.compare(1, key.size() - 1, key, 0, key.size() - 1), 0) << text;
  }
  EXPECT_GT(kerningClasses, 5);
  EXPECT_GT(font.kerningClassBlobSize, 0);
  // 'GDEF' classes reached the glyphs.
  int32_t withClass = 0;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    if (g != nullptr && g->glyphClass != 0) ++withClass;
  }
  EXPECT_GT(withClass, 100);
}

TEST(OpenTypeLayoutImport, CutGdefEndsTheLayoutImportAndDeliversTheFont) {
  const std::vector<uint8_t> bytes = WithTableLength(quill::testing::ReadFileBytes(kDejaVu), "GDEF", 4);
  FONT font(1);
  layout::OT_DATA data;
  ASSERT_EQ(ReadWithLayout(bytes, &font, &data), 0);
  EXPECT_GT(font.glyphs->count, 5000);
  EXPECT_TRUE(data.lookups.empty());
  EXPECT_EQ(font.classes.count, 0);
  // The pairs of the 'kern' table come with the glyphs, before the layout.
  EXPECT_EQ(PairCount(font), 2727);
}

TEST(OpenTypeLayoutImport, AttachmentPointsOfACompositeComeFromItsDecomposedOutline) {
  // Glyph 1 is a square; glyph 2 places glyph 1, 100 units to the right, through glyph 3,
  // which is itself a composite.
  FONT font(1);
  for (int i = 0; i < 4; ++i) {
    GLYPH* g = new GLYPH();
    font.glyphs->Append(&g, 1);
  }
  AddRectangle(*font.glyphs->data[1], 0, 0, 10, 10);
  auto place = [](GLYPH* g, int32_t part, int16_t x) {
    COMPONENT c;
    c.Init();
    c.glyph = part;
    c.offsets[0] = SHORTPOINT(x, 0);
    g->components = new GlyphComponents();
    g->components->Append(&c, 1);
  };
  place(font.glyphs->data[3], 1, 100);
  place(font.glyphs->data[2], 3, 0);
  font.glyphs->data[2]->advances[0].x = 500;
  // GDEF 1.0 with an AttachList at 10: its coverage (glyph 2) at +6, one AttachPoint at +12
  // naming points 2 (a node of the decomposed outline), 1 (the advance phantom) and 9 (none).
  const std::vector<uint8_t> gdef = {0, 1, 0, 0, 0, 0, 0, 10, 0, 0,  // header
                                     0, 6, 0, 1, 0, 12,               // AttachList
                                     0, 1, 0, 1, 0, 2,                // Coverage format 1
                                     0, 3, 0, 2, 0, 1, 0, 9};         // AttachPoint
  OT_BUFFER buffer;
  buffer.Init(gdef);
  ImportGdef(&buffer, &font);
  const GLYPH* composite = font.glyphs->data[2];
  ASSERT_NE(composite->layout, nullptr);
  const ITEMARRAY<OT_LIST_RECORD>& anchors = composite->layout->anchors;
  ASSERT_EQ(anchors.count, 3);
  const SHORTPOINT corner = PointOf(*font.glyphs->data[1], 2);
  const struct {
    const char* name;
    int32_t x, y;
  } expected[] = {{"x2", corner.x + 100, corner.y}, {"x1", 500, 0}, {"x9", 0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(anchors.data[i].name, expected[i].name);
    EXPECT_EQ(anchors.data[i].x.value, expected[i].x) << expected[i].name;
    EXPECT_EQ(anchors.data[i].y.value, expected[i].y) << expected[i].name;
  }
  EXPECT_EQ(composite->nodeCount, 0) << "the glyph itself is not changed";
  EXPECT_NE(composite->components, nullptr);
}

TEST(OpenTypeLayoutImport, GlyphClassesNeedNoLayoutRecordAndWriteBackTheSame) {
  FONT font(1);
  for (int i = 0; i < 5; ++i) {
    GLYPH* g = new GLYPH();
    font.glyphs->Append(&g, 1);
  }
  // GDEF 1.0 with a ClassDef at 10 (format 2): glyphs 1-2 base, glyph 3 mark; glyph 4 gets
  // a ligature caret besides its ligature class from a second table.
  const std::vector<uint8_t> gdef = {0, 1, 0, 0, 0, 10, 0, 0, 0, 0,
                                     0, 2, 0, 2, 0, 1, 0, 2, 0, 1, 0, 3, 0, 3, 0, 3};
  OT_BUFFER buffer;
  buffer.Init(gdef);
  ImportGdef(&buffer, &font);
  const int16_t expected[] = {0, 1, 1, 3, 0};
  for (int32_t g = 0; g < 5; ++g) {
    EXPECT_EQ(font.glyphs->data[g]->glyphClass, expected[g]) << g;
    EXPECT_EQ(font.glyphs->data[g]->layout, nullptr) << "a class alone makes no record, glyph " << g;
    layout::OT_GLYPHREF ref;
    ref.SetFromFont(&font, static_cast<uint16_t>(g));
    EXPECT_EQ(ref.glyphClass, static_cast<uint16_t>(expected[g])) << g;
  }
  EXPECT_EQ(layout::BuildGDEF(nullptr, &font, 1), gdef) << "the classes are written back as read";

  // Carets give a record; the class stays the glyph's, and copies carry both.
  const std::vector<uint8_t> withCaret = {0, 1, 0, 0, 0, 10, 0, 0, 0, 24,
                                          0, 2, 0, 1, 0, 4, 0, 4, 0, 2,    // ClassDef
                                          0, 0, 0, 0,                       // padding
                                          0, 8, 0, 1, 0, 14, 0, 0,          // LigCaretList
                                          0, 1, 0, 1, 0, 4,                 // Coverage
                                          0, 1, 0, 4, 0, 1, 1, 44};         // LigGlyph, CaretValue
  buffer.Init(withCaret);
  ImportGdef(&buffer, &font);
  const GLYPH* ligature = font.glyphs->data[4];
  EXPECT_EQ(ligature->glyphClass, 2);
  ASSERT_NE(ligature->layout, nullptr);
  ASSERT_EQ(ligature->layout->carets.count, 1);
  EXPECT_EQ(ligature->layout->carets.data[0].value, 300);
  const GLYPH copy(ligature);
  EXPECT_EQ(copy.glyphClass, 2);
  ASSERT_NE(copy.layout, nullptr);
  EXPECT_EQ(copy.layout->carets.count, 1);
  const GLYPH instance(ligature, 0, nullptr);
  EXPECT_EQ(instance.glyphClass, 2);
}

}  // namespace
}  // namespace fontlib::test
