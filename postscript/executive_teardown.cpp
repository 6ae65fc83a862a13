// Taking an executive's objects apart at its end: programs from outside can make
// dictionaries and arrays that hold themselves (a dictionary stored in itself, an array
// inside its own element), which reference counts alone never free.
#include <unordered_set>
#include <vector>

#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"

void XecutiveTearDown(ObjRef executive) {
  std::unordered_set<ObjRef> seen;
  std::vector<ObjRef> containers;  // retained while they are emptied
  std::vector<ObjRef> pending;
  auto visit = [&](ObjRef obj) {
    if (obj == kNullObject || ObjectRefCount(obj) >= kPermanentCount || !seen.insert(obj).second) return;
    pending.push_back(obj);
  };
  for (ObjRef stack : {OperandStack(executive), DictStack(executive)})
    for (int32_t i = 0; i < XStackDepth(stack); ++i) visit(XStackPeek(stack, i));
  visit(SystemDict(executive));
  visit(UserDict(executive));
  visit(StateOf(executive).default_font);
  while (!pending.empty()) {
    const ObjRef obj = pending.back();
    pending.pop_back();
    if (IsKindOf(obj, kClassOODict)) {
      containers.push_back(Retain(obj));
      for (int32_t i = 0; i < DictGetCount(obj); ++i) {
        uint32_t key = 0, value = 0;
        DictElement(obj, i, &key, &value);
        visit(static_cast<ObjRef>(key));
        visit(static_cast<ObjRef>(value));
      }
    } else if (IsArrayView(obj)) {
      visit(ViewStorage(obj));
    } else if (IsKindOf(obj, kClassPSArray)) {
      containers.push_back(Retain(obj));
      for (int32_t i = 0; i < ContainerLength(obj); ++i) visit(ContainerGet(obj, i));
    }
  }
  for (ObjRef container : containers) {
    if (IsKindOf(container, kClassOODict)) {
      FlatDictRemoveAll(container, DictKindOf(container));
    } else {
      for (int32_t i = 0; i < ContainerLength(container); ++i) ContainerPut(container, i, InterpNullObject());
    }
  }
  for (ObjRef container : containers) Release(container);
}
