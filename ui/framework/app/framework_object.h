// Instance layout of the framework's classes. The class registry gives these classes no
// fields of their own, so the framework lays out their instance data itself: a framework
// object is made with its class's registered size and then grown to the size the framework
// gives that class (or its nearest ancestor with one), the new bytes zero. Fields are read
// and written by byte offset, as every instance field is.
//
//   MRespond   2  next responder (object, not retained)            size 6
//   MApp       6  flags (u32)  10  run level (i16)                  size 12
//   MCursor    2  theme cursor (i32)  6  resource number (u16)
//              8  cursor handle (u32)                               size 12
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/core/object.h"

namespace ui::framework {

inline constexpr int32_t kRespondNextOffset = 2;
inline constexpr int32_t kRespondSize = 6;
inline constexpr int32_t kAppFlagsOffset = 6;
inline constexpr int32_t kAppRunLevelOffset = 10;
inline constexpr int32_t kAppSize = 12;
inline constexpr int32_t kCursorThemeOffset = 2;
inline constexpr int32_t kCursorResourceOffset = 6;
inline constexpr int32_t kCursorHandleOffset = 8;
inline constexpr int32_t kCursorSize = 12;

// The instance size the framework gives a class; later framework classes add theirs.
void SetFrameworkInstanceSize(ClassId cls, int32_t size);
int32_t FrameworkInstanceSize(ClassId cls);

// A new object of the class laid out as above, every field zero, count 0.
ObjRef NewFrameworkObject(ClassId cls);

// A pointer (a window handle, say) kept in a pointer-sized instance field.
template <class Pointer>
inline Pointer LoadPointerField(ObjRef obj, int32_t offset) {
  Pointer p = nullptr;
  std::memcpy(&p, HandleData(obj) + offset, sizeof p);
  return p;
}
template <class Pointer>
inline void StorePointerField(ObjRef obj, int32_t offset, Pointer p) {
  std::memcpy(HandleData(obj) + offset, &p, sizeof p);
}

inline uint16_t LoadU16Field(ObjRef obj, int32_t offset) {
  uint16_t v;
  std::memcpy(&v, HandleData(obj) + offset, 2);
  return v;
}
inline void StoreU16Field(ObjRef obj, int32_t offset, uint16_t v) {
  std::memcpy(HandleData(obj) + offset, &v, 2);
}
inline uint32_t LoadU32Field(ObjRef obj, int32_t offset) { return uint32_t(LoadInstanceI32(obj, offset)); }
inline void StoreU32Field(ObjRef obj, int32_t offset, uint32_t v) { StoreInstanceI32(obj, offset, int32_t(v)); }

}  // namespace ui::framework
