/*
 * Derives characters' hints, applies hint options to them and keeps their widths counted in the
 * font's clusters. CharUpdateHints replaces an out-of-date set with one from HintsFromCharacter,
 * which relies on the service installed through SetAutohintService; CharMergeHints adds fresh
 * hints to the present set instead, and FontUpdateGlyphHints runs these over a whole font. The
 * clusters hold no record of which character a width came from. Code that changes a counted set
 * must therefore take its widths out before the change and put them back after it. The
 * kCharHintsCurrent flag on the character tells whether its hints need this work.
 */
#include "model/hints/char_hints.h"

#include <cstring>
#include <vector>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/paths/path_bounds_memo.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/database.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

namespace {

// Fields after the OidArray fields.
constexpr int32_t kHintFlagsOffset = 14;
// The flags fill the two bytes from 14, so the 32-bit options start at 16.
constexpr int32_t kDefaultsOffset = 16;

AutohintService& Autohinter() {
  static AutohintService service;
  return service;
}

// Frees an object when the scope ends, unless it was kept.
class FreeUnlessKept {
 public:
  explicit FreeUnlessKept(ObjRef obj) : obj_(obj) {}
  ~FreeUnlessKept() {
    if (obj_ != kNullObject) SendFree(obj_);
  }
  // Passes the object on and empties the guard, so the destructor then frees nothing.
  ObjRef Keep() {
    const ObjRef obj = obj_;
    obj_ = kNullObject;
    return obj;
  }
  FreeUnlessKept(const FreeUnlessKept&) = delete;
  FreeUnlessKept& operator=(const FreeUnlessKept&) = delete;

 private:
  ObjRef obj_;
};

ObjRef HintSetOf(ObjRef character) {
  const ObjRef set = TagObject(character, kTagHints);
  return set != kNullObject && IsKindOf(set, kClassCharHint) ? set : kNullObject;
}

// With no autohinter installed the set is left untouched, and HintsFromCharacter, which ignores
// this result, returns it without stems.
bool AutohintCharacter(ObjRef character, ObjRef set) {
  const AutohintService& service = Autohinter();
  if (service.autohint_character == nullptr) {
    PendingService("AutohintCharacter", "TrueType hinting and autohinting (bridge to fontlib/glyph)");
    return false;
  }
  return service.autohint_character(character, set);
}

ObjRef GetCharVectors(ObjRef character) {
  const AutohintService& service = Autohinter();
  if (service.char_vectors == nullptr) {
    PendingService("GetCharVectors of CharVect", "font generation (generate/)");
    return kNullObject;
  }
  return service.char_vectors(character);
}

void ForEachWidth(ObjRef set, int32_t type, bool skip_flagged, auto&& visit) {
  const ObjRef list = GetHintOfType(set, type, 1);
  if (list == kNullObject) return;
  Hint h;
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    GetNdxHint(list, i, &h);
    if (skip_flagged && (h.flags & kHintNotMerged) != 0) continue;
    visit(HintWidth(list, h));
  }
}

// ---- Messages

intptr_t CloneMethod(uint32_t self, MessageArgs) { return CharHintClone(self); }
intptr_t ApplyMethod(uint32_t self, MessageArgs a) {
  ApplyHintDefaults(self, a.Obj(0), a.Int(1));
  return 0;
}
intptr_t GetDefaultsMethod(uint32_t self, MessageArgs) { return GetCharHintDefaults(self); }
intptr_t GetFlagsMethod(uint32_t self, MessageArgs) { return GetCharHintFlags(self); }
intptr_t GetHintOfTypeMethod(uint32_t self, MessageArgs a) { return GetHintOfType(self, a.Int(0), a.Int(1)); }
// This message goes to a class, not an object, so the first argument names the class of set to
// make.
intptr_t FromCharacterMethod(uint32_t cls, MessageArgs a) {
  return HintsFromCharacter(static_cast<ClassId>(cls), a.Obj(0), a.Int(1));
}
intptr_t SetFlagsMethod(uint32_t self, MessageArgs a) {
  SetCharHintFlags(self, static_cast<uint16_t>(a.Int(0)));
  return 0;
}
intptr_t SetDefaultsMethod(uint32_t self, MessageArgs a) {
  SetCharHintDefaults(self, a.Int(0));
  return 0;
}

