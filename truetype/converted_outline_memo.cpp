#include "truetype/converted_outline_memo.h"

#include <algorithm>
#include <cstring>

#include "bytes/input_memo.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_overlap.h"
#include "fontlib/glyph/library_options.h"

namespace truetype {
namespace {

// A list of the font library's records, with its length (-1 for none).
template <class T>
void AddRecords(MemoKeyWriter& key, const fontlib::ITEMARRAY<T>* list) {
  if (list == nullptr) return key.Add(-1);
  key.AddItems(list->data, int64_t{list->count} * list->itemsPerEntry);
}

// A 64-bit value as two words.
void AddWide(MemoKeyWriter& key, uint64_t value) {
  key.Add(uint32_t(value), uint32_t(value >> 32));
}

// Every field of the hints an outline edit reads or renumbers.
void AddHints(MemoKeyWriter& key, const fontlib::HINTS* hints) {
  key.Add(hints != nullptr);
  if (hints == nullptr) return;
  key.Add(hints->masters, hints->savedHorizontal, hints->savedVertical, hints->editDepth);
  for (int32_t r : hints->reserved) key.Add(r);
  AddRecords(key, hints->horizontal);
  AddRecords(key, hints->vertical);
  AddRecords(key, hints->horizontalLinks);
  AddRecords(key, hints->verticalLinks);
  AddRecords(key, &hints->program);
}

// A copy of every field of the hints, the edit's bookkeeping included.
void CopyHints(const fontlib::HINTS& from, fontlib::HINTS& to) {
  to.Assign(&from);
  std::copy(std::begin(from.reserved), std::end(from.reserved), std::begin(to.reserved));
  to.savedHorizontal = from.savedHorizontal;
  to.savedVertical = from.savedVertical;
  to.editDepth = from.editDepth;
}

RoundMemo<ConvertedOutline>& TheMemo() {
  static RoundMemo<ConvertedOutline> memo;
  return memo;
}

}  // namespace

const std::string& ConvertedOutlineKey(const fontlib::GLYPH& glyph, double scale,
                                       bool markedContoursLeftOut) {
  static std::string bytes;
  MemoKeyWriter key(bytes);
  const fontlib::LIBRARY_OPTIONS* options = fontlib::LibraryOptions();
  key.Add(options == nullptr ? -1 : options->protectMarkedPaths, markedContoursLeftOut);
  AddWide(key, reinterpret_cast<uintptr_t>(fontlib::GetOverlapService()));
  uint64_t scaleBits = 0;
  std::memcpy(&scaleBits, &scale, sizeof scaleBits);
  AddWide(key, scaleBits);
  key.Add(glyph.masters, glyph.nodeCount, glyph.flags);
  key.AddItems(glyph.nodes, glyph.nodes != nullptr ? int64_t{glyph.usedBytes} : -1);
  AddHints(key, glyph.hints);
  return bytes;
}

void BeginConvertedOutlineRound() {
  TheMemo().BeginRound();
}

const ConvertedOutline* FindConvertedOutline(const std::string& key) {
  return TheMemo().Find(key);
}

void RememberConvertedOutline(const std::string& key, const fontlib::GLYPH& glyph,
                              const TTGLYPH& converted) {
  ConvertedOutline& kept = TheMemo().Entry(key);
  kept.outline.CopyFrom(&glyph);
  kept.hints.reset();
  if (glyph.hints != nullptr) {
    kept.hints = std::make_unique<fontlib::HINTS>(glyph.hints->masters);
    CopyHints(*glyph.hints, *kept.hints);
  }
  kept.flags = glyph.flags;
  kept.points = converted.points;
  kept.endPoints = converted.endPoints;
}

void RestoreConvertedOutline(const ConvertedOutline& kept, fontlib::GLYPH& glyph) {
  glyph.RefreshAfterEdit();
  glyph.CONTOUR::CopyFrom(&kept.outline);
  if (kept.hints != nullptr && glyph.hints != nullptr) CopyHints(*kept.hints, *glyph.hints);
  glyph.flags = kept.flags;
}

void RestoreConvertedPoints(const ConvertedOutline& kept, TTGLYPH& converted) {
  converted.points = kept.points;
  converted.endPoints = kept.endPoints;
  converted.numPoints = static_cast<int16_t>(kept.points.size());
  converted.numberOfContours = static_cast<int16_t>(kept.endPoints.size());
}

void ForgetConvertedOutlines() {
  TheMemo().Forget();
}

}  // namespace truetype
