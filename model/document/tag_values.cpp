/*
 * Wraps the messages of tag dictionaries and long-keyed dictionaries in typed reads and writes. A
 * read first asks whether the key is known and only then fetches. The tag reads also test the
 * class of the object found, so an absent tag, a null and an object of another class end alike in
 * false, null or 0. Strings, rectangles and points made here for a tag dictionary are handed over
 * in the put. The number transform and the notice trail build on the same helpers.
 */
#include "model/document/tag_values.h"

#include <algorithm>
#include <cstring>

#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace {

// Longest text the std::string getters copy; their local buffers have one byte more for the ending
// zero, 256 in all.
constexpr int32_t kShortStringCapacity = 255;

bool DictHasTag(ObjRef dict, uint16_t tag) {
  return Send(dict, kMsgTagDictKnown, tag) != 0;
}

ObjRef StoredObject(ObjRef dict, uint16_t tag) {
  return static_cast<ObjRef>(TagDictGetTyped(dict, tag, kTagObject, nullptr));
}

ObjRef StringValue(ObjRef dict, uint16_t tag) {
  if (!DictHasTag(dict, tag)) return kNullObject;
  const ObjRef value = StoredObject(dict, tag);
  return value != kNullObject && IsKindOf(value, kClassMString) ? value : kNullObject;
}

void CopyCapped(ObjRef string, char* buffer, int32_t capacity) {
  MStrGet(string, buffer, capacity);
}

// Unlike StringValue this does not test the class, so the string getters for long keys count on an
// MString being stored under the key.
ObjRef LODictValue(ObjRef dict, int32_t key) {
  if (!Send(dict, kMsgLODictKnown, key)) return kNullObject;
  return static_cast<ObjRef>(Send(dict, kMsgLODictGet, key));
}

}  // namespace

void TagDictPutString(ObjRef dict, uint16_t tag, uint16_t flags, std::string_view text) {
  const ObjRef s = NewMString(kClassPSString, text);
  // kTagHandOver is joined to the caller's flags, so the new string passes to the dictionary and
  // is not released here.
  Send(dict, kMsgTagDictPutObj, tag, flags | kTagHandOver, s);
}

void TagDictPutRect(ObjRef dict, uint16_t tag, uint16_t flags, const Rect& rect) {
  Send(dict, kMsgTagDictPutObj, tag, flags | kTagHandOver, NewZoviRect(rect));
}

void TagDictPutPoint(ObjRef dict, uint16_t tag, uint16_t flags, const FixedPoint& point) {
  Send(dict, kMsgTagDictPutObj, tag, flags | kTagHandOver, NewZoviPoint(point));
}

bool TagDictGetRect(ObjRef dict, uint16_t tag, Rect& out) {
  if (!DictHasTag(dict, tag)) return false;
  const ObjRef r = StoredObject(dict, tag);
  if (r == kNullObject || !IsKindOf(r, kClassZoviRect)) return false;
  out = ZoviRectSides(r);
  return true;
}

bool TagDictGetPoint(ObjRef dict, uint16_t tag, FixedPoint& out) {
  if (!DictHasTag(dict, tag)) return false;
  const ObjRef p = StoredObject(dict, tag);
  if (p == kNullObject || !IsKindOf(p, kClassZoviPoint)) return false;
  out = ZoviPointValue(p);
  return true;
}

const char* TagDictGetCString(ObjRef dict, uint16_t tag) {
  const ObjRef s = StringValue(dict, tag);
  return s != kNullObject ? MStrGetPtr(s) : nullptr;
}

bool TagDictCopyString(ObjRef dict, uint16_t tag, std::string* buffer) {
  if (buffer == nullptr || !DictHasTag(dict, tag)) return false;
  buffer->clear();
  const ObjRef s = StringValue(dict, tag);
  if (s == kNullObject) return false;
  // Assigning from the char array stops at the first zero byte, so a text with a zero inside
  // arrives shortened.
  char text[kShortStringCapacity + 1];
  CopyCapped(s, text, sizeof text);
  *buffer = text;
  return true;
}

