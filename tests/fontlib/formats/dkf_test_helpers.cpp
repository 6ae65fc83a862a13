#include "tests/fontlib/formats/dkf_test_helpers.h"

#include <cstdio>
#include <cstring>

#include "fontlib/font/encoding.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib::test {

namespace {

GLYPH* TwoMasterGlyph(const char* name, int16_t width, int16_t shift) {
  auto* g = new GLYPH(2);
  g->SetName(name, 0);
  const SHORTPOINT square[4] = {{10, 0}, {10, 700}, {400, 700}, {400, 0}};
  for (int i = 0; i < 4; ++i) {
    NODE* node = g->AppendNodeSpace(i == 0 ? kNodeMove : kNodeLine);
    for (int m = 0; m < 2; ++m) node->SetPoint(2, SHORTPOINT(square[i].x + m * shift, square[i].y), m, 0);
  }
  NODE* curve = g->AppendNodeSpace(kNodeCubic);
  for (int m = 0; m < 2; ++m) {
    for (int p = 0; p < 3; ++p) curve->SetPoint(2, SHORTPOINT(-1200 + 100 * p, 2000 - m * 1500), m, p);
  }
  for (int m = 0; m < 2; ++m) {
    g->advances[m] = SHORTPOINT(static_cast<int16_t>(width + m * shift), 880);
    g->bottoms[m] = static_cast<int16_t>(-120 - m);
  }
  return g;
}

std::string Text(const char* t) { return t != nullptr ? t : "(null)"; }

}  // namespace

