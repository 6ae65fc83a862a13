// Values stored in the tag dictionaries of documents, fonts and characters and in long-keyed
// dictionaries: strings, rectangles, points and reals; the transform of a stored value; the
// notice trail a font keeps of the fonts that gave it characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

// Puts a new object (a PSString, ZoviRect or ZoviPoint) handed over to the dictionary.
void TagDictPutString(ObjRef dict, uint16_t tag, uint16_t flags, std::string_view text);
void TagDictPutRect(ObjRef dict, uint16_t tag, uint16_t flags, const Rect& rect);
void TagDictPutPoint(ObjRef dict, uint16_t tag, uint16_t flags, const FixedPoint& point);
// The stored rectangle or point; false, with `out` untouched, when the tag is absent or holds
// something else.
bool TagDictGetRect(ObjRef dict, uint16_t tag, Rect& out);
bool TagDictGetPoint(ObjRef dict, uint16_t tag, FixedPoint& out);
// The text of an MString value, or null.
const char* TagDictGetCString(ObjRef dict, uint16_t tag);
// The text (at most 255 characters) of an MString value into `buffer`; false when the tag is
// unknown or the value no string (the buffer is then emptied unless the tag is unknown).
bool TagDictCopyString(ObjRef dict, uint16_t tag, std::string* buffer);
void TagDictGetStringTo(ObjRef dict, uint16_t tag, char* buffer, int32_t capacity);
int32_t TagDictStringLength(ObjRef dict, uint16_t tag);

void LODictPutString(ObjRef dict, int32_t key, std::string_view text);
const char* LODictGetCString(ObjRef dict, int32_t key);
void LODictCopyString(ObjRef dict, int32_t key, std::string* buffer);
void LODictGetStringTo(ObjRef dict, int32_t key, char* buffer, int32_t capacity);
int32_t LODictStringLength(ObjRef dict, int32_t key);
// The dictionary's own reference is the only one the put adds.
void LODictPutRetained(ObjRef dict, int32_t key, ObjRef obj);
// Copies a number stored under `key` in an object dictionary into a tag as a real.
void OODictCopyRealToTag(ObjRef object_dict, ObjRef key, ObjRef tag_dict, uint16_t tag);

// Maps the stored value through the transform (objects that transform themselves, points,
// reals and longs; the x of the mapped (v, 0) for numbers, negative ones clamped to 0 when
// asked). True when the stored value changed.
bool TagDictTransformValue(ObjRef dict, uint16_t tag, const XformRecord& transform, bool clamp_at_zero);

// Whether some element of the array compares equal with the object.
bool ListContainsObject(ObjRef array, ObjRef obj);
// Merges the strings of `list` (an OidArray, or none) and `text` (or none) into the font's
// notice trail, each at most once.
void FontMergeNoticeTrail(ObjRef font, ObjRef list, const char* text);