// Stems and serifs of types 0 and 2 are x measures, of types 1 and 3 y measures.
intptr_t CharHintsTransformMethod(uint32_t self, MessageArgs a) {
  const auto& record = *a.Ptr<const XformRecord>(0);
  for (int32_t type = 0; type < ArrayGetCount(self); ++type) {
    const ObjRef list = OidArrayGet(self, static_cast<uint16_t>(type));
    if (list != kNullObject && IsKindOf(list, kClassGenericHint)) HintListTransform(list, record, (type & 1) != 0);
  }
  return 0;
}

// A hint set read from a document holds hint lists or nothing in each place.
intptr_t ReadObjectMethod(uint32_t cls, MessageArgs a) {
  // The array class's method is called directly, since sending the message would lead back here.
  // The classes are checked at reading because GetHintOfType hands out a non-null entry without
  // looking at its class.
  const auto set = static_cast<ObjRef>(MethodEntry(kClassOidArray, kMsgReadObject)(cls, a));
  if (set == kNullObject) return 0;
  for (int32_t i = 0; i < ArrayGetCount(set); ++i) {
    const ObjRef list = OidArrayGet(set, static_cast<uint16_t>(i));
    if (list != kNullObject && !IsKindOf(list, kClassGenericHint)) {
      Failure(kErrDatabaseFormat, 0);
      break;
    }
  }
  return set;
}

}  // namespace

uint16_t GetCharHintFlags(ObjRef set) {
  uint16_t flags;
  std::memcpy(&flags, HandleData(set) + kHintFlagsOffset, 2);
  return flags;
}

void SetCharHintFlags(ObjRef set, uint16_t flags) { std::memcpy(HandleData(set) + kHintFlagsOffset, &flags, 2); }
int32_t GetCharHintDefaults(ObjRef set) { return LoadInstanceI32(set, kDefaultsOffset); }
void SetCharHintDefaults(ObjRef set, int32_t options) { StoreInstanceI32(set, kDefaultsOffset, options); }

// A type past the end grows the set even when `no_create` forbids making a list; the caller then
// still gets null. Asking an empty set for type 2 with `no_create` 0 gives it three places, with a
// serif list in the last. The upper limit is the range of the array's 16-bit index.
ObjRef GetHintOfType(ObjRef set, int32_t type, int32_t no_create) {
  if (set == kNullObject || type < 0 || type > 0xFFFF) return kNullObject;
  ObjRef list = kNullObject;
  if (type < ArrayGetCount(set)) {
    list = OidArrayGet(set, static_cast<uint16_t>(type));
  } else {
    AtomSetSize(set, type + 1);
  }
  if (list != kNullObject || (no_create & 1) != 0) return list;
  list = ObjectNew(type < 2 ? kClassStemHint : kClassSerifHint);
  OidArrayPut(set, static_cast<uint16_t>(type), list);
  return list;
}

ObjRef CharHintClone(ObjRef set) {
  // The array's own clone method is called directly, as sending kMsgClone to a hint set would
  // re-enter this function without end. That clone still shares its lists with the original, so
  // the loop replaces each one with a copy; otherwise emptying a list in one set would empty it in
  // the other.
  const ObjRef copy = static_cast<ObjRef>(MethodEntry(kClassOidArray, kMsgClone)(set, {}));
  FreeUnlessKept guard(copy);
  for (int32_t i = 0; i < ArrayGetCount(copy); ++i) {
    const ObjRef shared = OidArrayGet(copy, static_cast<uint16_t>(i));
    if (shared == kNullObject) continue;
    FreeUnlessKept element(static_cast<ObjRef>(Send(shared, kMsgClone)));
    OidArrayPut(copy, static_cast<uint16_t>(i), element.Keep());
  }
  return guard.Keep();
}

