// Font documents from outside: read through the object filter, then walked the way the
// editor walks characters (components, boxes, triples, transforms). Nothing may crash or
// recurse without end; failures are fine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/document/characters.h"
#include "model/document/document.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/paths.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"
#include "runtime/numeric/xform.h"

namespace {

void WalkCharacter(ObjRef ch) {
  if (!IsKindOf(ch, kClassOutlineCharacter)) return;
  TryWithFrame([&] { CountCharComps(ch); }, [](int16_t, int32_t) {});
  TryWithFrame([&] {
    Rect box;
    CharGetBBox(ch, &box);
  }, [](int16_t, int32_t) {});
  const ObjRef path = TagObject(ch, kTagPath);
  if (path != kNullObject && IsKindOf(path, kClassGenericPath)) {
    TryWithFrame([&] {
      PathCountTriples(path);
      PathTriple t;
      PathNextTriple(path, 0, 1, &t);
      PathGetPointCount(path);
    }, [](int16_t, int32_t) {});
  }
}

}  // namespace

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterDocumentClasses();
  InternTagNames();
  auto heap = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(size);
  heap->Write(n, data);
  heap->SetPosition(0);
  ObjectFilter filter;
  ObjRef root = kNullObject;
  TryWithFrame([&] { root = filter.FilerRead(heap); }, [](int16_t, int32_t) {});
  if (root == kNullObject) return 0;
  if (IsKindOf(root, kClassGenericFont)) {
    const ObjRef chars = TagObject(root, kTagChars);
    if (chars != kNullObject && IsKindOf(chars, kClassLODict)) {
      for (int32_t i = 0; i < DictGetCount(chars) && i < 4096; ++i) {
        uint32_t key = 0, value = 0;
        DictElement(chars, i, &key, &value);
        if (value != 0 && IsLiveHandle(value)) WalkCharacter(value);
      }
    }
    TryWithFrame([&] {
      XformRecord scale{};
      XformSetScale(scale, 0x20000, 0x20000);
      Send(root, kMsgTransform, &scale);
    }, [](int16_t, int32_t) {});
  }
  Release(root);
  return 0;
}
