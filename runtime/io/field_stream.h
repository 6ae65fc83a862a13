// Field formats on streams: writing and reading an object's fields and elements, foreign
// binary records, and transform records, through a filter's typed transfers. Together with
// the memory walks of runtime/core/field_format.h this gives the persistence of atoms.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"
#include "runtime/numeric/transform_record.h"

class ValueRun;

// Writes the fields of the area in object mode (memory-only letters transfer nothing).
void StreamWriteFields(Filter& stream, std::string_view format, const uint8_t* area);
// Reads into the area in object mode, or in record mode (foreign records: memory-only
// letters are read from the data and dropped, and take no room in the area).
bool StreamReadRecord(Filter& stream, std::string_view format, uint8_t* area, bool record_mode);
// Reads field by field into the variables given; false, with the fields read so far stored,
// when the stream ends before the format does.
bool StreamReadFields(Filter& stream, bool record_mode, std::string_view format,
                      std::initializer_list<void*> pointers);

// Asks the processor to bring the start of an object's instance data into its cache ahead of
// writing the object, without waiting for it: a writer that asks for several objects at once
// has their loads overlap instead of waiting for each in turn. Null asks for nothing.
inline void PrefetchObjectData(ObjRef obj) {
  __builtin_prefetch(HandleData(obj));
}

void WriteFixedFields(Filter& stream, ObjRef obj);
// The same into a run of values on its way to the stream.
void EncodeFixedFields(ValueRun& run, ObjRef obj);
void ReadFixedFields(Filter& stream, ObjRef obj);
void WriteIndexedElements(Filter& stream, ObjRef obj);
// Sets the object's size to n, then reads the n elements.
void ReadIndexedElements(Filter& stream, ObjRef obj, int32_t n);

// Element runs whose letters share one stream kind move in one transfer; false (nothing
// moved) when the letters differ in kind.
bool BulkWriteElements(Filter& stream, std::string_view format, uint8_t* first, int32_t n);
bool BulkReadElements(Filter& stream, std::string_view format, uint8_t* first, int32_t n);

// The flags as 16-bit, then, unless the record is an identity, the six coefficients (floats
// in the floating form). The kind word is not stored.
void WriteXform(Filter& stream, const XformRecord& record);
void ReadXform(Filter& stream, XformRecord& record);

// Called by ReadObject once the object exists and before any field is read, so that the
// object stream can register it.
struct ReadObjectHook {
  void (*call)(Filter& stream, ObjRef obj, ReadObjectHook* hook);
};

// Atom's persistence: the element count (for classes with elements), then the fixed
// fields, then the elements. A count that the bytes left cannot hold fails with
// kErrShortRead before anything is allocated.
ObjRef AtomReadObject(ClassId cls, Filter& stream, ReadObjectHook* hook);
void AtomWriteObject(ObjRef obj, Filter& stream);

// Attaches ReadObject (8) and WriteObject (16) to Atom, with the rest of Atom's and Array's
// methods and the stream classes. The stream travels in the message as a stream object.
void InstallAtomStreamMethods();
