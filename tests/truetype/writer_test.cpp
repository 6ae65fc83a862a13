// The TrueType generator on small library fonts made here: rounding and scaling of the
// written values, the fixed character-map entries, the device metrics, the kern table, the
// layout and stored tables, and the failures it reports.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/outline/node.h"
#include "tests/truetype/test_support.h"
#include "truetype/cmap_table.h"
#include "truetype/device_tables.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/kern_table.h"
#include "truetype/name_table.h"
#include "truetype/os2_table.h"
#include "truetype/post_table.h"
#include "truetype/tt_glyph.h"
#include "truetype/tt_layout_service.h"
#include "truetype/tt_program_service.h"
#include "truetype/tt_writer.h"

namespace truetype {
namespace {

using testing::LoadedFont;
using testing::LoadFromBytes;
using testing::TableBytesOf;

// A font of named glyphs; glyph k gets the Unicode values given and a square outline.
struct SmallFont {
  std::unique_ptr<fontlib::FONT> font = std::make_unique<fontlib::FONT>(0);

  SmallFont() { fontlib::CreateLibraryOptions(); }
  fontlib::GLYPH* Add(const char* name, std::vector<uint32_t> codes = {}, int16_t width = 500, bool outline = true) {
    auto* g = new fontlib::GLYPH(1);
    g->SetName(name, 0);
    for (uint32_t c : codes) g->AddUnicode(c);
    g->advances[0].x = width;
    if (outline) {
      const fontlib::SHORTPOINT corners[4] = {{50, 0}, {50, 700}, {450, 700}, {450, 0}};
      for (int k = 0; k < 4; ++k) {
        fontlib::NODE_BUFFER node;
        node.Set(1, k == 0 ? fontlib::kNodeMove : fontlib::kNodeLine, &corners[k]);
        g->AppendNode(node);
      }
    }
    font->glyphs->Append(&g, 1);
    font->DropNameIndex();
    return g;
  }
};

struct Written {
  int32_t status = -1;
  std::string messages;
  LoadedFont loaded;
};

Written Generate(fontlib::FONT& font, uint32_t flags, WriterProgress progress = nullptr) {
  Written out;
  TTF_FILE_RAM stream(4096);
  std::string* old = SetWriterMessageStream(&out.messages);
  TTF_WRITER writer(&stream);
  out.status = writer.Generate(&font, progress, flags);
  SetWriterMessageStream(old);
  if (out.status == kWriterOK) {
    out.loaded = LoadFromBytes(std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()));
  }
  return out;
}

constexpr uint32_t kPlain = kTTWUnicodeGlyphs | kTTWKeepLayoutTables;

TEST(TrueTypeWriter, RoundingOfFontWideValues) {
  struct Case {
    uint16_t minor;
    uint32_t revision;
  };
  for (const Case& c : {Case{500, 0x00017FFF}, Case{250, 0x00014000}, Case{1000, 0x0001FFBD}}) {
    SmallFont f;
    f.Add(".notdef");
    f.font->info.versionMajor = 1, f.font->info.versionMinor = c.minor;
    f.font->info.italicAngle = -12.5;
    f.font->info.underlinePosition = -100, f.font->info.underlineThickness = 50;
    Written w = Generate(*f.font, kPlain);
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    EXPECT_EQ(w.loaded.font->GetHead()->fontRevision, c.revision) << c.minor;
    EXPECT_EQ(static_cast<uint32_t>(w.loaded.font->GetPost()->italicAngle), 0xFFF40000u);
    EXPECT_EQ(w.loaded.font->GetPost()->underlinePosition, -75);
    EXPECT_EQ(w.loaded.font->GetHhea()->caretSlopeRise, 1000);
    EXPECT_EQ(w.loaded.font->GetHhea()->caretSlopeRun, 222);
  }
}

// At scale 0.5 (font units 2000 written at 1000): component offsets round half up, the
// advance rounds half down.
TEST(TrueTypeWriter, ScaledComponentOffsetsAndAdvances) {
  SmallFont f;
  f.font->info.unitsPerEm = 2000;
  f.font->ttInfo.unitsPerEm = 1000;
  fontlib::GLYPH* notdef = f.Add(".notdef", {}, 1000);
  // A glyph with its own instructions keeps the stored units per em.
  notdef->ttGlyph = new fontlib::TT_GLYPH_RECORD();
  notdef->ttGlyph->instructionCount = 1;
  notdef->ttGlyph->instructions = new uint8_t[1]{0xB0};
  f.Add("base", {0x41}, 5);
  fontlib::GLYPH* composite = f.Add("composite", {0x42}, 5, false);
  composite->components = new fontlib::GlyphComponents();
  for (const fontlib::SHORTPOINT offset : {fontlib::SHORTPOINT(5, -5), fontlib::SHORTPOINT(-5, 0)}) {
    fontlib::COMPONENT c;
    c.Init();
    c.glyph = 1;
    c.offsets[0] = offset;
    composite->components->Append(&c, 1);
  }
  Written w = Generate(*f.font, kPlain | kTTWHinting | kTTWStoredTrueType);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  EXPECT_EQ(w.loaded.font->GetHead()->unitsPerEm, 1000);
  TTGLYPH* g = w.loaded.font->GetGlyph(2);
  ASSERT_NE(g, nullptr);
  g->LoadOnDemand(false);
  ASSERT_EQ(g->GetComponentCount(), 2);
  EXPECT_EQ(g->GetComponent(0).argument1, 3);
  EXPECT_EQ(g->GetComponent(0).argument2, -2);
  EXPECT_EQ(g->GetComponent(1).argument1, -2);
  EXPECT_EQ(g->advanceWidth, 2);
}

TEST(TrueTypeWriter, SpecialGlyphsAndSupplementaryCharacters) {
  SmallFont f;
  f.font->ttInfo.headFlags |= 0x40000;  // the first four glyphs are .notdef, .null, CR, space
  for (const char* n : {".notdef", ".null", "nonmarkingreturn", "space"}) f.Add(n, {}, 500, false);
  f.Add("A", {0x41});      // 4
  f.Add("B", {0x42});      // 5
  f.Add("C", {0x43});      // 6 (no run with B: the next glyph skips)
  f.Add("skip", {});       // 7
  f.Add("D", {0x44});      // 8
  f.Add("bold", {0x1D400});  // 9
  Written w = Generate(*f.font, kPlain);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  auto* cmap = dynamic_cast<cmapTABLE*>(w.loaded.font->GetTableObject(kIdCmap));
  ASSERT_NE(cmap, nullptr);
  TTcmapSubtable* mac = cmap->FindSubtable(1, 0);
  TTcmapSubtable* win = cmap->FindSubtable(3, 1);
  ASSERT_NE(mac, nullptr);
  ASSERT_NE(win, nullptr);
  struct Entry {
    TTcmapSubtable* map;
    uint32_t code, glyph;
  };
  for (const Entry& e : {Entry{mac, 0, 1}, Entry{mac, 8, 1}, Entry{mac, 29, 1}, Entry{mac, 9, 2}, Entry{mac, 13, 2},
                         Entry{mac, 32, 3}, Entry{mac, 202, 3}, Entry{mac, 1, 0}, Entry{mac, 127, 0},
                         Entry{mac, 0x41, 4}, Entry{win, 0, 1}, Entry{win, 13, 2}, Entry{win, 0x20, 3},
                         Entry{win, 0x41, 4}})
    EXPECT_EQ(e.map->Lookup(e.code), e.glyph) << "code " << e.code;
  TTcmapSubtable* full = cmap->FindSubtable(3, 10);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->GetFormat(), 12);
  std::vector<std::array<uint32_t, 3>> groups;
  for (const CmapGroup& g : full->groups) groups.push_back({g.startCharCode, g.endCharCode, g.startGlyphID});
  const std::vector<std::array<uint32_t, 3>> expected = {
      {0x0, 0x0, 1}, {0xD, 0xD, 2}, {0x20, 0x20, 3}, {0x41, 0x43, 4}, {0x44, 0x44, 8}, {0x1D400, 0x1D400, 9}};
  EXPECT_EQ(groups, expected);
}

