// Objects, classes and message sends: the object model every application class stands on.
//
// An object is a 32-bit handle number (`ObjRef`, 0 is null) into the process-wide handle
// table. Each handle records the address of the object's instance data, its class number
// and its 16-bit count word. The instance data lives in a block that starts with a
// three-word header (owner handle, logical size, capacity); the block's capacity grows in
// 64-byte steps and never shrinks (the allocation behind it grows geometrically, so steady
// growth stays linear), and the data may move when it grows, so never keep a data address
// across a call that may resize the object.
//
// Behaviour is reached by sending numbered messages through the complete method table of
// the receiver's class (see `Send`). The class registry (264 classes) and the message names
// (1269 messages) are fixed data; methods are attached to classes with `DefineMethod` by
// the area that implements the class, and the tables are completed from the parents before
// the first send.
//
// Instance data starts 16-byte aligned, but fields are packed one after another as the
// class's full field format lays them out (a 16-bit field can put the next 32-bit field on
// an odd boundary), so read and write fields with byte copies, never through casts to
// wider types.
//
// An area that implements classes attaches their methods with `DefineMethod` and their
// class-wide set-up with `SetClassInitializer` (class_init.h) from its registration
// function, which start-up calls before `InitClasses`.
//
// Everything here is main-thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

using ObjRef = uint32_t;   // handle number; 0 is null
using ClassId = uint16_t;  // class number 0..263
using MessageId = uint32_t;

inline constexpr ObjRef kNullObject = 0;
inline constexpr ClassId kNoClass = 0xFFFF;        // bare block; also "no parent"
inline constexpr ClassId kClassNotFound = 0xFFFE;  // `ClassByName` of an unknown name
inline constexpr int kClassCount = 264;
inline constexpr int kMessageCount = 1269;

// Class numbers, named kClass<Name> after the registry's class names.
enum ClassNumber : ClassId {
#define CLASS_ROW(number, name, parent, instance_size, element_size, highest, format, indexed) \
  kClass##name = number,
#include "runtime/core/class_table.inc"
#undef CLASS_ROW
};

// Count words. The low 14 bits are the count; a word of 0x3FFF or more is permanent:
// shared constants are never freed, and an object released below 0 becomes permanent
// (0xFFFF) instead of being freed twice. Bit 15 is the graph-walk mark.
inline constexpr uint16_t kPermanentCount = 0x3FFF;
inline constexpr uint16_t kCountMask = 0x3FFF;
inline constexpr uint16_t kMarkBit = 0x8000;

// The block header: owner handle number, logical size and capacity, 4 bytes each. The
// capacity counts the header.
inline constexpr int32_t kBlockHeaderSize = 12;

// The capacity of a block holding `size` bytes of instance data: always at least one
// spare byte beyond header and data, in 64-byte steps.
constexpr int32_t BlockCapacityFor(int32_t size) {
  return ((size + kBlockHeaderSize) / 64 + 1) * 64;
}

struct ClassInfo {
  const char* name;
  ClassId parent;           // kNoClass for Object
  int16_t instance_size;    // fixed part, class word included
  int16_t element_size;     // 0: no indexed elements
  uint32_t highest_message; // last valid index of the method table
  const char* format;       // own field format or null
  const char* indexed_format;
};

