// Fonts made from fonts: the one-master instance of a Multiple Master font, a whole copy,
// and the copying or merging of classes between fonts (building the members a font lacks
// from recipes on request).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

constexpr size_t kLongestFamily = 254;
constexpr uint16_t kMissingMemberLabel = 245;
constexpr uint32_t kReplaceClasses = 0x1000;
constexpr int kBuildMissing = 1;
constexpr int kKeepPresent = 6;

void SetText(char** field, const std::string& text) {
  std::free(*field);
  *field = strdup(text.c_str());
}

void CopyText(char** field, const char* source) {
  std::free(*field);
  *field = source != nullptr ? strdup(source) : nullptr;
}

void CopyBlock(uint8_t** field, int32_t* size, const uint8_t* source, int32_t sourceSize) {
  FreeBlock(field);
  *size = 0;
  if (source != nullptr && sourceSize > 0) {
    *field = DupBlock(source, sourceSize);
    *size = sourceSize;
  }
}

std::string PostScriptName(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (static_cast<signed char>(c) < 33 || std::strchr("[]{}/\\'\"&*%", c) != nullptr) continue;
    out.push_back(c);
  }
  return out;
}

// The one-master instance of a glyph at the weights. A glyph showing its mask is blended
// with its own outline in place, then shown as before.
GLYPH* InstanceGlyph(GLYPH* source, const MM_WEIGHTS& weights) {
  const bool masked = source->maskFlag != 0;
  if (masked) source->SwapMask(0);
  auto* instance = new GLYPH(source, -1, &weights);
  if (masked) source->SwapMask(0);
  return instance;
}

// Zones follow the blended values when they matched the source's PostScript values.
void FollowBlendedZonesAndStems(const FONT& source, FONT* d) {
  const MASTER_INFO& s0 = source.masters.records[0];
  const MASTER_INFO& b = d->masters.records[0];
  const FONT_INFO& si = source.info;
  ITEMARRAY<TT_ZONE>& top = d->ttInfo.topZones;
  if (si.blueValuesCount == 2 * top.count + 2) {
    bool match = true;
    for (int32_t i = 1; i < si.blueValuesCount / 2 && match; ++i) {
      const TT_ZONE& z = source.ttInfo.topZones.data[i - 1];
      match = z.position == s0.blueValues[2 * i] && z.position + z.width == s0.blueValues[2 * i + 1];
    }
    for (int32_t i = 1; match && i < si.blueValuesCount / 2; ++i) {
      top.data[i - 1].position = static_cast<int16_t>(b.blueValues[2 * i]);
      top.data[i - 1].width = static_cast<int16_t>(b.blueValues[2 * i + 1] - b.blueValues[2 * i]);
    }
  }
  ITEMARRAY<TT_ZONE>& bottom = d->ttInfo.bottomZones;
  if (2 * bottom.count == si.otherBluesCount + 2 && bottom.count > 0 && si.blueValuesCount >= 2) {
    auto matches = [](const TT_ZONE& z, int32_t lo, int32_t hi) { return z.position == lo && z.position + z.width == hi; };
    bool match = matches(source.ttInfo.bottomZones.data[0], s0.blueValues[0], s0.blueValues[1]);
    for (int32_t j = 0; j + 1 < bottom.count && match; ++j) {
      match = matches(source.ttInfo.bottomZones.data[j + 1], s0.otherBlues[2 * j], s0.otherBlues[2 * j + 1]);
    }
    if (match) {
      bottom.data[0].position = static_cast<int16_t>(b.blueValues[0]);
      bottom.data[0].width = static_cast<int16_t>(b.blueValues[1] - b.blueValues[0]);
      for (int32_t j = 0; j + 1 < bottom.count; ++j) {
        bottom.data[j + 1].position = static_cast<int16_t>(b.otherBlues[2 * j]);
        bottom.data[j + 1].width = static_cast<int16_t>(b.otherBlues[2 * j + 1] - b.otherBlues[2 * j]);
      }
    }
  }
  struct Direction {
    ITEMARRAY<TT_STEM>* stems;
    int32_t count;
    const int32_t* sourceValues;
    const int32_t* blended;
    const char* format;
  } const directions[] = {{&d->ttInfo.hStems, si.stemSnapHCount, s0.stemSnapH, b.stemSnapH, "Y: %d"},
                          {&d->ttInfo.vStems, si.stemSnapVCount, s0.stemSnapV, b.stemSnapV, "X: %d"}};
  for (const Direction& dir : directions) {
    if (dir.count != dir.stems->count || dir.count > 12) continue;
    bool match = true;
    for (int32_t i = 0; i < dir.count && match; ++i) match = dir.stems->data[i].width == dir.sourceValues[i];
    if (!match) continue;
    for (int32_t i = 0; i < dir.count; ++i) {
      TT_STEM& stem = dir.stems->data[i];
      char oldName[64];
      char generated[64];
      std::memcpy(oldName, stem.name, sizeof oldName);
      std::snprintf(generated, sizeof generated, dir.format, static_cast<int>(stem.width));
      stem.Clear();
      stem.SetWidth(static_cast<uint16_t>(dir.blended[i]), d->info.unitsPerEm);
      if (std::strcmp(oldName, generated) == 0) {
        std::snprintf(stem.name, sizeof stem.name, dir.format, dir.blended[i]);
      } else {
        std::memcpy(stem.name, oldName, sizeof stem.name);
      }
    }
  }
}

