// Charstrings made from plain outlines: the token forms of moves, lines, curves and stems,
// the charset names that replace taken custom names, the blue zones, and a font written from
// the tokens that the charstring interpreter draws back as the (reversed) outline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes/writer.h"
#include "opentype/cff_font.h"
#include "opentype/cff_table.h"
#include "opentype/charstring_builder.h"
#include "opentype/path_builder.h"
#include "opentype/font_table.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

constexpr std::int32_t F = 65536;

OutlineSegment Seg(OutlineSegment::Kind kind, std::initializer_list<std::int32_t> xy) {
  OutlineSegment s;
  s.kind = kind;
  int k = 0;
  // Takes x, y pairs in whole units: one pair for a move or line, three for a curve. The count
  // must be even.
  for (auto it = xy.begin(); it != xy.end(); it += 2) s.points[k++] = {it[0] * F, it[1] * F};
  return s;
}

// Tokens as text: numbers as they are, operators as "op<key>".
std::string Text(const std::vector<CharstringToken>& tokens) {
  std::string out;
  for (const CharstringToken& t : tokens) {
    if (!out.empty()) out += ' ';
    out += t.op == 0 ? std::to_string(t.value.integer) : "op" + std::to_string(t.op);
  }
  return out;
}

struct Built {
  // The table owns the font, and the font member is a plain pointer to it. The builder is declared
  // last and so destroyed first, before the table it was given.
  CFFTable table{MakeTag("CFF ")};
  CFFFont* font = nullptr;
  std::unique_ptr<CharstringBuilder> builder;
  Built() {
    auto f = std::make_unique<CFFFont>("Quill");
    f->SetTopDict(std::make_unique<TopDict>());
    font = f.get();
    table.AddFont(std::move(f));
    builder = std::make_unique<CharstringBuilder>(table, *font);
  }
};

// A square drawn clockwise from (100, 0), closed by its last line.
CharstringGlyph Square() {
  CharstringGlyph g;
  g.name = "square";
  g.width = 500 * F;
  OutlineContour c;
  c.closed = true;
  c.segments = {Seg(OutlineSegment::kMove, {100, 0}), Seg(OutlineSegment::kLine, {100, 400}),
                Seg(OutlineSegment::kLine, {400, 400}), Seg(OutlineSegment::kCurve, {400, 300, 400, 100, 400, 0}),
                Seg(OutlineSegment::kLine, {100, 0})};
  g.outline.contours.push_back(c);
  return g;
}

TEST(CharstringBuilder, GlyphTokensRunTheOutlineBackwards) {
  Built b;
  b.builder->AddGlyph(nullptr);
  CharstringGlyph g = Square();
  b.builder->AddGlyph(&g);
  // The first op14 is the empty glyph made for nullptr. Then 500 is the width and 100 op22 moves
  // to (100, 0). From there 300 op6 reaches (400, 0), the curve climbs to (400, 400) with its
  // control points swapped, -300 op6 reaches (100, 400) and -400 op7 returns to the start.
  EXPECT_EQ(Text(b.builder->Tokens()),
            "op14 500 100 op22 300 op6 0 100 0 200 0 100 op8 -300 op6 -400 op7 op14");
}

TEST(CharstringBuilder, StemsAreRelativeAndSplitAfter32) {
  Built b;
  CharstringGlyph g;
  g.name = "h";
  g.hints.horizontal = {{StemHint::kHorizontal, 0, 20 * F}, {StemHint::kHorizontal, 500 * F, 520 * F}};
  b.builder->AddGlyph(&g);
  // The leading 0 is the width. Each edge is written as the distance from the one before: 0 and
  // 20, then 500 - 20 = 480, then 20.
  EXPECT_EQ(Text(b.builder->Tokens()), "0 0 20 480 20 op1 op14");
  Built many;
  CharstringGlyph v;
  v.name = "v";
  for (int k = 0; k < 33; ++k) v.hints.vertical.push_back({StemHint::kVertical, k * 10 * F, (k * 10 + 5) * F});
  many.builder->AddGlyph(&v);
  const std::string text = Text(many.builder->Tokens());
  // After 32 stems an op3 is put out and the distances start from zero again, so the stem with k =
  // 32 is written as 32 * 10 = 320 and 5, not as 5 past the last edge.
  EXPECT_NE(text.find("5 5 op3 320 5 op3 op14"), std::string::npos) << text;
}

