// The generator's hinting and device metrics: control programs with the maxp limits, the
// device sizes, each glyph's device widths, linear threshold and program, gasp, the keeping or
// dropping of hdmx and LTSH, and VDMX.
#include <algorithm>
#include <cmath>

#include "fontlib/font/font.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "truetype/cmap_table.h"
#include "truetype/device_tables.h"
#include "truetype/header_tables.h"
#include "truetype/instruction_tables.h"
#include "truetype/os2_table.h"
#include "truetype/tt_glyph.h"
#include "truetype/tt_program_builder.h"
#include "truetype/tt_program_service.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

ProgramBuilderService& Service() {
  static ProgramBuilderService service = BuiltInProgramBuilder();
  return service;
}

constexpr uint32_t kHeadFlagsWidthsAltered = 0x10;
constexpr uint32_t kFontWantsVdmx = 0x20000;
constexpr int32_t kFirstVdmxSize = 8, kLastVdmxSize = 255;

template <typename T>
T* GetOrCreate(TTF& ttf, int32_t id) {
  if (auto* table = CastTo<T>(ttf.GetTableObject(id))) return table;
  ttf.RemoveTable(id);
  auto* table = new (std::nothrow) T(&ttf);
  if (table == nullptr) return nullptr;
  table->Reset();
  ttf.SetTable(id, table);
  return table;
}

// Linear device width of an advance (output units) at p pixels per em.
uint8_t LinearWidth(int32_t advance, int32_t p, int32_t unitsPerEm) {
  const int64_t v = (unitsPerEm / 2 + int64_t{p} * advance * 64) / unitsPerEm;
  return static_cast<uint8_t>(std::clamp<int64_t>((v + 32) / 64, 0, 255));
}

std::vector<int32_t> ScaledPairs(const fontlib::ITEMARRAY<fontlib::TT_ZONE>& zones, double scale) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < zones.count; ++i) {
    out.push_back(RoundNearest(zones.data[i].position * scale));
    out.push_back(RoundNearest(zones.data[i].width * scale));
  }
  return out;
}

std::vector<int32_t> ScaledStems(const fontlib::ITEMARRAY<fontlib::TT_STEM>& stems, double scale) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < stems.count; ++i) out.push_back(RoundNearest(stems.data[i].width * scale));
  return out;
}

// The pixel position of a zone position at size s: rounded to 1/64, then to whole pixels.
int32_t ZonePixels(int32_t z, int32_t s, int32_t unitsPerEm) {
  const int64_t v = (unitsPerEm / 2 + int64_t{std::abs(z)} * 64 * s) / unitsPerEm;
  const int32_t pixels = static_cast<int32_t>((v + 32) / 64);
  return z < 0 ? -pixels : pixels;
}

}  // namespace

void SetProgramBuilderService(ProgramBuilderService service) { Service() = std::move(service); }
const ProgramBuilderService& GetProgramBuilderService() { return Service(); }

