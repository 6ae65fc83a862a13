#include "model/document/characters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/dict_notices.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/method_generation.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/value_objects.h"

namespace {

constexpr Fixed kDefaultWidth = 0x7D0000;  // the internal em, 125 units
constexpr uint16_t kKeep = kTagKeep;
constexpr uint16_t kKeepHandOver = kTagKeep | kTagHandOver;

constexpr int32_t kLongsPerPlacement = 33;

BitmapPlacementSetter g_placement_setter = nullptr;

Method TagDictMethod(MessageId message) { return MethodEntry(kClassTagDict, message); }

ObjRef UnicodeIndexOf(ObjRef font) {
  // A missing tag reads as no object.
  if (font == kNullObject) return kNullObject;
  const ObjRef index = TagObject(font, kTagUnicodeToCharNumDict);
  return index != kNullObject && IsKindOf(index, kClassLLDict) ? index : kNullObject;
}

int32_t UnicodeOf(ObjRef ch) { return TagKnown(ch, kTagUnicode) ? TagLong(ch, kTagUnicode) : -1; }

// ----- methods --------------------------------------------------------------------------------

intptr_t CharactersNewMethod(uint32_t cls, MessageArgs) {
  return NewChar(static_cast<ClassId>(cls), 32, kNullObject);
}

intptr_t NewCharMethod(uint32_t cls, MessageArgs a) {
  return NewChar(static_cast<ClassId>(cls), a.Int(0), a.Obj(1));
}

intptr_t CompareMethod(uint32_t self, MessageArgs a) {
  const ObjRef other = a.Obj(0);
  if (!SameClass(self, other)) return ObjectCompare(self, other);
  SortRoutinesGuard keep_sort_routines;
  const int32_t d = TagLong(self, kTagCharNum) - TagLong(other, kTagCharNum);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

intptr_t PreWriteMethod(uint32_t self, MessageArgs) {
  PutLong(self, kTagFlags, kTagCombineOr, kCharWritten);
  return 0;
}

intptr_t BackgroundPreWriteMethod(uint32_t self, MessageArgs a) {
  if (TagKnown(self, kTagBitsMatrix3D)) RemoveTag(self, kTagBitsMatrix3D);
  return PreWriteMethod(self, a);
}

intptr_t GenericDictInitMethod(uint32_t self, MessageArgs) {
  PutObject(self, kTagBbox, kKeepHandOver, NewZoviRect(kEmptyRect));
  PutLong(self, kTagBboxFlags, kKeep, 0);
  if (!TagKnown(self, kTagFont)) PutObject(self, kTagFont, kTagBackReference, kNullObject);
  PutLong(self, kTagVersion, 0, 2);
  PutReal(self, kTagVertOrigin, kKeep, 0);
  PutReal(self, kTagVertWidth, kKeep, 0);
  const ObjRef font = CharFont(self);
  const Fixed width = font != kNullObject && TagKnown(font, kTagEm) ? TagReal(font, kTagEm) : kDefaultWidth;
  PutReal(self, kTagWidth, kKeep, width);
  if (TagKnown(self, kTagFlags)) PutLong(self, kTagFlags, kTagCombineAnd, 0x00FFFFFF);
  if (!TagKnown(self, kTagCharNum)) PutLong(self, kTagCharNum, kKeep, 0);
  return 0;
}

// A character keeps a composite under `path`; a document file may hold one bare path there,
// a component or a contour. That path becomes the one member of a new composite, so that
// everything reading the outline as a list of paths finds it. Left bare, the outline would
// read as holding no paths: the character would count as empty, a trim would drop it, and
// re-encoding would not renumber its component.
void KeepBarePathInComposite(ObjRef character) {
  const ObjRef path = TagObject(character, kTagPath);
  if (path == kNullObject || !IsKindOf(path, kClassGenericPath) || IsKindOf(path, kClassCompPath)) return;
  const ObjRef outline = Retain(NewCompPath());
  WithCleanupOnFailure(
      [&] {
        MListInsLast(CompPathList(outline), path);
        PutObject(character, kTagPath, 0, outline);
      },
      [&] { Release(outline); });
  Release(outline);
}

intptr_t OutlineDictInitMethod(uint32_t self, MessageArgs a) {
  PutObject(self, kTagBasePoint, kKeepHandOver, NewZoviPoint(FixedPoint{0, 0}));
  PutLong(self, kTagFlags, kKeep, 0);
  PutObject(self, kTagHints, kKeepHandOver, ObjectNew(kClassCharHint));
  PutObject(self, kTagPath, kKeepHandOver, NewCompPath());
  KeepBarePathInComposite(self);
  PutObject(self, kTagStyle, kKeepHandOver, static_cast<ObjRef>(SendToClass(kClassQlmStyle, kMsgNew)));
  return GenericDictInitMethod(self, a);
}

// The array of 32-bit elements under `bitsMatrix3D` when it holds exactly one placement per
// bitmap of the list; null otherwise.
ObjRef PlacementsFor(ObjRef character, ObjRef bits) {
  if (!TagKnown(character, kTagBitsMatrix3D)) return kNullObject;
  const ObjRef array = TagObject(character, kTagBitsMatrix3D);
  if (array == kNullObject || !IsKindOf(array, kClassArray) || ClassInfoOf(ClassOf(array)).element_size != 4) {
    return kNullObject;
  }
  const int32_t count = ArrayGetCount(array);
  const bool one_each = count >= 0 && count <= ElementCount(array) &&
                        int64_t(count) == int64_t(kLongsPerPlacement) * MListSize(bits);
  return one_each ? array : kNullObject;
}

// Each bitmap of the layer takes its stored placement, in list order.
void GivePlacements(ObjRef bits, ObjRef placements) {
  for (int32_t i = 0, n = MListSize(bits); i < n; ++i) {
    int32_t longs[kLongsPerPlacement];
    for (int32_t k = 0; k < kLongsPerPlacement; ++k) ArrayGetItem(placements, i * kLongsPerPlacement + k, &longs[k]);
    const ObjRef bitmap = MListAt(bits, i);
    const Matrix4Record placement = PlacementFromLongs(longs);
    // Cells that are not numbers place nothing: the bitmap keeps its own transform.
    const bool finite = std::all_of(std::begin(placement.m), std::end(placement.m), [](const double(&row)[4]) {
      return std::all_of(std::begin(row), std::end(row), [](double v) { return std::isfinite(v); });
    });
    if (bitmap == kNullObject || !finite) continue;
    if (g_placement_setter == nullptr) {
      PendingService("the three-dimensional placement of a background bitmap", "model/bitmaps");
      Failure(kErrPendingService, 0);
    }
    g_placement_setter(bitmap, placement);
  }
}

intptr_t BackgroundDictInitMethod(uint32_t self, MessageArgs a) {
  const ObjRef bits = TagKnown(self, kTagBits) ? TagObject(self, kTagBits) : kNullObject;
  if (bits != kNullObject && IsKindOf(bits, kClassMList)) {
    if (const ObjRef placements = PlacementsFor(self, bits)) GivePlacements(bits, placements);
  } else {
    PutObject(self, kTagBits, kKeepHandOver, NewMList(kClassMListExt, kClassBitmap));
  }
  return OutlineDictInitMethod(self, a);
}

intptr_t GuidesDictInitMethod(uint32_t self, MessageArgs a) {
  PutObject(self, kTagGuidelines, kKeepHandOver, ObjectNew(kClassGuidelines));
  return OutlineDictInitMethod(self, a);
}

intptr_t OutlinePutLongMethod(uint32_t self, MessageArgs a);

// PutLong(character, tag, kTagCombineAnd, mask) for the flags or the box flags. The put is
// left out when it would change nothing and the character's long put is this file's over
// the tag dictionary's own: the flags' watcher then looks at a bit 0 the put keeps, and the
// dictionary stores nothing. Change notices clear bits that are mostly clear already.
void ClearBits(ObjRef character, uint16_t tag, int32_t mask) {
  static MethodTablesAnswer own_put;
  if (AnswersWith(ClassOf(character), kMsgTagDictPutLong, &OutlinePutLongMethod) &&
      own_put.Get([] { return IsTagDictOwnLongPut(TagDictMethod(kMsgTagDictPutLong)); }) &&
      TagDictLongPutLeavesAsIs(character, tag, kTagCombineAnd, static_cast<uint32_t>(mask))) {
    return;
  }
  PutLong(character, tag, kTagCombineAnd, mask);
}

intptr_t GenericDictChangedMethod(uint32_t self, MessageArgs) {
  ClearBits(self, kTagFlags, ~kCharWritten);
  return 0;
}

intptr_t OutlineDictChangedMethod(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0);
  const bool path = key == GetTagNameObject(kTagPath);
  if (path) ClearBits(self, kTagBboxFlags, ~1);
  // The hints are no longer current after a change of the path or the hints; the character is
  // no longer as written after any change (the generic notice's bit): one put clears both.
  const bool hints_stale = path || key == GetTagNameObject(kTagHints);
  ClearBits(self, kTagFlags, hints_stale ? ~(kCharHintsCurrent | kCharWritten) : ~kCharWritten);
  // The font hears of it unless the notice is kept within the character (an edit's copy).
  if (DictNoticesPassOn()) {
    if (const ObjRef font = CharFont(self)) Send(font, kMsgDictChanged, key);
  }
  return 0;
}

// Whether the character's own entries hold the tag, with the number stored there read as
// the long getter reads it: one look-up.
bool OwnLong(ObjRef character, uint16_t tag, int32_t* value) {
  constexpr uint16_t kNotFound = 0xFFFF;
  uint16_t type = kNotFound;
  *value = static_cast<int32_t>(TagDictGetTyped(character, tag, kTagLong, &type));
  return type != kNotFound;
}

int32_t OwnLongOr(ObjRef character, uint16_t tag, int32_t absent) {
  int32_t value = 0;
  return OwnLong(character, tag, &value) ? value : absent;
}

// The font of a character read from its own entries, as CharFont gives it.
ObjRef OwnFont(ObjRef character) {
  const ObjRef font = TagObject(character, kTagFont);
  return font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font : kNullObject;
}

// One more change of the character, counted as CharMakeDirty counts it. An outline character
// puts its change count as the tag dictionary's own long put (no watcher of that tag): read
// and put back after one search. `entry`, when given, is the position of another entry of the
// character (or, when `entry_known` is false, where that missing entry would go); answers
// whether it is that position still, moved along when the count went in before it.
bool MakeOwnDirty(ObjRef character, int32_t* entry = nullptr, bool entry_known = true) {
  static MethodTablesAnswer plain;
  if (ClassOf(character) == kClassOutlineCharacter && plain.Get([] {
        return AnswersWith(kClassOutlineCharacter, kMsgTagDictPutLong, &OutlinePutLongMethod) &&
               IsTagDictOwnLongPut(TagDictMethod(kMsgTagDictPutLong));
      })) {
    int32_t at = 0;
    const bool exists = TagDictFind(character, kTagChanged, &at);
    const int32_t count = exists ? static_cast<int32_t>(TagDictTypedAt(character, at, kTagLong, nullptr)) : 0;
    TagDictPutAt(character, at, exists, kTagChanged, kTagLong, static_cast<uint32_t>(count + 1));
    if (entry == nullptr || exists || at > *entry) return true;
    // A new count moves the entries from its place on up by one. Where a missing entry would
    // go at the same place, which of the two comes first is the dictionary's order: not known.
    if (at == *entry && !entry_known) return false;
    ++*entry;
    return true;
  }
  PutLong(character, kTagChanged, 0, OwnLongOr(character, kTagChanged, 0) + 1);
  return false;
}

// The value a put of `operand` with `flags` leaves under the tag: a keep put leaves a stored
// value alone, a combining put merges the operand into it.
int32_t ValueAfterPut(int32_t stored, bool known, uint16_t flags, int32_t operand) {
  if (!known) return operand;
  if (flags & kTagKeep) return stored;
  switch (flags & kTagCombineMask) {
    case kTagCombineOr: return stored | operand;
    case kTagCombineXor: return stored ^ operand;
    case kTagCombineAnd: return stored & operand;
    default: return operand;
  }
}

intptr_t OutlinePutLongMethod(uint32_t self, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  // Only the glyph number, the flags and the Unicode value have watchers.
  if (tag != kTagCharNum && tag != kTagFlags && tag != kTagUnicode) return TagDictMethod(kMsgTagDictPutLong)(self, a);
  const ObjRef index = tag != kTagFlags ? UnicodeIndexOf(OwnFont(self)) : kNullObject;
  // The glyph number is watched by the font's Unicode index alone: without one, it is put as
  // it comes.
  if (tag == kTagCharNum && index == kNullObject) return TagDictMethod(kMsgTagDictPutLong)(self, a);
  // The character's own entries are read directly: it is a tag dictionary of this class. The
  // one search finds the entry for the read here and for the put at the end.
  int32_t at = 0;
  const bool known = TagDictFind(self, tag, &at);
  const int32_t stored = known ? static_cast<int32_t>(TagDictTypedAt(self, at, kTagLong, nullptr)) : 0;
  const int32_t value = ValueAfterPut(stored, known, static_cast<uint16_t>(a.Int(1)), a.Int(2));
  // Counting a change puts another entry of the character, which may move this one; when it
  // cannot tell where this one went, the put searches again.
  bool moved = false;
  if (tag == kTagCharNum) {
    const int32_t u = OwnLongOr(self, kTagUnicode, -1);
    if (value >= 0 && u >= 0) Send(index, kMsgLLDictPut, u, value);
  } else if (tag == kTagFlags) {
    if (((known ? stored : 0) & 1) != (value & 1)) moved = !MakeOwnDirty(self, &at, known);
  } else if (tag == kTagUnicode) {
    const int32_t old = known ? stored : -1;
    const int32_t number = OwnLongOr(self, kTagCharNum, -1);
    if (index != kNullObject) {
      uint32_t mapped = 0;
      const bool mapsOld = old >= 0 && DictFindBySend(index, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(old), &mapped) &&
                           static_cast<int32_t>(mapped) == number;
      // Taking the old pair out to put the same pair back would leave the index as it is.
      const bool samePair = mapsOld && value == old && number >= 0;
      if (mapsOld && !samePair) Send(index, kMsgLLDictRemove, old);
      if (number >= 0 && value >= 0 && !samePair) Send(index, kMsgLLDictPut, value, number);
    }
    if (value != old) moved = !MakeOwnDirty(self, &at, known);
  }
  // The tag dictionary's own long put, at the entry already found when it has not moved.
  static MethodTablesAnswer own_put;
  if (!moved && own_put.Get([] { return IsTagDictOwnLongPut(TagDictMethod(kMsgTagDictPutLong)); })) {
    TagDictPutAt(self, at, known, tag, static_cast<uint16_t>((a.Int(1) & ~kTagTypeMask) | kTagLong),
                 static_cast<uint32_t>(a.Long(2)));
    return 0;
  }
  return TagDictMethod(kMsgTagDictPutLong)(self, a);
}

intptr_t OutlineRemoveMethod(uint32_t self, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  if (tag == kTagCharNum || tag == kTagUnicode) {
    const ObjRef index = UnicodeIndexOf(CharFont(self));
    const int32_t u = UnicodeOf(self);
    if (index != kNullObject && u >= 0 && Send(index, kMsgLLDictKnown, u)) Send(index, kMsgLLDictRemove, u);
  }
  if (tag == kTagUnicode || tag == kTagFlags) CharMakeDirty(self, true);
  return TagDictMethod(kMsgTagDictRemove)(self, a);
}

intptr_t GenericTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  TagDictTransformValue(self, kTagWidth, t, true);
  TagDictTransformValue(self, kTagVertWidth, t, false);
  PutLong(self, kTagBboxFlags, kTagCombineAnd, ~1);
  return 0;
}