// Options of 0 in a set mean that none were chosen: the font's are used and written into the set.
// If the font says 3, the set holds 3 from then on and a later change to the font's options no
// longer reaches it.
int32_t CharGetHintDefaults(ObjRef character) {
  const ObjRef set = HintSetOf(character);
  if (set != kNullObject && GetCharHintDefaults(set) != 0) return GetCharHintDefaults(set);
  const ObjRef font = CharFont(character);
  const int32_t options = font == kNullObject ? 0 : TagLong(font, kTagHintDefaults);
  if (set != kNullObject) SetCharHintDefaults(set, options);
  return options;
}

int32_t CharHintCount(ObjRef set, int32_t type) {
  const ObjRef list = GetHintOfType(set, type, 1);
  return list == kNullObject ? 0 : ArrayGetCount(list);
}

// The destination is asked to make a list only for types the source has; its lists of other types
// stay as they are.
void CharHintCopy(ObjRef source, ObjRef destination) {
  for (int32_t type = 0; type < kHintTypeCount; ++type) {
    const ObjRef list = GetHintOfType(source, type, 1);
    if (list != kNullObject) HintListCopy(list, GetHintOfType(destination, type, 0));
  }
}

int32_t CharHintCountSelected(ObjRef set) {
  int32_t count = 0;
  for (int32_t type = 0; type < kHintTypeCount; ++type)
    count += HintListCountSelected(GetHintOfType(set, type, 1));
  return count;
}

// Lower types win, so a selected stem is reported before a selected serif. When nothing is
// selected `type` is not written.
bool CharHintFirstSelected(ObjRef set, int32_t* type, int32_t* index) {
  for (int32_t t = 0; t < kHintTypeCount; ++t) {
    if (HintListFirstSelected(GetHintOfType(set, t, 1), index)) {
      *type = t;
      return true;
    }
  }
  return false;
}

// Only bit 3 of the flags has an effect, and only on the two stem lists. Old marks are cleared
// first, so that a hint which no longer overlaps does not keep its mark.
void CharCleanupHints(ObjRef set, int32_t flags) {
  if ((flags & 8) == 0) return;
  for (int32_t type = 0; type < 2; ++type) {
    const ObjRef list = GetHintOfType(set, type, 1);
    if (list == kNullObject) continue;
    HintsClearMarks(list);
    HintsMarkOverlaps(list);
  }
}

// The bits for type 1 are those for type 0 shifted right by four. The two masks share a bit: for
// type 0, 0x20000 gives the middle with the nearer edge last, 0x40000 the middle with it first,
// 0x80000 the `hi` edge with it first, and no bit the `hi` edge with it last.
Fixed StemOrderReference(const Rect& box, int32_t options, int32_t type, bool* nearer_last) {
  const int32_t middle = type == 0 ? 0x60000 : 0x6000, order = type == 0 ? 0xC0000 : 0xC000;
  if (nearer_last != nullptr) *nearer_last = (options & order) == 0;
  const Fixed lo = type == 0 ? box.left : box.bottom, hi = type == 0 ? box.right : box.top;
  // The sum is taken in 64 bits, as two large coordinates could overflow a Fixed.
  return (options & middle) != 0 ? static_cast<Fixed>((int64_t{lo} + hi) >> 1) : hi;
}

