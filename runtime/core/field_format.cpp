// Memory walks over field formats.
#include "runtime/core/field_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/handle_set.h"
#include "runtime/core/message_numbers.h"

namespace {

// One row per letter: each column says what one kind of walk does with a field of that letter, so
// a walk only reads its own column and the byte width.
constexpr FieldLetter kLetters[] = {
#define FIELD_LETTER(letter, bytes, stream, record_read, copy, set, get, mark, release)       \
  {letter,           bytes,           FieldStreamKind::stream, FieldRecordRead::record_read, \
   FieldCopy::copy,  FieldSet::set,   FieldGet::get,           FieldMark::mark,              \
   FieldRelease::release},
#include "runtime/core/field_format_letters.def"
#undef FIELD_LETTER
};

// The marking walk in progress: the objects whose fields are being marked (innermost
// last), and every object already marked by the walk. Store, or and clear give the same
// flags however often an object is reached, so such walks enter each object once, which
// keeps a graph of shared objects from being walked once per path. A walk that toggles
// bits enters an object once per path, as its result depends on it; the path alone keeps
// it from running around a reference cycle.
struct MarkWalk {
  // Number of MarkWalkScope objects alive; `done` is emptied when the first one opens and again
  // when the last one closes.
  int scopes = 0;
  std::vector<ObjRef> path;
  HandleSet done;
};

MarkWalk& CurrentMarkWalk() {
  static MarkWalk walk;
  return walk;
}

// Operation 2 is the one treated as toggling: an object reached by two paths must be toggled
// twice, which leaves its bits as they were, so it may not be skipped the second time.
bool MarkingIsIdempotent(int16_t operation) { return operation != 2; }

}  // namespace

// Only the outermost scope starts with an empty set. MarkFieldsByFormat opens a scope of its own,
// so a caller that holds one around several calls makes them share `done`.
MarkWalkScope::MarkWalkScope() {
  MarkWalk& walk = CurrentMarkWalk();
  if (walk.scopes++ == 0) walk.done.Clear();
}

MarkWalkScope::~MarkWalkScope() {
  MarkWalk& walk = CurrentMarkWalk();
  if (--walk.scopes == 0) walk.done.Clear();
}

namespace {

ClassId DataClass(const uint8_t* data) {
  ClassId cls;
  std::memcpy(&cls, data, sizeof cls);
  return cls;
}

// An empty format stands for the full format of the object's class.
std::string FormatOrFull(ObjRef obj, std::string_view format) {
  return format.empty() ? FullFormat(ClassOf(obj)) : std::string(format);
}

}  // namespace

// Returns null for a letter without a row, which the walks take as the end of the format. If a
// letter had two rows, the first would count.
const FieldLetter* FindFieldLetter(char letter) {
  // Every walk looks up each letter of its format: the rows by letter, indexed once.
  static const std::array<const FieldLetter*, 256> kByLetter = [] {
    std::array<const FieldLetter*, 256> rows{};
    for (const FieldLetter& row : kLetters) {
      // A plain char can be negative, which would index before the array.
      const auto at = static_cast<unsigned char>(row.letter);
      if (rows[at] == nullptr) rows[at] = &row;
    }
    return rows;
  }();
  return kByLetter[static_cast<unsigned char>(letter)];
}

// Widths 1, 2 and 4 are sign-extended: a byte 0xFF comes back as -1. Every other width reads 8
// bytes.
int64_t LoadField(const uint8_t* at, int bytes) {
  switch (bytes) {
    case 1: return static_cast<int8_t>(at[0]);
    case 2: {
      int16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, at, 8);
      return v;
    }
  }
}