TEST(TrueTypeWriter, NamesFromTheFontsTexts) {
  struct Case {
    const char* family;
    const char* style;
    const char* postScript;
  };
  for (const Case& c : {Case{"My Font", "Bold Italic", "MyFont-BoldItalic"}, Case{"My Font", "regular", "MyFont"},
                        Case{nullptr, nullptr, "Untitled"}}) {
    SmallFont f;
    f.Add(".notdef");
    // The font's own options, which ask for the generated names (the library's default is
    // the font's stored records only).
    f.font->generationOptions = new fontlib::GenerationOptions();
    f.font->state |= 1;
    if (c.family) f.font->info.familyName = strdup(c.family);
    if (c.style) f.font->info.styleName = strdup(c.style);
    Written w = Generate(*f.font, kPlain);
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    nameTABLE* name = w.loaded.font->GetName();
    EXPECT_STREQ(name->GetNameBytesExact(1, 0, 0, 6), c.postScript);
    EXPECT_STREQ(name->GetNameBytesExact(3, 1, 0x409, 6), c.postScript);
    EXPECT_NE(name->GetNameBytesExact(3, 1, 0x409, 3), nullptr);
    if (!c.family) {
      EXPECT_STREQ(name->GetNameBytesExact(3, 1, 0x409, 1), "Untitled");
      EXPECT_STREQ(name->GetNameBytesExact(3, 1, 0x409, 2), "Regular");
      EXPECT_STREQ(name->GetNameBytesExact(3, 1, 0x409, 4), "Untitled Regular");
      EXPECT_EQ(name->GetNameBytesExact(3, 1, 0x409, 5), nullptr);
    }
  }
}

