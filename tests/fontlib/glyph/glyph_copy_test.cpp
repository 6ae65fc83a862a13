#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

uint8_t* Bytes(int32_t n, int k) {
  auto* b = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(k * 31 + i);
  return b;
}

IMAGE* Image(int32_t w, int k) {
  auto* image = new IMAGE();
  image->Allocate(w, 3);
  image->Fill(k & 1);
  image->SetPixel(1, 1, !(k & 1));
  return image;
}

// Gives every field of the glyph a value that depends on k.
void Populate(GLYPH& g, int k) {
  AddRectangle(g, k, 0, 100 + k, 200, 10);
  g.maskFlag = static_cast<uint32_t>(k & 1);
  g.label = static_cast<uint16_t>(80 + k);
  g.highlightNode = 1;
  g.highlightPart = 3;
  g.markerIndex = k;
  g.markerKind = static_cast<int16_t>(17 + k);
  g.markerSubIndex = static_cast<int16_t>(k);
  g.modified = k;
  g.SetName((std::string("glyph") + std::to_string(k)).c_str(), 0);
  g.SetNote((std::string("note") + std::to_string(k)).c_str());
  NAMED_POINT point;
  point.Init();
  point.positions[3] = POINT(k, -k);
  SetString(&point.name, (std::string("pt") + std::to_string(k)).c_str());
  g.namedPoints.Append(&point, 1);
  SetString(&g.extraText, (std::string("extra") + std::to_string(k)).c_str());
  for (int32_t m = 0; m < g.masters; ++m) {
    g.advances[m] = SHORTPOINT(500 + k + m, 800 - m);
    g.bottoms[m] = static_cast<int16_t>(-200 - k - m);
  }
  g.hints = new HINTS(g.masters);
  g.hints->horizontal->At(0)[g.masters - 1] = STEM{static_cast<int16_t>(k), 50};
  g.hints->verticalLinks = new HintLinks();
  HINT_LINK link{0, 2 + k};
  g.hints->verticalLinks->Append(&link, 1);
  HINTSTEP step;
  step.Set(1, k);
  g.hints->program.Append(&step, 1);
  g.cachedBlock = Bytes(5 + k, k);
  g.cachedBlockSize = static_cast<uint32_t>(5 + k);
  g.cachedPoint = SHORTPOINT(k, k);
  g.cachedBox = BOX(0, 0, k, k);
  g.guides = new HINTS2(g.masters);
  g.guides->vertical->At(0)->position = static_cast<int16_t>(k);
  g.layout = new GLYPH_LAYOUT();
  g.glyphClass = static_cast<int16_t>(k % 4);
  std::snprintf(g.layout->anchors.At(0)->name, 64, "top%d", k);
  int32_t keyed = 40 + k;
  g.keyedClasses.Append(&keyed, 1);
  g.extraPoint = SHORTPOINT(k, 2 * k);
  g.components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = k;
  c.offsets[g.masters - 1] = SHORTPOINT(k, k);
  g.components->Append(&c, 1);
  g.SetKerningPair(PAIR_REQUEST{k, 10 + k, g.masters - 1, 0, nullptr});
  g.SetPairValue2(PAIR_REQUEST{k + 1, -k, 0, 1, nullptr});
  g.bitmap.Allocate(12 + k, 2);
  g.bitmap.Fill(k & 1);
  g.bitmapBox = BOX(0, 0, 12 + k, 2);
  g.ttGlyph = new TT_GLYPH_RECORD();
  g.ttGlyph->advanceWidth = static_cast<uint16_t>(600 + k);
  const uint8_t extra[2] = {static_cast<uint8_t>(k), 9};
  g.ttGlyph->SetExtraBytes(extra, 2);
  g.ttInstructions = Bytes(3 + k, k);
  g.ttInstructionCount = 3 + k;
  g.blockA = Bytes(4, k);
  g.blockASize = 4;
  g.SetTriples({k, k + 1, k + 2});
  g.mask = new CONTOUR(g.masters);
  AddRectangle(*g.mask, 0, 0, 10 + k, 10, 0);
  g.maskWeights.Edit().Init(g.masters);
  g.maskWeights.Edit().SetSingleMaster(k % g.masters);
  g.maskOffsets[2] = SHORTPOINT(k, -k);
  BITMAP_STRIKE strike;
  strike.Init();
  strike.size = static_cast<int16_t>(12 + k);
  strike.offset = SHORTPOINT(1, -k);
  strike.advance = SHORTPOINT(7 + k, k);  // advance and the stored extra value
  strike.image = Image(9 + k, k);
  g.strikes.Append(&strike, 1);
  g.flags = 0xC0000004u + static_cast<uint32_t>(k);
  g.AddUnicode(0x41 + k);
  g.AddUnicode(0x1F600 + k);
  g.identityChanged = k & 1;
  g.autohintAllowed = k & 1;
  g.workF = 100 + k;
  g.workG = 200 + k;
  g.reservedBlock = Bytes(1, k);
  g.instanceOutline = new CONTOUR(1);
  AddRectangle(*g.instanceOutline, 0, 0, k, k);
}