// An unknown tag leaves the buffer as it was, while a known tag without a string empties it; a
// caller that needs an empty text in both cases must set the first byte beforehand.
// LODictGetStringTo empties the buffer for an unknown key too.
void TagDictGetStringTo(ObjRef dict, uint16_t tag, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0 || !DictHasTag(dict, tag)) return;
  buffer[0] = 0;
  if (const ObjRef s = StringValue(dict, tag)) CopyCapped(s, buffer, capacity);
}

int32_t TagDictStringLength(ObjRef dict, uint16_t tag) {
  const ObjRef s = StringValue(dict, tag);
  return s != kNullObject ? MStrLength(s) : 0;
}

void LODictPutString(ObjRef dict, int32_t key, std::string_view text) {
  Send(dict, kMsgLODictPut, key, NewMString(kClassMString, text));
}

const char* LODictGetCString(ObjRef dict, int32_t key) {
  const ObjRef s = LODictValue(dict, key);
  return s != kNullObject ? MStrGetPtr(s) : nullptr;
}

void LODictCopyString(ObjRef dict, int32_t key, std::string* buffer) {
  if (buffer == nullptr) return;
  buffer->clear();
  if (const ObjRef s = LODictValue(dict, key)) {
    char text[kShortStringCapacity + 1];
    CopyCapped(s, text, sizeof text);
    *buffer = text;
  }
}

void LODictGetStringTo(ObjRef dict, int32_t key, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  buffer[0] = 0;
  if (const ObjRef s = LODictValue(dict, key)) CopyCapped(s, buffer, capacity);
}

int32_t LODictStringLength(ObjRef dict, int32_t key) {
  const ObjRef s = LODictValue(dict, key);
  return s != kNullObject ? MStrLength(s) : 0;
}

// Holds an extra reference during the put. It is dropped once on either path: by the cleanup when
// the put fails, by the last line when it succeeds.
void LODictPutRetained(ObjRef dict, int32_t key, ObjRef obj) {
  Retain(obj);
  WithCleanupOnFailure([&] { Send(dict, kMsgLODictPut, key, obj); }, [&] { Release(obj); });
  Release(obj);
}

// An unknown key, a null or an object that is no XNumber leaves the tag as it was.
void OODictCopyRealToTag(ObjRef object_dict, ObjRef key, ObjRef tag_dict, uint16_t tag) {
  if (!Send(object_dict, kMsgMDictKnown, key)) return;
  const auto value = static_cast<ObjRef>(Send(object_dict, kMsgMDictGet, key));
  if (value == kNullObject || !IsKindOf(value, kClassXNumber)) return;
  Send(tag_dict, kMsgTagDictPutMReal, tag, 0, static_cast<int32_t>(Send(value, kMsgXNumGetMReal)));
}

