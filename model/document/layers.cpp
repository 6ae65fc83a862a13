/*
 * Keeps a layer as an object handle with three 4-byte fields after the class word, and binds the
 * messages that create, read, change and free it. The small message methods unpack their arguments
 * and pass them to the plain functions below. The name and content fields own a reference, so
 * writes to them go through Replace; the flags are a plain number and are stored directly.
 */
#include "model/document/layers.h"

#include <cstring>

#include "runtime/core/message_numbers.h"

namespace {

// Fields after the class word, pointer-sized: name, content, flags.
constexpr int32_t kNameOffset = 4;
constexpr int32_t kContentOffset = 8;
constexpr int32_t kFlagsOffset = 12;
constexpr int32_t kLayerSize = 16;

ObjRef Field(ObjRef layer, int32_t offset) { return static_cast<ObjRef>(LoadInstanceI32(layer, offset)); }

// Takes the new reference before dropping the old one, so storing the object a field already holds
// cannot release its last reference in between.
void Replace(ObjRef layer, int32_t offset, ObjRef value) {
  const ObjRef old = Field(layer, offset);
  StoreInstanceI32(layer, offset, static_cast<int32_t>(Retain(value)));
  Release(old);
}

intptr_t FreeMethod(uint32_t self, MessageArgs) {
  // Storing null releases the two owned references; this must come before ObjectFree, after which
  // the fields can no longer be reached.
  Replace(self, kNameOffset, kNullObject);
  Replace(self, kContentOffset, kNullObject);
  ObjectFree(self);
  return 0;
}
intptr_t NewMethod(uint32_t cls, MessageArgs a) {
  return NewLayer(static_cast<ClassId>(cls), a.Obj(0), a.Obj(1), a.Int(2));
}
intptr_t InfoMethod(uint32_t self, MessageArgs a) {
  GetSetLayerInfo(self, a.Ptr<ObjRef>(0), a.Ptr<ObjRef>(1), a.Ptr<int32_t>(2), a.Bool(3));
  return 0;
}
intptr_t FlagsMethod(uint32_t self, MessageArgs a) {
  SetLayerFlags(self, a.Int(0), static_cast<int16_t>(a.Int(1)));
  return 0;
}

}  // namespace

ObjRef NewLayer(ClassId cls, ObjRef name, ObjRef content, int32_t flags) {
  const ObjRef layer = ObjectNew(cls);
  SetHandleSize(layer, kLayerSize);
  // Replace releases whatever a field held before, so the fields must read as null before the
  // first store; leftover bytes would be taken for an object.
  std::memset(HandleData(layer) + kNameOffset, 0, kLayerSize - kNameOffset);
  Replace(layer, kNameOffset, name);
  Replace(layer, kContentOffset, content);
  StoreInstanceI32(layer, kFlagsOffset, flags);
  return layer;
}

void GetSetLayerInfo(ObjRef layer, ObjRef* name, ObjRef* content, int32_t* flags, bool get) {
  if (get) {
    if (name != nullptr) *name = Field(layer, kNameOffset);
    if (content != nullptr) *content = Field(layer, kContentOffset);
    if (flags != nullptr) *flags = LoadInstanceI32(layer, kFlagsOffset);
    return;
  }
  if (name != nullptr) Replace(layer, kNameOffset, *name);
  if (content != nullptr) Replace(layer, kContentOffset, *content);
  if (flags != nullptr) StoreInstanceI32(layer, kFlagsOffset, *flags);
}

void SetLayerFlags(ObjRef layer, int32_t bits, int16_t operation) {
  int32_t flags = LoadInstanceI32(layer, kFlagsOffset);
  // With flags 3 and bits 1, operation 0 gives 1, 1 gives 3, and both 2 and 3 give 2; with flags
  // 2, operation 2 gives 3 but 3 leaves 2.
  switch (operation) {
    case 0: flags = bits; break;
    case 1: flags |= bits; break;
    case 2: flags ^= bits; break;
    case 3: flags &= ~bits; break;
    default: return;
  }
  StoreInstanceI32(layer, kFlagsOffset, flags);
}

void InstallLayerMethods() {
  DefineMethod(kClassLayer, kMsgFree, FreeMethod);
  DefineMethod(kClassLayer, kMsgNewLayer, NewMethod);
  DefineMethod(kClassLayer, kMsgGetSetLayerInfo, InfoMethod);
  DefineMethod(kClassLayer, kMsgSetLayerFlags, FlagsMethod);
}