std::string Blob(const void* p, size_t n) {
  return p == nullptr ? std::string("(null)") : std::string(static_cast<const char*>(p), n);
}
std::string Str(const char* s) { return s ? s : "(null)"; }
std::string Outline(const CONTOUR* c) {
  if (c == nullptr) return "(null)";
  return std::to_string(c->masters) + ":" + Blob(c->nodes, c->usedBytes);
}
std::string Image(const IMAGE& i) {
  return std::to_string(i.width) + "x" + std::to_string(i.height) + Blob(i.data, static_cast<size_t>(i.size));
}
template <typename T>
std::string Items(const ITEMARRAY<T>* a) {
  if (a == nullptr) return "(null)";
  return std::to_string(a->itemsPerEntry) + Blob(a->data, static_cast<size_t>(a->count) * a->entrySize);
}
std::string Box(const BOX& b) { return Blob(&b, sizeof b); }
std::string Hints(const HINTS* h) {
  if (h == nullptr) return "(null)";
  return std::to_string(h->masters) + Items<STEM>(h->horizontal) + Items<STEM>(h->vertical) +
         Items(h->horizontalLinks) + Items(h->verticalLinks) + Items(&h->program);
}
std::string Guides(const HINTS2* g) {
  if (g == nullptr) return "(null)";
  return std::to_string(g->masters) + Items<GUIDE>(g->horizontal) + Items<GUIDE>(g->vertical);
}
std::string Layout(const GLYPH& g) {
  const GLYPH_LAYOUT* l = g.layout;
  std::string s = std::to_string(g.glyphClass);
  if (l == nullptr) return s + "(null)";
  for (int32_t i = 0; i < l->anchors.count; ++i) s += l->anchors.data[i].name;
  return s + Items(&l->attachmentPoints) + std::to_string(l->carets.count);
}
std::string Named(const GLYPH& g) {
  std::string s;
  for (int32_t i = 0; i < g.namedPoints.count; ++i) {
    s += Str(g.namedPoints.data[i].name) + Blob(g.namedPoints.data[i].positions, sizeof(POINT) * 16);
  }
  return s;
}
std::string Strikes(const GLYPH& g) {
  std::string s;
  for (int32_t i = 0; i < g.strikes.count; ++i) {
    const BITMAP_STRIKE& st = g.strikes.data[i];
    s += std::to_string(st.size) + Blob(&st.offset, 4) + Blob(&st.advance, 4) + (st.image ? Image(*st.image) : "-");
  }
  return s;
}
std::string Codes(const GLYPH& g) {
  std::string s;
  for (int32_t i = 0; i < g.GetUnicodeCount(); ++i) s += std::to_string(g.GetUnicode(i)) + ",";
  return s;
}
std::string Tt(const GLYPH& g) {
  std::string s = Blob(g.ttInstructions, static_cast<size_t>(g.ttInstructionCount));
  if (g.ttGlyph == nullptr) return s + "(null)";
  return s + std::to_string(g.ttGlyph->advanceWidth) + Blob(g.ttGlyph->extraBytes, g.ttGlyph->extraCount);
}

enum Copy { kCopied, kKept };

struct Field {
  const char* name;
  Copy expected;
  std::function<std::string(const GLYPH&)> value;
};

