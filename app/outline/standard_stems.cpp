/*
 * Moves stem widths between the font's snap arrays, which hold font units, and the whole user
 * units of Stems. Reading goes through UserStems or, for widths measured from the hints,
 * StandardStems; writing goes through StoreStemPair, which converts back and tells the font which
 * tag changed.
 */
#include "app/outline/standard_stems.h"

#include "bridge/autohint_service.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/fixed.h"

namespace app::outline {
namespace {

// The service gets arrays of six slots per direction, of which StandardStems passes on the first
// two.
constexpr int kStandardStemSlots = 6;
constexpr uint16_t kStemTags[2] = {kTagUserStemSnapH, kTagUserStemSnapV};

}  // namespace

int32_t Whole(Fixed v) { return (v + (v < 0 ? -0x8000 : 0x8000)) >> 16; }

Stems UserStems(ObjRef font) {
  Stems s{};
  for (int t = 0; t < 2; ++t) {
    const ObjRef snaps = TagObjectIfKnown(font, kStemTags[t]);
    // Takes at most two widths and leaves zeros for a shorter or absent array. The vertical pair
    // starts at index 2: t = 1, i = 0 fills s[2].
    for (int32_t i = 0; snaps != kNullObject && i < 2 && i < ArrayGetCount(snaps); ++i) {
      Fixed v = 0;
      ArrayGetItem(snaps, i, &v);
      s[2 * t + i] = Whole(FontToInternalUnits(v));
    }
  }
  return s;
}

Stems StandardStems(ObjRef font) {
  // Must come first, since the stems are counted from the hints it refreshes.
  FontUpdateGlyphHints(font, 0);
  int32_t h[kStandardStemSlots] = {}, v[kStandardStemSlots] = {};
  bridge::DocFontStandardStems(font, h, v);
  return {h[0], h[1], v[0], v[1]};
}

bool HasUserStems(ObjRef font, int direction) { return TagObjectIfKnown(font, kStemTags[direction]) != kNullObject; }

void StoreStemPair(ObjRef font, int direction, int32_t first, int32_t second) {
  const uint16_t tag = kStemTags[direction];
  ObjRef snaps = TagObjectIfKnown(font, tag);
  if (snaps == kNullObject) {
    snaps = ObjectNewSetCap(kClassMRealArray, 2);
    // Two zeros are appended so that slots 0 and 1 exist when ArrayPutItem writes to them below.
    for (int i = 0; i < 2; ++i) {
      const Fixed zero = 0;
      ArrayAppendItem(snaps, &zero);
    }
    PutObject(font, tag, kTagHandOver, snaps);
  }
  const int32_t widths[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    const Fixed v = InternalToFontUnits(IntToFixedClamped(widths[i]));
    ArrayPutItem(snaps, i, &v);
  }
  // Sent after both widths are in, so that a listener reading the array finds the new pair.
  Send(font, kMsgTagDictChanged, static_cast<int32_t>(tag));
}

void StoreStems(ObjRef font, const Stems& stems) {
  for (int t = 0; t < 2; ++t) StoreStemPair(font, t, stems[2 * t], stems[2 * t + 1]);
}

void RemoveUserStems(ObjRef font) {
  for (const uint16_t tag : kStemTags) {
    RemoveTag(font, tag);
    // Sent for both tags, even for a direction that had no user stems.
    Send(font, kMsgTagDictChanged, static_cast<int32_t>(tag));
  }
}

}  // namespace app::outline
