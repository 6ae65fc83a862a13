// The document receiver's font-level operations: kinds, fonts, names, values, flags, the
// encoding, the glyph count, kerning and the end of a font.
#include "bridge/document_receiver.h"

#include <cstring>
#include <string_view>

#include "bridge/library_open.h"
#include "bridge/open_host.h"
#include "bridge/receiver_state.h"
#include "fontlib/font/encoding.h"
#include "bridge/received_fonts.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "model/hints/blue_zones.h"

namespace bridge {
namespace {

constexpr uint16_t kTagStylingGroupName = 103;
constexpr uint16_t kTagStylingLinkValue = 105;
constexpr uint16_t kTagCreationDate = 109;
constexpr uint16_t kTagIsFixedWidth = 110;
constexpr uint16_t kTagVendor = 111;
constexpr uint16_t kTagPostScriptFontName = 101;

constexpr uint16_t kRetained = kTagHandOver;
constexpr uint16_t kKeepRetained = kTagKeep | kTagHandOver;
constexpr int32_t kMostGlyphs = 32767;
constexpr size_t kHandlesPerReceivedGlyph = 8;
constexpr int16_t kReceivedEncodingSlot = 1000;
constexpr int32_t kEncodingCodes = 256;
constexpr int kPrefOwnStandardEncoding = 10;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr Fixed kOpenEdge = -kFixedOne;  // a zone edge not yet received

struct Caption {
  int32_t kind;
  const char* key;
};
constexpr Caption kCaptions[] = {
#define FILE_KIND_CAPTION(kind, key) {kind, key},
#include "bridge/file_kind_captions.def"
#undef FILE_KIND_CAPTION
};

struct NameDestination {
  int32_t code;
  bool isTag;
  int32_t where;  // tag number or Copyright record
};
constexpr NameDestination kNameDestinations[] = {
#define NAME_TO_TAG(code, tag) {code, true, tag},
#define NAME_TO_RECORD(code, record) {code, false, record},
#include "bridge/name_destinations.def"
#undef NAME_TO_TAG
#undef NAME_TO_RECORD
};

struct ValueDestination {
  int32_t code;
  uint16_t tag;
  bool isLength;
  bool negate;
};
constexpr ValueDestination kValueDestinations[] = {
#define VALUE_LENGTH(code, tag, negate) {code, tag, true, negate},
#define VALUE_INTEGER(code, tag) {code, tag, false, false},
#include "bridge/value_destinations.def"
#undef VALUE_LENGTH
#undef VALUE_INTEGER
};

bool HasText(ObjRef dict, uint16_t tag) {
  const char* text = TagKnown(dict, tag) ? TagDictGetCString(dict, tag) : nullptr;
  return text != nullptr && *text != '\0';
}

// The tags a received font must be able to fill first-wins, emptied at its start.
void ClearFontNames(ObjRef font) {
  for (uint16_t tag : {kTagFamilyName, kTagStyleName, kTagNotice, kTagStylingGroupName, kTagName,
                       kTagPostScriptFontName, kTagVendor})
    if (TagKnown(font, tag)) RemoveTag(font, tag);
  if (const ObjRef copyright = TagKnown(font, kTagCopyright) ? TagObject(font, kTagCopyright) : kNullObject) {
    for (int32_t record : {4, 0})
      if (Send(copyright, kMsgLODictKnown, record)) Send(copyright, kMsgLODictRemove, record);
  }
}

// Inserts a font into the result list at `position`, keeping the others in order.
void InsertFont(ObjRef list, int32_t position, ObjRef font) {
  OidArrayAppend(list, font);
  for (int32_t i = ArrayGetCount(list) - 1; i > position && i > 0; --i) ArraySwapItemsRaw(list, i, i - 1);
}

// The received font's encoding stays in its slot only while the font is being received.
void LeaveEncodingSlot(ObjRef* vector) {
  if (*vector != kNullObject && Encodings().slots[kReceivedEncodingSlot].vector == *vector)
    SetEncodingSlot(kNullObject, kReceivedEncodingSlot);
  *vector = kNullObject;
}

// The slot of the registry's standard encoding of that id; before the registry's encodings
// are loaded, the built-in list of the same encoding; -1 when neither is there.
int16_t StandardEncodingSlot(int32_t registryId) {
  const int16_t byId = FindEncodingSlotById(registryId);
  if (EncodingSlotId(byId) == registryId) return byId;
  const char* builtIn = registryId == 2 ? "Adobe Standard" : "Windows";
  for (int16_t slot = 0; slot < Encodings().slot_count; ++slot)
    if (EncodingSlotName(slot) == builtIn) return slot;
  return -1;
}

// The library's own copy of a registry encoding (the standard encoding is built in) as a
// new encoding vector; none when the library has no such encoding.
ObjRef LibraryEncodingVector(int32_t registryId) {
  fontlib::ENCODING encoding;
  if (!fontlib::LoadEncodingByNumber(fontlib::LibraryEncodingFiles(), &encoding, registryId, 0)) return kNullObject;
  const ObjRef vector = ObjectNew(kClassPSArray);
  ArrayEnsureIndex(vector, kEncodingCodes - 1);
  for (int32_t code = 0; code < encoding.Count() && code < kEncodingCodes; ++code) {
    const char* name = encoding.NameAt(code);
    if (name == nullptr || *name == '\0' || std::strcmp(name, ".notdef") == 0) continue;
    const ObjRef atom = MakeName(name);
    EncodingVectorPut(vector, code, atom);
    Release(atom);
  }
  return vector;
}

ObjRef KerningOf(ObjRef font, uint16_t tag) {
  const ObjRef stored = TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
  if (stored != kNullObject) return stored;
  PutObject(font, tag, kRetained, NewKerning());
  return TagObject(font, tag);
}

}  // namespace

void ZT2QlmTransfer::_Impl::PutPendingPairs() {
  std::vector<KerningEntry> horizontal = std::move(pendingPairs), vertical = std::move(pendingVerticalPairs);
  pendingPairs.clear();
  pendingVerticalPairs.clear();
  if (kerning != kNullObject) PutPairsAsArrived(kerning, std::move(horizontal));
  if (verticalKerning != kNullObject) PutPairsAsArrived(verticalKerning, std::move(vertical));
}

bool ZT2QlmTransfer::_Impl::TakePendingPairs(ObjRef font, ArrivedKerning* arrived) {
  auto empty = [](ObjRef table) {
    return table != kNullObject && IsKindOf(table, kClassKerning) && DictGetCount(table) == 0;
  };
  if (kerning != TagObject(font, kTagKernPairs) || verticalKerning != TagObject(font, kTagVertKernPairs) ||
      !empty(kerning) || !empty(verticalKerning))
    return false;
  arrived->horizontal = std::move(pendingPairs);
  arrived->vertical = std::move(pendingVerticalPairs);
  pendingPairs.clear();
  pendingVerticalPairs.clear();
  return true;
}

ZT2QlmTransfer::ZT2QlmTransfer() : impl_(std::make_unique<_Impl>()) { SetMostGlyphs(kMostGlyphs); }

ZT2QlmTransfer::~ZT2QlmTransfer() { Reset(); }

void ZT2QlmTransfer::Reset() {
  SetError(0);
  _Impl& r = *impl_;
  ReleaseAndClear(&r.heldBackgroundPath);
  r.encodingNames.Forget();
  LeaveEncodingSlot(&r.slotEncoding);
  const bool choosable = r.mastersChoosable;
  ZT2QLMTransferReaderThread* thread = r.readerThread;
  r = _Impl{};
  r.mastersChoosable = choosable;
  r.readerThread = thread;
}

ObjRef ZT2QlmTransfer::GetResult() const { return impl_->results != kNullObject ? impl_->results : impl_->font; }

void ZT2QlmTransfer::SetReaderThread(ZT2QLMTransferReaderThread* thread) { impl_->readerThread = thread; }

void ZT2QlmTransfer::SetMastersChoosable(bool flag) { impl_->mastersChoosable = flag; }

bool ZT2QlmTransfer::BeginFileKind(int32_t kind) {
  impl_->fileKind = kind;
  for (const Caption& caption : kCaptions) {
    if (caption.kind != kind) continue;
    if (impl_->readerThread) impl_->readerThread->SetProgressTextKey(caption.key);
    return true;
  }
  // Nothing of the file is read: the caller must not take that for a read that chose nothing.
  SetError(fontlib::kTransferKindNotRead);
  return false;
}

void ZT2QlmTransfer::NewFont(const char* name) {
  _Impl& r = *impl_;
  r.PutPendingStems();  // as the pairs, the stems of a glyph that was not ended stay with it
  r.PutPendingPairs();  // the pairs of a font that was not ended stay with it
  r.character = r.backgroundCharacter = r.hintSet = r.characterPath = kNullObject;
  r.characterWritten = false;
  ReleaseAndClear(&r.heldBackgroundPath);
  r.contourOpen = false;
  r.characters = kNullObject;
  r.receivedFont = ReceivedFontParts{};
  r.composedCharacters.clear();
  r.dateHigh = r.dateLow = 0;
  r.glyphNumber = 0;
  r.SetUnitsPerEm(125.0);
  LeaveEncodingSlot(&r.slotEncoding);

  const ObjRef font = static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew));
  ClearFontNames(font);
  // The document holds the font from here on; the result list is its second holder.
  NewDoc(kClassQlmDoc, font);
  r.font = font;
  if (r.results == kNullObject) {
    r.results = Retain(ObjectNewSetCap(kClassOidArray, 1));
  }
  InsertFont(r.results, r.fontPosition, font);
  ++r.fontPosition;

  if (name != nullptr) {
    TagDictPutString(font, kTagName, 0, name);
  } else if (TagKnown(font, kTagName)) {
    RemoveTag(font, kTagName);
  }

  // The encoding is refilled glyph by glyph: an empty dense vector of the old one's length
  // (256 codes when the new font came with a sparse one).
  const ObjRef old = TagObject(font, kTagEncoding);
  const bool dense = old != kNullObject && IsKindOf(old, kClassPSArray);
  const int32_t length = dense && EncodingVectorLength(old) > 0 ? EncodingVectorLength(old) : kEncodingCodes;
  const ObjRef encoding = ObjectNew(kClassPSArray);
  PutObject(font, kTagEncoding, kRetained, encoding);
  r.encodingNames.Forget();
  ArrayEnsureIndex(encoding, length - 1);
  SetEncodingSlot(encoding, kReceivedEncodingSlot);
  r.slotEncoding = encoding;
  // The file's own encoding entries collect here (SetEncoding); the new font's default
  // original encoding says nothing of the file.
  const ObjRef original = ObjectNew(kClassPSArray);
  PutObject(font, kTagOriginalEncoding, kRetained, original);
  ArrayEnsureIndex(original, kEncodingCodes - 1);
  r.kerning = KerningOf(font, kTagKernPairs);
  r.verticalKerning = KerningOf(font, kTagVertKernPairs);
}