TEST(CharstringBuilder, TakenCustomNamesAreReplaced) {
  Built b;
  // A standard name such as "space" may repeat. A custom name that is taken becomes "uni" with the
  // code, then "undefined" with a counter; without a code the counter comes straight away. The
  // last row shows the counter passing over undefined2, which the row before took as a plain name.
  const struct {
    const char* name;
    std::optional<std::uint32_t> unicode;
    const char* given;
  } cases[] = {{"space", 0x20, "space"},       {"space", 0x20, "space"},        {"Zhe.alt", 0x0410, "Zhe.alt"},
               {"Zhe.alt", 0x0410, "uni0410"}, {"Zhe.alt", 0x0410, "undefined0"}, {"Zhe.alt", std::nullopt, "undefined1"},
               {"undefined2", std::nullopt, "undefined2"}, {"Zhe.alt", 0x0410, "undefined3"}};
  for (const auto& c : cases) EXPECT_EQ(b.builder->AddGlyphName(c.name, c.unicode), c.given);
  std::int32_t sid = 0;
  // AddString finds the name again instead of adding it. SID 391 also shows that the standard name
  // tried earlier used up no custom number.
  b.table.AddString("Zhe.alt", sid);
  EXPECT_EQ(sid, 391) << "the first custom string";
}

// A font of ".notdef" alone has no points: its FontBBox is empty, never the inverted box the
// point search starts from.
TEST(CharstringBuilder, AFontWithoutPointsHasAnEmptyBox) {
  Built b;
  b.builder->AddGlyph(nullptr);
  CharstringFontValues values;
  values.glyphCount = 1;
  b.builder->Finish(values);
  std::vector<std::int32_t> box;
  for (const CffOperand& o : *b.font->GetTopDict()->GetValues(cff::kFontBBox)) box.push_back(o.integer);
  EXPECT_EQ(box, (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST(CharstringBuilder, WrittenFontDrawsTheOutlineBack) {
  Built b;
  b.builder->AddGlyph(nullptr);
  CharstringGlyph g = Square();
  b.builder->AddGlyph(&g);
  CharstringFontValues values;
  // BlueValues are stored as differences: -15, 0, 500, 515 become -15, 15, 500, 15. The two zones
  // whose first field is 1 go there, and a single pair ends up in OtherBlues.
  values.zones = {{1, -15 * F, 0}, {1, 500 * F, 515 * F}, {0, -250 * F, -240 * F}, {2, 700 * F, 710 * F}};
  values.fullName = "Quill Square";
  values.glyphCount = 2;
  b.builder->Finish(values);
  bytes::Writer w;
  ASSERT_TRUE(b.table.Layout(w));
  CFFTable back(MakeTag("CFF "));
  ASSERT_TRUE(back.Parse(w.bytes()));
  CFFFont* read = back.GetFont(0);
  const PrivateDict* priv = read->GetPrivateDict();
  std::vector<std::int32_t> blues;
  for (const CffOperand& o : *priv->GetValues(cff::kBlueValues)) blues.push_back(o.integer);
  EXPECT_EQ(blues, (std::vector<std::int32_t>{-15, 15, 500, 15}));
  EXPECT_EQ(priv->GetValues(cff::kOtherBlues)->size(), 2u);
  const TopDict* top = read->GetTopDict();
  EXPECT_EQ(top->GetValues(cff::kFontBBox)->at(0).integer, 100);
  EXPECT_EQ(top->GetValues(cff::kFontBBox)->at(3).integer, 400);
  std::string name;
  read->CFFGlyphName(1, name);
  EXPECT_EQ(name, "square");
  PathBuilder builder(back, *read);
  std::int32_t width = 0;
  auto outline = builder.BuildGlyph(1, nullptr, &width);
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(width, 500);
  // The written font holds the contour backwards, so the drawn result is measured against the
  // reversed square. End points alone are compared; a curve's end is its third point.
  const GlyphOutline expected = ReversedOutline(Square().outline);
  ASSERT_EQ(outline->contours.size(), 1u);
  std::vector<OutlinePoint> drawn, wanted;
  for (const OutlineSegment& s : outline->contours[0].segments) drawn.push_back(s.points[s.kind == OutlineSegment::kCurve ? 2 : 0]);
  for (const OutlineSegment& s : expected.contours[0].segments) wanted.push_back(s.points[s.kind == OutlineSegment::kCurve ? 2 : 0]);
  EXPECT_EQ(std::vector<OutlinePoint>(drawn.begin(), drawn.begin() + 5), wanted);
}

}  // namespace
}  // namespace otf