// With the library's options (the font's own name records only) a font that holds none still
// gets its generated names.
TEST(TrueTypeWriter, FontWithoutOwnNameRecordsIsNamed) {
  SmallFont f;
  f.Add(".notdef");
  f.font->info.familyName = strdup("Plain");
  ASSERT_EQ(fontlib::LibraryOptions()->nameRecordSource, 2);
  Written w = Generate(*f.font, kPlain);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  EXPECT_STREQ(w.loaded.font->GetName()->GetNameBytesExact(3, 1, 0x409, 1), "Plain");
  EXPECT_STREQ(w.loaded.font->GetName()->GetNameBytesExact(3, 1, 0x409, 6), "Plain");
}

TEST(TrueTypeWriter, VdmxFromWindowsMetrics) {
  SmallFont f;
  f.Add(".notdef");
  f.Add("space", {0x20}, 250, false);
  fontlib::TT_INFO& tt = f.font->ttInfo;
  tt.unitsPerEm = 1000;
  tt.headFlags |= 0x20000 | 0x10000;  // VDMX wanted; stored win metrics
  tt.winAscent = 800, tt.winDescent = 200;
  Written w = Generate(*f.font, kPlain);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  auto* vdmx = dynamic_cast<vdmxTABLE*>(w.loaded.font->GetTableObject(kIdVDMX));
  ASSERT_NE(vdmx, nullptr);
  ASSERT_EQ(vdmx->groups.size(), 1u);
  const VdmxGroup& g = vdmx->groups[0];
  EXPECT_EQ(g.startsz, 8);
  EXPECT_EQ(g.endsz, 255);
  ASSERT_FALSE(g.entries.empty());
  EXPECT_EQ(g.entries[0].yPelHeight, 8);
  EXPECT_EQ(g.entries[0].yMax, 7);
  EXPECT_EQ(g.entries[0].yMin, -2);
}