std::unique_ptr<FONT> MakeRichDkfFont() {
  auto font = std::make_unique<FONT>(1);
  font->design->AddAxis("Weight");
  font->info.weights.masters = 2;
  font->info.weights.x[0] = 0.25;
  font->info.weights.x[1] = 0.75;
  SetString(&font->info.fontName, "Rich-Regular");
  SetString(&font->info.fullName, "Rich Regular");
  SetString(&font->info.familyName, "Rich");
  SetString(&font->info.copyright, "Copyright test");
  SetString(&font->info.styleName, "Regular");
  SetString(&font->info.extraName, "extra");
  std::memcpy(font->info.vendorCode, "AB  ", 4);
  font->info.panose[3] = 5;
  font->info.xuid[2] = 77;
  font->info.italicAngle = -12.5;
  font->info.uniqueID = 4000123;
  font->info.blueValuesCount = 4;
  font->info.stemSnapHCount = 1;
  for (int m = 0; m < 2; ++m) {
    MASTER_INFO& master = font->masters.records[m];
    master.blueValues[0] = -15;
    master.blueValues[1] = 0;
    master.blueValues[2] = 700;
    master.blueValues[3] = 715 + m;
    master.stemSnapH[0] = 80 + 20 * m;
    master.blueScale = 0.039625;
    master.capHeight = 700;
  }
  font->ttInfo.fpgm = {0xB0, 0x01};
  font->ttInfo.cvt = {0, 10, 0, 20};
  font->ttInfo.fsType = 4;
  font->ttInfo.winAscent = 900;
  font->ttInfo.unicodeRange[3] = 0x80000000u;
  font->ttInfo.AddNameRecord(3, 1, 1033, 1, "Rich");
  TT_TRIPLE triple;
  triple.a = 1;
  triple.b = 2;
  triple.value = 3;
  font->ttInfo.triples.Append(&triple, 1);
  TT_ZONE zone;
  zone.Clear();
  zone.position = 700;
  zone.width = 15;
  std::strcpy(zone.name, "t: 700");
  font->ttInfo.topZones.Append(&zone, 1);
  triple.a = 0;  // the zone above
  triple.value = -9;
  font->ttInfo.zoneTriples.Append(&triple, 1);
  font->ttInfo.programLimit7 = 1234567;
  font->ttInfo.byteString1 = {'a', 0, 0xFF};
  font->ttInfo.byteString2.assign(255, 7);
  font->distanceValue = -4999;
  auto* table = new STORED_TABLE();
  std::memcpy(table->tag, "TEST", 4);
  table->data = {1, 2, 3};
  font->storedTables.Append(&table, 1);
  char* cls = strdup("_left: A B");
  font->classes.Append(&cls, 1);
  font->layout = new OT_DATA();
  font->layout->languageSystemText = "languagesystem DFLT dflt;\n";
  auto block = std::make_unique<OT_FEATURE_INFO>();
  block->tag = "liga";
  block->text = "feature liga {\n  sub f i by f_i;\n} liga;\n";
  font->layout->featureBlocks.push_back(std::move(block));
  MM_INSTANCE instance{};
  instance.coords[0] = 0.5;
  std::strcpy(instance.name, "Medium");
  font->instances.Append(&instance, 1);
  font->encoding->SetName(65, "A");
  font->encoding->SetName(66, "B");
  SetString(&font->defaultGlyphName, ".notdef");
  SetString(&font->extraText1, "first text");
  font->kerningClassBlob = DupBlock(reinterpret_cast<const uint8_t*>("\x01\x02"), 2);
  font->kerningClassBlobSize = 2;
  font->designMap = new HINTS2(2);
  GUIDE line[2] = {{500, 0}, {520, 0}};
  font->designMap->vertical->Append(line, 1);
  font->fontGlyph = TwoMasterGlyph("", 0, 3);

  GLYPH* a = TwoMasterGlyph("A", 600, 40);
  a->AddUnicode(0x41);
  a->AddUnicode(0x10000);
  a->hints = new HINTS(2);
  STEM stems[2] = {{0, 80}, {0, 100}};
  a->hints->horizontal->Append(stems, 1);
  a->hints->vertical->Append(stems, 1);
  HINTSTEP step;
  step.Set(kStepGroup, 0);
  a->hints->program.Append(&step, 1);
  step.Set(kStepHorizontal, 0);
  a->hints->program.Append(&step, 1);
  a->hints->horizontalLinks = new HintLinks();
  HINT_LINK link;
  link.first = 1;
  link.second = -1;
  a->hints->horizontalLinks->Append(&link, 1);
  a->firstPairs.Append(std::vector<int32_t>{2}.data(), 1);
  a->firstValues = new KERNVALUES(2, true);
  int16_t values[2] = {-50, -70};
  a->firstValues->Append(values, 1);
  a->secondPairs.Append(std::vector<int32_t>{0}.data(), 1);
  a->secondValues = new KERNVALUES(2, true);
  a->secondValues->Append(values, 1);
  a->ttInstructionCount = 3;
  a->ttInstructions = static_cast<uint8_t*>(std::malloc(3));
  std::memcpy(a->ttInstructions, "\xB0\x00\x2B", 3);
  a->guides = new HINTS2(2);
  GUIDE guide[2] = {{300, 0}, {310, 2}};
  a->guides->horizontal->Append(guide, 1);
  auto* guideName = new GUIDE_NAME();
  std::strcpy(guideName->name, "middle");
  guideName->index = 9;
  a->guides->horizontalNames.Append(&guideName, 1);
  a->ttGlyph = new TT_GLYPH_RECORD();
  a->ttGlyph->advanceWidth = 600;
  a->ttGlyph->box = BOX(1, 2, 3, 4);
  a->ttGlyph->endPointCount = 1;
  a->ttGlyph->endPoints = new uint16_t[1]{1};
  a->ttGlyph->pointCount = 2;
  a->ttGlyph->points = new TT_POINT[2];
  a->ttGlyph->points[1].x = 40;
  a->ttGlyph->points[1].y = -7;
  a->ttGlyph->points[1].flags = 1;
  a->ttGlyph->instructionCount = 1;
  a->ttGlyph->instructions = new uint8_t[1]{0xB0};
  a->bitmap.Allocate(20, 3);
  std::memset(a->bitmap.data, 0xFF, static_cast<size_t>(a->bitmap.size));
  a->bitmap.data[1] = 0x0F;
  a->bitmapBox = BOX(0, -1, 20, 2);
  BITMAP_STRIKE strike;
  strike.Init();
  strike.size = 12;
  strike.offset = SHORTPOINT(1, -2);
  strike.advance = SHORTPOINT(7, 0);
  strike.image = new IMAGE();
  strike.image->Allocate(8, 8);
  std::memset(strike.image->data, 0xA5, static_cast<size_t>(strike.image->size));
  a->strikes.Append(&strike, 1);
  a->mask = new CONTOUR(2);
  NODE* maskNode = a->mask->AppendNodeSpace(kNodeMove);
  maskNode->SetPoint(2, SHORTPOINT(3, 4), 0, 0);
  maskNode->SetPoint(2, SHORTPOINT(5, 6), 1, 0);
  a->maskWeights.Edit().Init(2);
  a->maskWeights.Edit().x[1] = 0.5;
  a->maskWeights.Edit().y[1] = 0.5;
  a->maskOffsets[0] = SHORTPOINT(600, 880);
  a->maskOffsets[1] = SHORTPOINT(640, 880);
  a->SetTriples({1, 2, 3, 4, 5, 6});
  a->blockA = DupBlock(reinterpret_cast<const uint8_t*>("xyz"), 3);
  a->blockASize = 3;
  a->SetNote("a note");
  a->label = 3;
  a->userValue = 0xA1B2C3D4;
  a->glyphClass = 2;
  a->layout = new GLYPH_LAYOUT();
  for (int i = 0; i < 2; ++i) {
    OT_LIST_RECORD anchor;
    anchor.Init();
    std::snprintf(anchor.name, sizeof anchor.name, i == 0 ? "top" : "bottom_%d", 1200 + i);
    anchor.x.value = static_cast<int16_t>(300 + i);
    anchor.y.value = static_cast<int16_t>(i == 0 ? 720 : -1300);
    anchor.x.pointIndex = static_cast<int16_t>(i == 0 ? -1 : 2);
    anchor.kind = static_cast<int16_t>(2 + i);
    anchor.extra = 70000 * (i + 1);
    anchor.positions[0] = POINT(anchor.x.value, anchor.y.value);
    anchor.positions[1] = POINT(anchor.x.value + 40, anchor.y.value - 200000);
    a->layout->anchors.Append(&anchor, 1);
  }
  OT_VALUE_RECORD caret;
  caret.Init();
  caret.value = 250;
  caret.pointIndex = 3;
  a->layout->carets.Append(&caret, 1);
  const uint16_t attachment = 4;
  a->layout->attachmentPoints.Append(&attachment, 1);

  GLYPH* b = TwoMasterGlyph("B", 620, 10);
  b->AddUnicode(0x42);
  b->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  c.offsets[0] = SHORTPOINT(5, 6);
  c.offsets[1] = SHORTPOINT(7, 8);
  for (DPOINT& s : c.scales) s = DPOINT(0.5, 2.0);
  b->components->Append(&c, 1);
  b->flags = 0;
  b->glyphClass = 3;  // a class without anchors, carets or points

  GLYPH* slots[4] = {a, b, nullptr, TwoMasterGlyph("C", 500, 0)};
  font->glyphs->Append(slots, 4);
  return font;
}

