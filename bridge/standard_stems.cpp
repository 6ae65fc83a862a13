// A document font's standard stems: every stem of every character counted by the library's
// stem collector, the most frequent widths picked.
#include <algorithm>
#include <vector>

#include "bridge/autohint_service.h"
#include "fontlib/formats/stem_statistics.h"
#include "model/document/tag_access.h"
#include "model/hints/hint_lists.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

constexpr int32_t kMostStandardStems = 6;

// A document coordinate in font units, the integer part of the 16.16 result.
int32_t FontUnitsInteger(Fixed v) {
  const Fixed f = FontToInternalUnits(v);
  return f >= 0 ? f >> 16 : -((-f) >> 16);
}

}  // namespace

void DocFontStandardStems(ObjRef font, int32_t* horizontalOut, int32_t* verticalOut) {
  fontlib::zt2qlm_transfer_stems collector(kMostStandardStems, kMostStandardStems);
  const ObjRef chars = font != kNullObject ? TagObject(font, kTagChars) : kNullObject;
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    const ObjRef character = value;
    if (character == kNullObject || !TagKnown(character, kTagHints)) continue;
    const ObjRef hints = TagObject(character, kTagHints);
    if (hints == kNullObject) continue;
    for (const int32_t type : {kHorizontalStemList, kVerticalStemList}) {
      const ObjRef list = GetHintOfType(hints, type, 1);
      for (int32_t k = 0; list != kNullObject && k < ArrayGetCount(list); ++k) {
        Hint hint;
        if (!GetNdxHint(list, k, &hint)) continue;
        const int32_t start = FontUnitsInteger(hint.v[0]);
        const int32_t width = FontUnitsInteger(hint.v[1] - hint.v[0]);
        if (type == kHorizontalStemList) {
          collector.AddHorizontalStem(start, width);
        } else {
          collector.AddVerticalStem(start, width);
        }
      }
    }
  }
  std::fill(horizontalOut, horizontalOut + kMostStandardStems, 0);
  std::fill(verticalOut, verticalOut + kMostStandardStems, 0);
  int32_t h[kMostStandardStems] = {}, v[kMostStandardStems] = {}, hn = 0, vn = 0;
  collector.PickStandardStems(h, &hn, v, &vn);
  std::copy(h, h + std::min(hn, kMostStandardStems), horizontalOut);
  std::copy(v, v + std::min(vn, kMostStandardStems), verticalOut);
}

}  // namespace bridge