void ApplyHintDefaults(ObjRef set, ObjRef character, int32_t options) {
  SetCharHintDefaults(set, options);
  Rect box{};
  CharGetBBox(character, &box);
  // The lists are emptied and refilled in place, so the hints are read from a copy made
  // beforehand. Bit 0 of the options lets the stems back in and bit 1 the serifs: 3 brings back
  // both kinds, subject to the copy calls' own handling of the options, and 0 leaves the set
  // empty.
  const ObjRef source = CharHintClone(set);
  FreeUnlessKept source_guard(source);
  for (int32_t type = 0; type < kHintTypeCount; ++type) AtomSetSize(GetHintOfType(set, type, 0), 0);
  Hint buffer;
  if ((options & 1) != 0) {
    const ObjRef x_from = GetHintOfType(source, 0, 1);
    const ObjRef x_to = GetHintOfType(set, 0, 1);
    if (x_from != kNullObject && x_to != kNullObject) {
      bool nearer_last = false;
      const Fixed reference = StemOrderReference(box, options, 0, &nearer_last);
      HintsCopyOrdered(x_from, x_to, character, options, &buffer, reference, nearer_last);
    }
    const ObjRef y_from = GetHintOfType(source, 1, 1);
    const ObjRef y_to = GetHintOfType(set, 1, 1);
    if (y_from != kNullObject && y_to != kNullObject) {
      bool nearer_last = false;
      const Fixed reference = StemOrderReference(box, options, 1, &nearer_last);
      HintsCopyOrdered(y_from, y_to, character, options, &buffer, reference, nearer_last);
    }
  }
  if ((options & 2) != 0) {
    for (int32_t type = 2; type < kHintTypeCount; ++type) {
      const ObjRef from = GetHintOfType(source, type, 1);
      const ObjRef to = GetHintOfType(set, type, 1);
      if (from != kNullObject && to != kNullObject) HintsCopy(from, to, character, options, &buffer);
    }
  }
  CharCleanupHints(set, 8);
}

ObjRef HintsFromCharacter(ClassId cls, ObjRef character, int32_t options) {
  const ObjRef font = CharFont(character);
  // A character without a font works under the scales already in force.
  EmUnitScope scales(font == kNullObject ? GetFontUnitsPerEm() : TagReal(font, kTagEm),
                     font == kNullObject ? GetInternalUnitsPerEm() : TagReal(font, kTagUserEm));
  const auto made = static_cast<ObjRef>(SendToClass(cls, kMsgNew));
  FreeUnlessKept guard(made);
  SetCharHintFlags(made, kHintSetDerived);
  SetCharHintDefaults(made, options);
  const ObjRef path = TagObject(character, kTagPath);
  if (path != kNullObject && PathCountTriples(path) >= 1) {
    // The vectors are not passed on, yet they must be fetched before the autohinter runs, because
    // fetching them also sets the minimum segment length. The guard frees them afterwards.
    FreeUnlessKept vectors(GetCharVectors(character));
    AutohintCharacter(character, made);
  }
  return guard.Keep();
}

namespace {

// Visits each width of the set with the font's cluster of `cluster_type` and its tolerance.
// Both are the same for every width: they are looked up with the first width (so that a set
// without widths makes no cluster, as the font's own lookup would not), not once per width.
void ForEachWidthInCluster(ObjRef font, ObjRef set, int32_t type, int32_t cluster_type, bool skip_flagged,
                           auto&& visit) {
  ObjRef cluster = kNullObject;
  Fixed tolerance = 0;
  ForEachWidth(set, type, skip_flagged, [&](Fixed width) {
    if (cluster == kNullObject) {
      cluster = GetClustersOfTypeOf(font, cluster_type);
      tolerance = ClusterTolerance(TagReal(font, kTagEm), cluster_type);
    }
    visit(cluster, width, tolerance);
  });
}

}  // namespace

void CopyHintSet(ObjRef font, ObjRef set, int32_t type, int32_t cluster_type, bool skip_flagged) {
  ForEachWidthInCluster(font, set, type, cluster_type, skip_flagged, ClusterAddValue);
}

// Hint type and cluster type are the same number here, and only type 1 leaves out hints marked
// kHintNotMerged. RemoveHintSetsAll must follow the same rule: if it took out a width of 80 that
// was never added, it would remove the 80 of another character.
void CopyHintSetsAll(ObjRef font, ObjRef set) {
  for (int32_t type = 0; type < kHintTypeCount; ++type)
    CopyHintSet(font, set, type, type, type == 1);
}

