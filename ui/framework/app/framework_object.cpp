/*
 * Creates framework objects at the size this layer needs, looked up in a table that starts with
 * three classes and that SetFrameworkInstanceSize extends or overrides.
 */
#include "ui/framework/app/framework_object.h"

#include <map>

namespace ui::framework {
namespace {

std::map<ClassId, int32_t>& Sizes() {
  static std::map<ClassId, int32_t> sizes = {
      {kClassMRespond, kRespondSize},
      {kClassMApp, kAppSize},
      {kClassMCursor, kCursorSize},
  };
  return sizes;
}

}  // namespace

void SetFrameworkInstanceSize(ClassId cls, int32_t size) { Sizes()[cls] = size; }

int32_t FrameworkInstanceSize(ClassId cls) {
  // The nearest entry wins, so a subclass without one gets its ancestor's size.
  for (ClassId c = cls; c != kNoClass && IsValidClass(c); c = ParentClass(c)) {
    if (const auto found = Sizes().find(c); found != Sizes().end()) return found->second;
  }
  return IsValidClass(cls) ? ClassInfoOf(cls).instance_size : 0;
}

ObjRef NewFrameworkObject(ClassId cls) {
  const ObjRef obj = ObjectNew(cls);
  if (obj == kNullObject) return obj;
  const int32_t registered = HandleSize(obj);
  const int32_t size = FrameworkInstanceSize(cls);
  if (size > registered) {
    SetHandleSize(obj, size);
    // Only the added bytes are cleared: growing from 2 to 12 clears bytes 2 to 11.
    std::memset(HandleData(obj) + registered, 0, size_t(size - registered));
  }
  return obj;
}

}  // namespace ui::framework
