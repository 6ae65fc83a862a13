#include "model/document/font_document.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/method_generation.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/fixed.h"

namespace {

// Tags of a document.
constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagImportedFile = 116;
constexpr uint16_t kTagTempFile = 64;
constexpr uint16_t kTagMultiMaster = 45;
constexpr uint16_t kTagInterpLinks = 29;
constexpr uint16_t kTagDocMan = 16;
constexpr uint16_t kTagPrintInfo = 57;
constexpr uint16_t kTagBitmapID = 6;
constexpr uint16_t kTagPCFamily = 53;
constexpr uint16_t kTagGuides = 32;
constexpr uint16_t kTagMetEqu = 43;
constexpr uint16_t kTagMetEquDict = 44;
constexpr uint16_t kTagKernEqu1 = 33;
constexpr uint16_t kTagKernEqu2 = 34;
constexpr uint16_t kTagMenuName = 42;

constexpr uint16_t kKeepHandOver = kTagKeep | kTagHandOver;
constexpr uint16_t kTransient = kTagTransient | kKeepHandOver;

// Fields after the TagDict fields: dirty count, saved flag.
constexpr int32_t kDirtyOffset = 22;
constexpr int32_t kSavedOffset = 26;

struct DocumentState {
  int16_t last_bitmap_font_index = 0;
  FontWindowRefresher refresher = nullptr;
};

DocumentState& State() {
  static DocumentState state;
  return state;
}

ObjRef NewList() { return static_cast<ObjRef>(SendToClass(kClassMListExt, kMsgNew)); }

bool IsList(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassMList); }

// ---- Bitmap fonts

struct AtLeast {
  int32_t size;
};

intptr_t BitmapFontAtLeast(ObjRef font, void* argument) {
  return TagLong(font, kTagEm) >= static_cast<AtLeast*>(argument)->size ? static_cast<intptr_t>(font) : 0;
}

ObjRef MakeBitmapFont(ObjRef document, ObjRef list, int32_t index, int32_t size) {
  const ObjRef outline = TagObject(document, kTagFont);
  const int32_t ascent = TagLong(outline, kTagAscent);
  const int32_t em = TagLong(outline, kTagEm);
  const int32_t scaled_ascent = em != 0 ? MulDivRound(ascent, size, em) : size;
  const int32_t scaled_leading = em != 0 ? MulDivRound(TagLong(outline, kTagLeading), size, em) : 0;
  const ObjRef font = NewFont(kClassBitmapFont, "", scaled_ascent, size - scaled_ascent, size,
                              TagLong(outline, kTagMaxChars));
  bool inserted = false;
  TryWithFrame(
      [&] {
        MListInsItem(list, index, font);
        inserted = true;
        PutObject(font, kTagDocument, kTagBackReference, document);
        PutLong(font, kTagLeading, 0, scaled_leading);
      },
      [&](int16_t code, int32_t extra) {
        if (!inserted) SendFree(font);
        Failure(code, extra);
      });
  return font;
}

// ---- Re-encoding helpers

struct ReencodeArgs {
  ObjRef code_map;
  int16_t slot;
};

intptr_t ReencodeListItem(ObjRef font, void* argument) {
  const auto* a = static_cast<const ReencodeArgs*>(argument);
  ReencodeFont(font, a->code_map, a->slot);
  return 0;
}

// The code map's number for a code, when it has one: its Known and Get in one search.
bool MapFindNumber(ObjRef map, int32_t key, int32_t* number) {
  uint32_t value = 0;
  if (!DictFindBySend(map, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(key), &value)) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

// The code map read once into a table: a pair's two look-ups are then reads of the table
// instead of two dictionary sends each. Codes that are not spread thinly are looked up
// directly by code; others by binary search over the sorted codes. Where the map holds a code
// twice, the first in its walk answers.
class CodeTable {
 public:
  explicit CodeTable(ObjRef map) {
    Send(map, kMsgLLDictForAll, reinterpret_cast<void*>(&Collect), &entries_, false);
    // A plain map walks out in code order already.
    auto by_code = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (!std::is_sorted(entries_.begin(), entries_.end(), by_code)) std::stable_sort(entries_.begin(), entries_.end(), by_code);
    if (!entries_.empty() && entries_.back().first <= 4 * entries_.size() + 1024) {
      by_code_.assign(size_t{entries_.back().first} + 1, kAbsent);
      for (const Entry& e : entries_) {
        if (by_code_[e.first] == kAbsent) by_code_[e.first] = e.second;
      }
    }
  }
  // The new code of `code`, or nothing when the map does not know it.
  std::optional<uint32_t> Find(int32_t code) const {
    const auto key = static_cast<uint32_t>(code);
    if (!by_code_.empty()) {
      if (key >= by_code_.size() || by_code_[key] == kAbsent) return std::nullopt;
      return static_cast<uint32_t>(by_code_[key]);
    }
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, uint32_t k) { return e.first < k; });
    if (it == entries_.end() || it->first != key) return std::nullopt;
    return it->second;
  }

 private:
  using Entry = std::pair<uint32_t, uint32_t>;
  static constexpr int64_t kAbsent = -1;
  static intptr_t Collect(uint32_t key, uint32_t value, void* argument, ObjRef) {
    static_cast<std::vector<Entry>*>(argument)->push_back({key, value});
    return 0;
  }
  std::vector<Entry> entries_;
  std::vector<int64_t> by_code_;  // by code: the new code, kAbsent when the map lacks it
};

