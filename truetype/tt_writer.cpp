// The generator's frame: set-up, glyph order, hinting decisions, the glyph pass with the
// conversion of one library glyph to a TrueType glyph, the order of the font-wide steps and
// the write.
#include "truetype/tt_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bytes/safe_replace.h"
#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_overlap.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/outline/contour_iterator.h"
#include "truetype/converted_outline_memo.h"
#include "truetype/device_tables.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/tt_export_iterator.h"
#include "truetype/tt_glyph.h"
#include "truetype/tt_writer_bitmaps.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

constexpr int32_t kMacRomanCodeMap = 9;
constexpr int32_t kWindowsLatin1CodeMap = 0;
constexpr uint32_t kFontSpecialGlyphs = 0x40000;  // TT_INFO head flags: four special glyphs first
constexpr uint16_t kUseOwnOptions = 0x1;          // FONT::state: the font's own options apply
constexpr int32_t kCodeOrderLimit = 256;

std::string* gMessageStream = nullptr;

int16_t ClampShort(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

int32_t RoundNearest(double x) {
  const double r = std::ceil(x - 0.5);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

std::string* SetWriterMessageStream(std::string* stream) {
  std::string* old = gMessageStream;
  gMessageStream = stream;
  return old;
}

void ReportMessage(void*, int32_t level, const char* text) {
  if (text == nullptr) return;
  static const char* const kPrefixes[] = {"[NOTE] ", "[WARNING] ", "[ERROR] ", "[FATAL] "};
  std::string line = level >= 0 && level <= 3 ? kPrefixes[level] : "";
  line += text;
  line += '\n';
  if (gMessageStream != nullptr) {
    *gMessageStream += line;
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

std::vector<uint32_t> UnicodesOf(const fontlib::GLYPH& glyph) {
  std::vector<uint32_t> values;
  const int32_t n = glyph.GetUnicodeCount();
  for (int32_t k = 0; k < n; ++k) values.push_back(glyph.GetUnicode(k));
  return values;
}

TTF_WRITER::TTF_WRITER(TTF_FILE* output) : output_(output) {
  options_.SetDefaults();
  if (output_ == nullptr || output_->State() < 0) status_ = kWriterNoOutput;
}

TTF_WRITER::TTF_WRITER(const char* path) : TTF_WRITER(new TTF_FILE_RAM(1 << 16)) {
  ownsOutput_ = true;
  static_cast<TTF_FILE_RAM*>(output_)->SetGrowthStep(1 << 20);
  outputPath_ = path != nullptr ? path : "";
  if (outputPath_.empty()) status_ = kWriterNoOutput;
}

TTF_WRITER::~TTF_WRITER() {
  if (ownsOutput_) delete output_;
}

void TTF_WRITER::ReportError(int32_t level, const std::string& text) {
  (messageHook_ != nullptr ? messageHook_ : ReportMessage)(messageContext_, level, text.c_str());
}

bool TTF_WRITER::StoredGlyphKept(const fontlib::GLYPH& g) const {
  return work_ != nullptr && work_->keepPrograms && g.ttGlyph != nullptr && g.ttGlyph->advanceWidth == RoundedAdvance(g);
}

int32_t TTF_WRITER::RoundedAdvance(const fontlib::GLYPH& g) const {
  return RoundNearest(g.advances[0].x * scale_);
}

int32_t TTF_WRITER::Generate(fontlib::FONT* font, WriterProgress progress, uint32_t flags,
                             const uint32_t* codeMap, const int32_t* glyphList) {
  if (font == nullptr && status_ == kWriterOK) status_ = kWriterStopped;
  if (status_ != kWriterOK) {
    if (output_ != nullptr) output_->Close();
    return status_;
  }
  Work w;
  w.font = font;
  w.progress = progress;
  w.codeMapOverride = codeMap;
  flags_ = flags;
  work_ = &w;
  struct Clear {
    TTF_WRITER* writer;
    ~Clear() { writer->work_ = nullptr; }
  } clear{this};
  try {
    Setup(w, glyphList);
    BuildControlPrograms(w);
    SetUpDeviceSizes(w);
    ConvertGlyphs(w);
    if (status_ == kWriterOK) FinishGlyphs(w);
    if (status_ == kWriterOK) FontWideTables(w);
    if (status_ == kWriterOK) WriteFont(w);
  } catch (...) {
    output_->Close();
    throw;
  }
  output_->Close();
  return status_;
}

void TTF_WRITER::Setup(Work& w, const int32_t* glyphList) {
  fontlib::FONT& font = *w.font;
  w.unicodeOrder = (flags_ & (kTTWUnicodeGlyphs | kTTWPrivateUseFill)) != 0;
  w.spacer = (flags_ & kTTWSpacer) != 0;
  w.symbol = font.info.windowsCharSet == 2;
  w.ttf = std::make_unique<TTF>(0);
  if (font.generationOptions != nullptr && (font.state & kUseOwnOptions)) {
    options_ = *font.generationOptions;
  } else if (const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions()) {
    options_.FromLibraryOptions(*library, &fontlib::RegistryCodePageNames());
  }
  headTABLE* head = w.ttf->GetHead();
  head->unitsPerEm = font.ttInfo.unitsPerEm > 0 ? font.ttInfo.unitsPerEm : font.info.unitsPerEm;
  w.ttf->GetHhea()->Reset();
  glyphCount_ = glyphList != nullptr ? std::max(0, glyphList[0]) : font.GlyphCount();
  w.notdef = std::make_unique<fontlib::GLYPH>(1);
  w.notdef->SetName(".notdef", 0);
  w.notdef->advances[0].x = ClampShort(RoundNearest(font.info.unitsPerEm * scale_ / 2));
  FillUnicodeToCode(w);
  w.firstReal = (flags_ & kTTWPrivateUseFill) || !(font.ttInfo.headFlags & kFontSpecialGlyphs) ? 1 : 4;
  BuildGlyphOrder(w, glyphList);
  if (flags_ & kTTWPrivateUseFill) FillPrivateUse(w);
  DecideHinting(w);
}

void TTF_WRITER::FillUnicodeToCode(Work& w) {
  fontlib::FONT& font = *w.font;
  const fontlib::CODEPAGE_MAP* windows = fontlib::GetCodePageMap(kWindowsLatin1CodeMap);
  w.windowsCodeMap = windows != nullptr ? windows->unicode : nullptr;
  if (options_.macEncoding != 1) flags_ |= kTTWCodePageFirst;
  const fontlib::CODEPAGE_MAP* inUse = nullptr;
  if (options_.macEncoding >= 2) {
    const fontlib::CODEPAGE_MAP* entry = fontlib::GetEncodingEntry(options_.macEncoding - 2, 0);
    inUse = entry;
  }
  if (inUse == nullptr) inUse = fontlib::GetCodePageMap(kMacRomanCodeMap);
  codeMap_ = inUse != nullptr ? inUse->unicode : nullptr;
  w.unicodeToCode.assign(0x10000, -1);
  const bool ownEncoding = !(flags_ & kTTWCodePageFirst) && font.encoding != nullptr && font.type == 3;
  for (int32_t c = 0; c < 256; ++c) {
    int32_t u = -1;
    if (ownEncoding) {
      u = font.CodeOfSlot(c);
    } else if (codeMap_ != nullptr) {
      u = codeMap_[c];
    }
    if (u >= 0 && u < 0xFFFF) w.unicodeToCode[static_cast<size_t>(u)] = static_cast<int16_t>(c);
  }
}

void TTF_WRITER::BuildGlyphOrder(Work& w, const int32_t* glyphList) {
  fontlib::FONT& font = *w.font;
  const int32_t fontGlyphs = font.GlyphCount();
  glyphOrder_.assign(static_cast<size_t>(glyphCount_), -1);
  inverseOrder_.assign(static_cast<size_t>(fontGlyphs), -1);
  for (int32_t i = 0; i < w.firstReal && i < glyphCount_; ++i) glyphOrder_[i] = i;
  if (glyphList != nullptr || w.spacer) {
    for (int32_t i = 0; i < glyphCount_; ++i) glyphOrder_[i] = glyphList != nullptr ? glyphList[i + 1] : i;
  } else if (flags_ & (kTTWKeepLayoutTables | kTTWPrivateUseFill)) {
    for (int32_t i = 0; i < glyphCount_; ++i) glyphOrder_[i] = i;
  } else {
    // Glyphs that have an 8-bit code come first (at most 256 entries with the special
    // glyphs), then every other glyph in font order.
    std::vector<int32_t> order;
    std::vector<bool> taken(static_cast<size_t>(fontGlyphs), false);
    for (int32_t i = 0; i < w.firstReal && i < fontGlyphs; ++i) order.push_back(i), taken[i] = true;
    auto take = [&](int32_t g) {
      if (g < w.firstReal || g >= fontGlyphs || taken[g] || order.size() >= kCodeOrderLimit) return;
      taken[g] = true;
      order.push_back(g);
    };
    const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
    const bool symbolCodes = library != nullptr && library->codeMapMode != 0;
    if (w.unicodeOrder && (flags_ & kTTWCodePageFirst)) {
      for (int32_t g = w.firstReal; g < fontGlyphs; ++g) {
        const fontlib::GLYPH* glyph = font.GetGlyph(g);
        if (glyph == nullptr) continue;
        for (uint32_t u : UnicodesOf(*glyph)) {
          if (u >= 0xFFFF) continue;
          if (w.symbol && u > 0xEFFF && !symbolCodes) u -= 0xF000;
          if (w.unicodeToCode[u] >= 0) take(g);
        }
      }
    } else if (font.encoding != nullptr) {
      for (int32_t c = 0; c <= std::min(255, font.lastCode); ++c) {
        const int32_t g = font.GlyphAtSlot(c);
        if (g > 1) take(g);
      }
    }
    for (int32_t g = w.firstReal; g < fontGlyphs; ++g) {
      if (!taken[g]) order.push_back(g), taken[g] = true;
    }
    glyphOrder_ = order;
    glyphCount_ = static_cast<int32_t>(order.size());
  }
  for (int32_t i = 0; i < glyphCount_; ++i) {
    const int32_t g = glyphOrder_[i];
    if (g >= 0 && g < fontGlyphs) inverseOrder_[g] = i;
  }
}

void TTF_WRITER::FillPrivateUse(Work& w) {
  w.privateUse.assign(kPrivateUseCount, -1);
  for (int32_t i = 0; i < glyphCount_; ++i) {
    const fontlib::GLYPH* g = w.font->GetGlyph(glyphOrder_[i]);
    if (g == nullptr) continue;
    for (uint32_t u : UnicodesOf(*g)) {
      if (u >= kPrivateUseFirst && u < kPrivateUseFirst + kPrivateUseCount) w.privateUse[u - kPrivateUseFirst] = i;
    }
  }
  for (int32_t& entry : w.privateUse) {
    if (entry < 0) entry = glyphCount_ + w.fillerCount++;
  }
}

void TTF_WRITER::DecideHinting(Work& w) {
  fontlib::FONT& font = *w.font;
  w.hinting = (flags_ & (kTTWSpacer | kTTWHinting)) != 0;
  w.keepPrograms = w.hinting && (flags_ & kTTWStoredTrueType);
  w.visualHints = w.hinting && (flags_ & (kTTWSpacer | kTTWHintCommands));
  w.autohint = w.hinting && (flags_ & kTTWAutohint);
  bool anyCommands = false, anyInstructions = false, anyUnhinted = false;
  for (int32_t i = 0; i < glyphCount_; ++i) {
    const fontlib::GLYPH* g = font.GetGlyph(glyphOrder_[i]);
    if (g == nullptr) continue;
    const bool commands = g->ttInstructionCount > 0;
    const bool instructions = g->ttGlyph != nullptr && g->ttGlyph->instructionCount > 0;
    anyCommands = anyCommands || commands;
    anyInstructions = anyInstructions || instructions;
    anyUnhinted = anyUnhinted || (g->nodeCount > 1 && !commands && !instructions);
  }
  w.visualHints = w.visualHints && anyCommands;
  w.keepPrograms = w.keepPrograms && anyInstructions;
  w.autohint = w.autohint && anyUnhinted;
  headTABLE* head = w.ttf->GetHead();
  if (!w.keepPrograms) head->unitsPerEm = font.info.unitsPerEm;
  w.unitsPerEm = head->unitsPerEm;
  scale_ = font.info.unitsPerEm > 0 ? static_cast<double>(head->unitsPerEm) / font.info.unitsPerEm : 1.0;
  w.hintState.assign(static_cast<size_t>(glyphCount_), kHintStateNone);
}

void TTF_WRITER::ConvertGlyphs(Work& w) {
  BeginConvertedOutlineRound();
  glyfTABLE* glyf = w.ttf->GetGlyf();
  glyf->SetGlyphCount(glyphCount_ + w.fillerCount);
  if (w.progress != nullptr) {
    static const char16_t kTitle[] = u"Generating TrueType font...";
    w.progress(11, reinterpret_cast<intptr_t>(kTitle));
    ProgressRange range{0, glyphCount_};
    w.progress(2, reinterpret_cast<intptr_t>(&range));
  }
  for (int32_t i = 0; i < glyphCount_ && status_ == kWriterOK; ++i) {
    ConvertOne(w, i);
    if (i % 5 == 0 && w.progress != nullptr && w.progress(1, i) != 0) status_ = kWriterStopped;
  }
  if (w.spacer && status_ == kWriterOK) {
    auto* spacerGlyph = new TTGLYPH();
    spacerGlyph->kind = kGlyphEmpty;
    spacerGlyph->advanceWidth = 4096;
    spacerGlyph->advanceHeight = 0;
    spacerGlyph->SetName("._zt_spacer");
    glyf->AddGlyph(spacerGlyph);
  }
}

void TTF_WRITER::ConvertOne(Work& w, int32_t i) {
  fontlib::FONT& font = *w.font;
  fontlib::GLYPH* src = w.spacer && i == 0 ? w.notdef.get() : font.GetGlyph(glyphOrder_[i]);
  TTGLYPH* t = w.ttf->GetGlyph(i);
  if (t == nullptr) return;
  t->glyphIndex = static_cast<uint16_t>(i);
  if (src == nullptr) return;
  // A glyph whose mask is applied holds the mask in its outline: the copy is taken with the
  // glyph's own outline in place, and the glyph is left as it was.
  const bool masked = src->mask != nullptr && src->maskFlag;
  if (masked) src->ApplyMask(0);
  std::unique_ptr<fontlib::GLYPH> copy;
  try {
    copy = std::make_unique<fontlib::GLYPH>(src);
  } catch (...) {
    if (masked) src->ApplyMask(0);
    throw;
  }
  if (masked) src->ApplyMask(0);
  fontlib::GLYPH& g = *copy;
  const fontlib::GLYPH_LIST list{font.glyphs->data, font.GlyphCount()};
  bool unwrittenComponent = false;
  if (g.components != nullptr) {
    for (int32_t k = 0; k < g.components->count; ++k) {
      const int32_t c = g.components->data[k].glyph;
      unwrittenComponent = unwrittenComponent || c < 0 || c >= font.GlyphCount() || inverseOrder_[c] < 0;
    }
  }
  if (g.components != nullptr && g.components->count > 0 && (g.nodeCount > 0 || unwrittenComponent))
    g.DecomposeComponents(&list, 7);
  if ((flags_ & kTTWApplySlant) && font.info.slantAngle != 0.0) {
    // A shear of master 0: (x, y) → (trunc(x + y · sin(slant)), y).
    if (!g.maskFlag) g.ClearTrueTypeData();
    const double k = std::sin(font.info.slantAngle * M_PI / 180.0);
    fontlib::NODE* node = g.nodeCount > 0 ? g.GetNode(0) : nullptr;
    for (int32_t n = 0; n < g.nodeCount && node != nullptr; ++n, node = node->Next(g.masters)) {
      for (int p = 0; p < node->PointCount(); ++p) {
        fontlib::SHORTPOINT pt = node->Point(g.masters, 0, p);
        pt.x = ClampShort(static_cast<int64_t>(std::trunc(pt.x + pt.y * k)));
        node->SetPoint(g.masters, pt, 0, p);
      }
    }
  }
  if (!w.keepPrograms) g.ClearTrueTypeGlyph();
  // Overlaps are removed from every glyph that is converted from its outline; a glyph whose
  // own TrueType points and instructions are kept is written as it came, and a program
  // without the overlap service keeps every outline as it is.
  const bool removesOverlaps = !w.spacer && g.nodeCount > 0 && g.ttGlyph == nullptr &&
                               fontlib::GetOverlapService() != nullptr;
  // A glyph whose conversion reads nothing but its own outline and hints is converted once
  // for as long as generations meet it unchanged.
  const bool rememberable = removesOverlaps && !masked && !g.maskFlag && g.components == nullptr &&
                            !((flags_ & kTTWApplySlant) && font.info.slantAngle != 0.0);
  const std::string* key =
      rememberable ? &ConvertedOutlineKey(g, scale_, (flags_ & kTTWMarkedContours) != 0) : nullptr;
  const ConvertedOutline* kept = key != nullptr ? FindConvertedOutline(*key) : nullptr;
  if (kept != nullptr) {
    RestoreConvertedOutline(*kept, g);
  } else {
    if (removesOverlaps) g.RemoveOverlap(0, fontlib::kOverlapAllPaths);
    const bool ownInstructions = g.ttGlyph != nullptr && g.ttGlyph->instructionCount > 0;
    if (!ownInstructions && g.HasCubic()) g.ToQuadratic();
    if (g.nodeCount > 0 && g.ttGlyph == nullptr && !ownInstructions && g.GetOuterDirection(0) == 0)
      g.ReverseContours();
  }
  TTGLYPH* converted = ConvertGlyph(w.unitsPerEm, w.ttf.get(), &g, &font, t, kept);
  if (key != nullptr && kept == nullptr) RememberConvertedOutline(*key, g, *converted);
  if (w.hinting && w.keepPrograms) {
    w.hintState[i] = kHintStateStored;
  } else {
    converted->instructions.clear();
    converted->instructionLength = 0;
  }
  HintGlyph(w, i, g, *converted, false);
  if (converted->linearThreshold > 1) w.nonLinear = true;
}

TTGLYPH* TTF_WRITER::ConvertGlyph(int32_t unitsPerEm, TTF*, fontlib::GLYPH* glyph,
                                  fontlib::FONT* font, TTGLYPH* target,
                                  const ConvertedOutline* kept) {
  TTGLYPH* t = target != nullptr ? target : new TTGLYPH();
  if (glyph == nullptr) return t;
  const char* name = glyph->GetName();
  if (name != nullptr && name[0] != 0) {
    t->SetName(name);
  } else {
    t->name = TTGlyphName::Unnamed();
  }
  t->resident = 1;
  t->unitsPerEm = static_cast<uint16_t>(unitsPerEm);
  const int32_t advance = RoundedAdvance(*glyph);
  const bool composite = glyph->components != nullptr && glyph->components->count > 0;
  t->points.clear();
  t->endPoints.clear();
  t->components.clear();
  t->instructions.clear();
  if (composite) {
    t->kind = kGlyphComposite;
    for (int32_t k = 0; k < glyph->components->count; ++k) {
      const fontlib::COMPONENT& c = glyph->components->data[k];
      const int32_t index = c.glyph >= 0 && c.glyph < static_cast<int32_t>(inverseOrder_.size()) ? inverseOrder_[c.glyph] : 0;
      // Offsets round half up (floor(x + 0.5)): 2.5 → 3, −2.5 → −2, −2.7 → −3.
      const fontlib::GLYPH* referenced = font != nullptr ? font->GetGlyph(c.glyph) : nullptr;
      double shift = 0;
      // A component written from its own stored TrueType points keeps them where the file had
      // them, while the library's outline starts at its left side bearing: the offset goes
      // back by that shift.
      if (referenced != nullptr && StoredGlyphKept(*referenced))
        shift = (referenced->ttGlyph->box.min.x - referenced->ttGlyph->leftSideBearing) * c.scales[0].x;
      const int16_t dx = ClampShort(static_cast<int64_t>(std::floor((c.offsets[0].x - shift) * scale_ + 0.5)));
      const int16_t dy = ClampShort(static_cast<int64_t>(std::floor(c.offsets[0].y * scale_ + 0.5)));
      const bool useMyMetrics = k == 0 && referenced != nullptr && referenced->advances[0].x == glyph->advances[0].x &&
                                c.scales[0].x == 1.0 && c.scales[0].y == 1.0;
      t->AddComponent(static_cast<uint16_t>(std::max(index, 0)), dx, dy, true, false, useMyMetrics,
                      ToF2Dot14(c.scales[0].x), ToF2Dot14(c.scales[0].y), 0, 0);
    }
  } else {
    t->kind = glyph->nodeCount > 1 ? kGlyphSimple : kGlyphEmpty;
  }
  const fontlib::TT_GLYPH_RECORD* stored = glyph->ttGlyph;
  if (stored != nullptr && stored->advanceWidth == advance) {
    if (!composite) {
      t->kind = stored->pointCount > 0 ? kGlyphSimple : kGlyphEmpty;
      std::vector<TTPoint> points(static_cast<size_t>(std::max<int16_t>(stored->pointCount, 0)));
      for (size_t p = 0; p < points.size(); ++p) {
        points[p].flags = stored->points[p].flags;
        points[p].x = stored->points[p].x;
        points[p].y = stored->points[p].y;
      }
      t->SetPoints(points.data(), static_cast<int32_t>(points.size()));
      t->SetEndPoints(stored->endPoints, std::max<int16_t>(stored->endPointCount, 0));
    }
    t->SetInstructions(stored->instructions, std::max<int16_t>(stored->instructionCount, 0));
    t->advanceWidth = stored->advanceWidth;
    t->lsb = stored->leftSideBearing;
    t->advanceHeight = stored->advanceHeight;
    t->tsb = stored->topSideBearing;
    t->xMin = stored->box.min.x, t->yMin = stored->box.min.y;
    t->xMax = stored->box.max.x, t->yMax = stored->box.max.y;
    t->linearThreshold = stored->setting >= 2 ? stored->setting
                                              : (!deviceSizes_.empty() ? deviceSizes_.back() : 1);
    return t;
  }
  // A remembered conversion's outline is scaled already, and its walk is remembered.
  if (kept == nullptr && scale_ != 1.0 && glyph->nodeCount > 0)
    glyph->ScalePoints(0, scale_, scale_, 0, glyph->nodeCount - 1);
  if (!composite && glyph->nodeCount > 1) {
    if (kept != nullptr) {
      RestoreConvertedPoints(*kept, *t);
    } else {
      TT_EXPORT_ITERATOR walker(t);
      glyph->Iterate(&walker, 0, 0, (flags_ & kTTWMarkedContours) ? 1 : 0);
    }
    if (t->points.empty()) t->kind = kGlyphEmpty;
  }
  t->advanceWidth = static_cast<uint16_t>(std::clamp(advance, 0, 65535));
  t->ComputeBoundingBox();
  const int32_t origin = glyph->advances[0].y;
  if (origin != 0) {
    const int32_t bottom = glyph->bottoms != nullptr ? glyph->bottoms[0] : 0;
    t->tsb = ClampShort(origin - t->yMax);
    t->advanceHeight = static_cast<uint16_t>(std::clamp(origin - bottom, 0, 65535));
  } else {
    t->tsb = 0;
    t->advanceHeight = 0;
  }
  return t;
}

void TTF_WRITER::FinishGlyphs(Work& w) {
  fontlib::FONT& font = *w.font;
  const int32_t total = w.ttf->GetGlyphCount();
  for (int32_t i = 0; i < total; ++i) {
    TTGLYPH* t = w.ttf->GetGlyph(i);
    if (t == nullptr) continue;
    t->ComputeBoundingBox();
    t->lsb = t->xMin;
  }
  // A composite as wide as its first component takes that component's device widths.
  auto* hdmx = CastTo<hdmxTABLE>(w.ttf->GetTableObject(kIdHdmx));
  if ((flags_ & kTTWComponentWidths) && hdmx != nullptr) {
    for (int32_t i = 0; i < glyphCount_; ++i) {
      const TTGLYPH* t = w.ttf->GetGlyph(i);
      const fontlib::GLYPH* g = font.GetGlyph(glyphOrder_[i]);
      if (t == nullptr || g == nullptr || t->kind != kGlyphComposite || t->components.empty()) continue;
      const int32_t first = t->components[0].glyphIndex;
      const fontlib::GLYPH* part = first < glyphCount_ ? font.GetGlyph(glyphOrder_[first]) : nullptr;
      if (part == nullptr || part->advances[0].x != g->advances[0].x) continue;
      for (HdmxRecord& r : hdmx->records) {
        if (static_cast<size_t>(std::max(i, first)) < r.widths.size()) r.widths[i] = r.widths[first];
      }
    }
  }
  if ((flags_ & kTTWBitmaps) && !w.spacer) {
    std::string reason;
    if (!AddEmbeddedBitmapTables(*w.ttf, font, glyphOrder_, &reason)) {
      ReportError(3, "The embedded bitmaps could not be written: " + reason + ".");
      status_ = kWriterStopped;
    }
  }
}

void TTF_WRITER::FontWideTables(Work& w) {
  // The maxima from the converted glyphs.
  w.ttf->GetMaxp()->UpdateFromGlyphs();
  w.ttf->GetHhea()->UpdateFromGlyphs();
  FillNames(w);
  if (!w.spacer && (flags_ & kTTWKernTable)) BuildKernTable(w.font, w.ttf.get());
  FillPostHeadOs2(w);
  FillHhea(w);
  FillGasp(w);
  KeepOrDropDeviceWidths(w);
  FillCharacterMaps(w);
  FillOs2Ranges(w);
  FillCaretAndVertical(w);
  FillVdmx(w);
  BuildLayoutTables(w);
  CopyStoredTables(w);
}

void TTF_WRITER::WriteFont(Work& w) {
  // FinishGlyphs measured every glyph, and no table since has moved a point.
  if (glyfTABLE* glyf = w.ttf->GetGlyf()) glyf->MarkBoxesCurrent();
  w.ttf->GetHead()->UpdateFromGlyphs();
  int32_t saved = 0;
  try {
    saved = w.ttf->SaveTo(output_);
  } catch (const NameTableTooLarge&) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<%s> 'name' table size exceeds the limit. \nPlease reduce the size of some strings "
                  "(license, notice, etc.) and try again.",
                  w.fullName.c_str());
    ReportMessage(nullptr, 3, text);
    status_ = kWriterStopped;
    return;
  }
  if (saved == 0 || output_->State() < 0) {
    // A failed write is reported as what it is.
    std::string culprit;
    for (int32_t c = 0; c < w.ttf->GetChildCount(); ++c) {
      const auto* table = dynamic_cast<const TTF_TABLE*>(w.ttf->GetChild(c));
      if (table != nullptr && table->GetError() != kTTNoError)
        culprit = " (table '" + TagText(table->GetTag()) + "', error " + std::to_string(table->GetError()) + ")";
    }
    if (culprit.empty()) culprit = " (error " + std::to_string(w.ttf->GetError()) + ", saved " + std::to_string(saved) + ", state " + std::to_string(output_->State()) + ")";
    ReportMessage(nullptr, 3, ("The TrueType font could not be written" + culprit + ".").c_str());
    status_ = kWriterStopped;
    return;
  }
  if (ownsOutput_) {
    auto* ram = static_cast<TTF_FILE_RAM*>(output_);
    int error = 0;
    const std::span<const uint8_t> bytes(ram->GetBuffer(), static_cast<size_t>(ram->GetLength()));
    if (!bytes::ReplaceFile(outputPath_, bytes, &error)) {
      ReportMessage(nullptr, 3, ("The TrueType font could not be saved: " + std::string(std::strerror(error))).c_str());
      status_ = kWriterStopped;
    }
  }
}

int32_t WriteTrueTypeFont(fontlib::FONT* font, const char* path, uint32_t flags, WriterProgress progress) {
  TTF_WRITER writer(path);
  const int32_t status = writer.Generate(font, progress, flags);
  return status;
}

}  // namespace truetype