void ZT2QlmTransfer::SetName(int32_t code, const char* text) {
  const ObjRef font = impl_->font;
  if (text == nullptr || font == kNullObject) return;
  if (!TagKnown(font, kTagCopyright) || TagObject(font, kTagCopyright) == kNullObject)
    PutObject(font, kTagCopyright, kRetained, NewDict(kClassLODict, 0));
  const ObjRef copyright = TagObject(font, kTagCopyright);
  for (const NameDestination& d : kNameDestinations) {
    if (d.code != code) continue;
    if (d.isTag) {
      if (!HasText(font, static_cast<uint16_t>(d.where))) TagDictPutString(font, static_cast<uint16_t>(d.where), 0, text);
    } else {
      const char* stored = Send(copyright, kMsgLODictKnown, d.where) ? LODictGetCString(copyright, d.where) : nullptr;
      if (stored == nullptr || *stored == '\0') LODictPutString(copyright, d.where, text);
    }
    return;
  }
}

void ZT2QlmTransfer::SetValue(int32_t code, double value) {
  _Impl& r = *impl_;
  const ObjRef font = r.font;
  if (font == kNullObject) return;
  switch (code) {
    case 1:
      if (value > 0) r.SetUnitsPerEm(value);
      PutReal(font, kTagUserEm, 0, DoubleToFixed(value));
      PutReal(font, kTagEm, 0, kInternalEm);
      return;
    case 5:
      // Degrees, unscaled: an angle is no length.
      PutReal(font, kTagItalicAngle, 0, DoubleToFixed(value));
      return;
    case 13:
    case 14: {
      ObjRef zones = TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
      if (zones == kNullObject) {
        PutObject(font, kTagYZones, kKeepRetained, ObjectNew(kClassBlueZone));
        zones = TagObject(font, kTagYZones);
      }
      const Fixed edge = r.Length(value);
      const int32_t count = ArrayGetCount(zones);
      BlueZoneRecord last = count > 0 ? BlueZoneAt(zones, count - 1) : BlueZoneRecord{};
      if (count > 0 && last.high == kOpenEdge) {
        last.high = edge;
        ArrayPutItem(zones, count - 1, &last);
      } else {
        const uint32_t kind = code == 14 ? kZoneBottom : count == 0 ? kZoneBaseline : kZoneTop;
        BlueZoneRecord fresh{kind, edge, kOpenEdge};
        ArrayAppendItem(zones, &fresh);
      }
      BlueZonesSetFlags(zones, BlueZonesGetFlags(zones) | kZonesFixed);
      return;
    }
    case 19:
    case 20: {
      int32_t& count = r.stemSnapCounts[code - 19];
      if (count >= 2) return;
      const uint16_t tag = code == 19 ? kTagUserStemSnapH : kTagUserStemSnapV;
      ObjRef snaps = TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
      if (snaps == kNullObject || !IsKindOf(snaps, kClassMRealArray)) {
        PutObject(font, tag, kRetained, ObjectNewSetCap(kClassMRealArray, 2));
        snaps = TagObject(font, tag);
      }
      const Fixed length = r.Length(value);
      ArrayEnsureIndex(snaps, count);
      ArrayPutItem(snaps, count, &length);
      ++count;
      return;
    }
    case 22:
      r.dateLow = static_cast<uint32_t>(static_cast<int64_t>(value));
      return;
    case 23:
      r.dateHigh = static_cast<uint32_t>(static_cast<int64_t>(value));
      return;
    default:
      break;
  }
  for (const ValueDestination& d : kValueDestinations) {
    if (d.code != code) continue;
    if (d.isLength) {
      PutReal(font, d.tag, 0, r.Length(d.negate ? -value : value));
    } else {
      PutLong(font, d.tag, 0, static_cast<int32_t>(value));
    }
    return;
  }
}