void CollectPair(int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
  static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(left, right), amount});
}

}  // namespace

// Every pair of `from` goes to `to` under its characters' new codes, and `from` is left empty.
// Where several pairs land on one new pair, the first in pair order decides (its amount, or
// no pair when that amount is 0), as moving them one by one from the last pair to the first
// leaves it; the table is walked once and each new pair is put once, in pair order.
void MoveKerning(ObjRef from, ObjRef to, ObjRef map, std::vector<KerningEntry>* arrived) {
  if (from == kNullObject || !IsKindOf(from, kClassKerning)) return;
  std::vector<KerningEntry> pairs;
  if (arrived != nullptr && DictGetCount(from) == 0) {
    // What the empty table would hold and walk out, without filling it and walking it.
    pairs = PairsLeftByArrival(std::move(*arrived));
    arrived->clear();
  } else {
    if (arrived != nullptr && !arrived->empty()) {
      PutPairsAsArrived(from, std::move(*arrived));
      arrived->clear();
    }
    PairForAll(from, CollectPair, &pairs, false);
  }
  // Without pairs there is nothing to move: the code map is not read.
  if (pairs.empty()) {
    Send(from, kMsgDictRemoveAll);
    return;
  }
  // A plain table walks out in pair order already.
  if (!std::is_sorted(pairs.begin(), pairs.end(), InPairOrder{})) std::sort(pairs.begin(), pairs.end(), InPairOrder{});
  const CodeTable codes(map);
  // Pairs come grouped by left character, so its new code is looked up once per group. While
  // every code keeps its number the pairs stay in pair order and no two meet, and the sort and
  // the merging below are skipped.
  std::vector<KerningEntry> moved;
  moved.reserve(pairs.size());
  bool same_codes = true;
  int32_t last_left = 0;
  std::optional<uint32_t> left;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const KerningEntry& pair = pairs[i];
    const int32_t left_code = PairKeyLeft(pair.key);
    if (i == 0 || left_code != last_left) {
      left = codes.Find(left_code);
      last_left = left_code;
    }
    // Pairs of characters the map does not know cannot follow them: they are dropped rather
    // than merged onto character 0.
    const auto right_code = int32_t{PairKeyRight(pair.key)};
    const std::optional<uint32_t> right = codes.Find(right_code);
    if (!left || !right) continue;
    const uint32_t key = KerningKey(static_cast<int32_t>(*left), static_cast<int32_t>(*right));
    same_codes = same_codes && key == pair.key;
    moved.push_back({key, pair.amount});
  }
  if (!same_codes) SortPairsInOrder(moved);
  Send(from, kMsgDictRemoveAll);
  size_t kept = 0;
  for (size_t i = 0; i < moved.size(); ++i) {
    if ((i > 0 && moved[i].key == moved[i - 1].key) || moved[i].amount == 0) continue;
    moved[kept++] = moved[i];
  }
  moved.resize(kept);
  PutPairsInOrder(to, moved);
}