std::string DkfPicture(const FONT& font) {
  std::string out;
  const FONT_INFO& info = font.info;
  out += Text(info.fontName) + "|" + Text(info.fullName) + "|" + Text(info.familyName) + "|" + Text(info.styleName) +
         "|" + Text(info.copyright) + "|" + Text(info.extraName) + "|" + std::string(info.vendorCode, 4) + "|" +
         std::to_string(info.unitsPerEm) + "|" + std::to_string(info.italicAngle) + "|" +
         std::to_string(info.uniqueID) + "|" + std::to_string(info.panose[3]) + "|" + std::to_string(info.xuid[2]) +
         "|" + std::to_string(info.styleFlags) + "|" + std::to_string(info.blueValuesCount) + "\n";
  const int32_t masters = font.design->Masters();
  out += "masters " + std::to_string(masters) + " axes " + std::to_string(font.design->axisCount);
  for (int32_t m = 0; m < masters; ++m) {
    const MASTER_INFO& r = font.masters.records[m];
    out += " [" + std::string(font.design->masters[m].name) + " " +
           std::to_string(font.design->masters[m].coords.values[0]) + " w" + std::to_string(info.weights.x[m]) +
           " b" + std::to_string(r.blueValues[3]) + " s" + std::to_string(r.stemSnapH[0]) + " " +
           std::to_string(r.blueScale) + " c" + std::to_string(r.capHeight) + "]";
  }
  out += "\n";
  for (int32_t i = 0; i < font.instances.count; ++i) {
    out += "instance " + std::string(font.instances.data[i].name) + " " + std::to_string(font.instances.data[i].coords[0]) + "\n";
  }
  const TT_INFO& tt = font.ttInfo;
  out += "tt " + std::to_string(tt.fpgm.size()) + " " + std::to_string(tt.cvt.size()) + " " + std::to_string(tt.fsType) +
         " " + std::to_string(tt.winAscent) + " " + std::to_string(tt.unicodeRange[3]) + " names " +
         std::to_string(tt.nameRecords.count) + " triples " + std::to_string(tt.triples.count) + " stems " +
         std::to_string(tt.hStems.count) + "/" + std::to_string(tt.vStems.count) + " zones " +
         std::to_string(tt.topZones.count) + "/" + std::to_string(tt.bottomZones.count) + " limit7 " +
         std::to_string(tt.programLimit7) + " strings " + std::string(tt.byteString1.begin(), tt.byteString1.end()) + "/" +
         std::to_string(tt.byteString2.size()) + " distance " + std::to_string(font.distanceValue) + "\n";
  for (int32_t i = 0; i < tt.zoneTriples.count; ++i) {
    out += "zone triple " + std::to_string(tt.zoneTriples.data[i].a) + " " + std::to_string(tt.zoneTriples.data[i].b) + " " +
           std::to_string(tt.zoneTriples.data[i].value) + "\n";
  }
  for (int32_t i = 0; i < font.storedTables.count; ++i) {
    out += "table " + std::string(font.storedTables.data[i]->tag, 4) + " " +
           std::to_string(font.storedTables.data[i]->data.size()) + "\n";
  }
  for (int32_t i = 0; i < font.classes.count; ++i) out += "class " + std::string(font.classes.data[i]) + "\n";
  if (font.layout != nullptr) {
    out += "layout " + font.layout->languageSystemText;
    for (const auto& block : font.layout->featureBlocks) out += "block " + block->tag + " " + block->text;
  }
  for (int32_t code = 0; font.encoding != nullptr && code < 256; ++code) {
    if (font.encoding->NameAt(code) != nullptr) out += "code " + std::to_string(code) + " " + font.encoding->NameAt(code) + "\n";
  }
  out += "stored " + Text(font.defaultGlyphName) + " " + Text(font.extraText1) + " " + Text(font.extraText2) + " blob " +
         std::to_string(font.kerningClassBlobSize) + "/" + std::to_string(font.metricsClassBlobSize) + "/" +
         std::to_string(font.extraDataSize) + "\n";
  if (font.designMap != nullptr) {
    for (int32_t k = 0; k < font.designMap->vertical->count * font.designMap->masters; ++k) {
      out += "font guide " + std::to_string(font.designMap->vertical->data[k].position) + "\n";
    }
  }
  if (font.fontGlyph != nullptr) {
    out += "font outline " + std::to_string(font.fontGlyph->nodeCount) + " " + std::to_string(font.fontGlyph->masters) + " " +
           std::to_string(font.fontGlyph->GetNode(1)->Point(font.fontGlyph->masters, 1, 0).x) + "\n";
  }
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    if (g == nullptr) {
      out += "(empty)\n";
      continue;
    }
    out += Text(g->GetName()) + " m" + std::to_string(g->masters) + " flags " + std::to_string(g->flags) + " mark " +
           std::to_string(g->label) + " value " + std::to_string(g->userValue) + " note " + Text(g->note) + " u";
    for (int32_t k = 0; k < g->GetUnicodeCount(); ++k) out += " " + std::to_string(g->GetUnicode(k));
    out += "\n";
    for (int32_t m = 0; m < g->masters; ++m) {
      out += " master " + std::to_string(m) + " a" + std::to_string(g->advances[m].x) + "," +
             std::to_string(g->advances[m].y) + " b" + std::to_string(g->bottoms[m]) + ":";
      for (int32_t n = 0; n < g->nodeCount; ++n) {
        const NODE* node = g->GetNode(n);
        // Appended piece by piece: the points are most of a real font's picture.
        out += ' ';
        out += std::to_string(node->GetType());
        for (int p = 0; p < node->PointCount(); ++p) {
          SHORTPOINT s = node->Point(g->masters, m, p);
          out += ' ';
          out += std::to_string(s.x);
          out += ',';
          out += std::to_string(s.y);
        }
      }
      out += "\n";
    }
    if (g->hints != nullptr) {
      out += " hints";
      for (const HINTS_STEMS* list : {g->hints->horizontal, g->hints->vertical}) {
        out += " |";
        for (int32_t k = 0; k < list->count * g->masters; ++k) {
          out += " " + std::to_string(list->data[k].position) + "/" + std::to_string(list->data[k].width);
        }
      }
      for (int32_t k = 0; k < g->hints->program.count; ++k) {
        out += " p" + std::to_string(g->hints->program.data[k].code) + ":" + std::to_string(g->hints->program.data[k].value);
      }
      for (const HintLinks* links : {g->hints->horizontalLinks, g->hints->verticalLinks}) {
        for (int32_t k = 0; links != nullptr && k < links->count; ++k) {
          out += " l" + std::to_string(links->data[k].first) + ":" + std::to_string(links->data[k].second);
        }
      }
      out += "\n";
    }
    for (int32_t k = 0; g->components != nullptr && k < g->components->count; ++k) {
      const COMPONENT& c = g->components->data[k];
      out += " component " + std::to_string(c.glyph);
      for (int32_t m = 0; m < g->masters; ++m) {
        out += " " + std::to_string(c.offsets[m].x) + "," + std::to_string(c.offsets[m].y) + "@" +
               std::to_string(c.scales[m].x) + "," + std::to_string(c.scales[m].y);
      }
      out += "\n";
    }
    for (int list = 0; list < 2; ++list) {
      const ITEMARRAY<int32_t>& partners = list ? g->secondPairs : g->firstPairs;
      const KERNVALUES* values = list ? g->secondValues : g->firstValues;
      for (int32_t k = 0; k < partners.count; ++k) {
        out += " pair" + std::to_string(list) + " " + std::to_string(partners.data[k]);
        for (int32_t m = 0; m < g->masters; ++m) out += " " + std::to_string(values->data[k * g->masters + m]);
        out += "\n";
      }
    }
    if (g->ttInstructionCount > 0) out += " instructions " + std::to_string(g->ttInstructionCount) + "\n";
    if (g->guides != nullptr) {
      out += " guides";
      for (const GUIDE_LIST* list : {g->guides->horizontal, g->guides->vertical}) {
        for (int32_t k = 0; k < list->count * g->masters; ++k) {
          out += " " + std::to_string(list->data[k].position) + "/" + std::to_string(list->data[k].slope);
        }
        out += " |";
      }
      for (const GuideNames* names : {&g->guides->horizontalNames, &g->guides->verticalNames}) {
        for (int32_t k = 0; k < names->count; ++k) {
          if (names->data[k] != nullptr) out += " " + std::string(names->data[k]->name) + ":" + std::to_string(names->data[k]->index);
        }
      }
      out += "\n";
    }
    if (g->ttGlyph != nullptr) {
      const TT_GLYPH_RECORD& t = *g->ttGlyph;
      out += " tt " + std::to_string(t.advanceWidth) + " " + std::to_string(t.box.max.y) + " " +
             std::to_string(t.endPointCount) + " " + std::to_string(t.pointCount) + " " + std::to_string(t.instructionCount);
      for (int32_t k = 0; k < t.pointCount; ++k) {
        out += " " + std::to_string(t.points[k].x) + "," + std::to_string(t.points[k].y) + "/" + std::to_string(t.points[k].flags);
      }
      out += "\n";
    }
    auto imageText = [](const IMAGE& image) {
      std::string text = std::to_string(image.width) + "x" + std::to_string(image.height) + ":";
      for (int32_t k = 0; k < image.size && image.data != nullptr; ++k) text += " " + std::to_string(image.data[k]);
      return text;
    };
    if (!g->bitmap.IsEmpty()) {
      out += " image " + std::to_string(g->bitmapBox.min.y) + " " + imageText(g->bitmap) + "\n";
    }
    for (int32_t k = 0; k < g->strikes.count; ++k) {
      const BITMAP_STRIKE& strike = g->strikes.data[k];
      out += " strike " + std::to_string(strike.size) + " " + std::to_string(strike.offset.y) + " " +
             std::to_string(strike.advance.x) + " " + (strike.image != nullptr ? imageText(*strike.image) : "") + "\n";
    }
    if (g->mask != nullptr) {
      out += " mask " + std::to_string(g->mask->nodeCount) + " m" + std::to_string(g->mask->masters) + " w" +
             std::to_string(g->maskWeights.Get().x[1]);
      for (int32_t m = 0; m < g->mask->masters && g->mask->nodeCount > 0; ++m) {
        out += " @" + std::to_string(g->mask->GetNode(0)->Point(g->mask->masters, m, 0).x);
      }
      for (int32_t m = 0; m < g->masters; ++m) out += " " + std::to_string(g->maskOffsets[m].x);
      out += "\n";
    }
    out += " class " + std::to_string(g->glyphClass);
    if (g->layout != nullptr) {
      for (int32_t k = 0; k < g->layout->anchors.count; ++k) {
        const OT_LIST_RECORD& anchor = g->layout->anchors.data[k];
        out += " anchor " + std::string(anchor.name) + " " + std::to_string(anchor.x.value) + "," + std::to_string(anchor.y.value) +
               " p" + std::to_string(anchor.x.pointIndex) + "," + std::to_string(anchor.y.pointIndex) + " k" +
               std::to_string(anchor.kind) + " e" + std::to_string(anchor.extra);
        for (int32_t m = 0; m < g->masters; ++m) {
          out += " @" + std::to_string(anchor.positions[m].x) + "," + std::to_string(anchor.positions[m].y);
        }
      }
      for (int32_t k = 0; k < g->layout->carets.count; ++k) {
        out += " caret " + std::to_string(g->layout->carets.data[k].value) + "/" + std::to_string(g->layout->carets.data[k].pointIndex);
      }
      for (int32_t k = 0; k < g->layout->attachmentPoints.count; ++k) {
        out += " point " + std::to_string(g->layout->attachmentPoints.data[k]);
      }
    }
    out += "\n";
    std::vector<int32_t> triples;
    g->GetTriples(&triples);
    for (int32_t v : triples) out += " t" + std::to_string(v);
    if (g->blockASize > 0) out += " extra " + std::string(reinterpret_cast<const char*>(g->blockA), static_cast<size_t>(g->blockASize));
    out += "\n";
  }
  return out;
}