std::vector<Field> Fields() {
  return {
      {"outline", kCopied, [](const GLYPH& g) { return Outline(&g); }},
      {"mask flag", kCopied, [](const GLYPH& g) { return std::to_string(g.maskFlag); }},
      {"label", kCopied, [](const GLYPH& g) { return std::to_string(g.label); }},
      {"modified", kCopied, [](const GLYPH& g) { return std::to_string(g.modified); }},
      {"name", kCopied, [](const GLYPH& g) { return Str(g.GetName()); }},
      {"note", kCopied, [](const GLYPH& g) { return Str(g.note); }},
      {"named points", kCopied, Named},
      {"extra text", kCopied, [](const GLYPH& g) { return Str(g.extraText); }},
      {"advances", kCopied, [](const GLYPH& g) { return Blob(g.advances, 4 * static_cast<size_t>(g.masters)); }},
      {"bottoms", kCopied, [](const GLYPH& g) { return Blob(g.bottoms, 2 * static_cast<size_t>(g.masters)); }},
      {"hints", kCopied, [](const GLYPH& g) { return Hints(g.hints); }},
      {"cached block", kCopied, [](const GLYPH& g) {
         return Blob(g.cachedBlock, g.cachedBlockSize) + Blob(&g.cachedPoint, 4) + Box(g.cachedBox);
       }},
      {"guides", kCopied, [](const GLYPH& g) { return Guides(g.guides); }},
      {"layout", kCopied, [](const GLYPH& g) { return Layout(g); }},
      {"keyed classes", kCopied, [](const GLYPH& g) { return Items(&g.keyedClasses); }},
      {"extra point", kCopied, [](const GLYPH& g) { return Blob(&g.extraPoint, 4); }},
      {"components", kCopied, [](const GLYPH& g) { return Items(g.components); }},
      {"pairs", kCopied, [](const GLYPH& g) {
         return Items(&g.firstPairs) + Items(g.firstValues) + Items(&g.secondPairs) + Items(g.secondValues);
       }},
      {"bitmap", kCopied, [](const GLYPH& g) { return Image(g.bitmap) + Box(g.bitmapBox); }},
      {"TrueType data", kCopied, Tt},
      {"block A", kCopied, [](const GLYPH& g) { return Blob(g.blockA, static_cast<size_t>(g.blockASize)); }},
      {"block B", kCopied, [](const GLYPH& g) { return Blob(g.blockB, static_cast<size_t>(g.blockBSize)); }},
      {"mask", kCopied, [](const GLYPH& g) {
         return Outline(g.mask) + Blob(&g.maskWeights.Get(), sizeof(MM_WEIGHTS)) + Blob(g.maskOffsets, sizeof g.maskOffsets);
       }},
      {"strikes", kCopied, Strikes},
      {"flags", kCopied, [](const GLYPH& g) { return std::to_string(g.flags); }},
      {"codes", kCopied, Codes},
      {"identity changed", kCopied, [](const GLYPH& g) { return std::to_string(g.identityChanged); }},
      {"autohint allowed", kCopied, [](const GLYPH& g) { return std::to_string(g.autohintAllowed); }},
      {"reserved block", kCopied, [](const GLYPH& g) { return Blob(g.reservedBlock, 1); }},
      {"change callback", kKept, [](const GLYPH& g) { return std::to_string(g.changeCallback != nullptr); }},
      {"highlight", kKept, [](const GLYPH& g) {
         return std::to_string(g.highlightNode) + "," + std::to_string(g.highlightPart) + "," +
                std::to_string(g.markerIndex) + "," + std::to_string(g.markerKind) + "," +
                std::to_string(g.markerSubIndex);
       }},
      {"work values", kKept, [](const GLYPH& g) { return std::to_string(g.workF) + "," + std::to_string(g.workG); }},
      {"instance outline", kKept, [](const GLYPH& g) { return Outline(g.instanceOutline); }},
  };
}