namespace {

struct RenumberArgs {
  ObjRef map;
  ObjRef item;
};

void RenumberEquRange(uint16_t first, uint16_t last, void* data, ObjRef) {
  const auto* a = static_cast<const RenumberArgs*>(data);
  for (int32_t c = first; c <= last; ++c) {
    int32_t number = 0;
    if (MapFindNumber(a->map, c, &number)) MEAddChar(a->item, static_cast<uint16_t>(number));
  }
}

// A new list of items renumbered through the map; with `metrics`, items keep their data and
// those whose base the map does not know are dropped.
ObjRef RenumberEquList(ObjRef list, ObjRef map, bool metrics) {
  const ObjRef fresh = NewList();
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject || !IsKindOf(item, kClassMEItem)) continue;
    ObjRef renumbered = kNullObject;
    if (metrics) {
      uint16_t base = 0;
      Fixed value = 0;
      int32_t flags = 0;
      MEGetSetData(item, &base, &value, &flags, true);
      int32_t number = 0;
      if (!MapFindNumber(map, base, &number)) continue;
      renumbered = NewMetricEqu(kClassMEItem, static_cast<uint16_t>(number), value, flags);
    } else {
      renumbered = NewMetricEqu(kClassMEItem, 0, 0, 0);
    }
    RenumberArgs args{map, renumbered};
    MEEachEquChar(item, RenumberEquRange, &args);
    MListInsLast(fresh, renumbered);
  }
  return fresh;
}

// What CharRunPathOp does for a character whose outline, read as TagObject reads it, is
// `path`. An outline character answers Known and Get as a tag dictionary does: its outline is
// then that path and its font is read the same way, without the four sends. The checks of a
// run share `finder`; the character's own run of its operation may change anything, so the
// finder starts again after one.
void CheckCharStructure(ObjRef character, ObjRef path, ComponentListFinder& finder) {
  static MethodTablesAnswer plain_reads;
  if (ClassOf(character) != kClassOutlineCharacter || !plain_reads.Get([] {
        return KeepsMethodsOf(kClassOutlineCharacter, kClassTagDict, kMsgTagDictKnown, kMsgTagDictGet);
      })) {
    CharRunPathOp(character);
    finder = ComponentListFinder();
    return;
  }
  if (!OutlineHasComponents(path)) return;
  const ObjRef font = TagObject(character, kTagFont);
  OutlineCheckStructure(path, font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font : kNullObject,
                        finder);
}

// ---- Messages

intptr_t FontDocumentNewMethod(uint32_t cls, MessageArgs) {
  return NewDoc(static_cast<ClassId>(cls), static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
}

intptr_t DictInitMethod(uint32_t self, MessageArgs) {
  StoreInstanceI32(self, kDirtyOffset, 0);
  StoreInstanceI32(self, kSavedOffset, 0);
  for (uint16_t tag : {kTagFile, kTagImportedFile, kTagTempFile, kTagMultiMaster, kTagInterpLinks}) {
    PutObject(self, tag, kTransient, kNullObject);
  }
  if (!TagKnown(self, kTagDocMan)) {
    PutObject(self, kTagDocMan, kTransient, static_cast<ObjRef>(SendToClass(kClassQlmDocMan, kMsgNewDocMan, self)));
  }
  if (!TagKnown(self, kTagPrintInfo)) {
    PutObject(self, kTagPrintInfo, kTransient, NewStreamObject(kClassHeapStream, std::make_shared<HeapStream>()));
  }
  PutObject(self, kTagBackground, kKeepHandOver, NewDict(kClassBackgroundFont, 0));
  PutObject(self, kTagBitmapFonts, kKeepHandOver, NewList());
  PutObject(self, kTagScreenCache, kKeepHandOver, NewList());
  PutLong(self, kTagBitmapID, kTagKeep, static_cast<int32_t>(static_cast<uint32_t>(std::clock()) % 14976u) + 1024);
  PutLong(self, kTagPCFamily, kTagKeep, 0);
  ObjRef font = TagObject(self, kTagFont);
  if (font == kNullObject) {
    font = static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew));
    PutObject(self, kTagFont, kTagHandOver, font);
  }
  PutObject(font, kTagDocument, kTagBackReference, self);
  PutObject(self, kTagGuides, kKeepHandOver, NewChar(kClassGuidesCharacter, -1, font));
  if (const ObjRef guides = TagObject(self, kTagGuides)) PutObject(guides, kTagFont, kTagBackReference, font);
  PutObject(self, kTagMetEqu, kKeepHandOver, NewList());
  PutObject(self, kTagMetEquDict, kKeepHandOver, NewDict(kClassLODict, 0));
  PutObject(self, kTagKernEqu1, kKeepHandOver, NewList());
  PutObject(self, kTagKernEqu2, kKeepHandOver, NewList());
  PutLong(self, kTagFlags, kTagKeep, 0);
  PutObject(self, kTagMenuName, kKeepHandOver, NewMString(kClassMString, ""));
  if (!TagKnown(self, kTagVersion)) PutLong(self, kTagVersion, 0, 2);
  return 0;
}

