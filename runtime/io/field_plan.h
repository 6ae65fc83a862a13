// The stream walk of a class's formats, worked out once per class: every letter that puts
// something into a stream, with the place of its field in memory. Encoding an object's fields
// or a run of its elements then follows the steps instead of looking up and stepping over
// each letter again for every object and element.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/field_format.h"

struct FieldStep {
  // Byte, Short, Long (numbers), Object, ObjectUncounted, ClassRef or Xform.
  FieldStreamKind kind;
  // Bytes from the start of the fields (or of the element) to this field.
  uint32_t offset;
};

struct FieldPlan {
  std::vector<FieldStep> steps;
  // Whether every step is a number: a record is then its values alone, `number_bytes` of
  // them in a stream, and encodes without the stream writing anything itself.
  bool numbers_only = true;
  int32_t number_bytes = 0;
  // The offsets of the steps that refer to objects (counted or not), in order.
  std::vector<uint32_t> object_offsets;
};

// Whether a step of the kind is a number (byte, short or long).
bool IsNumberKind(FieldStreamKind kind);

// The steps of a format: the letters that move nothing take no step, and a letter no walk
// knows ends the plan, as it ends every walk.
FieldPlan MakeFieldPlan(std::string_view format);
// The plans of a class's full fixed and indexed formats (empty for an unknown class).
const FieldPlan& FixedFieldPlan(ClassId cls);
const FieldPlan& ElementPlan(ClassId cls);

// The number fields of `steps` (all numbers) read from `area` and written to `out` in
// the stream's byte order; returns the end of what was written.
uint8_t* PutNumberFields(std::span<const FieldStep> steps, const uint8_t* area, uint8_t* out,
                         bool little_endian);
// The same for n records of `size` bytes whose number fields fill them without a gap
// (`number_bytes` is their size), turned into the stream's byte order where they lie: a copy
// of such records is their stream form once each of its values is turned.
void TurnNumberFields(std::span<const FieldStep> steps, uint8_t* records, int32_t n, int32_t size,
                      bool little_endian);