void ExpectAssignCopiesExactlyTheListedFields(int32_t sourceMasters, int32_t targetMasters) {
  GLYPH source(sourceMasters), target(targetMasters), untouched(targetMasters);
  Populate(source, 1);
  Populate(target, 2);
  Populate(untouched, 2);
  target.changeCallback = untouched.changeCallback = [](GLYPH*) {};
  target.Assign(&source);
  for (const Field& f : Fields()) {
    std::string now = f.value(target);
    if (f.expected == kCopied) {
      // The reserved block is not copied but freed: the source's value does not matter.
      if (std::string(f.name) == "reserved block") {
        EXPECT_EQ(target.reservedBlock, nullptr);
        continue;
      }
      EXPECT_EQ(now, f.value(source)) << f.name << " should be copied";
      EXPECT_NE(now, f.value(untouched)) << f.name << " (fixture values must differ)";
    } else {
      EXPECT_EQ(now, f.value(untouched)) << f.name << " should stay";
    }
  }
}

TEST(GlyphAssign, CopiesExactlyTheListedFieldsAcrossFourMasters) {
  ExpectAssignCopiesExactlyTheListedFields(4, 4);
}

TEST(GlyphAssign, TakesTheSourceMasterCount) {
  GLYPH source(2), target(4);
  Populate(source, 1);
  Populate(target, 2);
  target.Assign(&source);
  EXPECT_EQ(target.masters, 2);
  EXPECT_EQ(target.hints->masters, 2);
  EXPECT_EQ(target.firstValues->itemsPerEntry, 2);
  EXPECT_EQ(target.advances[1].x, source.advances[1].x);
  EXPECT_EQ(target.workF, -1);  // the target was cleared first
  GLYPH one(1);
  one.Assign(&source);
  one.Assign(&target);
  EXPECT_EQ(one.masters, 2);
  GLYPH back(2);
  Populate(back, 3);
  back.Assign(&one);
  EXPECT_EQ(Strikes(back), Strikes(source));
}

TEST(GlyphAssign, EmptySourcePartsAndBlocks) {
  GLYPH source, target;
  Populate(target, 2);
  target.Assign(&source);
  EXPECT_EQ(target.bitmap.IsEmpty(), 1);
  EXPECT_EQ(target.bitmapBox.IsEmpty(), 1);
  EXPECT_NE(target.blockA, nullptr);  // a source without block A leaves it in place
  EXPECT_EQ(target.blockB, nullptr);
  EXPECT_EQ(target.hints, nullptr);
  EXPECT_EQ(target.components, nullptr);
  EXPECT_EQ(target.firstValues, nullptr);
  EXPECT_EQ(target.mask, nullptr);
  EXPECT_EQ(target.strikes.count, 0);
  EXPECT_EQ(target.GetUnicodeCount(), 0);
  EXPECT_EQ(target.highlightNode, -1);  // beyond the (empty) outline
}

TEST(GlyphConstruction, InlineOrHeapAdvances) {
  GLYPH one(1);
  EXPECT_EQ(one.advances, &one.oneMasterAdvance);
  EXPECT_EQ(one.bottoms, &one.oneMasterBottom);
  GLYPH three(3);
  EXPECT_NE(three.advances, &three.oneMasterAdvance);
  EXPECT_EQ(three.advances[2].x, 0);
  EXPECT_EQ(three.bottoms[2], 0);
  EXPECT_EQ(three.flags, kGlyphDefaultFlags);
  EXPECT_EQ(three.maskOffsets[0].x, kMaskOffsetUnset);
  EXPECT_EQ(three.identityChanged, 1);
  EXPECT_EQ(three.workG, -1);
}

TEST(GlyphConstruction, ClearKeepsBitmapAndStrikes) {
  GLYPH g(4);
  Populate(g, 2);
  std::string strikes = Strikes(g);
  std::string bitmap = Image(g.bitmap);
  g.Clear();
  EXPECT_EQ(g.masters, 1);
  EXPECT_EQ(g.nodeCount, 0);
  EXPECT_EQ(g.GetName(), nullptr);
  EXPECT_EQ(g.GetUnicodeCount(), 0);
  EXPECT_EQ(g.identityChanged, 1);
  EXPECT_EQ(g.changeCallback, nullptr);
  EXPECT_EQ(g.namedPoints.count, 0);
  EXPECT_EQ(g.advances, &g.oneMasterAdvance);
  EXPECT_EQ(Strikes(g), strikes);
  EXPECT_EQ(Image(g.bitmap), bitmap);
  EXPECT_EQ(g.keyedClasses.count, 1);
}