bool TagDictTransformValue(ObjRef dict, uint16_t tag, const XformRecord& transform, bool clamp_at_zero) {
  if (!DictHasTag(dict, tag)) return false;
  uint16_t type = 0;
  const uint32_t stored = TagDictGetTyped(dict, tag, kTagAny, &type);
  Fixed v = 0;
  // Objects that transform themselves and points are finished inside the switch; every number ends
  // up in v as a Fixed and goes on to the shared mapping below it.
  switch (type & kTagTypeMask) {
    case kTagObject: {
      const ObjRef obj = static_cast<ObjRef>(stored);
      if (obj == kNullObject) return false;
      if (RespondsTo(obj, kMsgTransform)) {
        // The object changes in place, so nothing is put back, and true is answered without
        // comparing old and new.
        Send(obj, kMsgTransform, &transform);
        return true;
      }
      if (IsKindOf(obj, kClassZoviPoint)) {
        const FixedPoint p = ZoviPointValue(obj);
        FixedPoint mapped;
        XformPoint(transform, p.x, p.y, mapped);
        // A point is replaced by a new object rather than altered, so another holder of the old
        // one does not see the move.
        TagDictPutPoint(dict, tag, 0, mapped);
        return true;
      }
      // A number object that changes is replaced by a plain real, since the put at the end stores
      // an MReal under the tag.
      if (!RespondsTo(obj, kMsgXNumGetMReal)) return false;
      v = static_cast<Fixed>(Send(obj, kMsgXNumGetMReal));
      break;
    }
    case kTagReal:
      v = static_cast<Fixed>(stored);
      break;
    case kTagLong:
      // A long becomes a Fixed with 16 fraction bits: 5 becomes 0x00050000. The shift keeps the
      // low 16 bits only, so the long has to lie within -32768..32767.
      v = static_cast<Fixed>(stored << 16);
      break;
    default:
      return false;
  }
  FixedPoint mapped;
  XformPoint(transform, v, 0, mapped);
  Fixed x = mapped.x;
  if (clamp_at_zero && x < 0) x = 0;
  // Compared after the clamp: a stored 0 that maps to -4 is clamped back to 0 and counts as
  // unchanged. An unchanged long also stays a long, while a changed one is stored as a real.
  if (x == v) return false;
  Send(dict, kMsgTagDictPutMReal, tag, 0, x);
  return true;
}

bool ListContainsObject(ObjRef array, ObjRef obj) {
  if (array == kNullObject) return false;
  const int32_t n = ArrayGetCount(array);
  // Elements are addressed by a 16-bit index, so the loop ends at 0xFFFF instead of wrapping round
  // to the first element.
  for (int32_t i = 0; i < n && i <= 0xFFFF; ++i) {
    if (CompareObjects(OidArrayGet(array, static_cast<uint16_t>(i)), obj) == 0) return true;
  }
  return false;
}

void FontMergeNoticeTrail(ObjRef font, ObjRef list, const char* text) {
  const bool known = DictHasTag(font, kTagNoticeTrail);
  // A stored trail is extended in place; a fresh array belongs to this function until the put
  // below.
  const ObjRef trail = known ? StoredObject(font, kTagNoticeTrail) : ObjectNew(kClassOidArray);
  if (trail == kNullObject || !IsKindOf(trail, kClassOidArray)) return;
  bool appended = false;
  ObjRef made = kNullObject;
  WithCleanupOnFailure(
      [&] {
        if (list != kNullObject) {
          const int32_t n = ArrayGetCount(list);
          for (int32_t i = 0; i < n && i <= 0xFFFF; ++i) {
            const ObjRef item = OidArrayGet(list, static_cast<uint16_t>(i));
            // The test runs against the growing trail, so repeats within the list are dropped too:
            // a trail B and a list A, B, A give B, A.
            if (item == kNullObject || ListContainsObject(trail, item)) continue;
            // The trail gets a clone, so the list keeps its own string.
            OidArrayAppend(trail, static_cast<ObjRef>(Send(item, kMsgClone)));
            appended = true;
          }
        }
        if (text != nullptr && text[0] != 0) {
          made = NewMString(kClassMString, text);
          if (ListContainsObject(trail, made)) {
            SendFree(made);
          } else {
            OidArrayAppend(trail, made);
            appended = true;
          }
          // By now the string is freed or in the trail; clearing the variable keeps the cleanup
          // from freeing it a second time.
          made = kNullObject;
        }
        if (appended) Send(font, kMsgTagDictPutObj, kTagNoticeTrail, 0, trail);
      },
      [&] {
        if (made != kNullObject) SendFree(made);
        if (!known) SendFree(trail);
      });
  // A fresh trail that gained nothing was not put into the font, so it is freed here.
  if (!appended && !known) SendFree(trail);
}