// A program builder whose glyph programs change the hinted width at 10 pixels only.
TEST(TrueTypeWriter, LinearThresholdAndDeviceWidthsFromGlyphPrograms) {
  ProgramBuilderService fake;
  fake.buildControlProgram = [](const ControlProgramJob&, ControlProgramResult* r) {
    r->prep = {0xB0, 0x01}, r->maxZones = 2, r->maxFunctionDefs = 1;
  };
  fake.buildGlyphProgram = [](const GlyphProgramJob& job, GlyphProgramResult* r) {
    r->instructions = {0xB0, 0x00};
    r->widths = job.linearWidths;
    for (size_t k = 0; k < job.sizes.size(); ++k)
      if (job.sizes[k] == 10) ++r->widths[k];
  };
  const ProgramBuilderService builtIn = GetProgramBuilderService();
  SetProgramBuilderService(fake);
  SmallFont f;
  f.Add(".notdef");
  f.Add("A", {0x41});
  // A composite as wide as its first component takes the component's widths.
  fontlib::GLYPH* ring = f.Add("Aring", {0xC5}, 500, false);
  ring->components = new fontlib::GlyphComponents();
  fontlib::COMPONENT part;
  part.Init();
  part.glyph = 1;
  ring->components->Append(&part, 1);
  f.font->ttInfo.hdmxSizes = f.font->ttInfo.hdmxSizesCopy = {9, 10, 11};
  f.font->ttInfo.hStems.count = 0;
  Written w = Generate(*f.font, kPlain | kTTWHinting | kTTWAutohint | kTTWComponentWidths);
  SetProgramBuilderService(builtIn);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  TTGLYPH* a = w.loaded.font->GetGlyph(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->linearThreshold, 11);
  EXPECT_TRUE(w.loaded.font->GetHead()->flags & 0x10);
  auto* hdmx = dynamic_cast<hdmxTABLE*>(w.loaded.font->GetTableObject(kIdHdmx));
  ASSERT_NE(hdmx, nullptr);
  ASSERT_EQ(hdmx->records.size(), 3u);
  EXPECT_EQ(hdmx->records[0].widths[1], 5);  // 500 units at 9 pixels: linear
  EXPECT_EQ(hdmx->records[1].widths[1], 6);  // the program's width at 10 pixels
  EXPECT_EQ(hdmx->records[1].widths[2], 6);  // the composite's, taken from its component
  EXPECT_FALSE(TableBytesOf(w.loaded.bytes, "prep").empty());
}

TEST(TrueTypeWriter, HintingWithoutTheProgramBuilderFailsNamingIt) {
  const ProgramBuilderService builtIn = GetProgramBuilderService();
  SetProgramBuilderService({});
  SmallFont f;
  f.Add(".notdef");
  f.Add("A", {0x41});
  TTF_FILE_RAM stream(4096);
  TTF_WRITER writer(&stream);
  try {
    writer.Generate(f.font.get(), nullptr, kPlain | kTTWHinting | kTTWAutohint);
    FAIL() << "no failure";
  } catch (const MissingService& e) {
    EXPECT_NE(std::string(e.what()).find("program builder"), std::string::npos);
  }
  SetProgramBuilderService(builtIn);
}

TEST(TrueTypeWriter, KernPairsSortedScaledAndSplit) {
  struct Case {
    int32_t pairs;
    std::vector<int32_t> subtables;
  };
  for (const Case& c : {Case{1, {1}}, Case{5, {5}}, Case{25000, {10920, 10920, 3160}}}) {
    SmallFont f;
    f.Add(".notdef");
    const int32_t partners = std::min(c.pairs, 200);
    const int32_t lefts = (c.pairs + partners - 1) / partners;
    for (int32_t g = 0; g < std::max(lefts, partners); ++g) f.Add(("g" + std::to_string(g)).c_str(), {}, 500, false);
    int32_t made = 0;
    for (int32_t l = lefts; l-- > 0;) {
      for (int32_t r = 0; r < partners && made < c.pairs; ++r, ++made) {
        fontlib::PAIR_REQUEST q;
        q.partner = 1 + r;
        q.value = -10 - r;
        f.font->GetGlyph(1 + l)->SetKerningPair(q);
      }
    }
    Written w = Generate(*f.font, kPlain | kTTWKernTable);
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    kernTABLE kern(nullptr);
    const std::vector<uint8_t> bytes = TableBytesOf(w.loaded.bytes, "kern");
    ASSERT_TRUE(kern.Parse(bytes.data(), bytes.size()));
    ASSERT_EQ(kern.GetSubtableCount(), static_cast<int32_t>(c.subtables.size()));
    for (int32_t s = 0; s < kern.GetSubtableCount(); ++s) {
      const TTkernSubtable* sub = kern.GetSubtable(s);
      EXPECT_EQ(sub->PairCount(), c.subtables[s]);
      for (int32_t k = 1; k < sub->PairCount(); ++k) {
        const KernPair &a = sub->pairs[k - 1], &b = sub->pairs[k];
        EXPECT_TRUE(a.left < b.left || (a.left == b.left && a.right < b.right));
      }
    }
    if (c.pairs == 1) {
      EXPECT_EQ(kern.GetSubtable(0)->searchRange, 6);
      EXPECT_EQ(kern.GetSubtable(0)->entrySelector, 0);
      EXPECT_EQ(kern.GetSubtable(0)->rangeShift, 0);
    } else if (c.pairs == 5) {
      EXPECT_EQ(kern.GetSubtable(0)->searchRange, 24);
      EXPECT_EQ(kern.GetSubtable(0)->entrySelector, 2);
      EXPECT_EQ(kern.GetSubtable(0)->rangeShift, 6);
    }
  }
}