intptr_t OutlineTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  TagDictTransformValue(self, kTagBasePoint, t, false);
  if (const ObjRef path = TagObject(self, kTagPath)) {
    if (RespondsTo(path, kMsgTransformComp)) Send(path, kMsgTransformComp, &t);
  }
  if (const ObjRef style = TagObject(self, kTagStyle)) {
    if (IsKindOf(style, kClassTagDict)) TagDictTransformValue(style, kTagStrokeWidth, t, false);
  }
  if (const ObjRef hints = TagObject(self, kTagHints)) {
    if (RespondsTo(hints, kMsgTransform)) Send(hints, kMsgTransform, &t);
  }
  return GenericTransformMethod(self, a);
}

intptr_t ReencodeCharMethod(uint32_t self, MessageArgs a) {
  PutLong(self, kTagCharNum, 0, a.Int(0));
  return 0;
}

intptr_t IsDirtyMethod(uint32_t self, MessageArgs) { return CharIsDirty(self) ? 1 : 0; }
intptr_t MakeDirtyMethod(uint32_t self, MessageArgs a) {
  CharMakeDirty(self, a.Bool(0));
  return 0;
}
intptr_t ContainsCompsMethod(uint32_t self, MessageArgs) { return CountCharComps(self) > 0 ? 1 : 0; }
intptr_t CountCompsMethod(uint32_t self, MessageArgs) { return CountCharComps(self); }
intptr_t ForAllCompsMethod(uint32_t self, MessageArgs a) {
  ForAllComps(self, reinterpret_cast<CharCompProc>(a.Ptr<void>(0)), a.Ptr<void>(1));
  return 0;
}
intptr_t ForAllCompPathsMethod(uint32_t self, MessageArgs a) {
  ForAllCompPaths(self, reinterpret_cast<CharCompProc>(a.Ptr<void>(0)), a.Ptr<void>(1));
  return 0;
}

