/*
 * Keeps a set of master fonts and its setup record in one runtime object, with the fields packed
 * into the object's handle. AttachMultiMaster enters the object in each master's document, and
 * MultiMasterOfFont finds it again from a font through that entry. DetachMultiMaster takes the
 * entries out. The object holds a reference to the font list from its creation until FreeMethod
 * runs.
 */
#include "generate/multiple_master.h"

#include <cstring>
#include <type_traits>

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace generate {
namespace {

// The record is copied into and out of the handle byte by byte, which is valid only for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<MMSetup>);

// Instance fields after the class word, packed.
constexpr int32_t kMastersOffset = 2;
// Each offset is the previous one plus that field's size: 2 + 4 = 6, 6 + 2 = 8, 8 + 2 = 10, 10 + 4
// = 14. Inserting a field moves all the later ones.
constexpr int32_t kCountOffset = 6;
constexpr int32_t kFailedOffset = 8;
constexpr int32_t kOptionsOffset = 10;
constexpr int32_t kSetupOffset = 14;
constexpr int32_t kInstanceSize = kSetupOffset + static_cast<int32_t>(sizeof(MMSetup));

// Copies instead of casting the pointer, as packed fields need not be aligned for their type.
int16_t LoadI16(ObjRef mm, int32_t offset) {
  int16_t v;
  std::memcpy(&v, HandleData(mm) + offset, 2);
  return v;
}
void StoreI16(ObjRef mm, int32_t offset, int16_t v) { std::memcpy(HandleData(mm) + offset, &v, 2); }

// Entries under MultiMaster keep the object alive and are not written into the document file.
constexpr uint16_t kEntryFlags = kTagTransient;

ObjRef DocumentOfFont(ObjRef font) { return font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject; }

intptr_t NewMethod(uint32_t, MessageArgs a) {
  const auto* setup = a.Ptr<const MMSetup>(2);
  // Without a setup pointer the object starts with a default record.
  return static_cast<intptr_t>(NewMultiMaster(a.Obj(1), setup != nullptr ? *setup : MMSetup{}, a.Int(3)));
}

intptr_t FreeMethod(uint32_t self, MessageArgs) {
  const ObjRef masters = static_cast<ObjRef>(LoadInstanceI32(self, kMastersOffset));
  // The list has to be released before ObjectFree, because its reference is stored inside the
  // object.
  if (masters != kNullObject) Release(masters);
  ObjectFree(self);
  return 0;
}

// The bitmap companion of a Multiple Master font has no writer.
intptr_t OutputBitmapsMethod(uint32_t, MessageArgs) {
  PendingService("Multiple Master bitmap output", "a writer of Multiple Master bitmap files, which the program does not have");
  return 0;
}

}  // namespace

ObjRef NewMultiMaster(ObjRef masters, const MMSetup& setup, int32_t options) {
  const ObjRef mm = ObjectNew(kClassmultmast);
  // The handle must be grown to its full size before the fields are stored in it.
  SetHandleSize(mm, kInstanceSize);
  // Takes a reference of its own, so the caller still has to release the one it holds.
  StoreInstanceI32(mm, kMastersOffset, static_cast<int32_t>(masters != kNullObject ? Retain(masters) : kNullObject));
  // The count is fixed at this moment; fonts added to the list later do not change it.
  StoreI16(mm, kCountOffset, static_cast<int16_t>(masters != kNullObject ? MListSize(masters) : 0));
  StoreI16(mm, kFailedOffset, 0);
  StoreInstanceI32(mm, kOptionsOffset, options);
  std::memcpy(HandleData(mm) + kSetupOffset, &setup, sizeof setup);
  return mm;
}

int16_t MMMasterCount(ObjRef mm) { return mm != kNullObject ? LoadI16(mm, kCountOffset) : 0; }
// False for a null object as well as for one made without masters.
bool IsMultiMaster(ObjRef mm) { return MMMasterCount(mm) != 0; }
ObjRef MMMasterFonts(ObjRef mm) { return mm != kNullObject ? static_cast<ObjRef>(LoadInstanceI32(mm, kMastersOffset)) : kNullObject; }
int32_t MMOptions(ObjRef mm) { return mm != kNullObject ? LoadInstanceI32(mm, kOptionsOffset) : 0; }

MMSetup MMGetSetup(ObjRef mm) {
  MMSetup setup;
  if (mm != kNullObject) std::memcpy(&setup, HandleData(mm) + kSetupOffset, sizeof setup);
  return setup;
}
void MMSetSetup(ObjRef mm, const MMSetup& setup) { std::memcpy(HandleData(mm) + kSetupOffset, &setup, sizeof setup); }

std::string MMCopyFontName(ObjRef mm) {
  if (!IsMultiMaster(mm)) return {};
  return std::string(MMTextView(MMGetSetup(mm).font_name));
}
int16_t MMAxisCount(ObjRef mm) { return mm != kNullObject ? MMGetSetup(mm).axis_count : 0; }

void MMCountFailure(ObjRef mm) { StoreI16(mm, kFailedOffset, static_cast<int16_t>(LoadI16(mm, kFailedOffset) + 1)); }
// Reading resets the count: after three failures the first call answers true and the next false,
// until another failure is counted.
bool MMTakeFailedFlag(ObjRef mm) {
  const bool failed = LoadI16(mm, kFailedOffset) > 0;
  StoreI16(mm, kFailedOffset, 0);
  return failed;
}

ObjRef MultiMasterOfFont(ObjRef font) { return TagObjectIfKnown(DocumentOfFont(font), kTagMultiMaster); }

void AttachMultiMaster(ObjRef mm) {
  const ObjRef masters = MMMasterFonts(mm);
  for (int32_t i = 0, n = masters != kNullObject ? MListSize(masters) : 0; i < n; ++i) {
    // Masters without a document are passed over.
    if (const ObjRef document = DocumentOfFont(MListAt(masters, i))) PutObject(document, kTagMultiMaster, kEntryFlags, mm);
  }
}

void DetachMultiMaster(ObjRef mm) {
  if (mm == kNullObject) return;
  // The last entry cleared may free the object and its list: hold both meanwhile.
  Retain(mm);
  const ObjRef masters = MMMasterFonts(mm);
  for (int32_t i = 0, n = masters != kNullObject ? MListSize(masters) : 0; i < n; ++i) {
    const ObjRef document = DocumentOfFont(MListAt(masters, i));
    // Clears an entry only while it still names this object, so a document since attached to
    // another multiple master keeps that one.
    if (document != kNullObject && TagObjectIfKnown(document, kTagMultiMaster) == mm) {
      PutObject(document, kTagMultiMaster, kEntryFlags, kNullObject);
    }
  }
  // May free the object, so `mm` must not be used after this unless the caller holds a reference.
  Release(mm);
}

void InstallMultiMasterMethods() {
  DefineMethod(kClassmultmast, kMsgNewMultiMaster, NewMethod);
  DefineMethod(kClassmultmast, kMsgFree, FreeMethod);
  DefineMethod(kClassmultmast, kMsgMultiMasterOutputBitmaps, OutputBitmapsMethod);
  DefineMethod(kClassmultmast, kMsgMultiMasterOutputBLND, EmptyMethod);
}

}  // namespace generate
