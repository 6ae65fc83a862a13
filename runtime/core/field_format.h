// Field formats: short strings of letters, one per field, that describe the fixed fields of
// a class and its indexed elements. The same strings drive copying between objects and
// plain records, setting and getting fields, marking referenced objects and releasing
// them; the stream walks live with the streams (runtime/io/field_stream.h).
//
// Fields are packed in memory without padding, so they are read and written with memcpy.
// A letter the table does not know ends a walk.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/core/object.h"

enum class FieldStreamKind : uint8_t {
  Byte, Short, Long, Object, ObjectUncounted, ClassRef, Xform, MemorySkip, MemoryStay
};
enum class FieldRecordRead : uint8_t { Same, DropByte, DropShort, DropLong, DropObject, None };
enum class FieldCopy : uint8_t { Copy, CopyObject, CopyUncounted, Absent, Skip, NotHandled };
enum class FieldSet : uint8_t { Store, StoreObject, StoreDouble, Skip, NotHandled };
enum class FieldGet : uint8_t { Got, Skip, NotHandled };
enum class FieldMark : uint8_t { Skip, Follow };
enum class FieldRelease : uint8_t { Skip, Clear, NotHandled };

struct FieldLetter {
  char letter;
  uint8_t bytes;  // in memory
  FieldStreamKind stream;
  FieldRecordRead record_read;
  FieldCopy copy;
  FieldSet set;
  FieldGet get;
  FieldMark mark;
  FieldRelease release;
};

// The letter's row, or null for a letter no walk knows.
const FieldLetter* FindFieldLetter(char letter);

// Where a class's fixed fields start: after the class word and the AtomFlags word.
inline constexpr int32_t kFieldAreaOffset = 4;

// The concatenated own formats (key "format" or "indexed_format") of the class and its
// ancestors whose numbers are above `stop_class`, topmost first.
std::string InheritedFormat(ClassId cls, std::string_view key, ClassId stop_class);
std::string FullFormat(ClassId cls);
std::string FullIndexedFormat(ClassId cls);
// The same without a copy, for the walks that run once per object.
std::string_view ClassFullFormat(ClassId cls);
std::string_view ClassFullIndexedFormat(ClassId cls);
// Whether a marking walk follows any field of the format to an object.
bool FormatFollowsObjects(std::string_view format);
std::string ObjectFullFormat(const uint8_t* data);
std::string ObjectFullIndexedFormat(const uint8_t* data);

// Bytes the format occupies in memory (letters that the stream walks do not step over
// included).
int32_t FormatMemoryBytes(std::string_view format);
// Bytes the format occupies in an unpacked record (absent letters left out).
int32_t FormatRecordBytes(std::string_view format);

// Copies between a field area and an unpacked record. Into an object, "@" values are
// retained and the old ones released.
void CopyFieldsByFormat(const uint8_t* source, std::string_view format, uint8_t* destination,
                        bool into_object);
// The fixed fields of an object; an empty format means the class's full format.
void ObjectCopyFieldsIn(ObjRef obj, std::string_view format, const void* record);
void ObjectCopyFieldsOut(ObjRef obj, std::string_view format, void* record);

// A value for "set from values": an integer of any field width, an object, or a double.
struct FieldValue {
  int64_t integer = 0;
  double real = 0;
  constexpr FieldValue(int64_t v) : integer(v) {}
  constexpr FieldValue(int32_t v) : integer(v) {}
  constexpr FieldValue(uint32_t v) : integer(v) {}
  constexpr FieldValue(double v) : real(v) {}
};
void SetFieldsByFormat(std::initializer_list<FieldValue> values, std::string_view format,
                       uint8_t* area);
void ObjectSetFields(ObjRef obj, std::string_view format, std::initializer_list<FieldValue> values);
// Each pointer receives the bytes of one field that is got ("@" not retained).
void GetFieldsByFormat(const uint8_t* area, std::string_view format,
                       std::initializer_list<void*> pointers);
void ObjectGetFields(ObjRef obj, std::string_view format, std::initializer_list<void*> pointers);

// Sends MarkObject, then MarkSubObjects, to every non-null object of an "@" field. An
// object already on the path being marked is not entered again, so a reference cycle
// cannot recurse without end.
void MarkFieldsByFormat(const uint8_t* area, std::string_view format, uint16_t bits,
                        int16_t operation);
// The marks made while the outermost scope lives belong to one walk, in which a walk that
// stores, sets or clears bits enters each object once (the result is the same as entering
// it once per path, without the cost of a graph of shared objects).
class MarkWalkScope {
 public:
  MarkWalkScope();
  ~MarkWalkScope();
  MarkWalkScope(const MarkWalkScope&) = delete;
  MarkWalkScope& operator=(const MarkWalkScope&) = delete;
};
void MarkObjectFields(ObjRef obj, uint16_t bits, int16_t operation);
void MarkObjectFieldsGuarded(ObjRef obj, uint16_t bits, int16_t operation);
// Releases and clears the objects of the "@" and "%" fields.
void ReleaseFieldsByFormat(uint8_t* area, std::string_view format);

// Reading and writing a field of any width from packed memory.
int64_t LoadField(const uint8_t* at, int bytes);
void StoreField(uint8_t* at, int bytes, int64_t value);
inline ObjRef LoadObjectField(const uint8_t* at) { return static_cast<ObjRef>(LoadField(at, 4)); }