// Whether the character's outline holds any path.
bool HoldsPaths(ObjRef character) {
  const ObjRef path = TagObject(character, kTagPath);
  return path != kNullObject && IsKindOf(path, kClassCompPath) && CompPathList(path) != kNullObject &&
         MListSize(CompPathList(path)) != 0;
}

}  // namespace

void FetchCharacter(ObjRef character) {
  if (!IsLiveHandle(character)) return;
  // The entries an outline character is built with take two cache lines.
  const uint8_t* data = HandleData(character);
  __builtin_prefetch(data);
  __builtin_prefetch(data + 64);
}

void FetchForTrim(ObjRef character, TrimFetch level) {
  if (level == TrimFetch::kCharacter) {
    FetchCharacter(character);
    return;
  }
  if (!IsLiveHandle(character)) return;
  if (ClassOf(character) != kClassOutlineCharacter) return;
  const ObjRef path = TagObject(character, kTagPath);
  if (path == kNullObject || !IsLiveHandle(path)) return;
  if (level == TrimFetch::kOutline) {
    __builtin_prefetch(HandleData(path));
    return;
  }
  if (!IsKindOf(path, kClassCompPath)) return;
  const ObjRef list = CompPathList(path);
  if (list != kNullObject && IsLiveHandle(list)) __builtin_prefetch(HandleData(list));
}