TEST(GlyphCopy, StrikesKeepTheirAdvance) {
  GLYPH source, copy;
  Populate(source, 1);
  copy.CopyStrikes(&source.strikes);
  ASSERT_EQ(copy.strikes.count, 1);
  EXPECT_EQ(copy.strikes.data[0].advance.x, 8);
  EXPECT_EQ(copy.strikes.data[0].advance.y, 1);
  EXPECT_NE(copy.strikes.data[0].image, source.strikes.data[0].image);
  copy.CopyStrikes(&copy.strikes);  // from itself: unchanged
  EXPECT_EQ(copy.strikes.count, 1);
  EXPECT_EQ(copy.FindStrike(13), 0);
  EXPECT_EQ(copy.FindStrike(12), -1);
}

TEST(GlyphCopy, WidthsAndExtraBytes) {
  GLYPH a(2), b(3);
  Populate(a, 1);
  Populate(b, 2);
  int16_t before = b.advances[0].x;
  b.CopyWidths(&a);
  EXPECT_EQ(b.advances[0].x, before);
  GLYPH c(2);
  c.advances[1].y = 77;
  c.CopyWidths(&a);
  EXPECT_EQ(c.advances[1].x, a.advances[1].x);
  EXPECT_EQ(c.advances[1].y, 77);
  ASSERT_NE(c.ttGlyph, nullptr);
  EXPECT_EQ(Blob(c.ttGlyph->extraBytes, c.ttGlyph->extraCount), Blob(a.ttGlyph->extraBytes, 2));
}

TEST(GlyphCopy, TrueTypeDataStaysWhileTheMaskStandsIn) {
  GLYPH g;
  Populate(g, 1);  // odd: the mask flag is set
  g.ClearTrueTypeData();
  EXPECT_NE(g.ttGlyph, nullptr);
  g.maskFlag = 0;
  g.ClearTrueTypeData();
  EXPECT_EQ(g.ttGlyph, nullptr);
  EXPECT_EQ(g.ttInstructionCount, 0);
}

TEST(GlyphCopy, InstanceOutlineBlendsMasters) {
  GLYPH g(2);
  AddRectangle(g, 0, 0, 100, 100, 11);
  g.SelectAll();
  MM_WEIGHTS w(2);
  w.SetEqual();
  g.MakeInstanceOutline(-1, &w);
  ASSERT_NE(g.instanceOutline, nullptr);
  EXPECT_EQ(g.instanceOutline->masters, 1);
  EXPECT_EQ(g.instanceOutline->OnPoint(g.instanceOutline->GetNode(1), 0).x, 105);
  EXPECT_EQ(g.instanceOutline->HasSelection(), 0);
}

// The mask's weights read as the default ones until written; a copy is a value of its own,
// and copying unset weights over set ones gives the default back.
TEST(GlyphCopy, MaskWeightsCopyAsValues) {
  const MM_WEIGHTS defaults;
  const auto same = [](const MM_WEIGHTS& a, const MM_WEIGHTS& b) {
    return a.masters == b.masters && std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0;
  };
  GLYPH unset(2), set(2);
  EXPECT_TRUE(same(unset.maskWeights.Get(), defaults));
  set.maskWeights.Edit().Init(2);
  set.maskWeights.Edit().SetSingleMaster(1);
  GLYPH copy(2);
  copy.maskWeights = set.maskWeights;
  set.maskWeights.Edit().SetSingleMaster(0);
  EXPECT_EQ(copy.maskWeights.Get().x[1], 1.0);
  EXPECT_EQ(copy.maskWeights.Get().x[0], 0.0);
  EXPECT_EQ(copy.maskWeights.Get().masters, 2);
  copy.maskWeights = unset.maskWeights;
  EXPECT_TRUE(same(copy.maskWeights.Get(), defaults));
  copy.maskWeights = copy.maskWeights;
  EXPECT_TRUE(same(copy.maskWeights.Get(), defaults));
}

}  // namespace
}  // namespace fontlib