void CopyEncoding(ENCODING** field, const ENCODING* source) {
  if (source == nullptr) {
    delete *field;
    *field = nullptr;
    return;
  }
  if (*field == nullptr) *field = new ENCODING();
  (*field)->Assign(source);
}

}  // namespace

FONT* FONT::MakeInstance(FONT* destination, const MM_WEIGHTS& weights, int copyAll, const char* name) const {
  FONT* d = destination != nullptr ? destination : new FONT(0);
  d->info.Assign(info);
  if (name != nullptr) {
    SetText(&d->info.styleName, name);
    std::string base = info.familyName != nullptr ? std::string(info.familyName).substr(0, kLongestFamily) : "Untitled";
    if (base.size() > 2 && base.ends_with("MM")) {
      base.resize(base.size() - 2);
      if (base.size() + 2 > 3 && !base.empty() && base.back() == ' ') base.pop_back();
    }
    std::string full = name[0] != 0 ? base + " " + name : base;
    std::string postscript = PostScriptName(name[0] != 0 ? base + "-" + name : base);
    SetText(&d->info.familyName, base);
    SetText(&d->info.msMenuName, base);
    SetText(&d->info.fullName, full);
    SetText(&d->info.appleName, full);
    SetText(&d->info.fontName, postscript);
    SetText(&d->info.weightWord, "Normal");
    d->info.weightClass = 400;
    MM_COORDS coords;
    design->InstanceCoordinates(weights, &coords);
    int32_t weightAxis = design->FindAxis("weight");
    if (weightAxis >= 0) {
      d->info.weightClass = WeightClassOfCoordinate(coords.values[weightAxis]);
      SetText(&d->info.weightWord, WeightWordOfClass(d->info.weightClass));
    }
    int32_t widthAxis = design->FindAxis("width");
    SetText(&d->info.widthWord, widthAxis >= 0 ? WidthWordOfCoordinate(coords.values[widthAxis]) : "Normal");
  }
  d->info.weights.SetSingleMaster(0);
  CopyText(&d->extraText1, extraText1);
  CopyText(&d->extraText2, extraText2);
  if (layout != nullptr) {
    if (d->layout == nullptr) d->layout = new OT_DATA();
    d->layout->Assign(layout);
  }
  CopyBlock(&d->extraData, &d->extraDataSize, extraData, extraDataSize);
  delete d->generationOptions;
  d->generationOptions = generationOptions != nullptr ? new GenerationOptions(*generationOptions) : nullptr;
  d->state = state;
  d->glyphMarks.CopyFrom(&glyphMarks);
  CopyEncoding(&d->encoding, encoding);
  CopyEncoding(&d->customEncoding, customEncoding);
  d->encodingKind = encodingKind;
  masters.Blend(&d->masters.records[0], weights);
  d->ttInfo.AssignParts(ttInfo, 0xFFFFFFFF);
  if (designMap != nullptr) {
    delete d->designMap;
    d->designMap = new HINTS2(1);
    d->designMap->MakeInstance(*designMap, -1, &weights);
  }
  if (design->Masters() > 1 && weights.x[0] != 1.0) FollowBlendedZonesAndStems(*this, d);
  if (copyAll) {
    d->type = type;
    if (unicodeMap != nullptr) {
      if (d->unicodeMap == nullptr) d->unicodeMap = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * 0x10000));
      if (d->unicodeMap == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
      std::memcpy(d->unicodeMap, unicodeMap, sizeof(uint16_t) * 0x10000);
    }
    d->highUnicodes.CopyFrom(&highUnicodes);
    d->slots->CopyFrom(slots);
    d->codeMapValid = codeMapValid;
    d->lastSlot = lastSlot;
    d->CopyClasses(this, kReplaceClasses, nullptr, nullptr);
    for (int32_t i = 0; i < storedTables.count; ++i) {
      auto* copy = new STORED_TABLE(*storedTables.data[i]);
      d->storedTables.Append(&copy, 1);
    }
    for (int32_t i = 0; i < d->glyphs->count; ++i) {
      d->NotifyGlyphRemoved(i);
      delete d->glyphs->data[i];
    }
    d->glyphs->Clear();
    for (int32_t i = 0; i < glyphs->count; ++i) {
      GLYPH* g = glyphs->data[i] != nullptr ? InstanceGlyph(glyphs->data[i], weights) : nullptr;
      d->glyphs->Append(&g, 1);
    }
    d->DropNameIndex();
  }
  return d;
}