intptr_t DictChangedMethod(uint32_t self, MessageArgs) {
  DocMakeDirty(self, true);
  return 0;
}

intptr_t TrimDictMethod(uint32_t self, MessageArgs) {
  bool result = false;
  const ObjRef font = TagObject(self, kTagFont);
  if (font != kNullObject) {
    if (RespondsTo(font, kMsgTrimDict)) result |= Send(font, kMsgTrimDict, 0) != 0;
    for (uint16_t tag : {kTagScreenCache, kTagBitmapFonts}) {
      const ObjRef list = TagObject(self, tag);
      if (IsList(list)) MListPerformEach(list, kMsgTrimDict, static_cast<intptr_t>(font));
    }
    const ObjRef background = TagObject(self, kTagBackground);
    if (background != kNullObject && RespondsTo(background, kMsgTrimDict)) {
      result |= Send(background, kMsgTrimDict, font) != 0;
    }
  }
  if (State().refresher != nullptr) State().refresher(self, result);
  return result ? 1 : 0;
}

intptr_t TransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  for (uint16_t tag : {kTagBackground, kTagFont, kTagGuides}) TagDictTransformValue(self, tag, t, false);
  return 0;
}

intptr_t NewDocMethod(uint32_t cls, MessageArgs a) { return NewDoc(static_cast<ClassId>(cls), a.Obj(0)); }
intptr_t IsDirtyMethod(uint32_t self, MessageArgs) { return DocIsDirty(self) ? 1 : 0; }
intptr_t MakeDirtyMethod(uint32_t self, MessageArgs a) {
  DocMakeDirty(self, a.Bool(0));
  return 0;
}
intptr_t IsSavedMethod(uint32_t self, MessageArgs) { return DocIsSaved(self) ? 1 : 0; }
intptr_t MakeSavedMethod(uint32_t self, MessageArgs) {
  DocMakeSaved(self);
  return 0;
}
intptr_t SetDMMethod(uint32_t self, MessageArgs a) {
  DocSetDM(self, a.Obj(0));
  return 0;
}
intptr_t GetDMMethod(uint32_t self, MessageArgs) { return QlmDocDM(self); }
intptr_t GetBMFontMethod(uint32_t self, MessageArgs a) {
  return QlmDocGetBMFont(self, static_cast<uint16_t>(a.Int(0)), a.Int(1), a.Bool(2), a.Int(3));
}
intptr_t ReencodeMethod(uint32_t self, MessageArgs a) {
  QlmDocReencode(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<int16_t>(a.Int(2)));
  return 0;
}
intptr_t ReplaceFontMethod(uint32_t self, MessageArgs a) {
  QlmDocReplaceFont(self, a.Obj(0));
  return 0;
}

}  // namespace

ObjRef NewDoc(ClassId cls, ObjRef font) {
  const ObjRef document = NewDict(cls, 0);
  TryWithFrame(
      [&] {
        if (font != kNullObject) QlmDocReplaceFont(document, font);
        Send(document, kMsgDictInit);
      },
      [&](int16_t code, int32_t extra) {
        SendFree(document);
        Failure(code, extra);
      });
  return document;
}

bool DocIsDirty(ObjRef document) { return LoadInstanceI32(document, kDirtyOffset) != 0; }

void DocMakeDirty(ObjRef document, bool dirty) {
  const int32_t count = LoadInstanceI32(document, kDirtyOffset);
  StoreInstanceI32(document, kDirtyOffset, dirty ? static_cast<int32_t>(static_cast<uint32_t>(count) + 1) : 0);
}

bool DocIsSaved(ObjRef document) { return LoadInstanceI32(document, kSavedOffset) == 1; }
void DocMakeSaved(ObjRef document) { StoreInstanceI32(document, kSavedOffset, 1); }

void DocSetDM(ObjRef document, ObjRef manager) { PutObject(document, kTagDocMan, kTagTransient, manager); }
ObjRef QlmDocDM(ObjRef document) { return TagObject(document, kTagDocMan); }