void RemoveHintSet(ObjRef font, ObjRef set, int32_t type, int32_t cluster_type, bool skip_flagged) {
  ForEachWidthInCluster(font, set, type, cluster_type, skip_flagged, ClusterRemoveValue);
}

void RemoveHintSetsAll(ObjRef font, ObjRef set) {
  for (int32_t type = 0; type < kHintTypeCount; ++type)
    RemoveHintSet(font, set, type, type, type == 1);
}

void CharUpdateHints(ObjRef character) {
  const int32_t flags = TagLong(character, kTagFlags);
  if ((flags & kCharHintsCurrent) != 0) return;
  const ObjRef font = CharFont(character);
  const int32_t number = TagLong(character, kTagCharNum);
  if (number >= 0 && font != kNullObject && TagKnown(font, kTagHintingOptions) &&
      (TagLong(font, kTagHintingOptions) & 2) != 0) {
    CharUpdateAlignmentClusters(character);
  }
  // PutObject below replaces the set under the tag, but the old widths are still needed to take
  // them out of the clusters, so the old set is held until every way out.
  const ObjRef old = Retain(HintSetOf(character));
  struct ReleaseOnExit {
    ObjRef obj;
    ~ReleaseOnExit() { Release(obj); }
  } hold{old};
  // A fixed set keeps its hints and its widths stay counted; the alignment clusters have already
  // been updated above.
  if (old != kNullObject && (GetCharHintFlags(old) & kHintSetFixed) != 0) return;
  const ObjRef fresh = HintsFromCharacter(kClassCharHint, character, CharGetHintDefaults(character));
  PutObject(character, kTagHints, kTagHandOver, fresh);
  if (number >= 0 && font != kNullObject) {
    if (old != kNullObject) RemoveHintSetsAll(font, old);
    CopyHintSetsAll(font, fresh);
  }
  // The flag is set last, once the new set is stored and the clusters match it.
  PutLong(character, kTagFlags, 0, flags | kCharHintsCurrent);
}

namespace {

// Applies the options to the character's own set; its widths leave the font's clusters
// before and the widths it keeps come back after, as the options may drop or merge hints.
void ApplyOwnHintDefaults(ObjRef character, ObjRef set, int32_t options) {
  // Characters with a negative number have no widths in the clusters, as in CharUpdateHints, so
  // there is nothing to take out or put back.
  const ObjRef font = TagLong(character, kTagCharNum) >= 0 ? CharFont(character) : kNullObject;
  if (font != kNullObject) RemoveHintSetsAll(font, set);
  ApplyHintDefaults(set, character, options);
  if (font != kNullObject) CopyHintSetsAll(font, set);
}

}  // namespace

// CharUpdateHints may return early for a fixed set, but the options are applied to that set too
// and the flag is set here. Later calls then return at once until something clears it.
void FontSetupHintDefaults(ObjRef character) {
  if ((TagLong(character, kTagFlags) & kCharHintsCurrent) != 0) return;
  CharUpdateHints(character);
  if (const ObjRef set = HintSetOf(character)) ApplyOwnHintDefaults(character, set, CharGetHintDefaults(character));
  PutLong(character, kTagFlags, kTagCombineOr, kCharHintsCurrent);
}

void CharMergeHints(ObjRef character) {
  const ObjRef font = CharFont(character);
  ObjRef set = HintSetOf(character);
  const int32_t options = CharGetHintDefaults(character);
  // The set's widths leave before the merge because the final CopyHintSetsAll adds old and new
  // together. With a stem of 80 and a fresh one of 90, the clusters lose 80, then gain 80 and 90;
  // without this step 80 would be counted twice.
  if (set != kNullObject && font != kNullObject) RemoveHintSetsAll(font, set);
  const ObjRef from = HintsFromCharacter(kClassCharHint, character, options);
  FreeUnlessKept guard(from);
  if (set == kNullObject) {
    // A character without a hint set takes an empty one to merge into.
    set = ObjectNew(kClassCharHint);
    SetCharHintDefaults(set, options);
    PutObject(character, kTagHints, kTagHandOver, set);
  }
  Hint h;
  for (int32_t type = 0; type < kHintTypeCount; ++type) {
    const ObjRef list = GetHintOfType(from, type, 1);
    if (list == kNullObject) continue;
    const ObjRef into = GetHintOfType(set, type, 0);
    for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
      GetNdxHint(list, i, &h);
      if ((h.flags & kHintNotMerged) != 0) continue;
      h.flags |= kHintNoConflictTest;
      AppendHint(into, h);
    }
  }
  if (font != kNullObject) CopyHintSetsAll(font, set);
  PutLong(character, kTagFlags, kTagCombineOr, kCharHintsCurrent);
}