// Keeps only the low bytes of the value: 0x12345 stored with width 2 leaves 0x2345. Every width
// other than 1, 2 and 4 writes 8 bytes.
void StoreField(uint8_t* at, int bytes, int64_t value) {
  switch (bytes) {
    case 1: at[0] = static_cast<uint8_t>(value); break;
    case 2: {
      auto v = static_cast<int16_t>(value);
      std::memcpy(at, &v, 2);
      break;
    }
    case 4: {
      auto v = static_cast<int32_t>(value);
      std::memcpy(at, &v, 4);
      break;
    }
    default: std::memcpy(at, &value, 8); break;
  }
}

std::string InheritedFormat(ClassId cls, std::string_view key, ClassId stop_class) {
  std::vector<ClassId> chain;
  for (ClassId c = cls; c != kNoClass && IsValidClass(c); c = ParentClass(c)) {
    if (c != cls && c <= stop_class) break;
    chain.push_back(c);
  }
  std::string format;
  // The chain runs from the class upward, so it is read backward to put an ancestor's fields
  // before those its descendants add.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const char* own = ClassFormat(*it, key)) format += own;
  }
  return format;
}

std::string FullFormat(ClassId cls) { return InheritedFormat(cls, "format", kClassAtom); }

std::string FullIndexedFormat(ClassId cls) {
  return InheritedFormat(cls, "indexed_format", kClassAtom);
}

namespace {

struct ClassFormats {
  std::string fixed;
  std::string indexed;
  // Whether a marking walk follows any field of the fixed format to an object.
  bool fixed_follows = false;
};

// Every class's full formats, made once: the class table is fixed, so they never change.
const ClassFormats& FormatsOf(ClassId cls) {
  // Built on the first call; the strings then stay put, which is what lets ClassFullFormat and
  // ClassFullIndexedFormat hand out views of them.
  static const std::vector<ClassFormats> kFormats = [] {
    std::vector<ClassFormats> formats(kClassCount);
    for (int32_t c = 0; c < kClassCount; ++c) {
      ClassFormats& f = formats[size_t(c)];
      f.fixed = FullFormat(ClassId(c));
      f.indexed = FullIndexedFormat(ClassId(c));
      f.fixed_follows = FormatFollowsObjects(f.fixed);
    }
    return formats;
  }();
  // A class number that is not valid gets empty formats, so walks over them do nothing.
  static const ClassFormats kNone;
  return IsValidClass(cls) ? kFormats[cls] : kNone;
}

}  // namespace

std::string_view ClassFullFormat(ClassId cls) { return FormatsOf(cls).fixed; }
std::string_view ClassFullIndexedFormat(ClassId cls) { return FormatsOf(cls).indexed; }

std::string ObjectFullFormat(const uint8_t* data) { return FullFormat(DataClass(data)); }

std::string ObjectFullIndexedFormat(const uint8_t* data) {
  return FullIndexedFormat(DataClass(data));
}

// Counts up to the first unknown letter, where the other walks stop too.
int32_t FormatMemoryBytes(std::string_view format) {
  int32_t bytes = 0;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    bytes += row->bytes;
  }
  return bytes;
}

// Must step as the record side of CopyFieldsByFormat does. With widths 4, 2 and 2 and the middle
// field absent, the record takes 6 bytes while memory takes 8. Skipped fields still count, since
// the copy steps over them on both sides.
int32_t FormatRecordBytes(std::string_view format) {
  int32_t bytes = 0;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr || row->copy == FieldCopy::NotHandled) break;
    if (row->copy != FieldCopy::Absent) bytes += row->bytes;
  }
  return bytes;
}