void ZT2QlmTransfer::SetIntValue(int32_t code, int32_t value) { SetValue(code, static_cast<double>(value)); }

void ZT2QlmTransfer::SetFlag(int32_t code, int32_t value) {
  const ObjRef font = impl_->font;
  if (font == kNullObject) return;
  switch (code) {
    case 1: PutLong(font, kTagEmbedding, 0, value); break;
    case 2: PutLong(font, kTagIsFixedWidth, 0, value); break;
    case 3: PutLong(font, kTagStylingLinkValue, 0, value & 0x221); break;
    default: break;
  }
}

void ZT2QlmTransfer::SetEncodingId(int32_t id) {
  _Impl& r = *impl_;
  r.encodingId = id;
  if (id != 0 || r.font == kNullObject) return;
  const ObjRef encoding = TagObject(r.font, kTagEncoding);
  if (encoding != kNullObject) PutObject(r.font, kTagOriginalEncoding, kRetained, static_cast<ObjRef>(Send(encoding, kMsgClone)));
}

void ZT2QlmTransfer::SetEncoding(int32_t code, const char* glyphName) {
  _Impl& r = *impl_;
  if (code < 0 || code >= 256 || glyphName == nullptr || *glyphName == '\0' || r.font == kNullObject) return;
  const ObjRef original = TagKnown(r.font, kTagOriginalEncoding) ? TagObject(r.font, kTagOriginalEncoding) : kNullObject;
  if (original == kNullObject) return;
  const ObjRef name = MakeName(glyphName);
  const bool received = r.encodingNames.Holds(TagObject(r.font, kTagEncoding), name);
  if (received) {
    EncodingVectorPut(original, code, name);
    if (r.encodingId != 1 && r.encodingId != 2) r.encodingId = 0;
  }
  Release(name);
}