ObjRef QlmDocGetBMFont(ObjRef document, uint16_t list_tag, int32_t size, bool create, int32_t mode) {
  const ObjRef list = TagObject(document, list_tag);
  if (!IsList(list)) return kNullObject;
  const int32_t n = MListSize(list);
  int16_t& last = State().last_bitmap_font_index;
  if (mode == kBMFontFirst) {
    last = 0;
    return n > 0 ? MListAt(list, 0) : kNullObject;
  }
  ObjRef found = kNullObject;
  int32_t index = n;
  if (last >= 0 && last < n && MListAt(list, last) != kNullObject && TagLong(MListAt(list, last), kTagEm) == size) {
    found = MListAt(list, last);
    index = last;
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const ObjRef f = MListAt(list, i);
      AtLeast at_least{size};
      if (f != kNullObject && BitmapFontAtLeast(f, &at_least) != 0) {
        found = f;
        index = i;
        break;
      }
    }
  }
  ObjRef result = kNullObject;
  if (found != kNullObject && mode != kBMFontExact) {
    if (mode == kBMFontBefore && index > 0) {
      result = MListAt(list, --index);
    } else if (mode == kBMFontAfter && index < n - 1) {
      result = MListAt(list, ++index);
    }
  } else if (found != kNullObject && TagLong(found, kTagEm) == size) {
    result = found;
  } else if (create) {
    result = MakeBitmapFont(document, list, index, size);
  }
  if (result != kNullObject) last = static_cast<int16_t>(index);
  return result;
}

void QlmDocReencode(ObjRef document, ObjRef code_map, uint16_t tag, int16_t slot) {
  const ObjRef target = TagObject(document, tag);
  if (target == kNullObject) return;
  ReencodeArgs args{code_map, slot};
  if (IsList(target)) {
    for (int32_t i = 0; i < MListSize(target); ++i) {
      if (const ObjRef font = MListAt(target, i)) ReencodeListItem(font, &args);
    }
  } else if (IsKindOf(target, kClassGenericFont)) {
    ReencodeFont(target, code_map, slot);
  }
}

void QlmDocReplaceFont(ObjRef document, ObjRef font) {
  if (font != kNullObject) PutObject(font, kTagDocument, kTagBackReference, document);
  PutObject(document, kTagFont, 0, font);
  // The manager keeps the font without counting it; left alone it would point at the freed one.
  if (const ObjRef manager = QlmDocDM(document)) DMSetFont(manager, font);
  if (const ObjRef guides = TagObject(document, kTagGuides)) PutObject(guides, kTagFont, kTagBackReference, font);
}

