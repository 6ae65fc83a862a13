#include "truetype/glyf_table.h"

#include <algorithm>
#include <new>
#include <utility>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/header_tables.h"
#include "truetype/sfnt_file.h"

namespace truetype {

// ---- glyf ----

glyfTABLE::glyfTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("glyf"), parent, length, checksum, offset) {}

TTObject* glyfTABLE::Clone() const {
  return CloneTable(*this);
}

void glyfTABLE::Assign(const TTObject& other) { TTF_TABLE::Assign(other); }

void glyfTABLE::CreateGlyphs(int32_t n) {
  DeleteChildren();
  try {
    children_.reserve(std::max(n, 0));
  } catch (const std::bad_alloc&) {
    // AddChild reports the failure when the list really cannot grow.
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* glyph = new (std::nothrow) TTGLYPH;
    if (!glyph) {
      error_ = kTTOutOfMemory;
      return;
    }
    glyph->glyphIndex = static_cast<uint16_t>(i);
    AddChild(glyph);
  }
}

void glyfTABLE::SetGlyphCount(int32_t n) {
  CreateGlyphs(n);
  state_ = kTTChanged;
}

void glyfTABLE::AddGlyph(TTGLYPH* glyph) {
  if (glyph) glyph->glyphIndex = static_cast<uint16_t>(GetChildCount());
  AddChildChanged(glyph);
}

TTGLYPH* glyfTABLE::AddNewGlyph(int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax,
                                int16_t yMax) {
  auto* glyph = new (std::nothrow) TTGLYPH(kind, xMin, yMin, xMax, yMax);
  if (!glyph) {
    error_ = kTTOutOfMemory;
    return nullptr;
  }
  AddGlyph(glyph);
  return glyph;
}

namespace {

// An empty glyph in place of one whose entry is damaged: its metrics and name stay.
void ReadAsEmpty(TTGLYPH& g) {
  g.kind = kGlyphEmpty;
  g.glyfLength = 0;
  g.numberOfContours = 0;
  g.numPoints = 0;
  g.numComponents = 0;
  g.instructionLength = 0;
  g.endPoints.clear();
  g.points.clear();
  g.instructions.clear();
  g.components.clear();
  g.xMin = g.yMin = g.xMax = g.yMax = 0;
}

}  // namespace

int32_t glyfTABLE::Load() {
  if (!BeginLoad()) return 0;
  damagedGlyphs_.clear();
  // Every glyph is parsed into its own arrays: the table's bytes are only looked at.
  std::vector<uint8_t> storage;
  std::span<const uint8_t> bytes;
  if (!ViewTableBytes(storage, bytes)) return 0;
  const TTF* font = Font();
  const bool headersOnly = font && (font->GetLoadFlags() & kLoadGlyphHeadersOnly);
  const headTABLE* head = font ? font->GetHead() : nullptr;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    TTGLYPH* g = GetGlyph(i);
    if (!g) continue;
    g->glyphIndex = static_cast<uint16_t>(i);
    if (g->glyfLength == 0) {
      g->kind = kGlyphEmpty;
      continue;
    }
    // A glyph whose entry lies outside the table or cannot be parsed is read as empty and
    // listed; the other glyphs are read as they are, and the font says it was repaired.
    const bool inside = uint64_t(g->glyfOffset) + g->glyfLength <= bytes.size();
    g->resident = headersOnly ? 0 : 1;
    if (inside) {
      bytes::Reader r(bytes.data() + g->glyfOffset, g->glyfLength);
      if (g->Parse(r, headersOnly)) {
        if (head) g->unitsPerEm = head->unitsPerEm;
        continue;
      }
    }
    ReadAsEmpty(*g);
    damagedGlyphs_.push_back(i);
    if (TTF* owner = Font()) owner->NoteDamage(kTTDamageGlyphData);
  }
  return 1;
}

// A glyph's box is recomputed from its points; the side bearings move with the box, so the
// glyph's origin (box minus bearing) stays where it was and the glyph renders as before.
void glyfTABLE::UpdateGlyphBox(TTGLYPH& g, FlattenBudget& budget) {
  const int32_t oldXMin = g.xMin, oldYMax = g.yMax;
  g.ComputeBoundingBox(budget);
  if (g.kind == kGlyphEmpty) return;
  g.lsb = static_cast<int16_t>(std::clamp<int32_t>(g.lsb + g.xMin - oldXMin, INT16_MIN, INT16_MAX));
  g.tsb = static_cast<int16_t>(std::clamp<int32_t>(g.tsb + oldYMax - g.yMax, INT16_MIN, INT16_MAX));
}