bool ZT2QlmTransfer::ReserveGlyphs(int32_t count) {
  _Impl& r = *impl_;
  r.announcedGlyphs = count;
  r.progressStep = count / 110 > 1 ? count / 110 : 1;
  if (count > kMostGlyphs) {
    // The font leaves the result list and goes with its document; nothing else holds it.
    if (r.font != kNullObject && r.results != kNullObject) {
      for (int32_t i = 0; i < ArrayGetCount(r.results); ++i) {
        if (OidArrayGet(r.results, static_cast<uint16_t>(i)) != r.font) continue;
        ArrayRemoveItems(r.results, i, 1);
        if (r.fontPosition > i) --r.fontPosition;
        break;
      }
    }
    LeaveEncodingSlot(&r.slotEncoding);
    r.encodingNames.Forget();
    FreeFontDocument(r.font);
    r.font = r.characters = r.kerning = r.verticalKerning = kNullObject;
    r.receivedFont = ReceivedFontParts{};
    r.composedCharacters.clear();
    r.pendingPairs.clear();
    r.pendingVerticalPairs.clear();
    return false;
  }
  if (r.readerThread) r.readerThread->SetProgressRange(count);
  // A received glyph makes a handful of objects (its character, outline, contours, hints and
  // style): the handle table takes room for them now.
  if (count > 0) ReserveHandles(size_t(count) * kHandlesPerReceivedGlyph);
  if (r.font != kNullObject) r.characters = TagObject(r.font, kTagChars);
  // The characters dictionary takes one entry per glyph: given room for them now, it grows
  // to them without its block moving again.
  if (r.characters != kNullObject) ReserveElementRoom(r.characters, count);
  return true;
}

