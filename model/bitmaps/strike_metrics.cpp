#include "model/bitmaps/strike_metrics.h"

#include <algorithm>

#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/char_bitmap.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_values.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/collections/mlist.h"

namespace bitmaps {
namespace {

constexpr int32_t kDefaultAscent = 19;
constexpr int32_t kDefaultDescent = 5;
constexpr int32_t kDefaultId = 256;
// A new bitmap character is out of date and its preview too.
constexpr int32_t kNewCharacterFlags = 72;

Method g_generic_font_init = nullptr;
Method g_generic_font_transform = nullptr;
Method g_generic_char_init = nullptr;
Method g_generic_char_transform = nullptr;

intptr_t FontDictInitMethod(uint32_t self, MessageArgs a) {
  PutLong(self, kTagAscent, kTagKeep, kDefaultAscent);
  PutLong(self, kTagDescent, kTagKeep, kDefaultDescent);
  PutLong(self, kTagMaxAscent, kTagKeep, TagLong(self, kTagAscent));
  PutLong(self, kTagMaxDescent, kTagKeep, TagLong(self, kTagDescent));
  PutLong(self, kTagId, kTagKeep, kDefaultId);
  if (!TagKnown(self, kTagChars)) AddCharList(self, kClassBitmapCharacter);
  Send(self, kMsgTagDictPutClass, kTagCharacterClass, 0, int32_t(kClassBitmapCharacter));
  return g_generic_font_init(self, a);
}

intptr_t FontTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  for (uint16_t tag : {kTagMaxAscent, kTagMaxDescent}) TagDictTransformValue(self, tag, t, false);
  return g_generic_font_transform(self, a);
}

intptr_t CharDictInitMethod(uint32_t self, MessageArgs a) {
  if (!TagKnown(self, kTagBits)) PutObject(self, kTagBits, kTagHandOver, NewBitmapObject(kClassQKBitmap, nullptr));
  PutLong(self, kTagFlags, kTagKeep, kNewCharacterFlags);
  return g_generic_char_init(self, a);
}

intptr_t CharTransformMethod(uint32_t self, MessageArgs a) {
  if (const ObjRef bits = TagObjectIfKnown(self, kTagBits)) Send(bits, kMsgTransform, a.Ptr<const XformRecord>(0));
  return g_generic_char_transform(self, a);
}

// A strike's character goes when the outline font it is trimmed against has no character of
// its number.
intptr_t CharTrimMethod(uint32_t self, MessageArgs a) {
  const ObjRef font = a.Obj(0);
  if (font == kNullObject || ObjectRefCount(self) > 1) return 0;
  if (FontGetChar(font, TagLong(self, kTagCharNum), nullptr, false) != kNullObject) return 0;
  const ObjRef strike = TagObjectIfKnown(self, kTagFont);
  if (strike == kNullObject) return 0;
  FontAddDelChar(strike, self, false);
  return 1;
}

}  // namespace

GlyphRect UnionOfBoxes(const GlyphRect& a, const GlyphRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
          std::max(a.top, b.top)};
}

GlyphRect OuterBox(GlyphRect inclusive) {
  if (inclusive.IsEmpty()) return inclusive;
  inclusive.right += kWhole;
  inclusive.top += kWhole;
  return inclusive;
}

GlyphRect CharInkBox(ObjRef bitmap_character, bool minimize) {
  const ObjRef bits = TagObjectIfKnown(bitmap_character, kTagBits);
  if (bits == kNullObject || !IsKindOf(bits, kClassBitmap)) return kEmptyBounds;
  if (minimize) Send(bits, kMsgBMMinimize);
  return BitmapBBox(bits, true, true);
}

void RecomputeStrikeExtents(ObjRef strike, ObjRef skip) {
  const int32_t ascent = TagLong(strike, kTagAscent), descent = TagLong(strike, kTagDescent);
  int32_t top = ascent, bottom = descent;
  ForEachStrikeChar(strike, [&](int32_t, ObjRef ch) {
    if (ch == skip) return;
    const GlyphRect box = CharInkBox(ch, false);
    if (box.IsEmpty()) return;
    top = std::max<int32_t>(top, FixedRound(box.top));
    bottom = std::max<int32_t>(bottom, -FixedRound(box.bottom));
  });
  PutLong(strike, kTagMaxAscent, 0, top);
  PutLong(strike, kTagMaxDescent, 0, bottom);
  if (top != ascent || bottom != descent) PostDictChanged(strike);
}

void BitmapFontUpdateMetrics(ObjRef strike, ObjRef outline) {
  const int32_t em = TagLong(strike, kTagEm);
  const int32_t outline_em = outline != kNullObject ? TagLong(outline, kTagEm) : 0;
  if (outline_em != 0) {
    const int32_t ascent = MulDivRound(TagLong(outline, kTagAscent), em, outline_em);
    PutLong(strike, kTagAscent, 0, ascent);
    PutLong(strike, kTagDescent, 0, em - ascent);
  }
  GlyphRect box = kEmptyBounds;
  ForEachStrikeChar(strike, [&](int32_t, ObjRef ch) {
    box = UnionOfBoxes(box, OuterBox(CharInkBox(ch, true)));
  });
  if (outline_em != 0) {
    const int64_t leading = int64_t{TagReal(outline, kTagLeading)} * em;
    PutReal(strike, kTagLeading, 0, FixedRoundFixed(static_cast<Fixed>((leading + outline_em / 2) / outline_em)));
  }
  const Rect stored = box.IsEmpty() ? Rect{0, 0, 0, 0} : Rect{box.left, box.top, box.right, box.bottom};
  PutObject(strike, kTagBbox, kTagHandOver, NewZoviRect(stored));
  const int32_t top = box.IsEmpty() ? 0 : FixedRound(box.top);
  const int32_t bottom = box.IsEmpty() ? 0 : -FixedRound(box.bottom);
  PutLong(strike, kTagMaxAscent, 0, std::max(top, TagLong(strike, kTagAscent)));
  PutLong(strike, kTagMaxDescent, 0, std::max(bottom, TagLong(strike, kTagDescent)));
}

void UpdateStrikesMetrics(ObjRef document, uint16_t list_tag) {
  const ObjRef list = TagObjectIfKnown(document, list_tag);
  if (list == kNullObject) return;
  const ObjRef outline = TagObjectIfKnown(document, kTagFont);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef strike = MListAt(list, i)) BitmapFontUpdateMetrics(strike, outline);
  }
}

void InstallStrikeMethods() {
  g_generic_font_init = LookupMethod(kClassGenericFont, kMsgDictInit);
  g_generic_font_transform = LookupMethod(kClassGenericFont, kMsgTransform);
  g_generic_char_init = LookupMethod(kClassGenericCharacter, kMsgDictInit);
  g_generic_char_transform = LookupMethod(kClassGenericCharacter, kMsgTransform);
  DefineMethod(kClassBitmapFont, kMsgDictInit, FontDictInitMethod);
  DefineMethod(kClassBitmapFont, kMsgTransform, FontTransformMethod);
  DefineMethod(kClassBitmapCharacter, kMsgDictInit, CharDictInitMethod);
  DefineMethod(kClassBitmapCharacter, kMsgTransform, CharTransformMethod);
  DefineMethod(kClassBitmapCharacter, kMsgTrimDict, CharTrimMethod);
}

}  // namespace bitmaps
