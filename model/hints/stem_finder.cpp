#include "model/hints/stem_finder.h"

#include <cstring>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/tag_numbers.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/fixed.h"

namespace {

struct Direction {
  int32_t first, second;  // vector types of the two opposite edge directions
  uint16_t hintFlags;     // the axis the stems measure
  int32_t middleBits, nearerBits;
};
// By hint type: vertical stems, then horizontal stems.
constexpr Direction kDirections[] = {{0, 1, kHintMeasuresX, 0x60000, 0xC0000},
                                     {2, 3, kHintMeasuresY, 0x6000, 0xC000}};

ObjRef VectorList(ObjRef vectors, int32_t type) {
  if (vectors == kNullObject || type >= ArrayGetCount(vectors)) return kNullObject;
  uint32_t list = 0;
  std::memcpy(&list, ArrayItemPtr(HandleData(vectors), type), sizeof list);
  return static_cast<ObjRef>(list);
}

int32_t Whole(Fixed v) {
  return FixedRound(v);
}

}  // namespace

void FindStemHints(ObjRef character, ObjRef vectors, int32_t kind, ObjRef hintSet) {
  if (kind != kVerticalStemList && kind != kHorizontalStemList) return;
  const ObjRef list = GetHintOfType(hintSet, kind, 0);
  if (list == kNullObject) return;
  const int32_t defaults = GetCharHintDefaults(hintSet);
  AtomSetSize(list, 0);
  if ((defaults & 1) == 0) return;
  const Direction& d = kDirections[kind];
  const bool vertical = kind == kVerticalStemList;
  Rect box{};
  CharGetBBox(character, &box);
  const Fixed lo = vertical ? box.left : box.bottom, hi = vertical ? box.right : box.top;
  const Fixed reference =
      (defaults & d.middleBits) != 0 ? static_cast<Fixed>((int64_t{lo} + hi) >> 1) : lo;
  const bool nearerLast = (defaults & d.nearerBits) == 0;
  const ObjRef font = CharFont(character);
  const Fixed em = font != kNullObject ? TagReal(font, kTagEm) : 1000 * kFixedOne;
  const Fixed least = FixedMulDiv(em, 1, 100), most = FixedMulDiv(em, 50, 100);
  const ObjRef a = VectorList(vectors, d.first), b = VectorList(vectors, d.second);
  const int32_t na = a != kNullObject ? ArrayGetCount(a) : 0,
                nb = b != kNullObject ? ArrayGetCount(b) : 0;
  int32_t found = 0;
  for (int32_t i = 0; i < na && found < kMostFoundStems; ++i) {
    HintVector ea;
    GetNdxVector(a, i, &ea);
    for (int32_t j = 0; j < nb && found < kMostFoundStems; ++j) {
      HintVector eb;
      GetNdxVector(b, j, &eb);
      // Vector values: x0, y0, x1, y1.
      Fixed start = vertical ? ea.v[0] : ea.v[1];
      Fixed end = vertical ? eb.v[2] : eb.v[3];
      const bool overlap = vertical
                               ? Whole(ea.v[3]) > Whole(eb.v[3]) && Whole(ea.v[1]) < Whole(eb.v[1])
                               : Whole(ea.v[2]) < Whole(eb.v[2]) && Whole(ea.v[0]) > Whole(eb.v[0]);
      const int64_t width = int64_t{end} - start;
      if (width < least || width > most || !overlap) continue;
      OrderByNearness(&start, &end, reference, nearerLast);
      Hint hint;
      hint.flags = d.hintFlags;
      hint.v[0] = start;
      hint.v[1] = end;
      AddHint(list, character, defaults, hint);
      found = ArrayGetCount(list);
    }
  }
}