std::string FirstRecordDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  bytes::Reader ra(a.data(), a.size()), rb(b.data(), b.size());
  ra.Skip(kDkfHeaderSize);
  rb.Skip(kDkfHeaderSize);
  for (int32_t index = 0;; ++index) {
    if (ra.remaining() == 0 || rb.remaining() == 0) {
      return ra.remaining() == rb.remaining() ? "" : "one file ends at record " + std::to_string(index);
    }
    auto next = [](bytes::Reader& r, int32_t* tag) {
      const uint16_t word = r.U16LE();
      const uint32_t length = (word & 0x8000) ? r.U32LE() : r.U16LE();
      *tag = word & 0x7FFF;
      std::vector<uint8_t> content(r.ok() ? std::min<size_t>(length, r.remaining()) : 0);
      r.Bytes(content.data(), content.size());
      return content;
    };
    int32_t ta = 0, tb = 0;
    std::vector<uint8_t> ca = next(ra, &ta), cb = next(rb, &tb);
    if (ta != tb || ca != cb) {
      return "record " + std::to_string(index) + ": tag " + std::to_string(ta) + " (" + std::to_string(ca.size()) +
             " bytes) vs tag " + std::to_string(tb) + " (" + std::to_string(cb.size()) + " bytes)";
    }
  }
}

std::vector<uint8_t> DkfBytes(FONT* font) {
  DKF_WRITER writer;
  if (!writer.WriteFont(font)) return {};
  return writer.bytes();
}

std::unique_ptr<FONT> ReadDkfBytes(const std::vector<uint8_t>& bytes, int kind) {
  auto font = std::make_unique<FONT>(0);
  if (!ReadDkfFile(bytes, kind, font.get(), "", nullptr)) return nullptr;
  return font;
}

}  // namespace fontlib::test
