// Short calls for the tag messages the document model sends to its dictionaries.
#pragma once

#include <cstdint>

#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

inline bool TagKnown(ObjRef d, uint16_t tag) { return Send(d, kMsgTagDictKnown, tag) != 0; }
inline int32_t TagLong(ObjRef d, uint16_t tag) { return static_cast<int32_t>(Send(d, kMsgTagDictGetLong, tag)); }
inline Fixed TagReal(ObjRef d, uint16_t tag) { return static_cast<Fixed>(Send(d, kMsgTagDictGetMReal, tag)); }
// A dictionary's entry is read straight from its entries; an object that only stands in for a
// dictionary (a glyph's edit command, which answers from its working copy) is asked through
// the message, as the other reads ask.
inline ObjRef TagObject(ObjRef d, uint16_t tag) {
  if (d != kNullObject && !IsKindOf(d, kClassArray)) return static_cast<ObjRef>(Send(d, kMsgTagDictGet, tag));
  return static_cast<ObjRef>(TagDictGetTyped(d, tag, kTagObject, nullptr));
}
// The object under the tag, or none when the dictionary (or the tag) is absent. A dictionary
// that answers Known as the tag dictionary does is searched once: its object read gives none
// for a missing tag.
inline ObjRef TagObjectIfKnown(ObjRef d, uint16_t tag) {
  if (d == kNullObject) return kNullObject;
  if (IsKindOf(d, kClassArray) && KeepsMethodsOf(ClassOf(d), kClassTagDict, kMsgTagDictKnown)) {
    return static_cast<ObjRef>(TagDictGetTyped(d, tag, kTagObject, nullptr));
  }
  return TagKnown(d, tag) ? TagObject(d, tag) : kNullObject;
}
inline void PutLong(ObjRef d, uint16_t tag, uint16_t flags, int32_t v) { Send(d, kMsgTagDictPutLong, tag, flags, v); }
inline void PutReal(ObjRef d, uint16_t tag, uint16_t flags, Fixed v) { Send(d, kMsgTagDictPutMReal, tag, flags, v); }
inline void PutObject(ObjRef d, uint16_t tag, uint16_t flags, ObjRef v) { Send(d, kMsgTagDictPutObj, tag, flags, v); }
inline void RemoveTag(ObjRef d, uint16_t tag) { Send(d, kMsgTagDictRemove, tag); }