namespace {

intptr_t OutlineTrimMethod(uint32_t self, MessageArgs) {
  if (ObjectRefCount(self) > 1) return 0;
  // A character with paths is not empty: its font is not needed to tell.
  if (HoldsPaths(self)) return 0;
  ObjRef font = kNullObject;
  if (!CharIsEmpty(self, &font) || font == kNullObject) return 0;
  FontAddDelChar(font, self, false);
  return 1;
}

intptr_t BackgroundTrimMethod(uint32_t self, MessageArgs) {
  if (ObjectRefCount(self) > 1) return 0;
  const ObjRef path = TagObject(self, kTagPath);
  if (path != kNullObject && IsKindOf(path, kClassCompPath) && MListSize(CompPathList(path)) > 0) return 0;
  if (!TagKnown(self, kTagBits)) return 0;
  const ObjRef bits = TagObject(self, kTagBits);
  return bits != kNullObject && IsKindOf(bits, kClassMList) && MListSize(bits) == 0 ? 1 : 0;
}

intptr_t BGGetCharMethod(uint32_t self, MessageArgs a) {
  const int32_t number = a.Int(0);
  if (Send(self, kMsgLODictKnown, number)) return Send(self, kMsgLODictGet, number);
  const ObjRef ch = NewChar(kClassBackgroundCharacter, number, a.Obj(1));
  Send(self, kMsgLODictPut, number, ch);
  return ch;
}

// Drops background characters of numbers the font no longer holds, when they ask to be.
intptr_t BackgroundFontTrimMethod(uint32_t self, MessageArgs a) {
  const ObjRef font = a.Obj(0);
  const ObjRef chars = font != kNullObject ? TagObject(font, kTagChars) : kNullObject;
  bool removed = false;
  for (int32_t i = DictGetCount(self) - 1; i >= 0; --i) {
    if (i >= DictGetCount(self)) continue;
    uint32_t key = 0, value = 0;
    DictElement(self, i, &key, &value);
    if (chars != kNullObject && Send(chars, kMsgLODictKnown, key)) continue;
    if (value != 0 && RespondsTo(value, kMsgTrimDict) && Send(value, kMsgTrimDict, font)) {
      Send(self, kMsgLODictRemove, key);
      removed = true;
    }
  }
  return removed ? 1 : 0;
}

intptr_t BackgroundFontTransformMethod(uint32_t self, MessageArgs a) {
  const int32_t n = DictGetCount(self);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(self, i, &key, &value);
    if (value != 0 && RespondsTo(value, kMsgTransform)) Send(value, kMsgTransform, a.Ptr<void>(0));
  }
  return 0;
}