void TTF_WRITER::BuildControlPrograms(Work& w) {
  fontlib::FONT& font = *w.font;
  fontlib::TT_INFO& tt = font.ttInfo;
  TTF& ttf = *w.ttf;
  std::vector<uint8_t> prep, fpgm;
  std::vector<int16_t> cvt;
  auto storedCvt = [&]() {
    std::vector<int16_t> values(tt.cvt.size() / 2);  // an odd last byte is dropped
    for (size_t k = 0; k < values.size(); ++k) values[k] = static_cast<int16_t>(tt.cvt[2 * k] << 8 | tt.cvt[2 * k + 1]);
    return values;
  };
  maxpTABLE* maxp = ttf.GetMaxp();
  if (w.hinting && (w.visualHints || w.autohint)) {
    const ProgramBuilderService& service = Service();
    if (!service.buildControlProgram) throw MissingService("TrueType program builder (control program)");
    if (w.autohint && tt.topZones.count == 0 && tt.bottomZones.count == 0 &&
        (font.info.blueValuesCount > 0 || font.info.otherBluesCount > 0))
      font.BuildAlignmentZones();
    // Stems for the control program: the library's autohinter gives a font without any its
    // standard stems first.
    if (tt.hStems.count == 0 && tt.vStems.count == 0) font.Autohint(0, 6, 6, 1, nullptr);
    w.zones.assign(60, 0);
    w.zones.resize(static_cast<size_t>(2 * font.GetAutohintZones(w.zones.data(), 30, 0)));
    ControlProgramJob job;
    job.font = &font;
    job.unitsPerEm = w.unitsPerEm;
    job.bottomZones = ScaledPairs(tt.bottomZones, scale_);
    job.topZones = ScaledPairs(tt.topZones, scale_);
    job.horizontalStems = ScaledStems(tt.hStems, scale_);
    job.verticalStems = ScaledStems(tt.vStems, scale_);
    job.useOwnPrograms = w.keepPrograms && (!tt.prep.empty() || !tt.fpgm.empty() || !tt.cvt.empty());
    if (job.useOwnPrograms) {
      job.prep = tt.prep, job.fpgm = tt.fpgm, job.cvt = tt.cvt;
      job.ownMaxFunctionDefs = tt.maxpLimits[3];
    }
    job.settings[0] = tt.builderSetting1;
    job.settings[1] = tt.builderSetting2 != 0 ? w.unitsPerEm / tt.builderSetting2 : 0;
    job.settings[2] = tt.builderSetting3;
    job.settings[3] = tt.builderSetting4;
    job.lowestRecommendedSize = tt.lowestRecPPEM;
    ControlProgramResult result;
    service.buildControlProgram(job, &result);
    prep = std::move(result.prep), fpgm = std::move(result.fpgm), cvt = std::move(result.cvt);
    auto raised = [&](uint16_t built, int32_t own) {
      return w.keepPrograms ? std::max<int32_t>(built, std::clamp(own, 0, 65535)) : built;
    };
    maxp->maxZones = static_cast<uint16_t>(raised(result.maxZones, tt.maxpLimits[0]));
    maxp->maxStorage = static_cast<uint16_t>(raised(result.maxStorage, tt.maxpLimits[2]));
    maxp->maxStackElements = static_cast<uint16_t>(raised(result.maxStackElements, tt.maxpLimits[5]));
    maxp->maxFunctionDefs = result.maxFunctionDefs;
    maxp->maxTwilightPoints = w.keepPrograms ? static_cast<uint16_t>(tt.maxpLimits[1]) : 0;
    maxp->maxInstructionDefs = w.keepPrograms ? static_cast<uint16_t>(tt.maxpLimits[4]) : 0;
  } else if (w.keepPrograms) {
    prep = tt.prep, fpgm = tt.fpgm, cvt = storedCvt();
    maxp->maxZones = static_cast<uint16_t>(tt.maxpLimits[0]);
    maxp->maxTwilightPoints = static_cast<uint16_t>(tt.maxpLimits[1]);
    maxp->maxStorage = static_cast<uint16_t>(tt.maxpLimits[2]);
    maxp->maxFunctionDefs = static_cast<uint16_t>(tt.maxpLimits[3]);
    maxp->maxInstructionDefs = static_cast<uint16_t>(tt.maxpLimits[4]);
    maxp->maxStackElements = static_cast<uint16_t>(tt.maxpLimits[5]);
  }
  if (!cvt.empty()) {
    if (auto* table = GetOrCreate<cvtTABLE>(ttf, kIdCvt)) table->SetValues(cvt.data(), static_cast<int32_t>(cvt.size()));
  }
  if (!prep.empty()) {
    if (auto* table = GetOrCreate<prepTABLE>(ttf, kIdPrep)) table->SetProgram(prep.data(), static_cast<int32_t>(prep.size()));
  }
  if (!fpgm.empty()) {
    if (auto* table = GetOrCreate<fpgmTABLE>(ttf, kIdFpgm)) table->SetProgram(fpgm.data(), static_cast<int32_t>(fpgm.size()));
  }
}