TEST(KernTable, ReadsBothHeaderFormsAndKeepsHorizontalPairLists) {
  using testing::PutU16;
  using testing::PutU32;
  // Apple form: one horizontal pair list, one class table (format 2), one vertical list.
  std::vector<uint8_t> apple;
  PutU32(apple, 0x00010000), PutU32(apple, 3);
  PutU32(apple, 8 + 8 + 6), PutU16(apple, 0x0000), PutU16(apple, 0);
  PutU16(apple, 1), PutU16(apple, 6), PutU16(apple, 0), PutU16(apple, 0);
  PutU16(apple, 4), PutU16(apple, 7), PutU16(apple, static_cast<uint16_t>(-30));
  PutU32(apple, 8 + 4), PutU16(apple, 0x0002), PutU16(apple, 0), PutU32(apple, 0);
  PutU32(apple, 8 + 8), PutU16(apple, 0x8000), PutU16(apple, 0);
  PutU16(apple, 0), PutU16(apple, 0), PutU16(apple, 0), PutU16(apple, 0);
  kernTABLE kern(nullptr);
  ASSERT_TRUE(kern.Parse(apple.data(), apple.size()));
  ASSERT_EQ(kern.GetSubtableCount(), 1);
  ASSERT_EQ(kern.GetSubtable(0)->PairCount(), 1);
  EXPECT_EQ(kern.GetSubtable(0)->pairs[0].value, -30);
  // A Windows subtable that claims more pairs than its length holds keeps those that fit;
  // a vertical one (coverage bit 0 clear) is dropped.
  std::vector<uint8_t> windows;
  PutU16(windows, 0), PutU16(windows, 2);
  PutU16(windows, 0), PutU16(windows, 14 + 6), PutU16(windows, 0x0001);
  PutU16(windows, 50), PutU16(windows, 6), PutU16(windows, 0), PutU16(windows, 0);
  PutU16(windows, 1), PutU16(windows, 2), PutU16(windows, 40);
  PutU16(windows, 0), PutU16(windows, 14), PutU16(windows, 0x0000);
  PutU16(windows, 0), PutU16(windows, 0), PutU16(windows, 0), PutU16(windows, 0);
  ASSERT_TRUE(kern.Parse(windows.data(), windows.size()));
  ASSERT_EQ(kern.GetSubtableCount(), 1);
  EXPECT_EQ(kern.GetSubtable(0)->PairCount(), 1);
}

// A compiled GPOS without a GSUB gets the 16-byte empty GSUB; a failing compiler is reported
// (progress 12 with −10) and the font's own layout tables are written instead.
int32_t gLastProgressCode = 0;
intptr_t gLastProgressValue = 0;
int RecordProgress(int32_t code, intptr_t value) {
  if (code == 12) gLastProgressCode = code, gLastProgressValue = value;
  return 0;
}