// The tables behind the inline fast paths below (handle records, class rows, ancestry).
// Read them only through the functions of this header.
namespace object_detail {
struct HandleRecord {
  uint8_t* data = nullptr;  // null: the handle number is free
  ClassId cls = kNoClass;
  uint16_t count = 0;
};
// The handle table's records, in chunks of 65,536 indexed by the handle number's high half
// (record 0 stands for null). A chunk never moves once made, so a record can be read while
// another thread (the reader thread of an open) makes new handles.
inline constexpr uint32_t kRecordChunkBits = 16;
inline constexpr uint32_t kRecordChunkSize = uint32_t{1} << kRecordChunkBits;
inline constexpr uint32_t kRecordChunkCount = uint32_t{1} << (32 - kRecordChunkBits);
extern HandleRecord* g_record_chunks[kRecordChunkCount];
inline HandleRecord& RecordOf(ObjRef obj) {
  return g_record_chunks[obj >> kRecordChunkBits][obj & (kRecordChunkSize - 1)];
}
extern const ClassInfo g_classes[kClassCount];
// Row c has bit a set when class a is c or one of its ancestors.
inline constexpr int kAncestorWords = (kClassCount + 63) / 64;
struct AncestorRows {
  uint64_t rows[kClassCount][kAncestorWords] = {};
};
extern const AncestorRows g_ancestors;
// The data-size word of a block's header, 8 bytes before its data.
inline int32_t BlockDataSize(const uint8_t* data) {
  int32_t size;
  std::memcpy(&size, data - 8, sizeof size);
  return size;
}
}  // namespace object_detail

// ---------------------------------------------------------------------------------------
// Handles and blocks

// A bare object: class 0xFFFF, count 0, `size` zeroed data bytes. Raises -108 when memory
// runs out (and returns null when no failure frame is pushed).
ObjRef NewHandle(int32_t size);
// NewHandle whose block can later grow to `room_size` data bytes without moving. Size,
// capacity and data are those NewHandle(size) gives; only the allocation behind them is
// larger. A room below the size (or beyond what a block can hold) reserves nothing more.
ObjRef NewHandleWithRoom(int32_t size, int32_t room_size);
// NewHandle whose `size` data bytes are a copy of `data` instead of zeros (`data` may be another
// object's block: making the new one moves no other).
ObjRef NewHandleCopy(const uint8_t* data, int32_t size);
// Sets the logical size, growing the block when needed (new bytes are not cleared; a
// shrunk object keeps its old bytes beyond the size). Raises -108 and leaves the object as
// it was when the block cannot grow. Returns obj.
ObjRef SetHandleSize(ObjRef obj, int32_t size);
inline int32_t HandleSize(ObjRef obj) {
  return object_detail::BlockDataSize(object_detail::RecordOf(obj).data);
}
// The capacity of the object's block, header included.
inline int32_t HandleCapacity(ObjRef obj) {
  int32_t capacity;
  std::memcpy(&capacity, object_detail::RecordOf(obj).data - 4, sizeof capacity);
  return capacity;
}
// Frees the handle and its block; no message is sent.
void DisposeHandle(ObjRef obj);
// The address of the instance data (16-byte aligned); null for null (record 0 never holds
// a block).
inline uint8_t* HandleData(ObjRef obj) { return object_detail::RecordOf(obj).data; }
// A 32-bit field of the instance data at a byte offset. Fields are packed as their format
// letters say, so they may be unaligned.
inline int32_t LoadInstanceI32(ObjRef obj, int32_t offset) {
  int32_t value;
  std::memcpy(&value, HandleData(obj) + offset, 4);
  return value;
}
inline void StoreInstanceI32(ObjRef obj, int32_t offset, int32_t value) {
  std::memcpy(HandleData(obj) + offset, &value, 4);
}
// A field of any trivially copyable type in the instance data, read or written bytewise.
template <class T>
T LoadInstance(ObjRef obj, int32_t offset) {
  T value;
  std::memcpy(&value, HandleData(obj) + offset, sizeof value);
  return value;
}
template <class T>
void StoreInstance(ObjRef obj, int32_t offset, const T& value) {
  std::memcpy(HandleData(obj) + offset, &value, sizeof value);
}
// The owner recorded in the header of the block whose data starts at `data`.
ObjRef BlockOwner(const uint8_t* data);
// Whether `obj` names a live handle.
bool IsLiveHandle(ObjRef obj);
// Number of live handles (for leak checks in tests).
size_t LiveHandleCount();
// Makes room in the handle table for `more` handles beyond those it can hand out now, for a
// caller about to make many objects (a font's glyphs): the table then grows once, not step by
// step. Handle numbers and everything else observable stay as they would have been; when
// memory runs short nothing is reserved.
void ReserveHandles(size_t more);
// Bytes allocated for the blocks of every live handle (what the objects hold now, not
// what was ever allocated).
size_t LiveBlockBytes();

