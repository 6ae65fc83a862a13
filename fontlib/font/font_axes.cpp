// Adding and removing a design axis of a Multiple Master font: the design, the font-level
// guides, the per-master records and every glyph change their masters together, and the
// current instance keeps its place in the design space.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

void SetWord(char** field, const char* word) {
  std::free(*field);
  *field = strdup(word);
}

bool IsAxisNamed(const char* name, const char* word) { return name != nullptr && NamesEqualNoCase(name, word, 1); }

// Drops the value of `axis` from a coordinate vector of kMaxAxes values.
void DropCoordinate(double* values, int32_t axis) {
  for (int32_t a = axis; a + 1 < kMaxAxes; ++a) values[a] = values[a + 1];
  values[kMaxAxes - 1] = 0.0;
}

// Shows the glyph's own outline in place (a glyph showing its mask is exchanged back).
void ShowOwnOutline(GLYPH* glyph) {
  if (glyph->maskFlag) glyph->SwapMask(0);
}

}  // namespace

int FONT::AddAxis(const char* name) {
  if (design->Masters() > 15 || !design->CanAddAxis()) return 0;
  const int32_t n = design->Masters();
  delete fontGlyph;
  fontGlyph = nullptr;
  MM_COORDS coords;
  design->InstanceCoordinates(info.weights, &coords);
  design->AddAxis(name);
  design->WeightsFromCoordinates(coords, &info.weights);
  if (IsAxisNamed(name, "width")) SetWord(&info.widthWord, "All");
  if (IsAxisNamed(name, "weight")) {
    info.weightClass = 0;
    SetWord(&info.weightWord, "All");
  }
  if (designMap != nullptr) {
    HINTS2* doubled = designMap->DoubleMasters();
    delete designMap;
    designMap = doubled;
  }
  for (int32_t i = 0; i < n; ++i) masters.records[i + n] = masters.records[i];
  ClearGlyphModified();
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    ShowOwnOutline(glyph);
    GLYPH* doubled = glyph->DoubleMasters();
    if (doubled == nullptr) continue;
    delete glyph;
    glyphs->data[g] = doubled;
  }
  SetModified(1);
  return 1;
}

int FONT::RemoveAxis(int32_t axis, double t) {
  const int32_t axes = design->Axes();
  if (axes == 0 || axis < 0 || axis >= axes) return 0;
  POINT pairs[kMaxMasters16];
  const int32_t count = design->MasterPairsAlongAxis(axis, pairs);
  ClearGlyphModified();

  const DesignMapPoint* map = design->designMaps[axis];
  const int32_t points = design->mapCounts[axis];
  const int32_t u0 = points > 0 ? DoubleToInt32(map[0].design) : 0;
  const int32_t u1 = points > 0 ? DoubleToInt32(map[points - 1].design) : 0;
  const int32_t v = WrapAdd(u0, RoundToInt((static_cast<double>(u1) - u0) * t));
  const char* axisName = design->axes[axis] != nullptr ? design->axes[axis]->name : nullptr;
  if (IsAxisNamed(axisName, "width")) SetWord(&info.widthWord, WidthWordOfCoordinate(v));
  if (IsAxisNamed(axisName, "weight")) {
    info.weightClass = WeightClassOfCoordinate(v);
    SetWord(&info.weightWord, WeightWordOfClass(info.weightClass));
  }

  if (designMap != nullptr) {
    HINTS2* derived = designMap->DeriveMasters(count, pairs, t);
    delete designMap;
    designMap = derived;
  }
  // Record k follows the glyphs' new master k, between the two old masters of pair k.
  std::unique_ptr<MASTER_INFO[]> records(BlendMasterInfo(masters, count, pairs, t, info));
  for (int32_t k = 0; k < count && records != nullptr; ++k) masters.records[k] = records[k];
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    ShowOwnOutline(glyph);
    GLYPH* derived = glyph->DeriveMasters(count, pairs, t);
    if (derived == nullptr) continue;
    delete glyph;
    glyphs->data[g] = derived;
  }

  // Named instances and the current one keep their coordinates on the other axes.
  for (int32_t i = 0; i < instances.count; ++i) DropCoordinate(instances.data[i].coords, axis);
  MM_COORDS coords;
  design->InstanceCoordinates(info.weights, &coords);
  DropCoordinate(coords.values, axis);
  design->RemoveAxis(axis);
  design->RemoveMastersAtAxisEnd(axis);
  design->WeightsFromCoordinates(coords, &info.weights);

  for (int32_t i = axisRecords.count - 1; i >= 0; --i) {
    if (axisRecords.data[i].bytes[0] == axis) axisRecords.Remove(i, 1, false);
  }
  SetModified(1);
  return 1;
}

}  // namespace fontlib