void glyfTABLE::UpdateGlyphBoxes() {
  FlattenBudget budget;
  budget.visits = 1 << 20;
  budget.points = 1 << 26;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    TTGLYPH* g = GetGlyph(i);
    if (g && g->resident) UpdateGlyphBox(*g, budget);
  }
  boxesCurrent_ = true;
}

int32_t glyfTABLE::Save() {
  if (!BeginSave()) return 0;
  TTF_FILE* out = ResolveOutput();
  const TTF* font = Font();
  const int32_t start = out->Tell();
  const int32_t count = GetChildCount();
  // Boxes measured just before the save (by the font's save or the caller) are not measured
  // again: the measure would give the same boxes and bearings.
  const bool measured = std::exchange(boxesCurrent_, false);
  // One budget for all the composites of the table: once spent, boxes stay as they are.
  FlattenBudget budget;
  budget.visits = 1 << 20;
  budget.points = 1 << 26;
  for (int32_t i = 0; i < count; ++i) {
    TTGLYPH* g = GetGlyph(i);
    if (!g) continue;
    const int32_t before = out->Tell();
    const bool reload = !g->resident && !g->loaded;
    if (!g->resident) g->LoadOnDemand(true);
    else if (!measured) UpdateGlyphBox(*g, budget);
    g->SaveTo(out);
    if (g->GetError() != kTTNoError) {
      error_ = g->GetError();
      return 0;
    }
    const int32_t after = out->Tell();
    g->glyfOffset = static_cast<uint32_t>(before - start);
    g->glyfLength = static_cast<uint32_t>(after - before);
    if (reload) g->Unload();
    if (i % 50 == 0 && font && font->GetProgressCallback() &&
        font->GetProgressCallback()(1, count + i, 0)) {
      error_ = kTTCancelled;
      return 0;
    }
  }
  return 1;
}

// Walks the component graph depth first; each glyph is measured once (a cycle contributes
// nothing), and sums saturate at 0xFFFF.
constexpr int32_t kUnknown = -1, kOnPath = -2;

uint32_t glyfTABLE::Measured(int32_t index, Measure what, std::vector<int32_t>& memo) const {
  auto own = [&](const TTGLYPH* g) -> uint32_t {
    switch (what) {
      case Measure::kDepth: return 0;
      case Measure::kPoints: return static_cast<uint16_t>(g->numPoints);
      case Measure::kContours: return static_cast<uint16_t>(g->numberOfContours);
      case Measure::kInstructions: return g->instructionLength;
    }
    return 0;
  };
  auto visit = [&](auto& self, int32_t i, int32_t depth) -> uint32_t {
    const TTGLYPH* g = GetGlyph(i);
    if (!g || memo[i] == kOnPath) return 0;
    if (memo[i] >= 0) return static_cast<uint32_t>(memo[i]);
    if (g->kind != kGlyphComposite) return memo[i] = static_cast<int32_t>(own(g));
    memo[i] = kOnPath;
    uint32_t total = what == Measure::kInstructions ? g->instructionLength : 0;
    if (depth < kMaxComponentDepth) {
      for (const TTComponent& c : g->components) {
        if (c.glyphIndex == i) continue;
        const uint32_t sub = self(self, c.glyphIndex, depth + 1);
        total = what == Measure::kDepth ? std::max(total, sub)
                                        : std::min<uint32_t>(total + sub, 0xFFFF);
      }
    }
    if (what == Measure::kDepth) total = std::min<uint32_t>(total + 1, 0xFFFF);
    memo[i] = static_cast<int32_t>(total);
    return total;
  };
  return visit(visit, index, 0);
}

namespace {

std::vector<int32_t> FreshMemo(int32_t n) { return std::vector<int32_t>(std::max(n, 0), kUnknown); }

}  // namespace

uint16_t glyfTABLE::ComponentDepth(int32_t index) const {
  auto memo = FreshMemo(GetChildCount());
  return static_cast<uint16_t>(Measured(index, Measure::kDepth, memo));
}
uint16_t glyfTABLE::TotalPoints(int32_t index) const {
  auto memo = FreshMemo(GetChildCount());
  return static_cast<uint16_t>(Measured(index, Measure::kPoints, memo));
}
uint16_t glyfTABLE::TotalContours(int32_t index) const {
  auto memo = FreshMemo(GetChildCount());
  return static_cast<uint16_t>(Measured(index, Measure::kContours, memo));
}
uint16_t glyfTABLE::TotalInstructionSize(int32_t index) const {
  auto memo = FreshMemo(GetChildCount());
  return static_cast<uint16_t>(Measured(index, Measure::kInstructions, memo));
}