// Two cursors move separately, because a field absent from the record takes room only in the
// object. `into_object` tells which of the two is the object.
void CopyFieldsByFormat(const uint8_t* source, std::string_view format, uint8_t* destination,
                        bool into_object) {
  const uint8_t* from = source;
  uint8_t* to = destination;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr || row->copy == FieldCopy::NotHandled) return;
    const int n = row->bytes;
    // The object side steps over every field; the record side only over present ones.
    auto step = [&](bool present_in_record) {
      if (into_object) {
        if (present_in_record) from += n;
        to += n;
      } else {
        from += n;
        if (present_in_record) to += n;
      }
    };
    switch (row->copy) {
      case FieldCopy::Copy:
      case FieldCopy::CopyUncounted:
        std::memmove(to, from, size_t(n));
        step(true);
        break;
      case FieldCopy::CopyObject: {
        ObjRef value = LoadObjectField(from);
        if (into_object) {
          ObjRef old = LoadObjectField(to);
          // The new value is retained before the old one is released: if both are the same object
          // with a count of 1, releasing first would send it kMsgFree.
          Retain(value);
          StoreField(to, 4, value);
          Release(old);
        } else {
          // The record gets the bare number without a retain, so it holds no count of its own.
          StoreField(to, 4, value);
        }
        step(true);
        break;
      }
      case FieldCopy::Absent:
        step(false);
        break;
      case FieldCopy::Skip:
        // Both sides have room for the field, but the destination keeps the bytes it had.
        from += n;
        to += n;
        break;
      case FieldCopy::NotHandled:
        return;
    }
  }
}

void ObjectCopyFieldsIn(ObjRef obj, std::string_view format, const void* record) {
  std::string f = FormatOrFull(obj, format);
  CopyFieldsByFormat(static_cast<const uint8_t*>(record), f, HandleData(obj) + kFieldAreaOffset,
                     true);
}

void ObjectCopyFieldsOut(ObjRef obj, std::string_view format, void* record) {
  std::string f = FormatOrFull(obj, format);
  CopyFieldsByFormat(HandleData(obj) + kFieldAreaOffset, f, static_cast<uint8_t*>(record),
                     false);
}

// Values are used up in order, one for each field that is not skipped. When they run out, the
// remaining fields keep their contents.
void SetFieldsByFormat(std::initializer_list<FieldValue> values, std::string_view format,
                       uint8_t* area) {
  const FieldValue* value = values.begin();
  uint8_t* at = area;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr || row->set == FieldSet::NotHandled) return;
    if (row->set != FieldSet::Skip) {
      if (value == values.end()) return;  // fewer values than fields
      switch (row->set) {
        case FieldSet::Store: StoreField(at, row->bytes, value->integer); break;
        case FieldSet::StoreObject: {
          ObjRef old = LoadObjectField(at);
          ObjRef now = static_cast<ObjRef>(value->integer);
          // Retained before the old object is released, as in CopyFieldsByFormat, so storing the
          // same object again cannot free it.
          Retain(now);
          StoreField(at, 4, now);
          Release(old);
          break;
        }
        // Reads `real`, which is 0 in a value made from an integer: passing 5 rather than 5.0
        // would store 0.0.
        case FieldSet::StoreDouble: std::memcpy(at, &value->real, 8); break;
        default: break;
      }
      ++value;
    }
    at += row->bytes;
  }
}

void ObjectSetFields(ObjRef obj, std::string_view format,
                     std::initializer_list<FieldValue> values) {
  std::string f = FormatOrFull(obj, format);
  SetFieldsByFormat(values, f, HandleData(obj) + kFieldAreaOffset);
}

void GetFieldsByFormat(const uint8_t* area, std::string_view format,
                       std::initializer_list<void*> pointers) {
  void* const* pointer = pointers.begin();
  const uint8_t* at = area;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr || row->get == FieldGet::NotHandled) return;
    if (row->get == FieldGet::Got) {
      if (pointer == pointers.end()) return;
      // A null pointer passes over its field but still uses up its place in the list. Any other
      // must have room for the field's full width.
      if (*pointer != nullptr) std::memcpy(*pointer, at, row->bytes);
      ++pointer;
    }
    at += row->bytes;
  }
}

void ObjectGetFields(ObjRef obj, std::string_view format, std::initializer_list<void*> pointers) {
  std::string f = FormatOrFull(obj, format);
  GetFieldsByFormat(HandleData(obj) + kFieldAreaOffset, f, pointers);
}