void WalkComps(ObjRef path, ObjRef owner, CharCompProc procedure, void* data, bool nested) {
  if (path == kNullObject || !IsKindOf(path, kClassGenericCompPath)) return;
  ComponentNesting nesting;
  const auto list = static_cast<ObjRef>(Send(path, kMsgGetPathList));
  const int32_t n = list != kNullObject ? MListSize(list) : 0;
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (member == kNullObject) continue;
    if (IsKindOf(member, kClassCharCompPath)) {
      if (nested) {
        WalkComps(member, owner, procedure, data, true);
        if (const ObjRef ch = CharCompChar(member)) procedure(ch, data, owner);
      } else {
        procedure(member, data, owner);
      }
    } else if (IsKindOf(member, kClassCompPath)) {
      WalkComps(member, owner, procedure, data, nested);
    }
  }
}

}  // namespace

namespace {

// The Unicode value a new outline character of `font` takes from the name its number has in
// the font's encoding; a number without a name is given a unique one there. -1 when the
// name has no value or another character of the font holds that value already.
// The number of the font's character holding the Unicode value, as FontCharNumOfUnicode finds
// it; with `kept`, the font's index is read once and kept there.
int32_t NumberOfUnicode(ObjRef font, int32_t unicode, ObjRef* kept) {
  if (kept == nullptr) return FontCharNumOfUnicode(font, unicode);
  if (*kept == kNullObject) *kept = FontGetUnicodeMap(font);
  uint32_t number = 0;
  if (unicode < 0 || *kept == kNullObject ||
      !DictFindBySend(*kept, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(unicode), &number)) {
    return -1;
  }
  return static_cast<int32_t>(number);
}

int32_t UnicodeOfNewCharacter(ObjRef font, int32_t number, const ReceivedCharStart* start) {
  const bool known = start != nullptr && start->encoding_known;
  const ObjRef vector = known ? start->encoding : TagObject(font, kTagEncoding);
  // A name just put is the vector's name there, unless it is .notdef (which the vector's
  // reading looks past).
  const ObjRef given = known ? start->name : kNullObject;
  const ObjRef name = given != kNullObject && given != NotdefName() ? given : EncodingNameAt(vector, number);
  int32_t u = -1;
  if (name != kNullObject) {
    EncodingCodeFinder* const finder = start != nullptr ? start->unicode_codes : nullptr;
    u = finder != nullptr ? finder->CodeOf(name) : EncodingCodeOfName(name, Encodings().roles.unicode);
  } else if (vector != kNullObject) {
    const ObjRef made = UniqueGlyphName(number, vector);
    EncodingVectorPut(vector, number, made);
    Release(made);
  }
  return u != -1 && NumberOfUnicode(font, u, start != nullptr ? start->unicode_index : nullptr) == -1 ? u : -1;
}

// True while an outline character is marked written by this file's method, whose flags put
// is this file's over the tag dictionary's own: marking a new one written then sets its
// written flag and counts one change, which a character built whole can hold from the start.
bool OutlineWriteMarksFlagAndCount() {
  static MethodTablesAnswer answer;
  return answer.Get([] {
    return AnswersWith(kClassOutlineCharacter, kMsgPreWrite, &PreWriteMethod) &&
           AnswersWith(kClassOutlineCharacter, kMsgTagDictPutLong, &OutlinePutLongMethod) &&
           IsTagDictOwnLongPut(TagDictMethod(kMsgTagDictPutLong));
  });
}

// True while outline characters are made, initialised and watched by the methods of this
// file with the tag dictionary's own puts: a new one can then be built whole.
bool OutlineCharactersBuiltWhole() {
  static MethodTablesAnswer answer;
  return answer.Get([] {
    return AnswersWith(kClassOutlineCharacter, kMsgDictInit, &OutlineDictInitMethod) &&
           AnswersWith(kClassOutlineCharacter, kMsgTagDictPutLong, &OutlinePutLongMethod) &&
           KeepsMethodsOf(kClassOutlineCharacter, kClassTagDict, kMsgTagDictPutMReal, kMsgTagDictPutObj, kMsgTagDictKnown);
  });
}

// A new outline character built whole: the entries its numbering, its initialisation and
// its clean change count leave, put in one step. The objects it holds are made in the order
// the initialisation makes them; the font's Unicode index learns the character's value as a
// put of the value tells it.
//
// With `start`, the character holds what putting its Unicode value (or removing the one its
// name gave), width and vertical offsets leaves on a new character: the Unicode value the
// name gave is given up, and the character counts one change when its value differs from
// that one; the index learns only the value it keeps (the name's value, unknown to the index
// before, would be put and taken out again). With `start->written_next` (and `parts` to say
// so) it holds as well what marking it written leaves: the written flag and one more change.
ObjRef NewOutlineCharacter(int32_t number, ObjRef font, const ReceivedCharStart* start,
                           ReceivedCharParts* parts = nullptr) {
  // The most entries the character is built with: made with room for them, it takes them
  // without its block moving.
  constexpr int32_t kBuiltEntries = 15;
  const ObjRef ch = NewTagDictWithRoom(kClassOutlineCharacter, kBuiltEntries);
  ObjRef made[5] = {};
  WithCleanupOnFailure(
      [&] {
        const int32_t named = font != kNullObject && number >= 0 ? UnicodeOfNewCharacter(font, number, start) : -1;
        const ObjRef owner = font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font
                                                                                                      : kNullObject;
        const bool has_unicode = start != nullptr ? start->has_unicode : named != -1;
        const int32_t u = start != nullptr ? start->unicode : named;
        const bool written = start != nullptr && start->written_next && parts != nullptr && OutlineWriteMarksFlagAndCount();
        const int32_t changed =
            (start == nullptr ? 0 : (start->has_unicode ? u != named : named != -1) ? 1 : 0) + (written ? 1 : 0);
        if (has_unicode && u >= 0 && number >= 0) {
          // A kept index is the one the font holds.
          ObjRef* const kept = start != nullptr ? start->unicode_index : nullptr;
          const ObjRef index = kept != nullptr && *kept != kNullObject && owner == font
                                   ? (IsKindOf(*kept, kClassLLDict) ? *kept : kNullObject)
                                   : UnicodeIndexOf(owner);
          if (index != kNullObject) Send(index, kMsgLLDictPut, u, number);
        }
        made[0] = NewZoviPoint(FixedPoint{0, 0});
        made[1] = ObjectNew(kClassCharHint);
        made[2] = NewCompPath();
        made[3] = static_cast<ObjRef>(SendToClass(kClassQlmStyle, kMsgNew));
        made[4] = NewZoviRect(kEmptyRect);
        const Fixed width = start != nullptr                                ? start->width
                            : owner != kNullObject && TagKnown(owner, kTagEm) ? TagReal(owner, kTagEm)
                                                                              : kDefaultWidth;
        TagEntry entries[kBuiltEntries];
        int32_t n = 0;
        auto add = [&](uint16_t tag, uint16_t flags, uint32_t value) { entries[n++] = TagEntry{tag, flags, value}; };
        add(kTagBasePoint, kTagObject, made[0]);
        add(kTagBbox, kTagObject, made[4]);
        add(kTagBboxFlags, kTagLong, 0);
        add(kTagCharNum, kTagLong, static_cast<uint32_t>(number));
        add(kTagChanged, kTagLong, static_cast<uint32_t>(changed));
        add(kTagFlags, kTagLong, written ? kCharWritten : 0);
        add(kTagFont, kTagObject | kTagBackReference, font);
        add(kTagHints, kTagObject, made[1]);
        add(kTagPath, kTagObject, made[2]);
        add(kTagStyle, kTagObject, made[3]);
        if (has_unicode) add(kTagUnicode, kTagLong, static_cast<uint32_t>(u));
        add(kTagVersion, kTagLong, 2);
        add(kTagVertOrigin, kTagReal, static_cast<uint32_t>(start != nullptr ? start->vert_origin : 0));
        add(kTagVertWidth, kTagReal, static_cast<uint32_t>(start != nullptr ? start->vert_width : 0));
        add(kTagWidth, kTagReal, static_cast<uint32_t>(width));
        TagDictFill(ch, entries, n);
        if (parts != nullptr) *parts = ReceivedCharParts{made[1], made[2], written};
        std::fill(std::begin(made), std::end(made), kNullObject);
      },
      [&] {
        for (ObjRef object : made)
          if (object != kNullObject) SendFree(object);
        SendFree(ch);
      });
  return ch;
}

}  // namespace