// A new object of the class with room for n indexed elements; count 0, the class number
// in the handle and in data word 0.
ObjRef Instantiate(ClassId cls, int32_t n);
// Instantiate whose block can later hold `room` indexed elements without moving: for an
// object whose final element count is known when it is made. Everything observable is what
// Instantiate(cls, n) gives.
ObjRef InstantiateWithRoom(ClassId cls, int32_t n, int32_t room);
// The first indexed element of an instance: data plus the instance size of the class found
// in data word 0.
inline uint8_t* IndexedElements(uint8_t* data) {
  ClassId cls;
  std::memcpy(&cls, data, sizeof cls);
  return data + object_detail::g_classes[cls].instance_size;
}
inline int32_t ElementCount(ObjRef obj) {
  const object_detail::HandleRecord& record = object_detail::RecordOf(obj);
  const ClassInfo& info = object_detail::g_classes[record.cls];
  if (info.element_size == 0) return 0;
  const int32_t extra = object_detail::BlockDataSize(record.data) - info.instance_size;
  return extra <= 0 ? 0 : extra / info.element_size;
}
// Resize to n indexed elements (Zeroed: new bytes zero). False when the block could not take
// that size, after the failure is raised; with no failure frame the object keeps its block.
bool SetElementCount(ObjRef obj, int32_t n);
bool SetElementCountZeroed(ObjRef obj, int32_t n);
// Gives the object's block room for n indexed elements, so that growing to them moves it no
// more: for an object about to take a count of elements known in advance. Size, capacity,
// count and data stay as they are (the block may move once, now); when memory runs short
// nothing is reserved and the object grows as it would have.
void ReserveElementRoom(ObjRef obj, int32_t n);

// Exchanges the blocks, class numbers and count words of two objects, so that every
// reference to a now sees b's former contents and the reverse.
void SwapObjects(ObjRef a, ObjRef b);

// ---------------------------------------------------------------------------------------
// Counts

ObjRef Retain(ObjRef obj);
void Release(ObjRef obj);
void SendFree(ObjRef obj);
ObjRef* ReleaseAndClear(ObjRef* var);
ObjRef* FreeAndClear(ObjRef* var);
uint16_t ObjectRefCount(ObjRef obj);
bool IsMarked(ObjRef obj);
uint16_t CountWord(ObjRef obj);
void SetCountWord(ObjRef obj, uint16_t word);

// ---------------------------------------------------------------------------------------
// Classes


// cls must be valid
inline const ClassInfo& ClassInfoOf(ClassId cls) { return object_detail::g_classes[cls]; }
inline constexpr int ClassCount() { return kClassCount; }
inline constexpr bool IsValidClass(uint32_t cls) { return cls < kClassCount; }
inline ClassId ClassOf(ObjRef obj) { return object_detail::RecordOf(obj).cls; }
// Sets the class number recorded in the handle (data word 0 is left alone).
void SetHandleClass(ObjRef obj, ClassId cls);
inline ClassId ObjectClass(ObjRef obj) { return ClassOf(obj); }
bool IsClass(ObjRef obj, ClassId cls);
bool SameClass(ObjRef a, ObjRef b);
ClassId ParentClass(ClassId cls);
const char* ClassName(ClassId cls);
const char* ObjectClassName(ObjRef obj);  // "Nil" for null
// The own format for key "format", the own indexed format for "indexed_format", else null.
const char* ClassFormat(ClassId cls, std::string_view key);
const char* ObjectClassFormat(ObjRef obj, std::string_view key);
ClassId ClassByName(std::string_view name);
inline bool IsKindOf(ObjRef obj, ClassId cls) {
  const ClassId own = ClassOf(obj);
  return IsValidClass(own) && IsValidClass(cls) &&
         ((object_detail::g_ancestors.rows[own][cls / 64] >> (cls % 64)) & 1) != 0;
}
inline bool IsKindOfObject(ObjRef obj, ClassId cls) { return IsKindOf(obj, cls); }
// Writes a, tab, "-", tab, b, tab, "-", tab, class name (or "(bad class_index)") into the
// buffer, cut to its size; returns the length written.
size_t ClassDebugText(char* buffer, size_t size, std::string_view a, std::string_view b,
                      uint32_t cls);