void TTF_WRITER::SetUpDeviceSizes(Work& w) {
  const fontlib::TT_INFO& tt = w.font->ttInfo;
  deviceSizes_ = tt.hdmxSizes;
  if (!w.keepPrograms || (deviceSizes_.empty() && !tt.hdmxSizesCopy.empty())) deviceSizes_ = tt.hdmxSizesCopy;
  if (flags_ & kTTWNoDeviceMetrics) deviceSizes_.clear();
  auto* hdmx = GetOrCreate<hdmxTABLE>(*w.ttf, kIdHdmx);
  GetOrCreate<ltshTABLE>(*w.ttf, kIdLTSH);
  if (hdmx == nullptr || deviceSizes_.empty()) return;
  const int32_t n = glyphCount_ + w.fillerCount + (w.spacer ? 1 : 0);
  hdmx->sizeDeviceRecord = static_cast<uint32_t>((n + 5) / 4 * 4);
  hdmx->records.assign(deviceSizes_.size(), HdmxRecord{});
  for (size_t k = 0; k < deviceSizes_.size(); ++k) {
    hdmx->records[k].pixelSize = deviceSizes_[k];
    hdmx->records[k].widths.assign(static_cast<size_t>(n), 0);
  }
}

void TTF_WRITER::HintGlyph(Work& w, int32_t i, fontlib::GLYPH& g, TTGLYPH& t, bool) {
  fontlib::FONT& font = *w.font;
  const fontlib::GLYPH* src = font.GetGlyph(glyphOrder_[i]);
  bool marked = false;
  if (w.hinting && w.autohint && (!w.visualHints || src == nullptr || src->ttInstructionCount == 0) &&
      t.kind == kGlyphSimple && t.instructions.empty() && g.nodeCount > 1)
    marked = true;
  // Stored widths that do not match the font's size list are dropped.
  fontlib::TT_GLYPH_RECORD* stored = g.ttGlyph;
  if (stored != nullptr && stored->instructionCount > 0 &&
      stored->extraCount != static_cast<int32_t>(font.ttInfo.hdmxSizes.size()))
    stored->SetExtraBytes(nullptr, 0);
  auto* hdmx = CastTo<hdmxTABLE>(w.ttf->GetTableObject(kIdHdmx));
  const int32_t advance = RoundedAdvance(g);
  std::vector<uint8_t> linear(deviceSizes_.size());
  for (size_t k = deviceSizes_.size(); k-- > 0;) {
    linear[k] = LinearWidth(advance, deviceSizes_[k], w.unitsPerEm);
    uint8_t width = linear[k];
    if (w.keepPrograms && stored != nullptr && k < stored->extraCount) {
      width = stored->extraBytes[k];
    } else if (w.keepPrograms && stored != nullptr && stored->instructionCount > 0 && t.GetInstructionCount() > 0) {
      w.widthsUnknown = true;
    }
    if (hdmx != nullptr && k < hdmx->records.size()) hdmx->records[k].widths[static_cast<size_t>(i)] = width;
  }
  const bool wantsProgram = w.hinting && (marked || w.visualHints) &&
                            (t.kind == kGlyphSimple || t.kind == kGlyphComposite) && t.instructions.empty();
  if (!wantsProgram) return;
  const ProgramBuilderService& service = Service();
  if (!service.buildGlyphProgram) throw MissingService("TrueType program builder (glyph programs)");
  if (marked && !g.HasParts(fontlib::kPartHorizontalStems | fontlib::kPartVerticalStems |
                              fontlib::kPartHorizontalLinks | fontlib::kPartVerticalLinks)) {
    // The PostScript hints the TrueType autohinter starts from.
    g.BuildIndex();
    std::vector<fontlib::HINT_ZONE> zones;
    for (size_t k = 0; k + 1 < w.zones.size(); k += 2)
      zones.push_back({static_cast<int16_t>(w.zones[k]), static_cast<int16_t>(w.zones[k + 1])});
    // The autohinter's settings: the font's own whenever it carries its options record.
    const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
    const fontlib::AUTOHINT_PARAMS params = font.generationOptions != nullptr ? font.generationOptions->AutohintParams()
                                            : library != nullptr             ? library->AutohintParams()
                                                                             : fontlib::AUTOHINT_PARAMS{};
    fontlib::AutohintGlyph(&g, 0, zones.data(), static_cast<int32_t>(zones.size()), font.info.unitsPerEm, params, 1);
  }
  GlyphProgramJob job;
  job.font = &font;
  job.glyph = &g;
  job.autohint = marked;
  job.autohintMask = options_.option20;
  job.unitsPerEm = w.unitsPerEm;
  job.sizes = deviceSizes_;
  job.linearWidths = linear;
  GlyphProgramResult result;
  service.buildGlyphProgram(job, &result);
  t.linearThreshold = 1;
  for (size_t k = deviceSizes_.size(); k-- > 0;) {
    const uint8_t width = k < result.widths.size() ? result.widths[k] : linear[k];
    if (hdmx != nullptr && k < hdmx->records.size()) hdmx->records[k].widths[static_cast<size_t>(i)] = width;
    // The threshold is one more than the largest size whose hinted width differs, held
    // within a byte (a size of 255 gives 255, never 0).
    if (width != linear[k] && t.linearThreshold == 1)
      t.linearThreshold = static_cast<uint8_t>(std::min(deviceSizes_[k] + 1, 255));
  }
  t.SetInstructions(result.instructions.data(), static_cast<int32_t>(result.instructions.size()));
  w.hintState[static_cast<size_t>(i)] =
      !result.instructions.empty() && result.verticalCommands ? kHintStateProgramY : kHintStateProgram;
}