void FONT::CopyFrom(const FONT* source, int copyGlyphs) {
  if (source == nullptr || source == this) return;
  delete fontGlyph;
  fontGlyph = nullptr;
  if (source->fontGlyph != nullptr) {
    fontGlyph = new GLYPH(source->fontGlyph->masters);
    fontGlyph->Assign(source->fontGlyph);
  }
  CopyText(&defaultGlyphName, source->defaultGlyphName);
  design->Assign(*source->design);
  CopyEncoding(&encoding, source->encoding);
  CopyEncoding(&customEncoding, source->customEncoding);
  info.Assign(source->info);
  ttInfo.AssignParts(source->ttInfo, 0xFFFFFFFF);
  glyphMarks.CopyFrom(&source->glyphMarks);
  storedWeights = info.weights;
  masters = source->masters;
  spare = -1;
  CopyText(&extraText1, source->extraText1);
  CopyText(&extraText2, source->extraText2);
  for (int32_t i = 0; i < storedTables.count; ++i) storedTables.DeleteEntry(i);
  storedTables.Clear();
  for (int32_t i = 0; i < source->storedTables.count; ++i) {
    auto* copy = new STORED_TABLE(*source->storedTables.data[i]);
    storedTables.Append(&copy, 1);
  }
  delete generationOptions;
  generationOptions = source->generationOptions != nullptr ? new GenerationOptions(*source->generationOptions) : nullptr;
  CopyClasses(source, kReplaceClasses, nullptr, nullptr);
  CopyBlock(&extraData, &extraDataSize, source->extraData, source->extraDataSize);
  state = source->state;
  if (source->designMap == nullptr) {
    delete designMap;
    designMap = nullptr;
  } else {
    if (designMap == nullptr) designMap = new HINTS2(source->designMap->masters);
    designMap->Assign(source->designMap);
  }
  encodingKind = source->encodingKind;
  instances.CopyFrom(&source->instances);
  axisRecords.CopyFrom(&source->axisRecords);
  SetModified(0);
  if (copyGlyphs) {
    type = source->type;
    if (source->unicodeMap == nullptr) {
      std::free(unicodeMap);
      unicodeMap = nullptr;
    } else {
      if (unicodeMap == nullptr) unicodeMap = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * 0x10000));
      if (unicodeMap == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
      std::memcpy(unicodeMap, source->unicodeMap, sizeof(uint16_t) * 0x10000);
    }
    highUnicodes.CopyFrom(&source->highUnicodes);
    slots->CopyFrom(source->slots);
    codeMapValid = source->codeMapValid;
    lastSlot = source->lastSlot;
    for (int32_t i = 0; i < glyphs->count; ++i) {
      NotifyGlyphRemoved(i);
      delete glyphs->data[i];
      glyphs->data[i] = nullptr;
    }
    glyphs->Clear();
    for (int32_t i = 0; i < source->glyphs->count; ++i) {
      GLYPH* g = nullptr;
      if (source->glyphs->data[i] != nullptr) {
        g = new GLYPH(design->Masters());
        g->Assign(source->glyphs->data[i]);
      }
      glyphs->Append(&g, 1);
    }
    glyphs->Compact(false);
    DropNameIndex();
  }
  SetModified(1);
}