void FontUpdateGlyphHints(ObjRef font, uint16_t options) {
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) return;
  // The characters in ascending number, held while hints are updated.
  std::vector<ObjRef> characters;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != kNullObject && IsKindOf(value, kClassOutlineCharacter)) characters.push_back(Retain(value));
  }
  struct ReleaseAll {
    std::vector<ObjRef>& list;
    ~ReleaseAll() {
      for (ObjRef c : list) Release(c);
    }
  } hold{characters};
  auto current = [](ObjRef c) { return (TagLong(c, kTagFlags) & kCharHintsCurrent) != 0; };
  int32_t count = 0;
  // The mask 6 is kUpdateMerge with kUpdateAlignment: either gives work for characters that are
  // already current, so all are counted. Otherwise only those out of date are, and with none the
  // update ends here.
  for (ObjRef c : characters) count += (options & 6) != 0 || !current(c);
  if (count == 0) return;
  ProgressSetMax(0, (options & kUpdateApplyOptions) != 0 ? count * 2 : count, true);
  // Every character's bounds are taken again for its alignment clusters; the round keeps
  // those of outlines unchanged since the last update.
  const PathBoundsRound bounds_round;
  for (ObjRef c : characters) {
    ProgressAdvance(0, 1);
    if (!current(c)) {
      CharUpdateHints(c);
      // Clearing the flag again marks the character for the second pass, which skips those that
      // are current. Characters merged or only realigned keep the flag and do not have their
      // options applied there.
      if ((options & kUpdateApplyOptions) != 0) PutLong(c, kTagFlags, kTagCombineAnd, ~kCharHintsCurrent);
    } else if ((options & kUpdateMerge) != 0) {
      // Merging takes precedence over kUpdateAlignment but refreshes the alignment clusters as
      // well, so passing both bits does no less than either.
      CharMergeHints(c);
      CharUpdateAlignmentClusters(c);
    } else if ((options & kUpdateAlignment) != 0) {
      CharUpdateAlignmentClusters(c);
    }
  }
  if ((options & kUpdateApplyOptions) == 0) return;
  // This pass starts only after the first has gone over all the characters.
  for (ObjRef c : characters) {
    ProgressAdvance(0, 1);
    if (current(c)) continue;
    if (const ObjRef set = HintSetOf(c)) ApplyOwnHintDefaults(c, set, GetCharHintDefaults(set));
    PutLong(c, kTagFlags, kTagCombineOr, kCharHintsCurrent);
  }
}

// Both functions are replaced together; one left null makes its calls report a pending service and
// return null or false.
void SetAutohintService(const AutohintService& service) { Autohinter() = service; }

void InstallCharHintMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgClone, CloneMethod},
      {kMsgReadObject, ReadObjectMethod},
      {kMsgTransform, CharHintsTransformMethod},
      {kMsgApplyHintDefaults, ApplyMethod},
      {kMsgGetCharHintDefaults, GetDefaultsMethod},
      {kMsgGetCharHintFlags, GetFlagsMethod},
      {kMsgGetHintOfType, GetHintOfTypeMethod},
      {kMsgHintsFromCharacter, FromCharacterMethod},
      {kMsgSetCharHintFlags, SetFlagsMethod},
      {kMsgSetCharHintDefaults, SetDefaultsMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassCharHint, row.message, row.method);
}