void DocReencodeAll(ObjRef font, int16_t slot, ArrivedKerning* arrived, const std::vector<ObjRef>* composed) {
  const ObjRef encoding = TagObject(font, kTagEncoding);
  if (encoding != kNullObject && EncodingMatches(encoding, slot)) return;
  // References held for the duration, released however the re-encoding ends.
  struct Held {
    ObjRef old_kerning, old_vertical, new_kerning, new_vertical, code_map;
    ~Held() {
      for (ObjRef r : {old_kerning, old_vertical, new_kerning, new_vertical, code_map}) Release(r);
    }
  } held{Retain(TagObject(font, kTagKernPairs)), Retain(TagObject(font, kTagVertKernPairs)),
         Retain(NewKerning()), Retain(NewKerning()), kNullObject};
  const ObjRef document = TagObject(font, kTagDocument);
  if (document != kNullObject) {
    const ObjRef manager = QlmDocDM(document);
    if (manager != kNullObject && RespondsTo(manager, kMsgDMReleaseRefs)) Send(manager, kMsgDMReleaseRefs);
  }
  held.code_map = Retain(FontReencodeDict(font, slot));
  const ObjRef code_map = held.code_map;
  // The Unicode index goes with the old numbers; it is made again from the characters when
  // next asked for. Nothing below reads it, so it is dropped before the characters are
  // renumbered rather than kept in step with each new number and dropped afterwards.
  RemoveTag(font, kTagUnicodeToCharNumDict);
  ReencodeFont(font, code_map, slot);
  if (document != kNullObject) {
    QlmDocReencode(document, code_map, kTagBitmapFonts, slot);
    QlmDocReencode(document, code_map, kTagScreenCache, slot);
    DocReencodeBackground(document, code_map);
  }
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars != kNullObject && IsKindOf(chars, kClassLODict)) {
    // Every outline's components take their new numbers before any outline is checked: the
    // check follows components into the outlines they name, and one not yet renumbered would
    // be read under the new numbers, its components dropped as missing or taken for others.
    std::vector<std::pair<ObjRef, ObjRef>> composites;  // {character, its outline}
    std::vector<ObjRef> given;  // the characters `composed` lists, in handle order
    if (composed != nullptr) {
      given = *composed;
      std::sort(given.begin(), given.end());
    }
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      if (value == kNullObject) continue;
      // An outline character the caller gave no component holds none.
      if (composed != nullptr && ClassOf(value) == kClassOutlineCharacter &&
          !std::binary_search(given.begin(), given.end(), static_cast<ObjRef>(value)))
        continue;
      // An outline without components refers to no other character: nothing to renumber
      // and nothing to check. An outline is a composite (a character read with one bare
      // path holds it as its composite's one member).
      const ObjRef path = TagObject(value, kTagPath);
      if (!OutlineHasComponents(path)) continue;
      RenumberPathComponents(path, code_map);
      composites.emplace_back(value, path);
    }
    // The checks only drop members from outlines: no font's characters change between them.
    ComponentListFinder finder;
    for (const auto& [character, path] : composites) CheckCharStructure(character, path, finder);
  }
  MoveKerning(held.old_kerning, held.new_kerning, code_map, arrived != nullptr ? &arrived->horizontal : nullptr);
  MoveKerning(held.old_vertical, held.new_vertical, code_map, arrived != nullptr ? &arrived->vertical : nullptr);

  const ObjRef owner = document != kNullObject ? document : font;
  const ObjRef kern1 = TagObject(owner, kTagKernEqu1);
  const ObjRef kern2 = TagObject(owner, kTagKernEqu2);
  if (IsList(kern1) && IsList(kern2)) {
    for (uint16_t tag : {kTagKernEqu1, kTagKernEqu2}) {
      const ObjRef fresh = RenumberEquList(TagObject(owner, tag), code_map, false);
      RemoveTag(owner, tag);
      PutObject(owner, tag, kTagHandOver, fresh);
    }
  }
  if (IsList(TagObject(owner, kTagMetEqu))) {
    const ObjRef fresh = RenumberEquList(TagObject(owner, kTagMetEqu), code_map, true);
    RemoveTag(owner, kTagMetEqu);
    PutObject(owner, kTagMetEqu, kTagHandOver, fresh);
  }
  PutObject(font, kTagKernPairs, 0, held.new_kerning);
  PutObject(font, kTagVertKernPairs, 0, held.new_vertical);
  if (document != kNullObject) Send(document, kMsgTrimDict);
}

void RenumberPathComponents(ObjRef path, ObjRef code_map) {
  if (path == kNullObject) return;
  if (IsKindOf(path, kClassCharCompPath)) {
    const auto number = static_cast<int32_t>(Send(path, kMsgGetCharNum));
    int32_t renumbered = 0;
    if (MapFindNumber(code_map, number, &renumbered)) Send(path, kMsgPutCharNum, renumbered);
    return;
  }
  if (!IsKindOf(path, kClassCompPath)) return;
  ComponentNesting depth;
  const ObjRef list = CompPathList(path);
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) RenumberPathComponents(MListAt(list, i), code_map);
}

int16_t LastBitmapFontIndex() { return State().last_bitmap_font_index; }

void SetFontWindowRefresher(FontWindowRefresher refresher) { State().refresher = refresher; }

void InstallFontDocumentMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgNew, FontDocumentNewMethod},
      {kMsgDictInit, DictInitMethod},
      {kMsgDictChanged, DictChangedMethod},
      {kMsgTrimDict, TrimDictMethod},
      {kMsgTransform, TransformMethod},
      {kMsgNewDoc, NewDocMethod},
      {kMsgDocIsDirty, IsDirtyMethod},
      {kMsgDocMakeDirty, MakeDirtyMethod},
      {kMsgDocIsSaved, IsSavedMethod},
      {kMsgDocMakeSaved, MakeSavedMethod},
      {kMsgDocSetDM, SetDMMethod},
      {kMsgQlmDocDM, GetDMMethod},
      {kMsgQlmDocGetBMFont, GetBMFontMethod},
      {kMsgQlmDocReencode, ReencodeMethod},
      {kMsgQlmDocReplaceFont, ReplaceFontMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassQlmDoc, row.message, row.method);
}