void FONT::CopyClasses(const FONT* source, uint32_t options, MissingGlyphsCallback callback, void* context) {
  if (source == nullptr || source == this) return;
  if (options & kReplaceClasses) {
    FreeBlock(&kerningClassBlob);
    FreeBlock(&metricsClassBlob);
    kerningClassBlobSize = metricsClassBlobSize = 0;
    for (int32_t i = 0; i < classes.count; ++i) std::free(classes.data[i]);
    classes.Clear();
    for (int32_t i = 0; i < source->classes.count; ++i) {
      std::string text = source->classes.data[i] != nullptr ? source->classes.data[i] : "";
      while (!text.empty() && static_cast<unsigned char>(text.back()) < 32) text.pop_back();
      char* copy = strdup(text.c_str());
      classes.Append(&copy, 1);
    }
    CopyBlock(&kerningClassBlob, &kerningClassBlobSize, source->kerningClassBlob, source->kerningClassBlobSize);
    CopyBlock(&metricsClassBlob, &metricsClassBlobSize, source->metricsClassBlob, source->metricsClassBlobSize);
    return;
  }
  auto selected = [options](const char* text) {
    if (text == nullptr) return false;
    if (text[0] == '_') return (options & 0x02) != 0;
    if (text[0] == '.') return (options & 0x04) != 0;
    return (options & 0x01) != 0;
  };
  ITEMARRAY<KERN_CLASS_INFO> kerning, sourceKerning;
  ITEMARRAY<METRICS_CLASS_INFO> metrics, sourceMetrics;
  LoadKerningClassFlags(&kerning);
  LoadMetricsClassFlags(&metrics);
  source->LoadKerningClassFlags(&sourceKerning);
  source->LoadMetricsClassFlags(&sourceMetrics);
  for (int32_t c = classes.count - 1; c >= 0; --c) {
    if (!selected(classes.data[c])) continue;
    std::free(classes.data[c]);
    classes.Remove(c, 1, false);
    kerning.Remove(c, 1, false);
    metrics.Remove(c, 1, false);
  }
  int32_t kept = classes.count;
  struct Merged {
    int32_t at;
    std::string present;
  };
  std::vector<Merged> merged;
  std::vector<std::string> missing;
  FONT* sourceFont = const_cast<FONT*>(source);
  for (int32_t c = 0; c < source->classes.count; ++c) {
    const char* text = source->classes.data[c];
    if (!selected(text) || std::strchr(text, ':') == nullptr) continue;
    ITEMARRAY<int32_t> members;
    int32_t key = sourceFont->GetClassMembers(&members, text);
    char name[512];
    ClassName(name, sizeof name, text);
    std::string full = std::string(name) + ": ";
    std::string present = full;
    bool anyPresent = false, markPending = false;
    for (int32_t i = 0; i < members.count; ++i) {
      const char* member = source->GetGlyph(members.data[i])->GetName();
      bool isKey = i == key;
      full += std::string(member) + (isKey ? "'" : "") + " ";
      int32_t found = -1;
      if (FindGlyph(member, &found, 0)) {
        present += std::string(member) + (isKey || markPending ? "'" : "") + " ";
        markPending = false;
        anyPresent = true;
      } else {
        if (isKey) markPending = true;
        if (std::find(missing.begin(), missing.end(), member) == missing.end()) missing.push_back(member);
      }
    }
    while (!full.empty() && full.back() == ' ') full.pop_back();
    while (!present.empty() && present.back() == ' ') present.pop_back();
    int32_t at = FindClass(name);
    char* copy = strdup(full.c_str());
    if (at >= 0) {
      std::free(classes.data[at]);
      classes.data[at] = copy;
    } else {
      at = classes.count;
      classes.Append(&copy, 1);
      kerning.Append(kerning.At(-1), 1);
      metrics.Append(metrics.At(-1), 1);
    }
    *kerning.At(at) = sourceKerning.data[c];
    *metrics.At(at) = sourceMetrics.data[c];
    merged.push_back({at, anyPresent ? present : std::string()});
  }
  if (!missing.empty() && callback != nullptr) {
    int answer = callback(missing, context);
    if (answer == kBuildMissing) {
      for (int32_t g = 0; g < glyphs->count; ++g) {
        if (glyphs->data[g] != nullptr && glyphs->data[g]->label == kMissingMemberLabel) glyphs->data[g]->label = 0;
      }
      BuildGlyphsFromNames(missing, kMissingMemberLabel);
    } else if (answer == kKeepPresent) {
      std::vector<KERN_CLASS_INFO> mergedKerning;
      std::vector<METRICS_CLASS_INFO> mergedMetrics;
      for (const Merged& m : merged) {
        mergedKerning.push_back(kerning.data[m.at]);
        mergedMetrics.push_back(metrics.data[m.at]);
      }
      for (int32_t c = kept; c < classes.count; ++c) std::free(classes.data[c]);
      classes.count = kept;
      kerning.count = kept;
      metrics.count = kept;
      for (size_t i = 0; i < merged.size(); ++i) {
        if (merged[i].present.empty()) continue;
        char* copy = strdup(merged[i].present.c_str());
        classes.Append(&copy, 1);
        kerning.Append(&mergedKerning[i], 1);
        metrics.Append(&mergedMetrics[i], 1);
      }
    }
  }
  StoreKerningClassFlags(kerning);
  StoreMetricsClassFlags(metrics);
  RebuildClassKeys();
}

}  // namespace fontlib
