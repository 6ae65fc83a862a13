// Font documents from outside: read through the object filter, then walked the way the
// editor walks them (components, boxes, triples, transforms, hint sets, clusters and zones,
// kerning, equivalence items, change notices through the document manager). Nothing may
// crash or recurse without end; failures are fine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/hints/hints.h"
#include "runtime/collections/mlist.h"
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

// The tag may hold any object the input put there, so its class is checked before use. One frame
// covers the whole walk: the first failure ends the hint work for this character, and the caller
// goes on with its other steps.
void WalkHints(ObjRef ch) {
  const ObjRef set = TagObject(ch, kTagHints);
  if (set == kNullObject || !IsKindOf(set, kClassCharHint)) return;
  TryWithFrame([&] {
    for (int32_t type = 0; type < 4; ++type) {
      const ObjRef list = GetHintOfType(set, type, 1);
      if (list == kNullObject) continue;
      HintListReorder(list, ch, 0x10);
      CharHintCount(set, type);
    }
    CharCleanupHints(set, 8);
    // A character need not belong to a font, and copying or removing hint sets across all
    // characters needs one.
    if (const ObjRef font = CharFont(ch)) {
      CopyHintSetsAll(font, set);
      RemoveHintSetsAll(font, set);
    }
  }, [](int16_t, int32_t) {});
}

// Each group of calls has a frame of its own, so a failure while building the kern zone does not
// keep the component count, the box or the path from being tried.
void WalkCharacter(ObjRef ch) {
  if (!IsKindOf(ch, kClassOutlineCharacter)) return;
  WalkHints(ch);
  TryWithFrame([&] {
    if (CharFont(ch) != kNullObject) {
      const ObjRef zone = CharMakeKernZone(ch);
      KZSmoothEdges(zone);
      KZMeanBandWidth(zone);
      KernDistance d;
      // The zone is measured against itself, which exercises the distance code without needing a
      // second character.
      KZDistance(zone, zone, &d);
      SendFree(zone);
      CharUpdateAlignmentClusters(ch);
    }
  }, [](int16_t, int32_t) {});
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

// AddressSanitizer calls this hook at startup for its default options. Leak reports are off
// because a failure leaves a frame at once and skips frees further down, such as the SendFree of a
// kern zone.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 1,048,576 bytes are skipped to bound the time of one run.
  if (size > (1 << 20)) return 0;
  // The fuzzer calls this function many times in one process, so the set-up calls must bear
  // repetition. They come before the read because the filter makes objects of the registered
  // classes.
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterHintClasses();
  InternTagNames();
  const auto heap = HeapStream::Holding({data, size});
  ObjectFilter filter;
  ObjRef root = kNullObject;
  // A failed read leaves root null, and the input ends there as an ordinary result.
  TryWithFrame([&] { root = filter.FilerRead(heap); }, [](int16_t, int32_t) {});
  if (root == kNullObject) return 0;
  // The root may be a bare font or a document. For a document this is replaced by its font, which
  // can be null; for anything else the class checks below decide which walks apply.
  ObjRef font = root;
  ObjRef document = kNullObject;
  if (IsKindOf(root, kClassQlmDoc)) {
    document = root;
    font = TagObject(root, kTagFont);
    TryWithFrame([&] {
      for (uint16_t tag : {33, 34, 43}) {
        const ObjRef list = TagObject(document, tag);
        if (list == kNullObject || !IsKindOf(list, kClassMList)) continue;
        // The size is asked again on each turn, and the cap of 256 bounds the work on a long list.
        for (int32_t i = 0; i < MListSize(list) && i < 256; ++i) {
          const ObjRef item = MListAt(list, i);
          if (item != kNullObject && IsKindOf(item, kClassMEItem)) MEGetCharString(item);
        }
      }
    }, [](int16_t, int32_t) {});
  }
  if (font != kNullObject && IsKindOf(font, kClassOutlineFont)) {
    TryWithFrame([&] {
      for (uint16_t tag : {kTagKernPairs, kTagVertKernPairs}) {
        const ObjRef pairs = TagObject(font, tag);
        if (pairs == kNullObject || !IsKindOf(pairs, kClassKerning)) continue;
        int16_t left = 0;
        uint16_t right = 0;
        // Both calls write the pair they found into left and right, and GetNextPair continues from
        // those values, so the body must not change them.
        for (bool ok = GetFirstPair(pairs, &left, &right); ok; ok = GetNextPair(pairs, &left, &right)) {
          GetPair(pairs, left, right);
        }
      }
      // The position grows with the type, by 0x10000 each time: type 3 is tried at 0x30000.
      for (int32_t type = 0; type < 12; ++type) FontSnapToCluster(font, 0x10000 * type, type);
      ObjRef zones = kNullObject;
      FontBuildBlueZones(font, &zones);
      FontComputeBlueScale(font, zones);
      SendFree(zones);
    }, [](int16_t, int32_t) {});
  }
  if (document != kNullObject) {
    const ObjRef manager = QlmDocDM(document);
    const ObjRef chars = font != kNullObject ? TagObject(font, kTagChars) : kNullObject;
    if (manager != kNullObject && chars != kNullObject && IsKindOf(chars, kClassLODict)) {
      TryWithFrame([&] {
        for (int32_t i = 0; i < DictGetCount(chars) && i < 64; ++i) {
          uint32_t key = 0, value = 0;
          DictElement(chars, i, &key, &value);
          if (value != 0 && IsKindOf(value, kClassOutlineCharacter)) {
            // Two notices go out for each character, one for changed references and one for a
            // changed path, so both kinds pass through the manager.
            DMDictChanged(manager, value, FactRefsChanged(), 0);
            DMDictChanged(manager, value, GetTagNameObject(kTagPath), 0);
          }
        }
      }, [](int16_t, int32_t) {});
    }
  }
  if (IsKindOf(font, kClassGenericFont)) {
    const ObjRef chars = TagObject(font, kTagChars);
    if (chars != kNullObject && IsKindOf(chars, kClassLODict)) {
      // The count is read afresh each turn, since the walk may edit hint sets and clusters while
      // the dictionary is being stepped through.
      for (int32_t i = 0; i < DictGetCount(chars) && i < 4096; ++i) {
        uint32_t key = 0, value = 0;
        DictElement(chars, i, &key, &value);
        // Values come from the input as plain numbers, so a nonzero one must prove to be a live
        // handle before it is walked as an object.
        if (value != 0 && IsLiveHandle(value)) WalkCharacter(value);
      }
    }
    TryWithFrame([&] {
      XformRecord scale{};
      // 0x20000 is 2 in 16.16 fixed point, a doubling on both axes. The transform is sent to the
      // root, document or font, after the walks, which so see the coordinates before scaling.
      XformSetScale(scale, 0x20000, 0x20000);
      Send(root, kMsgTransform, &scale);
      if (document != kNullObject) Send(document, kMsgTrimDict);
    }, [](int16_t, int32_t) {});
  }
  // Only the root is released: font and document are either the root itself or were reached
  // through it.
  Release(root);
  return 0;
}