TEST(TrueTypeWriter, LayoutTablesFromTheCompiler) {
  const std::vector<uint8_t> gpos = {0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0};
  for (const bool fails : {false, true}) {
    LayoutService fake;
    fake.writeClasses = [](fontlib::FONT&, std::ostream& out) { out << "# classes\n"; };
    fake.writeKernFeature = [](fontlib::FONT&, std::ostream& out) { out << "feature kern {} kern;\n"; };
    fake.compile = [&](const FeatureCompileJob& job, CompiledLayout* r, const auto& message) -> int32_t {
      EXPECT_FALSE(job.featureFile.empty());
      if (fails) return message(2, "syntax error"), 7;
      r->gpos = gpos;
      r->maxContext = 2;
      return 0;
    };
    SetLayoutService(fake);
    SmallFont f;
    f.Add(".notdef");
    fontlib::GLYPH* a = f.Add("A", {0x41});
    f.Add("V", {0x56});
    fontlib::PAIR_REQUEST q;
    q.partner = 2, q.value = -80;
    a->SetKerningPair(q);
    auto* stored = new fontlib::STORED_TABLE();
    std::memcpy(stored->tag, "GPOS", 4);
    stored->data = {9, 9, 9, 9};
    f.font->storedTables.Append(&stored, 1);
    gLastProgressCode = 0;
    Written w = Generate(*f.font, kTTWUnicodeGlyphs, RecordProgress);
    SetLayoutService({});
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    if (fails) {
      EXPECT_EQ(gLastProgressCode, 12);
      EXPECT_EQ(gLastProgressValue, -10);
      EXPECT_NE(w.messages.find("[ERROR] syntax error"), std::string::npos) << w.messages;
      EXPECT_EQ(TableBytesOf(w.loaded.bytes, "GPOS"), stored->data);
    } else {
      EXPECT_EQ(TableBytesOf(w.loaded.bytes, "GPOS"), gpos);
      const std::vector<uint8_t> emptyGsub = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0C,
                                              0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
      EXPECT_EQ(TableBytesOf(w.loaded.bytes, "GSUB"), emptyGsub);
    }
  }
}

TEST(TrueTypeWriter, StoredTablesNeverReplaceBuiltOnes) {
  SmallFont f;
  f.Add(".notdef");
  f.Add("A", {0x41});
  for (const char* tag : {"glyf", "cmap", "gasp", "zzzz"}) {
    auto* stored = new fontlib::STORED_TABLE();
    std::memcpy(stored->tag, tag, 4);
    stored->data = {1, 2, 3, 4};
    f.font->storedTables.Append(&stored, 1);
  }
  Written w = Generate(*f.font, kPlain);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  EXPECT_NE(TableBytesOf(w.loaded.bytes, "glyf"), std::vector<uint8_t>({1, 2, 3, 4}));
  EXPECT_NE(TableBytesOf(w.loaded.bytes, "cmap"), std::vector<uint8_t>({1, 2, 3, 4}));
  EXPECT_TRUE(TableBytesOf(w.loaded.bytes, "gasp").empty());
  EXPECT_EQ(TableBytesOf(w.loaded.bytes, "zzzz"), std::vector<uint8_t>({1, 2, 3, 4}));
}

int CancelAtFirst(int32_t code, intptr_t) { return code == 1 ? 1 : 0; }