ObjRef NewChar(ClassId cls, int32_t number, ObjRef font) {
  if (cls == kClassOutlineCharacter && OutlineCharactersBuiltWhole()) return NewOutlineCharacter(number, font, nullptr);
  const ObjRef ch = NewTagDict(cls);
  WithCleanupOnFailure(
      [&] {
        PutLong(ch, kTagCharNum, 0, number);
        PutObject(ch, kTagFont, kTagBackReference, font);
        if (cls == kClassOutlineCharacter && font != kNullObject && number >= 0) {
          const int32_t u = UnicodeOfNewCharacter(font, number, nullptr);
          if (u != -1) PutLong(ch, kTagUnicode, 0, u);
        }
        Send(ch, kMsgDictInit);
        if (cls == kClassOutlineCharacter) CharMakeDirty(ch, false);
      },
      [&] { SendFree(ch); });
  return ch;
}

ObjRef NewReceivedOutlineChar(int32_t number, ObjRef font, const ReceivedCharStart& start, ReceivedCharParts* parts) {
  static MethodTablesAnswer made_by_new_char;
  const bool whole = OutlineCharactersBuiltWhole() && made_by_new_char.Get([] {
    return AnswersWith(kClassOutlineCharacter, kMsgNewChar, &NewCharMethod) &&
           AnswersWith(kClassOutlineCharacter, kMsgTagDictRemove, &OutlineRemoveMethod);
  });
  return whole ? NewOutlineCharacter(number, font, &start, parts) : kNullObject;
}