void TTF_WRITER::FillGasp(Work& w) {
  const std::vector<fontlib::GaspRange>& ranges = w.font->ttInfo.gasp;
  if (ranges.empty()) return;
  auto* gasp = GetOrCreate<gaspTABLE>(*w.ttf, kIdGasp);
  if (gasp == nullptr) return;
  gasp->ranges.clear();
  for (const fontlib::GaspRange& r : ranges) gasp->ranges.push_back({r.rangeMaxPPEM, r.behaviour});
}

void TTF_WRITER::KeepOrDropDeviceWidths(Work& w) {
  headTABLE* head = w.ttf->GetHead();
  auto* hdmx = CastTo<hdmxTABLE>(w.ttf->GetTableObject(kIdHdmx));
  if (hdmx != nullptr) {
    for (HdmxRecord& r : hdmx->records) r.maxWidth = r.widths.empty() ? 0 : *std::max_element(r.widths.begin(), r.widths.end());
  }
  if (!deviceSizes_.empty() && (head->flags & kHeadFlagsWidthsAltered)) {
    // Widths of glyphs hinted by their own instructions, which no one measured, would be
    // guesses: no hdmx is written then (the linear thresholds stay, claiming no linearity).
    if (w.widthsUnknown) w.ttf->RemoveTable(kIdHdmx);
    return;
  }
  if (!w.spacer && (flags_ & kTTWNoDeviceMetrics) && !w.font->ttInfo.hdmxSizesCopy.empty())
    head->flags |= kHeadFlagsWidthsAltered;
  w.ttf->RemoveTable(kIdHdmx);
  w.ttf->RemoveTable(kIdLTSH);
}