TEST(TrueTypeWriter, CancelAndWriteFailuresAreReported) {
  SmallFont f;
  f.Add(".notdef");
  f.Add("A", {0x41});
  TTF_FILE_RAM cancelled(4096);
  EXPECT_EQ(TTF_WRITER(&cancelled).Generate(f.font.get(), CancelAtFirst, kPlain), kWriterStopped);
  EXPECT_EQ(cancelled.GetLength(), 0);
  // A stream too small for the font: the failure is a write failure, not an oversized name table.
  std::vector<uint8_t> block(64);
  TTF_FILE_RAM small(block.data(), static_cast<int32_t>(block.size()));
  std::string messages;
  std::string* old = SetWriterMessageStream(&messages);
  EXPECT_EQ(TTF_WRITER(&small).Generate(f.font.get(), nullptr, kPlain), kWriterStopped);
  SetWriterMessageStream(old);
  EXPECT_NE(messages.find("could not be written"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("'name' table"), std::string::npos) << messages;
}

TEST(TrueTypeWriter, FailedFileWriteLeavesTheOldFile) {
  SmallFont f;
  f.Add(".notdef");
  testing::ScratchDir dir;
  const std::string path = dir.Path("font.ttf");
  testing::WriteFileBytes(path, {7, 7, 7});
  TTF_WRITER writer(path.c_str());
  EXPECT_EQ(writer.Generate(f.font.get(), CancelAtFirst, kPlain), kWriterStopped);
  EXPECT_EQ(testing::ReadFileBytes(path), std::vector<uint8_t>({7, 7, 7}));
  EXPECT_EQ(WriteTrueTypeFont(f.font.get(), path.c_str(), kPlain), kWriterOK);
  EXPECT_GT(testing::ReadFileBytes(path).size(), 100u);
}

// A fixture font's naming and font-wide tables as fontTools dumps them, against a golden dump
// (the dates and the checksum adjustment left out).
TEST(TrueTypeWriter, FontWideTablesMatchTheGoldenDump) {
  SmallFont f;
  fontlib::FONT& font = *f.font;
  font.ttInfo.headFlags |= 0x40000;
  for (const char* n : {".notdef", ".null", "nonmarkingreturn", "space"}) f.Add(n, {}, 500, false);
  f.Add("A", {0x41}, 600);
  f.Add("Aring", {0xC5}, 600);
  f.Add("bullet", {0x2022}, 400);
  f.Add("u1D400", {0x1D400}, 700);
  font.generationOptions = new fontlib::GenerationOptions();
  font.state |= 1;
  font.info.familyName = strdup("Quill Fixture");
  font.info.styleName = strdup("Bold Italic");
  font.info.copyright = strdup("Made for the tests");
  font.info.versionRecord = strdup("Version 2.500");
  font.info.versionMajor = 2, font.info.versionMinor = 500;
  font.info.styleFlags = 0x21;
  font.info.weightClass = 700;
  font.info.italicAngle = -12.5;
  std::memcpy(font.info.vendorCode, "QUIL", 4);
  font.ttInfo.unitsPerEm = 1000;
  font.ttInfo.typoAscender = 750, font.ttInfo.typoDescender = -250, font.ttInfo.typoLineGap = 90;
  font.masters.records[0].xHeight = 480, font.masters.records[0].capHeight = 700;
  testing::ScratchDir dir;
  const std::string path = dir.Path("fixture.ttf"), xml = dir.Path("fixture.ttx");
  ASSERT_EQ(WriteTrueTypeFont(&font, path.c_str(), kPlain), kWriterOK);
  std::string output;
  ASSERT_EQ(testing::RunProgram({"/usr/bin/python3", "-m", "fontTools.ttx", "-q", "-t", "name", "-t", "OS/2", "-t", "head", "-t",
                                 "hhea", "-t", "post", "-t", "cmap", "-o", xml, path},
                                &output),
            0)
      << output;
  const std::vector<uint8_t> text = testing::ReadFileBytes(xml);
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::string dump;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("checkSumAdjustment") != std::string::npos || line.find("<created") != std::string::npos ||
        line.find("<modified") != std::string::npos || line.find("<ttFont") != std::string::npos)
      continue;
    dump += line + "\n";
  }
  const std::vector<uint8_t> golden = testing::ReadFileBytes(QUILL_SOURCE_DIR "/tests/truetype/data/writer_fixture.ttx");
  EXPECT_EQ(dump, std::string(golden.begin(), golden.end()));
  if (std::getenv("QUILL_WRITE_GOLDEN") != nullptr) testing::WriteFileBytes(QUILL_SOURCE_DIR "/tests/truetype/data/writer_fixture.ttx", std::vector<uint8_t>(dump.begin(), dump.end()));
}