// A bare object holding the u16 numbers, ascending, of the class and its descendants.
ObjRef DescendantClasses(ClassId cls);

// ---------------------------------------------------------------------------------------
// Messages

// Copies the name of message 0..1268 into the buffer (cut to its size, zero-ended); does
// nothing for a larger index.
void MessageName(uint32_t index, char* buffer, size_t size);
std::string_view MessageNameView(uint32_t index);  // empty outside 0..1268
int32_t MessageIndex(std::string_view name);        // -1 when none

// ---------------------------------------------------------------------------------------
// Method tables and sends

// One argument of a send: a 64-bit slot holding an integer, an object, a pointer or a double.
struct MessageArg {
  uint64_t bits = 0;
  constexpr MessageArg() = default;
  template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  constexpr MessageArg(T v) : bits(static_cast<uint64_t>(static_cast<int64_t>(v))) {}
  template <class T>
  MessageArg(T* p) : bits(reinterpret_cast<uintptr_t>(p)) {}
  MessageArg(std::nullptr_t) {}
  MessageArg(double d) { std::memcpy(&bits, &d, sizeof d); }
};

// The arguments a method receives after the receiver. Reading past the last argument
// gives 0, so methods that take optional arguments stay well-defined.
class MessageArgs {
 public:
  constexpr MessageArgs() = default;
  constexpr MessageArgs(const MessageArg* args, size_t count) : args_(args), count_(count) {}
  size_t size() const { return count_; }
  int64_t Long(size_t i) const { return static_cast<int64_t>(Bits(i)); }
  int32_t Int(size_t i) const { return static_cast<int32_t>(Bits(i)); }
  ObjRef Obj(size_t i) const { return static_cast<ObjRef>(Bits(i)); }
  bool Bool(size_t i) const { return Bits(i) != 0; }
  template <class T>
  T* Ptr(size_t i) const { return reinterpret_cast<T*>(static_cast<uintptr_t>(Bits(i))); }
  double Real(size_t i) const {
    double d;
    const uint64_t b = Bits(i);
    std::memcpy(&d, &b, sizeof d);
    return d;
  }

 private:
  uint64_t Bits(size_t i) const { return i < count_ ? args_[i].bits : 0; }
  const MessageArg* args_ = nullptr;
  size_t count_ = 0;
};

// A method: the receiver (an object, or the class number for class-level messages) and the
// arguments; the result is the message's value (an integer, an object or an address).
using Method = intptr_t (*)(uint32_t receiver, MessageArgs args);

// The two shared stand-in methods for a message a class introduces without implementing:
// `EmptyMethod` does nothing and counts as not answered, `ZeroMethod` returns 0 and counts
// as answered.
intptr_t EmptyMethod(uint32_t receiver, MessageArgs args);
intptr_t ZeroMethod(uint32_t receiver, MessageArgs args);

// Attaches the class's own method for a message (null removes it). The message must not
// exceed the class's highest message number. Subclasses inherit the entry unless they
// define their own; the tables are completed again before the next send.
void DefineMethod(ClassId cls, MessageId message, Method method);

// Completes every class's table from its parent's now rather than at the next send.
void CompleteMethodTables();

namespace object_detail {
// A class's complete method table as sends read it; `size` is 0 while the tables wait to be
// completed, which sends the look-up down the slow path that completes them.
struct MethodTableView {
  const Method* entries = nullptr;
  uint32_t size = 0;
};
extern MethodTableView g_methods[kClassCount];
Method MethodForSendSlow(uint32_t cls, MessageId message);
Method MethodEntrySlow(ClassId cls, MessageId message);
}  // namespace object_detail