void TTF_WRITER::FillVdmx(Work& w) {
  fontlib::FONT& font = *w.font;
  const fontlib::TT_INFO& tt = font.ttInfo;
  if (!(tt.headFlags & kFontWantsVdmx) || (flags_ & kTTWNoDeviceMetrics)) return;
  auto* os2 = CastTo<OS2TABLE>(w.ttf->GetTableObject(kIdOS2));
  if (os2 == nullptr) return;
  const int32_t U = w.unitsPerEm;
  const int32_t ascent = os2->usWinAscent, descent = os2->usWinDescent;
  // Sample glyphs: the characters of codes 32…255.
  auto* cmap = CastTo<cmapTABLE>(w.ttf->GetTableObject(kIdCmap));
  TTcmapSubtable* map = nullptr;
  bool byCode = false;
  if (cmap != nullptr) {
    map = cmap->FindSubtable(3, w.symbol ? 0 : 1);
    if (map == nullptr) map = cmap->FindSubtable(0, 3);
    if (map == nullptr && (map = cmap->FindSubtable(1, 0)) != nullptr) byCode = true;
    if (map != nullptr && map->GetFormat() == 0) byCode = true;
  }
  std::vector<int32_t> samples;
  for (int32_t c = 32; c < 256; ++c) {
    int32_t u = w.symbol ? 0xF000 + c : (w.windowsCodeMap != nullptr ? w.windowsCodeMap[c] : c);
    if (!w.symbol && (c == 0x80 || c == 0x81 || c == 0x8D || c == 0x8E || c == 0x8F || c == 0x90 || c == 0x9D || c == 0x9E))
      u = c;
    if (u < 0 || u == 0xFFFF) continue;
    int32_t glyph = 0;
    if (map != nullptr) {
      glyph = static_cast<int32_t>(map->Lookup(static_cast<uint32_t>(byCode ? c : u)));
    } else {
      const int32_t g = font.FindGlyphByUnicode(u);
      glyph = g >= 0 && g < static_cast<int32_t>(inverseOrder_.size()) ? inverseOrder_[g] : -1;
    }
    if (glyph > 0) samples.push_back(glyph);
  }
  std::vector<VdmxEntry> entries;
  for (int32_t s = kFirstVdmxSize; s <= kLastVdmxSize; ++s) {
    VdmxEntry e;
    e.yPelHeight = static_cast<uint16_t>(s);
    e.yMax = static_cast<int16_t>((int64_t{ascent} * s + U - 1) / U);
    e.yMin = static_cast<int16_t>(-((int64_t{descent} * s + U - 1) / U));
    entries.push_back(e);
  }
  bool changed = w.spacer;
  const int32_t bottomZones = tt.bottomZones.count;
  for (int32_t k = 0; k < tt.triples.count; ++k) {
    const fontlib::TT_TRIPLE& d = tt.triples.data[k];
    const int32_t s = d.b;
    if (s < kFirstVdmxSize || s > kLastVdmxSize) continue;
    const bool bottom = d.a < bottomZones;
    const int32_t zone = bottom ? d.a : d.a - bottomZones;
    const auto& list = bottom ? tt.bottomZones : tt.topZones;
    if (zone < 0 || zone >= list.count) continue;
    const int32_t z = RoundNearest(list.data[zone].position * scale_);
    const int32_t p = ZonePixels(z, s, U);
    const double shifted = (d.value * 8.0 + p * 64.0) / 64.0;
    const int32_t q = static_cast<int32_t>(shifted < 0 ? -std::floor(-shifted + 0.5) : std::floor(shifted + 0.5));
    VdmxEntry& e = entries[static_cast<size_t>(s - kFirstVdmxSize)];
    if (bottom && z >= -descent && q < e.yMin) e.yMin = static_cast<int16_t>(q), changed = true;
    if (!bottom && z <= ascent && q > e.yMax) e.yMax = static_cast<int16_t>(q), changed = true;
  }
  const double metricsScale = tt.unitsPerEm > 0 ? static_cast<double>(U) / tt.unitsPerEm : 1.0;
  if (RoundNearest(tt.winAscent * metricsScale) != ascent || RoundNearest(tt.winDescent * metricsScale) != descent)
    changed = true;
  if (w.keepPrograms) {
    for (const fontlib::VdmxRecord& r : tt.vdmx) {
      if (r.yPelHeight < kFirstVdmxSize || r.yPelHeight > kLastVdmxSize) continue;
      VdmxEntry& e = entries[r.yPelHeight - kFirstVdmxSize];
      e.yMax = std::max(e.yMax, r.yMax);
      e.yMin = std::min(e.yMin, r.yMin);
    }
  }
  const ProgramBuilderService& service = Service();
  for (int32_t sample : samples) {
    TTGLYPH* T = w.ttf->GetGlyph(sample);
    if (T == nullptr) continue;
    struct Element {
      int32_t glyph, offset;
    };
    std::vector<Element> elements{{sample, 0}};
    const fontlib::GLYPH* fg = sample < glyphCount_ ? font.GetGlyph(glyphOrder_[sample]) : nullptr;
    if (fg != nullptr && fg->components != nullptr) {
      for (int32_t k = 0; k < fg->components->count; ++k) {
        const int32_t c = fg->components->data[k].glyph;
        if (c >= 0 && c < static_cast<int32_t>(inverseOrder_.size()) && inverseOrder_[c] >= 0)
          elements.push_back({inverseOrder_[c], fg->components->data[k].offsets[0].y});
      }
    }
    int32_t componentIndex = 0;
    for (const Element& e : elements) {
      const uint8_t state = e.glyph < glyphCount_ ? w.hintState[static_cast<size_t>(e.glyph)] : uint8_t{kHintStateNone};
      if (state == kHintStateNone || state == kHintStateProgram) {
        if (e.offset + T->yMax >= ascent || -descent >= e.offset + T->yMin) changed = true;
      } else if (state == kHintStateProgramY) {
        const fontlib::GLYPH* eg = font.GetGlyph(glyphOrder_[e.glyph]);
        const bool near = ascent - e.offset - T->yMax < U / 8 || e.offset + T->yMin + descent < U / 8;
        if (near && eg != nullptr && eg->ttInstructionCount > 0 && service.hintedExtremes) {
          for (int32_t s = kFirstVdmxSize; s <= kLastVdmxSize; ++s) {
            int32_t bottom = 0, top = 0;
            if (!service.hintedExtremes(font, *eg, static_cast<uint16_t>(U), s, &bottom, &top)) continue;
            const int32_t lift = static_cast<int32_t>(std::trunc(double(s) * e.offset * 64 / U));
            bottom += lift;
            top += componentIndex > 0 ? std::max(lift, 64) : lift;
            const int32_t yMin = (bottom - 32) / 64, yMax = (top + 32) / 64;  // to the pixel grid
            VdmxEntry& entry = entries[static_cast<size_t>(s - kFirstVdmxSize)];
            if (yMin < entry.yMin) entry.yMin = static_cast<int16_t>(yMin), changed = true;
            if (yMax > entry.yMax) entry.yMax = static_cast<int16_t>(yMax), changed = true;
          }
        }
      }
      ++componentIndex;
    }
  }
  if (!tt.vdmx.empty() && !changed) {
    entries.clear();
    for (const fontlib::VdmxRecord& r : tt.vdmx) entries.push_back({r.yPelHeight, r.yMax, r.yMin});
  }
  auto* vdmx = GetOrCreate<vdmxTABLE>(*w.ttf, kIdVDMX);
  if (vdmx == nullptr || entries.empty()) return;
  VdmxGroup group;
  group.entries = entries;
  uint16_t low = 0xFFFF, high = 0;
  for (const VdmxEntry& e : entries) low = std::min(low, e.yPelHeight), high = std::max(high, e.yPelHeight);
  group.startsz = static_cast<uint8_t>(low);
  group.endsz = static_cast<uint8_t>(std::min<uint16_t>(high, 255));
  VdmxRatio ratio;
  ratio.bCharSet = 1, ratio.xRatio = 1, ratio.yStartRatio = 1, ratio.yEndRatio = 1;
  ratio.groupIndex = 0;
  vdmx->version = 1;
  vdmx->ratios = {ratio};
  vdmx->groups = {group};
}

}  // namespace truetype