// Spacer mode: the writer's own .notdef first, glyph i at code i + 62, a spacer glyph of
// advance 4096 at the end. Private-use fill: every code point U+E000…U+F8FF reaches a glyph,
// those without one of the font's an empty glyph after the font's, and no Macintosh names.
TEST(TrueTypeWriter, SpacerModeAndPrivateUseFill) {
  {
    SmallFont f;
    f.Add("first");
    f.Add("A", {0x41});
    Written w = Generate(*f.font, kTTWSpacer);
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    const int32_t n = w.loaded.font->GetGlyphCount();
    ASSERT_EQ(n, 3);
    EXPECT_EQ(w.loaded.font->GetGlyph(n - 1)->advanceWidth, 4096);
    EXPECT_STREQ(w.loaded.font->GetGlyph(n - 1)->GetName(), "._zt_spacer");
    EXPECT_STREQ(w.loaded.font->GetGlyph(0)->GetName(), ".notdef");
    auto* cmap = dynamic_cast<cmapTABLE*>(w.loaded.font->GetTableObject(kIdCmap));
    ASSERT_NE(cmap, nullptr);
    EXPECT_EQ(cmap->FindSubtable(3, 1)->Lookup(63), 1u);
  }
  {
    SmallFont f;
    f.Add(".notdef");
    f.Add("A", {0x41});
    f.Add("own", {0xE005});
    Written w = Generate(*f.font, kTTWPrivateUseFill);
    ASSERT_EQ(w.status, kWriterOK) << w.messages;
    EXPECT_EQ(w.loaded.font->GetGlyphCount(), 3 + 6399);
    auto* cmap = dynamic_cast<cmapTABLE*>(w.loaded.font->GetTableObject(kIdCmap));
    ASSERT_NE(cmap, nullptr);
    TTcmapSubtable* win = cmap->FindSubtable(3, 1);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->Lookup(0xE005), 2u);
    EXPECT_EQ(win->Lookup(0xE000), 3u);
    EXPECT_EQ(win->Lookup(0xF8FF), 3u + 6398);
    EXPECT_EQ(cmap->FindSubtable(1, 0), nullptr);
    EXPECT_EQ(w.loaded.font->GetName()->GetNameBytesExact(1, 0, 0, 1), nullptr);
  }
}

// A glyph whose program acts vertically and comes near the Windows ascent: its hinted top at
// one size raises that size's VDMX entry.
TEST(TrueTypeWriter, HintedExtremesWidenVdmx) {
  ProgramBuilderService fake;
  fake.buildControlProgram = [](const ControlProgramJob&, ControlProgramResult*) {};
  fake.buildGlyphProgram = [](const GlyphProgramJob& job, GlyphProgramResult* r) {
    r->instructions = {0xB0, 0x00};
    r->widths = job.linearWidths;
    r->verticalCommands = true;
  };
  fake.hintedExtremes = [](const fontlib::FONT&, const fontlib::GLYPH&, uint16_t, int32_t size, int32_t* bottom, int32_t* top) {
    *bottom = 0;
    *top = size == 20 ? 64 * 30 : 64 * 5;
    return true;
  };
  const ProgramBuilderService builtIn = GetProgramBuilderService();
  SetProgramBuilderService(fake);
  SmallFont f;
  f.Add(".notdef");
  fontlib::GLYPH* a = f.Add("A", {0x41});
  a->ttInstructions = static_cast<uint8_t*>(std::malloc(4));
  std::memset(a->ttInstructions, 0, 4);
  a->ttInstructionCount = 4;
  fontlib::TT_INFO& tt = f.font->ttInfo;
  tt.unitsPerEm = 1000;
  tt.headFlags |= 0x20000 | 0x10000;
  tt.winAscent = 720, tt.winDescent = 200;
  Written w = Generate(*f.font, kPlain | kTTWHinting | kTTWHintCommands);
  SetProgramBuilderService(builtIn);
  ASSERT_EQ(w.status, kWriterOK) << w.messages;
  auto* vdmx = dynamic_cast<vdmxTABLE*>(w.loaded.font->GetTableObject(kIdVDMX));
  ASSERT_NE(vdmx, nullptr);
  const std::vector<VdmxEntry>& e = vdmx->groups.at(0).entries;
  EXPECT_EQ(e.at(20 - 8).yMax, 30);
  EXPECT_EQ(e.at(21 - 8).yMax, 16);  // ceil(720 × 21 / 1000)
}

TEST(Os2Table, BitQueriesAnswerTheMaskedWord) {
  OS2TABLE os2(nullptr);
  os2.ulCodePageRange[0] = 0x80000001u, os2.ulCodePageRange[1] = 0x4;
  os2.ulUnicodeRange[3] = 0x80000000u;
  struct Case {
    uint32_t bit, codePage, unicode;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{31, 0x80000000u, 0}, Case{34, 0x4, 0}, Case{64, 0, 0}, Case{127, 0, 0x80000000u},
                        Case{128, 0, 0}}) {
    EXPECT_EQ(os2.TestCodePageBit(c.bit), c.codePage) << c.bit;
    EXPECT_EQ(os2.TestUnicodeRangeBit(c.bit), c.unicode) << c.bit;
  }
}

}  // namespace
}  // namespace truetype