// The complete table entry: own, inherited, a stand-in, or null. No checks beyond the
// table bounds; null for a bad class or message number.
inline Method MethodEntry(ClassId cls, MessageId message) {
  if (IsValidClass(cls)) {
    const object_detail::MethodTableView& table = object_detail::g_methods[cls];
    if (message < table.size) return table.entries[message];
  }
  return object_detail::MethodEntrySlow(cls, message);
}

// Whether `cls` answers `message` with `method`, its own or one it inherits: the question a
// direct route asks before it does that method's work without the send.
inline bool AnswersWith(ClassId cls, MessageId message, Method method) { return MethodEntry(cls, message) == method; }

// Whether `cls` answers each of `messages` with the same table entry as `base`: it inherits
// them, or defines the same functions again. Entries are compared as they stand, so a message
// that neither class answers counts as kept. The messages are arguments rather than a list so
// that the question unfolds into plain comparisons where it is asked.
template <class... Messages>
  requires(sizeof...(Messages) > 0 && (std::is_convertible_v<Messages, MessageId> && ...))
inline bool KeepsMethodsOf(ClassId cls, ClassId base, Messages... messages) {
  return ((MethodEntry(cls, messages) == MethodEntry(base, messages)) && ...);
}

// The entry, or null for a bad class, a number above the class's highest message, a null
// entry or `EmptyMethod`. `ZeroMethod` counts as a method. Never raises.
Method LookupMethod(uint32_t cls, MessageId message);
bool ClassRespondsTo(uint32_t cls, MessageId message);
bool RespondsTo(ObjRef obj, MessageId message);

// Called when a send finds no method: a programming error. Writes a diagnostic and raises
// failure kErrNoMethod so that the current operation is abandoned instead of jumping
// through a null entry.
inline constexpr int16_t kErrNoMethod = -32767;
[[noreturn]] void NoMethodForSend(uint32_t cls, MessageId message);

// Returns the entry to call for a send, or raises through NoMethodForSend.
inline Method MethodForSend(uint32_t cls, MessageId message) {
  if (IsValidClass(cls)) {
    const object_detail::MethodTableView& table = object_detail::g_methods[cls];
    if (message < table.size && table.entries[message] != nullptr) return table.entries[message];
  }
  return object_detail::MethodForSendSlow(cls, message);
}

// Sends a message to an object (never null, never a bare block).
template <class... Args>
intptr_t Send(ObjRef obj, MessageId message, Args... args) {
  const MessageArg packed[sizeof...(Args) + 1] = {MessageArg(args)...};
  return MethodForSend(ClassOf(obj), message)(obj, MessageArgs(packed, sizeof...(Args)));
}

// Sends a class-level message (constructors, ReadObject, SetSortRoutines, NewDict...): the
// class number takes the receiver's place.
template <class... Args>
intptr_t SendToClass(ClassId cls, MessageId message, Args... args) {
  const MessageArg packed[sizeof...(Args) + 1] = {MessageArg(args)...};
  return MethodForSend(cls, message)(cls, MessageArgs(packed, sizeof...(Args)));
}

// 0 for the same object (null included), -1 when a is null, 1 when b is null, else the
// result of `_Compare` sent to a with b.
int32_t CompareObjects(ObjRef a, ObjRef b);

// ---------------------------------------------------------------------------------------
// The root class's messages, callable directly by subclasses that extend them.

ObjRef ObjectClone(ObjRef obj);
void ObjectFree(ObjRef obj);
ObjRef ObjectNew(ClassId cls);
ObjRef ObjectNewSetCap(ClassId cls, int32_t n);
void ObjectPerformEach(ObjRef obj, MessageId message, MessageArg argument);
void ObjectPerformFirst(ObjRef obj, MessageId message, MessageArg argument);
int32_t ObjectCompare(ObjRef a, ObjRef b);
