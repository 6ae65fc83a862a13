#include "truetype/tt_program.h"

#include <cstdlib>

#include "fontlib/glyph/tt_commands.h"
#include "truetype/tt_interpreter.h"

namespace truetype {

int32_t DeltaSelector(int32_t shift) {
  if (shift >= -8 && shift <= -1) return shift + 8;
  if (shift >= 1 && shift <= 8) return shift + 7;
  return -1;
}

int32_t RoundStateOfKind(int32_t kind) {
  // Rounding kinds 0 … 4: to grid, down, up, half grid, double grid.
  static constexpr int32_t kStates[] = {kRoundGrid, kRoundDownToGrid, kRoundUpToGrid,
                                        kRoundHalfGrid, kRoundDoubleGrid};
  return kind >= 0 && kind < 5 ? kStates[kind] : -1;
}

// ---- control values ----

int32_t TTCvtBuilder::AddValue(int32_t value) {
  if (values.size() >= static_cast<size_t>(kMostCvtEntries)) return -1;
  values.push_back(static_cast<int16_t>(value));
  return static_cast<int32_t>(values.size()) - 1;
}

int32_t TTCvtBuilder::AddStem(std::vector<int32_t>* entries, int32_t stem, int32_t width) {
  const int32_t index = AddValue(width);
  if (stem >= 0) {
    if (entries->size() <= static_cast<size_t>(stem))
      entries->resize(static_cast<size_t>(stem) + 1, -1);
    (*entries)[static_cast<size_t>(stem)] = index;
  }
  if (firstStem < 0) firstStem = index;
  ++stemsAdded;
  return index;
}

int32_t TTCvtBuilder::AddHStem(int32_t stem, int32_t width) {
  return AddStem(&hStemEntries, stem, width);
}
int32_t TTCvtBuilder::AddVStem(int32_t stem, int32_t width) {
  return AddStem(&vStemEntries, stem, width);
}

int32_t TTCvtBuilder::AddZone(std::vector<std::pair<int32_t, int32_t>>* entries, int32_t zone,
                              int32_t position, int32_t width) {
  const int32_t p = AddValue(position);
  const int32_t w = AddValue(width);
  if (zone >= 0) {
    if (entries->size() <= static_cast<size_t>(zone))
      entries->resize(static_cast<size_t>(zone) + 1, {-1, -1});
    (*entries)[static_cast<size_t>(zone)] = {p, w};
  }
  if (firstZone < 0) firstZone = p;
  ++zonesAdded;
  return p;
}

int32_t TTCvtBuilder::AddBottomZone(int32_t zone, int32_t position, int32_t width) {
  return AddZone(&bottomZoneEntries, zone, position, width);
}
int32_t TTCvtBuilder::AddTopZone(int32_t zone, int32_t position, int32_t width) {
  return AddZone(&topZoneEntries, zone, position, width);
}

void TTCvtBuilder::SetZoneSnapEntry(int32_t value) {
  if (zoneSnapEntry < 0) {
    zoneSnapEntry = AddValue(value);
  } else {
    values[static_cast<size_t>(zoneSnapEntry)] = static_cast<int16_t>(value);
  }
}

int32_t TTCvtBuilder::Lookup(const std::vector<int32_t>& entries, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < entries.size() ? entries[static_cast<size_t>(i)] : -1;
}

int32_t TTCvtBuilder::TopZoneEntry(int32_t zone) const {
  return zone >= 0 && static_cast<size_t>(zone) < topZoneEntries.size()
             ? topZoneEntries[static_cast<size_t>(zone)].first
             : -1;
}
int32_t TTCvtBuilder::BottomZoneEntry(int32_t zone) const {
  return zone >= 0 && static_cast<size_t>(zone) < bottomZoneEntries.size()
             ? bottomZoneEntries[static_cast<size_t>(zone)].first
             : -1;
}

// ---- font program ----

void TTFontProgram::Build() {
  for (int32_t id = 0; id < kFunctionCount; ++id) functionNumbers[id] = firstFunction + id;
  auto resolve = [&](int32_t v) {
    if (v == kValueDeltaBase) return deltaBase;
    if (v == kValueDropout) return static_cast<int32_t>(0x100 | (dropoutThreshold & 0xFF));
    if (v == kValueCutIn) return cutIn != 0 ? cutIn : kDefaultCutIn;
    if (v <= kValueFunction && v > kValueFunction - kFunctionCount)
      return functionNumbers[kValueFunction - v];
    return v;
  };
  for (int32_t id = 0; id < kFunctionCount; ++id) {
    PushW({functionNumbers[id]});
    Emit(kOpFDEF);
    for (const TtFunctionStep& step : FontFunctionBody(id)) {
      if (step.kind == TtStepKind::kOp) {
        Emit(step.values[0]);
      } else if (step.kind == TtStepKind::kPushB) {
        step.count == 2 ? PushB({resolve(step.values[0]), resolve(step.values[1])})
                        : PushB({resolve(step.values[0])});
      } else {
        step.count == 2 ? PushW({resolve(step.values[0]), resolve(step.values[1])})
                        : PushW({resolve(step.values[0])});
      }
    }
    Emit(kOpENDF);
  }
}

// ---- the generator ----

void TTProgram::Initialize(const TTProgramSettings& s) {
  retain_ = s.retain;
  deltaBase_ = s.deltaBase;
  const int32_t first = retain_ ? s.firstFunction : 0;
  functionDefs = static_cast<uint16_t>(first);
  cvt = std::make_unique<TTCvtBuilder>();
  if (retain_) {
    for (size_t k = 0; k + 1 < s.cvt.size(); k += 2)
      cvt->AddValue(static_cast<int16_t>(s.cvt[k] << 8 | s.cvt[k + 1]));
  }
  if (s.zoneSnap != 0) cvt->SetZoneSnapEntry(s.zoneSnap);
  fontProgram = std::make_unique<TTFontProgram>();
  if (retain_) fontProgram->Seed(s.fpgm.data(), static_cast<int32_t>(s.fpgm.size()));
  fontProgram->firstFunction = first;
  fontProgram->cutIn = s.cutIn;
  fontProgram->dropoutThreshold = s.dropoutThreshold;
  fontProgram->deltaBase = deltaBase_;
  fontProgram->Build();
  functionDefs = static_cast<uint16_t>(first + kFunctionCount);
  controlProgram = std::make_unique<TTControlProgram>(*fontProgram);
  if (retain_) controlProgram->Seed(s.prep.data(), static_cast<int32_t>(s.prep.size()));
  controlProgram->hintingLimit = s.hintingLimit;
}

void TTProgram::BuildControlProgram() {
  TTControlProgram& out = *controlProgram;
  const int32_t n = context_ != nullptr ? context_->hStemsFU.count : 0;
  const int32_t m = context_ != nullptr ? context_->vStemsFU.count : 0;
  for (int32_t i = 0; i < n; ++i) cvt->AddHStem(i, context_->hStemsFU.data[i]);
  for (int32_t i = 0; i < m; ++i) cvt->AddVStem(i, context_->vStemsFU.data[i]);
  const int32_t first = cvt->firstStem;
  if (retain_) out.SetAside();
  out.PushW({FunctionNumber(kFnSetup)});
  out.Emit(kOpCALL);
  if (n > 0) {
    out.Emit(kOpSVTCA_Y);
    out.PushW({first, n, FunctionNumber(kFnRoundCvtRange)});
    out.Emit(kOpCALL);
  }
  if (m > 0) {
    out.Emit(kOpSVTCA_X);
    out.PushW({first + n, m, FunctionNumber(kFnRoundCvtRange)});
    out.Emit(kOpCALL);
  }
  // Stem sizes: vertical records first, each kept when its stem has an entry and it sets
  // the 2- and 3-pixel sizes.
  std::vector<TTStemPpems> vertical, horizontal;
  auto gather = [](const std::vector<TTStemSizeRecord>& records, const TTCvtBuilder& c,
                   bool isVertical, std::vector<TTStemPpems>* into) {
    for (size_t i = 0; i < records.size(); ++i) {
      const int32_t entry = isVertical ? c.VStemEntry(static_cast<int32_t>(i))
                                       : c.HStemEntry(static_cast<int32_t>(i));
      const TTStemSizeRecord& r = records[i];
      if (entry < 0 || r.t[1] == 0 || r.t[2] == 0) continue;
      TTStemPpems p{entry, {}};
      for (int k = 0; k < 6; ++k) p.t[k] = r.t[k];
      into->push_back(p);
    }
  };
  gather(vStemSizes, *cvt, true, &vertical);
  gather(hStemSizes, *cvt, false, &horizontal);
  auto writeSizes = [&](const std::vector<TTStemPpems>& records, uint8_t axis) {
    if (records.empty()) return;
    out.Emit(axis);
    for (const TTStemPpems& r : records) {
      out.PushW(
          {r.cvt, r.t[5], r.t[4], r.t[3], r.t[2], r.t[1], r.t[0], FunctionNumber(kFnStemPpems)});
      out.Emit(kOpCALL);
    }
  };
  writeSizes(vertical, kOpSVTCA_X);
  writeSizes(horizontal, kOpSVTCA_Y);
  out.stemSizes = vertical;
  out.stemSizes.insert(out.stemSizes.end(), horizontal.begin(), horizontal.end());
  // Zones: bottom zones first, then top zones, each its position then its width.
  out.zones.clear();
  if (context_ != nullptr) {
    for (int32_t i = 0; i < context_->bottomZonesFU.count; ++i) {
      const fontlib::TTH_ZONE& z = context_->bottomZonesFU.data[i];
      const int32_t w = std::abs(z.width);
      out.zones.push_back({z.position, w, cvt->AddBottomZone(i, z.position, w), {}});
    }
    for (int32_t i = 0; i < context_->topZonesFU.count; ++i) {
      const fontlib::TTH_ZONE& z = context_->topZonesFU.data[i];
      const int32_t w = std::abs(z.width);
      out.zones.push_back({z.position, w, cvt->AddTopZone(i, z.position, w), {}});
    }
  }
  if (!out.zones.empty()) {
    out.Emit(kOpSVTCA_Y);
    out.PushW({cvt->firstZone, static_cast<int32_t>(out.zones.size()),
               FunctionNumber(kFnRoundZoneRange)});
    out.Emit(kOpCALL);
    if (cvt->zoneSnapEntry >= 0) {
      // Rounded down to whole pixels, so the entry reads 0 below the zone snap size.
      out.PushW({cvt->zoneSnapEntry});
      for (uint8_t op : {kOpDUP, kOpRCVT, kOpRDTG, kOpROUND_BLACK, kOpRTG, kOpWCVTP}) out.Emit(op);
    }
  }
  // Zone deltas: only shifts a selector expresses, at sizes a DELTAC reaches.
  for (const TTZoneDelta& d : zoneDeltas) {
    if (d.zone < 0 || static_cast<size_t>(d.zone) >= out.zones.size()) continue;
    if (DeltaSelector(d.shift) < 0 || d.size < deltaBase_ || d.size > deltaBase_ + 47) {
      ++dropped_;
      continue;
    }
    out.zones[static_cast<size_t>(d.zone)].deltas.emplace_back(d.size, d.shift);
  }
  for (const TTZoneEntry& z : out.zones) {
    for (const auto& [size, shift] : z.deltas) {
      out.PushW({((size - deltaBase_) % 16) * 16 + DeltaSelector(shift), z.cvt, 1});
      out.Emit(size <= deltaBase_ + 15   ? kOpDELTAC1
               : size <= deltaBase_ + 31 ? kOpDELTAC2
                                         : kOpDELTAC3);
    }
  }
  if (controlProgram->hintingLimit != 0) {
    out.Emit(kOpMPPEM);
    out.PushW({controlProgram->hintingLimit});
    out.Emit(kOpGT);
    out.Emit(kOpIF);
    out.PushB({1});
    out.Emit(kOpELSE);
    out.PushB({0});
    out.Emit(kOpEIF);
    out.PushB({1});
    out.Emit(kOpINSTCTRL);
  }
  if (retain_) out.AppendSetAside();
}

}  // namespace truetype
