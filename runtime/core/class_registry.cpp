// The class registry and the message names: fixed tables, searched in number order.
#include <algorithm>
#include <cstring>

#include "runtime/core/object.h"

// Builds the constant class and message tables by including the row files under different macros,
// and answers lookups on them. The same rows are expanded again in compile-time checks that each
// row's number equals its position, which lets the lookups by number index directly. Lookups by
// name scan from the start. The ancestor bit rows are derived from the parent links at compile
// time.
constexpr ClassInfo object_detail::g_classes[kClassCount] = {
#define CLASS_ROW(number, name, parent, instance_size, element_size, highest, format, indexed) \
  {#name, parent, instance_size, element_size, highest, format, indexed},
#include "runtime/core/class_table.inc"
#undef CLASS_ROW
};

namespace {

// A reference to the one table, not a second copy, under a shorter name.
constexpr const ClassInfo (&kClasses)[kClassCount] = object_detail::g_classes;

constexpr std::string_view kMessageNames[] = {
#define MESSAGE_ROW(number, name) #name,
#include "runtime/core/message_table.inc"
#undef MESSAGE_ROW
};

// Every row sits at its own number and every parent comes before its children, so that
// tables can be completed in one ascending pass.
constexpr bool RegistryIsOrdered() {
  // Each row expands to a test against the running number, so a gap, a repeat or a swapped pair
  // fails. A parent must have a lower number than its child, which also guarantees that every walk
  // up the parents ends.
  int number = 0;
#define CLASS_ROW(n, name, parent, instance_size, element_size, highest, format, indexed) \
  if ((n) != number++ || ((parent) != kNoClass && (parent) >= (n))) return false;
#include "runtime/core/class_table.inc"
#undef CLASS_ROW
  // Catches missing rows at the end, which would otherwise leave zero-filled entries in the table.
  return number == kClassCount;
}
static_assert(RegistryIsOrdered(), "every class number has its row, in order, parents first");

constexpr object_detail::AncestorRows BuildAncestors() {
  object_detail::AncestorRows a;
  for (int c = 0; c < kClassCount; ++c) {
    for (ClassId up = ClassId(c); up != kNoClass; up = kClasses[up].parent) {
      // The walk starts at the class itself, so each class counts among its own ancestors.
      // Ancestor 70 is bit 6 of word 1.
      a.rows[c][up / 64] |= uint64_t{1} << (up % 64);
    }
  }
  return a;
}

constexpr bool MessagesAreOrdered() {
  uint32_t number = 0;
#define MESSAGE_ROW(n, name) \
  if ((n) != number++) return false;
#include "runtime/core/message_table.inc"
#undef MESSAGE_ROW
  return true;
}
static_assert(MessagesAreOrdered(), "message rows in number order without gaps");

}  // namespace

constexpr object_detail::AncestorRows object_detail::g_ancestors = BuildAncestors();

// Matches the exact class only; an object of a subclass gives false.
bool IsClass(ObjRef obj, ClassId cls) { return ClassOf(obj) == cls; }

bool SameClass(ObjRef a, ObjRef b) { return ClassOf(a) == ClassOf(b); }

// kNoClass is the answer both for a class without a parent and for an invalid number.
ClassId ParentClass(ClassId cls) { return IsValidClass(cls) ? kClasses[cls].parent : kNoClass; }

const char* ClassName(ClassId cls) { return IsValidClass(cls) ? kClasses[cls].name : nullptr; }

const char* ObjectClassName(ObjRef obj) {
  if (obj == kNullObject) return "Nil";
  return ClassName(ClassOf(obj));
}

const char* ClassFormat(ClassId cls, std::string_view key) {
  if (!IsValidClass(cls)) return nullptr;
  if (key == "format") return kClasses[cls].format;
  if (key == "indexed_format") return kClasses[cls].indexed_format;
  return nullptr;
}

const char* ObjectClassFormat(ObjRef obj, std::string_view key) {
  return ClassFormat(ClassOf(obj), key);
}

ClassId ClassByName(std::string_view name) {
  for (int c = 0; c < kClassCount; ++c) {
    if (name == kClasses[c].name) return ClassId(c);
  }
  return kClassNotFound;
}

size_t ClassDebugText(char* buffer, size_t size, std::string_view a, std::string_view b,
                      uint32_t cls) {
  if (size == 0) return 0;
  const std::string_view name =
      IsValidClass(cls) ? std::string_view(kClasses[cls].name) : "(bad class_index)";
  const std::string_view pieces[] = {a, "\t-\t", b, "\t-\t", name};
  size_t length = 0;
  for (std::string_view piece : pieces) {
    // One byte is always kept for the terminator. With size 8 and `a` as "Array", five characters
    // fit, then two of the separator's three, and the result is 7.
    const size_t n = std::min(piece.size(), size - 1 - length);
    std::memcpy(buffer + length, piece.data(), n);
    length += n;
  }
  buffer[length] = '\0';
  return length;
}

// The list includes `cls` itself, in ascending order, as 16-bit numbers.
ObjRef DescendantClasses(ClassId cls) {
  // Room for every class number, as a bare block.
  const ObjRef list = NewHandle(kClassCount * 2);
  if (list == kNullObject) return list;
  uint8_t* data = HandleData(list);
  int found = 0;
  for (int c = 0; c < kClassCount; ++c) {
    for (ClassId a = ClassId(c); a != kNoClass; a = kClasses[a].parent) {
      if (a == cls) {
        const auto number = uint16_t(c);
        std::memcpy(data + 2 * found, &number, sizeof number);
        ++found;
        break;
      }
    }
  }
  // The block is cut to what was found, so its size divided by two is the number of classes; no
  // match gives an empty block.
  SetHandleSize(list, 2 * found);
  return list;
}

std::string_view MessageNameView(uint32_t index) {
  return index < std::size(kMessageNames) ? kMessageNames[index] : std::string_view();
}

void MessageName(uint32_t index, char* buffer, size_t size) {
  // An unknown number leaves the buffer untouched, without even a terminator.
  if (index >= std::size(kMessageNames) || size == 0) return;
  const std::string_view name = kMessageNames[index];
  const size_t n = std::min(name.size(), size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
}

int32_t MessageIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kMessageNames); ++i) {
    if (kMessageNames[i] == name) return int32_t(i);
  }
  return -1;
}
