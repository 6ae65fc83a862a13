// Autohinted glyph programs and converted outlines remembered between generations: a
// generation that meets glyphs unchanged since the last one writes the font a generation
// building every program and converting every outline afresh writes, and an edit to a glyph's
// outline or hints or to the font's TrueType stems reaches the glyphs it changes.

#include "truetype/glyph_program_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_overlap.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/node.h"
#include "tests/truetype/test_support.h"
#include "truetype/converted_outline_memo.h"
#include "truetype/tt_writer.h"

namespace truetype {
namespace {

using testing::ReadFileBytes;
using testing::TableBytesOf;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kAutohinted = kTTWUnicodeGlyphs | kTTWKeepLayoutTables | kTTWHinting | kTTWAutohint;
constexpr int32_t kGlyphs = 120;  // the first glyphs of the font: its Latin letters and figures

std::unique_ptr<fontlib::FONT> ReadFont() {
  fontlib::CreateLibraryOptions();
  const std::vector<uint8_t> bytes = ReadFileBytes(kFont);
  fontlib::TrueTypeReader reader(bytes, 0);
  fontlib::FONT* font = nullptr;
  EXPECT_EQ(reader.ReadFont(&font, nullptr, fontlib::kTTKeepLayoutTables), 0);
  return std::unique_ptr<fontlib::FONT>(font);
}

// The tables the glyph programs reach, by tag, of the font generated from the first glyphs.
using Tables = std::map<std::string, std::vector<uint8_t>>;
// The first glyphs of the font, in font order.
std::vector<int32_t> FirstGlyphs() {
  std::vector<int32_t> order;
  for (int32_t g = 0; g < kGlyphs; ++g) order.push_back(g);
  return order;
}

Tables GenerateTables(fontlib::FONT& font, const std::vector<int32_t>& order = FirstGlyphs()) {
  std::vector<int32_t> list = {static_cast<int32_t>(order.size())};
  list.insert(list.end(), order.begin(), order.end());
  TTF_FILE_RAM stream(1 << 16);
  // The layout compiler is not linked here: the messages saying so are kept out of the log.
  std::string messages;
  std::string* old = SetWriterMessageStream(&messages);
  TTF_WRITER writer(&stream);
  EXPECT_EQ(writer.Generate(&font, nullptr, kAutohinted, nullptr, list.data()), kWriterOK);
  SetWriterMessageStream(old);
  const std::vector<uint8_t> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
  Tables tables;
  for (const char* tag : {"glyf", "loca", "hmtx", "hdmx", "LTSH", "VDMX", "maxp", "cvt ", "fpgm", "prep"})
    tables[tag] = TableBytesOf(bytes, tag);
  return tables;
}

fontlib::GLYPH& GlyphNamed(fontlib::FONT& font, const char* name) {
  for (int32_t g = 0; g < kGlyphs; ++g) {
    fontlib::GLYPH* glyph = font.GetGlyph(g);
    if (glyph != nullptr && std::string(glyph->GetName()) == name) return *glyph;
  }
  ADD_FAILURE() << "no glyph " << name;
  return *font.GetGlyph(0);
}

void MoveNode(fontlib::GLYPH& glyph, int32_t node, int16_t dx) {
  fontlib::NODE* n = glyph.GetNode(node);
  for (int p = 0; p < n->PointCount(); ++p) {
    fontlib::SHORTPOINT point = n->Point(glyph.masters, 0, p);
    point.x = static_cast<int16_t>(point.x + dx);
    n->SetPoint(glyph.masters, point, 0, p);
  }
}

struct Edit {
  const char* what;
  std::function<void(fontlib::FONT&)> apply;
};

TEST(GlyphProgramMemo, RememberedProgramsMatchFreshBuildsThroughEdits) {
  auto font = ReadFont();
  ASSERT_NE(font, nullptr);
  ForgetGlyphPrograms();
  const Tables fresh = GenerateTables(*font);
  ASSERT_FALSE(fresh.at("fpgm").empty());
  EXPECT_EQ(GenerateTables(*font), fresh) << "every glyph unchanged";

  const std::vector<Edit> edits = {
      {"a node of H moved", [](fontlib::FONT& f) { MoveNode(GlyphNamed(f, "H"), 1, 9); }},
      {"an outline of o moved", [](fontlib::FONT& f) {
         fontlib::GLYPH& o = GlyphNamed(f, "o");
         for (int32_t n = 0; n < o.nodeCount; ++n) MoveNode(o, n, 5);
       }},
      {"the pixel sizes of the font's first vertical stem",
       [](fontlib::FONT& f) {
         ASSERT_GT(f.ttInfo.vStems.count, 0);
         for (int16_t& ppm : f.ttInfo.vStems.data[0].ppm) ppm = static_cast<int16_t>(ppm + 4);
       }},
      {"the width of the font's first horizontal stem",
       [](fontlib::FONT& f) {
         ASSERT_GT(f.ttInfo.hStems.count, 0);
         f.ttInfo.hStems.data[0].width = static_cast<uint16_t>(f.ttInfo.hStems.data[0].width + 12);
       }},
  };
  // Each glyph built after another one than before: the interpreter comes to it in another
  // state (the size, units and zones the glyph before left).
  std::vector<int32_t> reordered = FirstGlyphs();
  std::reverse(reordered.begin() + 4, reordered.end());
  const Tables remembered = GenerateTables(*font, reordered);
  ForgetGlyphPrograms();
  EXPECT_EQ(remembered, GenerateTables(*font, reordered)) << "the glyphs in another order";
  ForgetGlyphPrograms();
  GenerateTables(*font);

  Tables before = fresh;
  for (const Edit& edit : edits) {
    edit.apply(*font);
    const Tables remembered = GenerateTables(*font);
    ForgetGlyphPrograms();
    const Tables rebuilt = GenerateTables(*font);
    EXPECT_EQ(remembered, rebuilt) << edit.what;
    EXPECT_NE(remembered, before) << edit.what << " changed nothing written";
    before = remembered;
  }
}

// An overlap service that answers the paths it is given: the glyphs go through the removal
// of overlaps, and the conversions are remembered, as in the program.
int32_t AnswerPathsGiven(const std::vector<fontlib::OverlapPath>& in,
                         const fontlib::OverlapRequest&, std::vector<fontlib::OverlapPath>* out) {
  *out = in;
  return 0;
}

// Gives the glyph one vertical stem, between the `edge`th and the next of the distinct x
// positions of its nodes (H's stems lie between its first and second, third and fourth).
void GiveVerticalStem(fontlib::GLYPH& glyph, size_t edge) {
  std::vector<int16_t> xs;
  for (int32_t n = 0; n < glyph.nodeCount; ++n)
    xs.push_back(glyph.GetNode(n)->Point(glyph.masters, 0, 0).x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  ASSERT_LT(edge + 1, xs.size());
  if (glyph.hints == nullptr) glyph.hints = new fontlib::HINTS(glyph.masters);
  const fontlib::STEM stem{xs[edge], static_cast<int16_t>(xs[edge + 1] - xs[edge])};
  glyph.hints->vertical->Clear();
  glyph.hints->vertical->Append(&stem, 1);
}

TEST(ConvertedOutlineMemo, RememberedConversionsMatchFreshOnesThroughEdits) {
  auto font = ReadFont();
  ASSERT_NE(font, nullptr);
  fontlib::SetOverlapService(&AnswerPathsGiven);
  const auto fresh = [&font] {
    ForgetConvertedOutlines();
    ForgetGlyphPrograms();
    return GenerateTables(*font);
  };
  Tables before = fresh();
  EXPECT_EQ(GenerateTables(*font), before) << "every glyph unchanged";
  const std::vector<Edit> edits = {
      {"a node of H moved", [](fontlib::FONT& f) { MoveNode(GlyphNamed(f, "H"), 1, 9); }},
      {"a stem given to H", [](fontlib::FONT& f) { GiveVerticalStem(GlyphNamed(f, "H"), 0); }},
      {"the stem of H moved to its other side",
       [](fontlib::FONT& f) { GiveVerticalStem(GlyphNamed(f, "H"), 2); }},
  };
  for (const Edit& edit : edits) {
    edit.apply(*font);
    const Tables remembered = GenerateTables(*font);
    EXPECT_EQ(remembered, fresh()) << edit.what;
    EXPECT_NE(remembered, before) << edit.what << " changed nothing written";
    before = remembered;
  }
  fontlib::SetOverlapService(nullptr);
}

}  // namespace
}  // namespace truetype