glyfTABLE::Measures glyfTABLE::MeasureAll() const {
  Measures m;
  const int32_t n = GetChildCount();
  struct Slot {
    Measure what;
    std::vector<uint16_t>* out;
  } slots[] = {{Measure::kDepth, &m.depth},
               {Measure::kPoints, &m.points},
               {Measure::kContours, &m.contours},
               {Measure::kInstructions, &m.instructions}};
  for (const Slot& slot : slots) {
    auto memo = FreshMemo(n);
    slot.out->resize(n);
    for (int32_t i = 0; i < n; ++i) (*slot.out)[i] = static_cast<uint16_t>(Measured(i, slot.what, memo));
  }
  return m;
}

void glyfTABLE::RemoveGlyphs(int32_t first, int32_t end) {
  if (first < 0 || end > GetChildCount() || first >= end) return;
  auto inRange = [&](uint16_t gi) { return gi >= first && gi < end; };
  // A composite read on demand knows its components only once loaded: every kept composite is
  // loaded before its components are tested, and unloaded again when nothing changed it.
  std::vector<TTGLYPH*> loadedHere;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (i >= first && i < end) continue;
    TTGLYPH* g = GetGlyph(i);
    if (!g || g->kind != kGlyphComposite) continue;
    if (!g->resident && !g->loaded) {
      g->LoadOnDemand(true);
      loadedHere.push_back(g);
    }
    if (std::any_of(g->components.begin(), g->components.end(),
                    [&](const TTComponent& c) { return inRange(c.glyphIndex); }))
      g->Decompose();
  }
  for (int32_t i = first; i < end; ++i) UnloadGlyph(GetGlyph(i));
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (i >= first && i < end) continue;
    TTGLYPH* g = GetGlyph(i);
    if (!g || g->kind != kGlyphComposite) continue;
    for (TTComponent& c : g->components)
      if (c.glyphIndex >= end) {
        c.glyphIndex = static_cast<uint16_t>(c.glyphIndex - (end - first));
        g->resident = 1;
      }
  }
  for (TTGLYPH* g : loadedHere)
    if (!g->resident) g->Unload();
  RemoveChildren(first, end - 1);
  for (int32_t i = 0; i < GetChildCount(); ++i) GetGlyph(i)->glyphIndex = static_cast<uint16_t>(i);
  state_ = kTTChanged;
}

// ---- loca ----

locaTABLE::locaTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("loca"), parent, length, checksum, offset) {}

TTObject* locaTABLE::Clone() const {
  return CloneTable(*this);
}

int32_t locaTABLE::Load() {
  TTF* font = Font();
  glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  if (!glyf) return 0;
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> storage;
  std::span<const uint8_t> bytes;
  if (!ViewTableBytes(storage, bytes)) return 0;
  const headTABLE* head = font->GetHead();
  const bool shortForm = head && head->indexToLocFormat == 0;
  bytes::Reader r(bytes.data(), bytes.size());
  auto next = [&]() -> int64_t { return shortForm ? int64_t(r.U16()) * 2 : int64_t(r.U32()); };
  int64_t current = next();
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    const int64_t following = next();
    if (!r.ok()) {
      error_ = kTTReadFailure;
      return 0;
    }
    TTGLYPH* g = glyf->GetGlyph(i);
    g->glyfOffset = static_cast<uint32_t>(current);
    g->glyfLength = following >= current ? static_cast<uint32_t>(following - current) : 0;
    if ((current != 0 && following == 0) || following < current) {
      // The glyphs after a backward location are read as empty; the font says so.
      if (i + 1 < glyf->GetChildCount()) font->NoteDamage(kTTDamageLocaOrder);
      break;
    }
    current = following;
  }
  return 1;
}

int32_t locaTABLE::Save() {
  if (!BeginSave()) return 0;
  const TTF* font = Font();
  const glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  const int32_t count = glyf ? glyf->GetChildCount() : 0;
  uint32_t end = 0;
  for (int32_t i = count - 1; i >= 0; --i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    if (g && g->glyfOffset + g->glyfLength != 0) {
      end = g->glyfOffset + g->glyfLength;
      break;
    }
  }
  const bool shortForm = end < 0x20000;
  if (headTABLE* head = font ? font->GetHead() : nullptr) head->indexToLocFormat = shortForm ? 0 : 1;
  bytes::Writer w;
  auto put = [&](uint32_t v) {
    if (shortForm) w.U16(static_cast<uint16_t>(v / 2));
    else w.U32(v);
  };
  put(0);
  for (int32_t i = 0; i < count; ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    put(g->glyfOffset + g->glyfLength);
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

}  // namespace truetype