void MarkFieldsByFormat(const uint8_t* area, std::string_view format, uint16_t bits,
                        int16_t operation) {
  // Objects are collected first: marking may resize the objects that hold the fields. A
  // format of a few letters (most of them) collects them on the stack.
  constexpr size_t kFewLetters = 32;
  std::array<ObjRef, kFewLetters> few;
  std::vector<ObjRef> many;
  if (format.size() > kFewLetters) many.resize(format.size());
  // A letter yields at most one object, so the format's length bounds the count.
  ObjRef* const targets = format.size() > kFewLetters ? many.data() : few.data();
  size_t count = 0;
  const uint8_t* at = area;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    if (row->mark == FieldMark::Follow) {
      ObjRef obj = LoadObjectField(at);
      if (obj != kNullObject) targets[count++] = obj;
    }
    at += row->bytes;
  }
  if (count == 0) return;
  // Opened before `done` is used. When marking an object leads back here, the inner scope is
  // nested and keeps what the outer walk has entered.
  MarkWalkScope scope;
  MarkWalk& walk = CurrentMarkWalk();
  std::vector<ObjRef>& path = walk.path;
  for (ObjRef obj : std::span<const ObjRef>(targets, count)) {
    // Tested for every operation. If B holds A and A holds B, a walk entering B and then A finds B
    // on the path and stops there.
    if (std::find(path.begin(), path.end(), obj) != path.end()) continue;  // a cycle
    if (MarkingIsIdempotent(operation) && !walk.done.Insert(obj)) continue;
    path.push_back(obj);
    // Remembers the path's length with this object on it, so both exits can cut back to just
    // before it.
    const size_t depth = path.size();
    TryWithFrame(
        [&] {
          Send(obj, kMsgMarkObject, bits, operation);
          Send(obj, kMsgMarkSubObjects, bits, operation);
        },
        [&](int16_t code, int32_t extra) {
          // A failure skips the normal cut below. An object left on the path would be taken for a
          // cycle by later walks and never marked.
          path.resize(depth - 1);
          Failure(code, extra);
        });
    if (path.size() >= depth) path.resize(depth - 1);
  }
}

// Stops at an unknown letter just as MarkFieldsByFormat does, so false means that walk would
// collect nothing.
bool FormatFollowsObjects(std::string_view format) {
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    if (row->mark == FieldMark::Follow) return true;
  }
  return false;
}

void MarkObjectFields(ObjRef obj, uint16_t bits, int16_t operation) {
  const ClassFormats& formats = FormatsOf(ClassOf(obj));
  if (!formats.fixed_follows) return;
  const std::string_view format = formats.fixed;
  // An object too small to reach the field area has no fields to read.
  if (HandleSize(obj) < kFieldAreaOffset) return;
  // The fields are read where they lie: the walk collects every object they hold before it
  // marks any, so an object that moves while it is marked is not read again.
  MarkFieldsByFormat(HandleData(obj) + kFieldAreaOffset, format, bits, operation);
}

// The cleanup is empty; the point is the frame. A failure while marking leaves the walk even when
// the caller pushed no frame, and is then raised again for an outer one.
void MarkObjectFieldsGuarded(ObjRef obj, uint16_t bits, int16_t operation) {
  WithCleanupOnFailure([&] { MarkObjectFields(obj, bits, operation); }, [] {});
}

void ReleaseFieldsByFormat(uint8_t* area, std::string_view format) {
  uint8_t* at = area;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr || row->release == FieldRelease::NotHandled) return;
    if (row->release == FieldRelease::Clear) {
      ObjRef obj = LoadObjectField(at);
      // Cleared before the release, since Release may send kMsgFree and code run by it should find
      // the field null. Releasing the same area twice is harmless too, as the second pass finds
      // only nulls there.
      StoreField(at, 4, 0);
      Release(obj);
    }
    at += row->bytes;
  }
}