ObjRef CharFont(ObjRef character) {
  // A character that answers Known as the tag dictionary does is read once: its object read
  // gives none for a missing tag.
  const bool own_known = IsKindOf(character, kClassArray) &&
                         KeepsMethodsOf(ClassOf(character), kClassTagDict, kMsgTagDictKnown);
  if (!own_known && !TagKnown(character, kTagFont)) return kNullObject;
  const ObjRef font = TagObject(character, kTagFont);
  return font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font : kNullObject;
}

bool CharIsDirty(ObjRef character) {
  return TagKnown(character, kTagChanged) && TagLong(character, kTagChanged) != 0;
}

void CharMakeDirty(ObjRef character, bool dirty) {
  const int32_t old = TagKnown(character, kTagChanged) ? TagLong(character, kTagChanged) : 0;
  PutLong(character, kTagChanged, 0, dirty ? old + 1 : 0);
}

bool CharIsEmpty(ObjRef character, ObjRef* font) {
  ObjRef f = font != nullptr && *font != kNullObject ? *font : CharFont(character);
  if (font != nullptr) *font = f;
  const bool no_paths = !HoldsPaths(character);
  const Fixed em = f != kNullObject ? TagReal(f, kTagEm) : kDefaultWidth;
  return no_paths && TagReal(character, kTagWidth) == em && !CharIsDirty(character);
}

bool CharHasData(ObjRef character, ObjRef font) {
  return character != kNullObject && !CharIsEmpty(character, &font);
}

Fixed CharVertTop(ObjRef character) {
  if (character == kNullObject) return 0;
  const ObjRef font = CharFont(character);
  Fixed top = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  if (TagKnown(character, kTagVertOrigin)) top += TagReal(character, kTagVertOrigin);
  return top;
}

Fixed CharVertBottom(ObjRef character) {
  if (character == kNullObject) return 0;
  const ObjRef font = CharFont(character);
  Fixed bottom = font != kNullObject ? -TagReal(font, kTagDescent) : 0;
  if (TagKnown(character, kTagVertOrigin)) bottom += TagReal(character, kTagVertOrigin);
  if (TagKnown(character, kTagVertWidth)) bottom -= TagReal(character, kTagVertWidth);
  return bottom;
}

Fixed CharVertExtent(ObjRef character) {
  if (character == kNullObject) return 0;
  const ObjRef font = CharFont(character);
  Fixed extent = font != kNullObject ? TagReal(font, kTagAscent) + TagReal(font, kTagDescent) : 0;
  if (TagKnown(character, kTagVertWidth)) extent += TagReal(character, kTagVertWidth);
  return extent;
}

void ForAllComps(ObjRef character, CharCompProc procedure, void* data) {
  WalkComps(TagObject(character, kTagPath), character, procedure, data, true);
}

void ForAllCompPaths(ObjRef character, CharCompProc procedure, void* data) {
  WalkComps(TagObject(character, kTagPath), character, procedure, data, false);
}

int32_t CountCharComps(ObjRef character) {
  int32_t count = 0;
  ForAllComps(character, [](ObjRef, void* d, ObjRef) { ++*static_cast<int32_t*>(d); }, &count);
  return static_cast<int16_t>(count);
}