void ZT2QlmTransfer::AddKerningPair(int32_t left, int32_t right, int32_t value) {
  if (impl_->kerning != kNullObject)
    impl_->pendingPairs.push_back({KerningKey(static_cast<int16_t>(left), static_cast<int16_t>(right)), impl_->Length(value)});
}

void ZT2QlmTransfer::AddVerticalKerningPair(int32_t first, int32_t second, int32_t value) {
  if (impl_->verticalKerning != kNullObject)
    impl_->pendingVerticalPairs.push_back(
        {KerningKey(static_cast<int16_t>(first), static_cast<int16_t>(second)), impl_->Length(value)});
}

void ZT2QlmTransfer::EndFont() {
  _Impl& r = *impl_;
  r.PutPendingStems();
  const ObjRef font = r.font;
  // The re-encoding below gives the font a new character dictionary.
  r.receivedFont = ReceivedFontParts{};
  if (font == kNullObject) return;
  // Pairs for the font's own empty tables go with the re-encoding, which moves them as it
  // moves pairs already put; what it leaves is put below.
  ArrivedKerning arrived;
  if (!r.TakePendingPairs(font, &arrived)) r.PutPendingPairs();
  const ObjRef encoding = TagObject(font, kTagEncoding);
  PutLong(font, kTagMaxChars, 0, EncodingVectorLength(encoding));

  const uint64_t seconds = (uint64_t{r.dateHigh} << 32) | r.dateLow;
  const uint64_t day = seconds - seconds % kSecondsPerDay;
  TagDictPutPoint(font, kTagCreationDate, 0,
                  FixedPoint{static_cast<Fixed>(day >> 32), static_cast<Fixed>(day & 0xFFFFFFFFu)});

  // A standard encoding when the file asks for one; otherwise the encoding its file gave.
  const bool type1 = r.fileKind == 2 || r.fileKind == 3;
  const int32_t registryId =
      r.encodingId == 1 || r.encodingId == 2 ? (!GetPref(kPrefOwnStandardEncoding) && type1 ? 2 : 8) : 0;
  const int16_t standard = registryId != 0 ? StandardEncodingSlot(registryId) : int16_t{-1};
  const ObjRef libraryStandard = standard < 0 && registryId != 0 ? LibraryEncodingVector(registryId) : kNullObject;
  if (standard >= 0) {
    if (const ObjRef vector = CloneEncodingVector(standard)) PutObject(font, kTagOriginalEncoding, kRetained, vector);
    DocReencodeAll(font, standard, &arrived, &r.composedCharacters);
  } else {
    if (libraryStandard != kNullObject) PutObject(font, kTagOriginalEncoding, kRetained, libraryStandard);
    const ObjRef original = TagKnown(font, kTagOriginalEncoding) ? TagObject(font, kTagOriginalEncoding) : kNullObject;
    if (original != kNullObject) {
      EncodingSlotScope scope(original, kOriginalEncodingSlot);
      DocReencodeAll(font, kOriginalEncodingSlot, &arrived, &r.composedCharacters);
    }
  }
  r.composedCharacters.clear();
  r.pendingPairs = std::move(arrived.horizontal);
  r.pendingVerticalPairs = std::move(arrived.vertical);
  r.PutPendingPairs();
  if (r.fileKind == 4 || r.fileKind == 10) PutLong(font, kTagHintingOptions, kTagKeep | kTagHandOver, 3);
  LeaveEncodingSlot(&r.slotEncoding);
}

namespace {

std::unique_ptr<ZT2QlmTransfer>& ProgramReceiver() {
  static std::unique_ptr<ZT2QlmTransfer> receiver;
  return receiver;
}

}  // namespace

ZT2QlmTransfer& GetZT2QlmTransfer() {
  std::unique_ptr<ZT2QlmTransfer>& receiver = ProgramReceiver();
  if (!receiver) receiver = std::make_unique<ZT2QlmTransfer>();
  return *receiver;
}

void ResetBridgeState() {
  if (ProgramReceiver()) ProgramReceiver()->Reset();
  SetOpenFontHost(nullptr);
}

void SetMasterChoice(bool flag) { GetZT2QlmTransfer().SetMastersChoosable(flag); }

}  // namespace bridge