bool CharFindUnicode(ObjRef character, int32_t* value) {
  // An outline character answers Known and GetLong with the tag dictionary's own methods:
  // its entries are then read once.
  static MethodTablesAnswer plain_reads;
  if (ClassOf(character) == kClassOutlineCharacter && plain_reads.Get([] {
        return KeepsMethodsOf(kClassOutlineCharacter, kClassTagDict, kMsgTagDictKnown, kMsgTagDictGetLong);
      })) {
    int32_t own = 0;
    if (!OwnLong(character, kTagUnicode, &own)) return false;
    *value = own;
    return true;
  }
  if (!TagKnown(character, kTagUnicode)) return false;
  *value = TagLong(character, kTagUnicode);
  return true;
}

void CharTakeNumber(ObjRef character, int32_t number, ObjRef code_map, CharRenumbering* pass) {
  // An outline character whose font keeps no Unicode index has no watcher of its number: it
  // is put as the tag dictionary's own put, without the two sends and without asking the
  // same font for its index again for every character.
  static MethodTablesAnswer plain;
  if (ClassOf(character) == kClassOutlineCharacter && plain.Get([] {
        return AnswersWith(kClassOutlineCharacter, kMsgReencodeChar, &ReencodeCharMethod) &&
               AnswersWith(kClassOutlineCharacter, kMsgTagDictPutLong, &OutlinePutLongMethod);
      })) {
    const ObjRef font = OwnFont(character);
    if (!pass->seen || pass->font != font) {
      pass->font = font;
      pass->unindexed = UnicodeIndexOf(font) == kNullObject;
      pass->seen = true;
    }
    if (pass->unindexed) {
      const MessageArg args[3] = {MessageArg(kTagCharNum), MessageArg(uint16_t{0}), MessageArg(number)};
      TagDictMethod(kMsgTagDictPutLong)(character, MessageArgs(args, 3));
      return;
    }
  }
  Send(character, kMsgReencodeChar, number, code_map);
}

void SetBitmapPlacementSetter(BitmapPlacementSetter setter) { g_placement_setter = setter; }

Matrix4Record PlacementFromLongs(const int32_t (&longs)[33]) {
  Matrix4Record placement{};
  for (int cell = 0; cell < 16; ++cell) {
    const uint64_t low = static_cast<uint32_t>(longs[1 + 2 * cell]);
    const uint64_t high = static_cast<uint32_t>(longs[2 + 2 * cell]);
    placement.m[cell / 4][cell % 4] = std::bit_cast<double>(high << 32 | low);
  }
  Matrix4UpdateFlags(placement);
  return placement;
}

void InstallCharacterMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassGenericCharacter, kMsgNew, CharactersNewMethod},
      {kClassGenericCharacter, kMsg_Compare, CompareMethod},
      {kClassGenericCharacter, kMsgPreWrite, PreWriteMethod},
      {kClassGenericCharacter, kMsgDictInit, GenericDictInitMethod},
      {kClassGenericCharacter, kMsgDictChanged, GenericDictChangedMethod},
      {kClassGenericCharacter, kMsgTransform, GenericTransformMethod},
      {kClassGenericCharacter, kMsgReencodeChar, ReencodeCharMethod},
      {kClassGenericCharacter, kMsgNewChar, NewCharMethod},
      {kClassOutlineCharacter, kMsgDictInit, OutlineDictInitMethod},
      {kClassOutlineCharacter, kMsgDictChanged, OutlineDictChangedMethod},
      {kClassOutlineCharacter, kMsgTrimDict, OutlineTrimMethod},
      {kClassOutlineCharacter, kMsgTagDictPutLong, OutlinePutLongMethod},
      {kClassOutlineCharacter, kMsgTagDictRemove, OutlineRemoveMethod},
      {kClassOutlineCharacter, kMsgTransform, OutlineTransformMethod},
      {kClassOutlineCharacter, kMsgCharIsDirty, IsDirtyMethod},
      {kClassOutlineCharacter, kMsgCharMakeDirty, MakeDirtyMethod},
      {kClassOutlineCharacter, kMsgContainsCharComps, ContainsCompsMethod},
      {kClassOutlineCharacter, kMsgCountCharComps, CountCompsMethod},
      {kClassOutlineCharacter, kMsgForAllComps, ForAllCompsMethod},
      {kClassOutlineCharacter, kMsgForAllCompPaths, ForAllCompPathsMethod},
      {kClassBackgroundCharacter, kMsgPreWrite, BackgroundPreWriteMethod},
      {kClassBackgroundCharacter, kMsgDictInit, BackgroundDictInitMethod},
      {kClassBackgroundCharacter, kMsgTrimDict, BackgroundTrimMethod},
      {kClassGuidesCharacter, kMsgDictInit, GuidesDictInitMethod},
      {kClassBackgroundFont, kMsgBGGetChar, BGGetCharMethod},
      {kClassBackgroundFont, kMsgTransform, BackgroundFontTransformMethod},
      {kClassBackgroundFont, kMsgTrimDict, BackgroundFontTrimMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
