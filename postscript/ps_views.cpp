// PSString, PSArray, Shared, SharedString, SharedArray, XProc and SparseDict.
#include "postscript/ps_views.h"

#include <algorithm>
#include <cstring>

#include "postscript/method_rows.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// View fields after the class word and the AtomFlags word.
constexpr int32_t kStorageOffset = 4;
// Index of the view's first element within its storage. It counts elements, not bytes, so a view
// with offset 4 shows storage element 4 as its own element 0.
constexpr int32_t kOffsetOffset = 8;
// Number of elements the view shows. It is stored apart from the storage's own length, so changing
// one does not change the other.
constexpr int32_t kCountOffset = 12;

// Raises a range error unless 0 <= i < count. With a count of 0 every index is refused.
void CheckIndex(int32_t i, int32_t count) {
  if (i < 0 || i >= count) Failure(kPsErrRange, 0);
}

// Drops the const from the string's pointer so that single bytes can be changed in place, without
// building a new text.
uint8_t* StringBytes(ObjRef storage) {
  return reinterpret_cast<uint8_t*>(const_cast<char*>(MStrGetPtr(storage)));
}

// ---- PSString

intptr_t StrNewSetCapMethod(uint32_t, MessageArgs a) {
  // The requested capacity becomes the actual length: the new string holds that many zero bytes.
  // Negative values stop here, because the conversion to size_t would turn -1 into a huge size.
  if (a.Int(0) < 0) Failure(-103, 0);
  return NewPSString(std::string(size_t(a.Int(0)), '\0'));
}
intptr_t StrSetBufferMethod(uint32_t self, MessageArgs a) {
  if (a.Int(1) < 0) Failure(-103, 0);
  const char* bytes = a.Ptr<const char>(0);
  // A null buffer empties the string whatever length came with it. The length is passed
  // explicitly, so zero bytes inside the data are kept.
  MStrSet(self, std::string_view(bytes == nullptr ? "" : bytes, bytes ? size_t(a.Int(1)) : 0));
  return 0;
}
intptr_t StrNewPSStringMethod(uint32_t cls, MessageArgs a) {
  if (a.Int(1) < 0) Failure(-103, 0);
  const char* bytes = a.Ptr<const char>(0);
  const std::string_view text(bytes == nullptr ? "" : bytes, bytes ? size_t(a.Int(1)) : 0);
  // The method is registered for two classes, and the receiving class decides the result: a view
  // over new storage, or the bare storage string.
  if (cls == kClassSharedString) return NewSharedString(text);
  return NewPSString(text);
}
intptr_t StrPsOpStringMethod(uint32_t cls, MessageArgs a) {
  // The shared branch leaves the range check to NewSharedStringOfSpaces. The bare branch must make
  // its own check before the size is converted.
  if (cls == kClassSharedString) return NewSharedStringOfSpaces(a.Int(0));
  if (a.Int(0) < 0 || a.Int(0) > kPsMaxStringLength) Failure(kPsErrRange, 0);
  return NewPSString(std::string(size_t(a.Int(0)), ' '));
}
intptr_t StrGetMethod(uint32_t self, MessageArgs a) { return PSStrGet(self, a.Int(0)); }
intptr_t StrPutMethod(uint32_t self, MessageArgs a) {
  PSStrPut(self, a.Int(0), static_cast<uint8_t>(a.Int(1)));
  return 0;
}
intptr_t StrGetIntervalMethod(uint32_t self, MessageArgs a) {
  const int32_t pos = a.Int(1), n = a.Int(2);
  // The sum is taken in 64 bits so that a large pos plus n cannot wrap and pass. For a length of
  // 5, pos 3 with n 2 is accepted and n 3 is refused.
  if (pos < 0 || n < 0 || int64_t{pos} + n > PSStrLength(self)) Failure(kPsErrRange, 0);
  // A null buffer turns the call into a pure range check. Otherwise the buffer needs room for n +
  // 1 bytes, because a closing zero is written after the data.
  if (char* out = a.Ptr<char>(0)) {
    std::memcpy(out, StringBytes(self) + pos, size_t(n));
    out[n] = '\0';
  }
  return 0;
}
intptr_t StrPutIntervalMethod(uint32_t self, MessageArgs a) {
  const char* bytes = a.Ptr<const char>(0);
  const int32_t n = a.Int(2);
  // A null source is an error here even when n is 0, unlike in the method that sets the whole
  // buffer.
  if (bytes == nullptr || n < 0) Failure(kPsErrRange, 0);
  PSStrPutInterval(self, std::string_view(bytes, size_t(n)), a.Int(1));
  return 0;
}
intptr_t StrPsOpGetMethod(uint32_t self, MessageArgs a) {
  return NewXInteger(PSStrGet(self, a.Int(0)));
}
intptr_t StrPsOpPutMethod(uint32_t self, MessageArgs a) {
  // The number is truncated toward zero and cut to its low byte: 65.9 stores 65, 256 stores 0 and
  // -1 stores 255.
  PSStrPut(self, a.Int(0), static_cast<uint8_t>(NumGetInteger(a.Obj(1))));
  return 0;
}
intptr_t StrLengthMethod(uint32_t self, MessageArgs) { return PSStrLength(self); }

// ---- PSArray

int32_t ArrayCount(ObjRef array) { return ArrayGetCount(array); }

intptr_t ArrPsOpArrayMethod(uint32_t cls, MessageArgs a) {
  // The receiving class picks the shape: the plain array class gives bare storage, and another
  // class gives a view of that class over new storage.
  if (cls == kClassPSArray) return NewPSArray(a.Int(0));
  return NewArrayView(static_cast<ClassId>(cls), a.Int(0));
}
intptr_t ArrGetMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  // Reading outside the array yields null, whereas writing outside it fails. The test also
  // protects the 16-bit cast below, which would turn index 65536 into 0.
  if (i < 0 || i >= ArrayCount(self)) return kNullObject;
  return OidArrayGet(self, static_cast<uint16_t>(i));
}
intptr_t ArrPutMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i < 0 || i >= ArrayCount(self)) Failure(0, 0);
  OidArrayPut(self, static_cast<uint16_t>(i), a.Obj(1));
  return 0;
}
intptr_t ArrPutMakeRoomMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i < 0 || i >= kPsMaxArrayLength) Failure(kPsErrRange, 0);
  // Growth happens only when the index lies at or past the count, so a put inside the array leaves
  // its size alone. With a count of 3, index 5 first extends the array and then stores.
  if (i >= ArrayCount(self)) ArrayEnsureIndex(self, i);
  OidArrayPut(self, static_cast<uint16_t>(i), a.Obj(1));
  return 0;
}
intptr_t ArrInsLastMethod(uint32_t self, MessageArgs a) {
  // The old count is the index of the new slot, so it is read before the array grows.
  const int32_t n = ArrayCount(self);
  if (n >= kPsMaxArrayLength) Failure(kPsErrRange, 0);
  ArrayEnsureIndex(self, n);
  OidArrayPut(self, static_cast<uint16_t>(n), a.Obj(0));
  return 0;
}
// An empty array answers 0, the same as an array of one element. Callers that must tell them apart
// also ask for the length, as ItemAt does.
intptr_t ArrLastMethod(uint32_t self, MessageArgs) { return std::max(ArrayCount(self) - 1, 0); }
using ForAllFunction = void (*)(int32_t index, ObjRef element, void* context, ObjRef container);
intptr_t ArrForAllMethod(uint32_t self, MessageArgs a) {
  auto function = reinterpret_cast<ForAllFunction>(a.Ptr<void>(0));
  // The count is read again on each pass, so the loop follows an array that the function lengthens
  // or shortens. A null function makes the call do nothing.
  for (int32_t i = 0; function != nullptr && i < ArrayCount(self); ++i) {
    function(i, OidArrayGet(self, static_cast<uint16_t>(i)), a.Ptr<void>(1), self);
  }
  return 0;
}

// ---- Shared views

intptr_t ViewNewSharedMethod(uint32_t cls, MessageArgs a) {
  return NewView(static_cast<ClassId>(cls), a.Obj(0), a.Int(1), a.Int(2));
}
intptr_t ViewGetSharableMethod(uint32_t self, MessageArgs) { return ViewStorage(self); }
// The clone has its own offset and count but uses the same storage, so an element written through
// one view is seen through the other.
intptr_t ViewCloneMethod(uint32_t self, MessageArgs) {
  return NewView(ClassOf(self), ViewStorage(self), ViewOffset(self), ViewCount(self));
}
intptr_t ViewLengthMethod(uint32_t self, MessageArgs) { return ViewCount(self); }
// An empty view answers -1, unlike the bare array's method, which stops at 0.
intptr_t ViewLastMethod(uint32_t self, MessageArgs) { return ViewCount(self) - 1; }
intptr_t ViewGetMethod(uint32_t self, MessageArgs a) { return ContainerGet(self, a.Int(0)); }
intptr_t ViewPutMethod(uint32_t self, MessageArgs a) {
  ContainerPut(self, a.Int(0), a.Obj(1));
  return 0;
}
intptr_t ViewForAllMethod(uint32_t self, MessageArgs a) {
  auto function = reinterpret_cast<ForAllFunction>(a.Ptr<void>(0));
  for (int32_t i = 0; function != nullptr && i < ViewCount(self); ++i) {
    // Elements go through ContainerGet, so for a string view the function receives integer objects
    // made from the bytes.
    function(i, ContainerGet(self, i), a.Ptr<void>(1), self);
  }
  return 0;
}
intptr_t ViewGetIntervalMethod(uint32_t self, MessageArgs a) {
  return ViewGetInterval(self, a.Int(0), a.Int(1));
}
intptr_t ViewPutIntervalMethod(uint32_t self, MessageArgs a) {
  ViewPutInterval(self, a.Int(0), a.Obj(1));
  return 0;
}
intptr_t SStrGetMethod(uint32_t self, MessageArgs a) {
  const int32_t pos = a.Int(0);
  // The position is checked against the view's own window first, since the storage may be longer.
  // With offset 4, position 2 then reads storage byte 6.
  CheckIndex(pos, ViewCount(self));
  return PSStrGet(ViewStorage(self), ViewOffset(self) + pos);
}
intptr_t SStrPutMethod(uint32_t self, MessageArgs a) {
  const int32_t pos = a.Int(0);
  CheckIndex(pos, ViewCount(self));
  PSStrPut(ViewStorage(self), ViewOffset(self) + pos, static_cast<uint8_t>(a.Int(1)));
  return 0;
}
intptr_t SStrMStrGetMethod(uint32_t self, MessageArgs a) {
  char* out = a.Ptr<char>(0);
  const int32_t size = a.Int(1);
  // Without a buffer, or without room for even the closing zero, nothing is written.
  if (out == nullptr || size <= 0) return 0;
  const std::string_view bytes = StringViewBytes(self);
  // One byte is kept back for the terminator: a size of 4 copies "hel" from "hello".
  const size_t n = std::min(bytes.size(), size_t(size - 1));
  std::memcpy(out, bytes.data(), n);
  out[n] = '\0';
  return 0;
}
// Byte-wise unsigned comparison of the texts up to their first zero (at most 1023 bytes).
intptr_t SStrCompareMethod(uint32_t self, MessageArgs a) {
  const ObjRef other = a.Obj(0);
  // An object that cannot deliver text is handed to the general object comparison instead.
  if (other == kNullObject || !RespondsTo(other, kMsgMStrGet)) return ObjectCompare(self, other);
  char x[1024], y[1024];
  Send(self, kMsgMStrGet, x, 1024);
  Send(other, kMsgMStrGet, y, 1024);
  // The loop has no bound of its own and relies on both copies ending in a zero. A shorter text
  // sorts first: "ab" against "abc" differs at index 2, where 0 is below 'c', and gives -1.
  for (size_t i = 0;; ++i) {
    const auto cx = static_cast<uint8_t>(x[i]), cy = static_cast<uint8_t>(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}
intptr_t SArrInsLastMethod(uint32_t self, MessageArgs a) {
  Send(ViewStorage(self), kMsgMListInsLast, a.Obj(0));
  // The count rises only after the storage has taken the element, so a failed append leaves the
  // view's window unchanged.
  StoreInstanceI32(self, kCountOffset, ViewCount(self) + 1);
  return 0;
}
intptr_t ProcCvxMethod(uint32_t, MessageArgs a) { return ProcFromArray(a.Obj(0)); }

// ---- SparseDict

constexpr DictKind kLongObject{false, true};
intptr_t SparseLastMethod(uint32_t self, MessageArgs) {
  uint32_t key = 0, value = 0;
  // Keys are held as unsigned 32-bit values and returned as signed ones. When the search finds no
  // entry the answer is 0.
  return FlatDictSearch(self, kLongObject, &key, &value, kDictLast) ? static_cast<int32_t>(key) : 0;
}
intptr_t SparseGetMethod(uint32_t self, MessageArgs a) {
  const auto key = static_cast<uint32_t>(a.Int(0));
  // Presence is tested first, so a missing key gives 0 and FlatDictGet is only asked for keys that
  // exist.
  return FlatDictKnown(self, kLongObject, key) ? FlatDictGet(self, kLongObject, key) : 0;
}
intptr_t SparsePutMethod(uint32_t self, MessageArgs a) {
  const auto key = static_cast<uint32_t>(a.Int(0));
  const ObjRef value = a.Obj(1);
  // Storing the name .notdef means having no entry: an existing key is removed and a missing one
  // stays missing. This keeps the dictionary sparse, and a later get for that key returns 0.
  if (value != kNullObject && IsKindOf(value, kClassMName) && MStrView(value) == ".notdef") {
    if (FlatDictKnown(self, kLongObject, key)) FlatDictRemove(self, kLongObject, key);
    return 0;
  }
  FlatDictPut(self, kLongObject, key, value);
  return 0;
}
intptr_t SparseInsLastMethod(uint32_t self, MessageArgs a) {
  // The new key is one past the last. An empty dictionary reports 0, so its first append lands on
  // key 1. Appending .notdef adds no entry, so the next append uses the same key again.
  const int32_t last = static_cast<int32_t>(SparseLastMethod(self, {}));
  const MessageArg args[] = {last + 1, a.Obj(0)};
  return SparsePutMethod(self, MessageArgs(args, 2));
}

// Each row binds a class and a message to a function. One function may serve several rows: the
// sparse dictionary uses the same put for the plain and the room-making message, because it has no
// length to extend.
constexpr MethodRow kViewMethods[] = {
    {kClassPSString, kMsgNewSetCap, StrNewSetCapMethod},
    {kClassPSString, kMsgPSStrSetBuffer, StrSetBufferMethod},
    {kClassPSString, kMsgNewPSString, StrNewPSStringMethod},
    {kClassPSString, kMsgPsOpString, StrPsOpStringMethod},
    {kClassPSString, kMsgPSStrGet, StrGetMethod},
    {kClassPSString, kMsgPSStrPut, StrPutMethod},
    {kClassPSString, kMsgPSStrGetInterval, StrGetIntervalMethod},
    {kClassPSString, kMsgPSStrPutInterval, StrPutIntervalMethod},
    {kClassPSString, kMsgPsOpGet, StrPsOpGetMethod},
    {kClassPSString, kMsgPsOpPut, StrPsOpPutMethod},
    {kClassPSString, kMsgPsOpLength, StrLengthMethod},
    {kClassPSArray, kMsgPsOpArray, ArrPsOpArrayMethod},
    {kClassPSArray, kMsgPsOpGet, ArrGetMethod},
    {kClassPSArray, kMsgPsOpPut, ArrPutMethod},
    {kClassPSArray, kMsgPsOpPutMakeRoom, ArrPutMakeRoomMethod},
    {kClassPSArray, kMsgMListInsLast, ArrInsLastMethod},
    {kClassPSArray, kMsgPsOpLast, ArrLastMethod},
    {kClassPSArray, kMsgPsOpForAll, ArrForAllMethod},
    {kClassShared, kMsgNewShared, ViewNewSharedMethod},
    {kClassShared, kMsgGetSharable, ViewGetSharableMethod},
    {kClassShared, kMsgClone, ViewCloneMethod},
    {kClassShared, kMsgPsOpLength, ViewLengthMethod},
    {kClassShared, kMsgPsOpLast, ViewLastMethod},
    {kClassShared, kMsgPsOpGet, ViewGetMethod},
    {kClassShared, kMsgPsOpPut, ViewPutMethod},
    {kClassShared, kMsgPsOpForAll, ViewForAllMethod},
    {kClassShared, kMsgPsOpGetInterval, ViewGetIntervalMethod},
    {kClassShared, kMsgPsOpPutInterval, ViewPutIntervalMethod},
    {kClassSharedString, kMsgNewPSString, StrNewPSStringMethod},
    {kClassSharedString, kMsgNewMString,
     [](uint32_t, MessageArgs a) -> intptr_t {
       // This message carries no length, so the text ends at its first zero byte, and null gives
       // an empty string.
       const char* text = a.Ptr<const char>(0);
       return NewSharedString(text == nullptr ? "" : text);
     }},
    {kClassSharedString, kMsgPsOpString, StrPsOpStringMethod},
    {kClassSharedString, kMsgPSStrGet, SStrGetMethod},
    {kClassSharedString, kMsgPSStrPut, SStrPutMethod},
    {kClassSharedString, kMsgMStrGet, SStrMStrGetMethod},
    {kClassSharedString, kMsg_Compare, SStrCompareMethod},
    {kClassSharedArray, kMsgPsOpArray, ArrPsOpArrayMethod},
    {kClassSharedArray, kMsgMListInsLast, SArrInsLastMethod},
    {kClassXProc, kMsgXObjcvx, ProcCvxMethod},
    {kClassSparseDict, kMsgPsOpLast, SparseLastMethod},
    {kClassSparseDict, kMsgPsOpGet, SparseGetMethod},
    {kClassSparseDict, kMsgPsOpPut, SparsePutMethod},
    {kClassSparseDict, kMsgPsOpPutMakeRoom, SparsePutMethod},
    {kClassSparseDict, kMsgMListInsLast, SparseInsLastMethod},
};

}  // namespace

// ---- Storage

ObjRef NewPSString(std::string_view bytes) {
  if (bytes.size() > size_t(kPsMaxStringLength)) Failure(kPsErrRange, 0);
  return NewMString(kClassPSString, bytes);
}

int32_t PSStrLength(ObjRef storage) { return MStrLength(storage); }

uint8_t PSStrGet(ObjRef storage, int32_t pos) {
  // The limit here is the whole storage, not any view's window; callers working through a view
  // check the window themselves.
  CheckIndex(pos, PSStrLength(storage));
  return StringBytes(storage)[pos];
}

void PSStrPut(ObjRef storage, int32_t pos, uint8_t byte) {
  CheckIndex(pos, PSStrLength(storage));
  StringBytes(storage)[pos] = byte;
}

// Writes bytes at pos and lengthens the string when they run past its end. With length 3, pos 5
// and two bytes, the end is 7: bytes 3 and 4 become zero and the data fills 5 and 6. Only the
// maximum string length limits the growth.
void PSStrPutInterval(ObjRef storage, std::string_view bytes, int32_t pos) {
  const int64_t end = int64_t{pos} + int64_t(bytes.size());
  if (pos < 0 || end > kPsMaxStringLength) Failure(kPsErrRange, 0);
  if (end > PSStrLength(storage)) {
    std::string grown(MStrView(storage));
    grown.resize(size_t(end), '\0');
    MStrSet(storage, grown);
  }
  // The byte pointer is fetched after the possible MStrSet above, never before it, because
  // replacing the text can move the bytes.
  std::memmove(StringBytes(storage) + pos, bytes.data(), bytes.size());
}

ObjRef NewPSArray(int32_t n) {
  if (n < 0 || n > kPsMaxArrayLength) Failure(kPsErrRange, 0);
  const ObjRef array = Instantiate(kClassPSArray, 0);
  // Setting the size can fail after the object exists, so the handle is disposed of on that path
  // instead of being leaked.
  WithCleanupOnFailure([&] { AtomSetSize(array, n); }, [&] { DisposeHandle(array); });
  return array;
}

// Puts obj into the slots that are still null and leaves filled slots untouched. The slots are
// read and written with memcpy because they are reached through a byte pointer.
void PSArrayFillEmpty(ObjRef array, ObjRef obj) {
  for (int32_t i = 0; i < ArrayGetCount(array); ++i) {
    uint8_t* at = ArrayItemPtr(HandleData(array), i);
    uint32_t current;
    std::memcpy(&current, at, 4);
    if (current == kNullObject) std::memcpy(at, &obj, 4);
  }
}

// ---- Views

ObjRef NewView(ClassId cls, ObjRef storage, int32_t offset, int32_t count) {
  // The view retains its storage, so several views can share one. Offset and count are stored as
  // given; a caller such as ViewGetInterval checks them beforehand.
  const ObjRef view = Instantiate(cls, 0);
  StoreInstanceI32(view, kStorageOffset, static_cast<int32_t>(Retain(storage)));
  StoreInstanceI32(view, kOffsetOffset, offset);
  StoreInstanceI32(view, kCountOffset, count);
  return view;
}

namespace {
// A new view on new storage; the storage is freed with the view.
ObjRef ViewOnNewStorage(ClassId cls, ObjRef storage, int32_t count) {
  ObjRef view = kNullObject;
  // New storage has no counted reference until NewView retains it. If making the view fails,
  // nobody owns the storage, so it is freed here.
  WithCleanupOnFailure([&] { view = NewView(cls, storage, 0, count); },
                       [&] { SendFree(storage); });
  return view;
}
}  // namespace

ObjRef NewSharedString(std::string_view bytes) {
  return ViewOnNewStorage(kClassSharedString, NewPSString(bytes),
                          static_cast<int32_t>(bytes.size()));
}

ObjRef NewSharedStringOfSpaces(int32_t n) {
  // The check precedes the std::string, which would otherwise be asked for a huge size when n is
  // negative.
  if (n < 0 || n > kPsMaxStringLength) Failure(kPsErrRange, 0);
  return NewSharedString(std::string(size_t(n), ' '));
}

// Builds a view of the given class that covers all n slots of a new array, starting at offset 0.
// ProcFromArray uses it for procedures.
ObjRef NewArrayView(ClassId cls, int32_t n) {
  return ViewOnNewStorage(cls, NewPSArray(n), n);
}

ObjRef ViewStorage(ObjRef view) {
  return static_cast<ObjRef>(LoadInstanceI32(view, kStorageOffset));
}
int32_t ViewOffset(ObjRef view) { return LoadInstanceI32(view, kOffsetOffset); }
int32_t ViewCount(ObjRef view) { return LoadInstanceI32(view, kCountOffset); }
// In this test and the three after it null is ruled out first, so a null reference answers false
// and is never passed to IsKindOf.
bool IsView(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassShared); }
bool IsStringView(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassSharedString); }
bool IsArrayView(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassSharedArray); }
bool IsProc(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassXProc); }

std::string_view StringViewBytes(ObjRef view) {
  const std::string_view all = MStrView(ViewStorage(view));
  // The window is clamped to the text the storage holds now: an offset past the end gives an empty
  // result, and substr trims the count. Five bytes with offset 3 and count 4 yield two bytes. The
  // result points into the storage, so it must not be used after the storage's text is replaced.
  const size_t offset = std::min(size_t(std::max(ViewOffset(view), 0)), all.size());
  return all.substr(offset, size_t(std::max(ViewCount(view), 0)));
}

// Copies the element references into a procedure with storage of its own. Later puts into the
// source array therefore do not change the procedure, though both refer to the same element
// objects. A failure midway frees the unfinished procedure.
ObjRef ProcFromArray(ObjRef array) {
  const int32_t n = ContainerLength(array);
  const ObjRef proc = NewArrayView(kClassXProc, n);
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < n; ++i) ContainerPut(proc, i, ContainerGet(array, i));
      },
      [&] { SendFree(proc); });
  return proc;
}

// ---- Element access

int32_t ContainerLength(ObjRef container) {
  if (IsView(container)) return ViewCount(container);
  // Anything that is not a view must answer the length message itself; null or an object that
  // cannot raises a type error.
  if (container == kNullObject || !RespondsTo(container, kMsgPsOpLength)) Failure(kPsErrType, 0);
  return static_cast<int32_t>(Send(container, kMsgPsOpLength));
}

ObjRef ContainerGet(ObjRef container, int32_t i) {
  if (IsView(container)) {
    // The index is relative to the view and checked against its count, so an element outside the
    // window is refused even if the storage has it.
    CheckIndex(i, ViewCount(container));
    const ObjRef storage = ViewStorage(container);
    const int32_t at = ViewOffset(container) + i;
    // Strings hold bytes, not objects, so each read makes an integer through NewXInteger.
    if (IsStringView(container)) return NewXInteger(PSStrGet(storage, at));
    return static_cast<ObjRef>(Send(storage, kMsgPsOpGet, at));
  }
  if (container == kNullObject || !RespondsTo(container, kMsgPsOpGet)) Failure(kPsErrType, 0);
  return static_cast<ObjRef>(Send(container, kMsgPsOpGet, i));
}

void ContainerPut(ObjRef container, int32_t i, ObjRef value) {
  if (IsView(container)) {
    CheckIndex(i, ViewCount(container));
    const ObjRef storage = ViewStorage(container);
    const int32_t at = ViewOffset(container) + i;
    if (IsStringView(container)) {
      // Only the low byte of the truncated number is kept, as in the string's own put.
      PSStrPut(storage, at, static_cast<uint8_t>(NumGetInteger(value)));
    } else {
      Send(storage, kMsgPsOpPut, at, value);
    }
    return;
  }
  if (container == kNullObject || !RespondsTo(container, kMsgPsOpPut)) Failure(kPsErrType, 0);
  Send(container, kMsgPsOpPut, i, value);
}

ObjRef ViewGetInterval(ObjRef view, int32_t index, int32_t n) {
  if (!IsView(view)) Failure(kPsErrType, 0);
  // An empty interval right at the end is allowed: index 5 with n 0 passes for a count of 5, while
  // n 1 does not.
  if (index < 0 || n < 0 || int64_t{index} + n > ViewCount(view)) Failure(kPsErrRange, 0);
  // Offsets add up, so index 2 of a view at offset 4 starts at storage element 6. The result keeps
  // the class of the source view and shares its storage, so writes through it show in the
  // original.
  return NewView(ClassOf(view), ViewStorage(view), ViewOffset(view) + index, n);
}

void ViewPutInterval(ObjRef view, int32_t index, ObjRef source) {
  const int32_t n = ContainerLength(source);
  // The whole range is checked before anything is written, so a source that is too long changes
  // nothing.
  if (index < 0 || int64_t{index} + n > ContainerLength(view)) Failure(kPsErrRange, 0);
  if (IsStringView(view) && IsStringView(source)) {
    // Bytes are copied through a buffer, so overlapping views of one storage stay right,
    // in one move within the storage.
    const std::string bytes(StringViewBytes(source));
    const int64_t at = int64_t{ViewOffset(view)} + index;
    // PSStrPutInterval would lengthen the storage for a range past its end, so this test refuses
    // such a range before the call.
    if (at < 0 || at + n > PSStrLength(ViewStorage(view))) Failure(kPsErrRange, 0);
    PSStrPutInterval(ViewStorage(view), bytes, static_cast<int32_t>(at));
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    // The element may be an integer just made from a byte, with no counted reference yet. Holding
    // one across the put keeps it alive, and the release afterwards, on success or failure,
    // balances it.
    const ObjRef element = Retain(ContainerGet(source, i));
    WithCleanupOnFailure([&] { ContainerPut(view, index + i, element); },
                         [&] { Release(element); });
    Release(element);
  }
}

// ---- Reading helpers

namespace {
ObjRef ItemAt(ObjRef array, int32_t index) {
  if (index < 0 || index > static_cast<int32_t>(Send(array, kMsgPsOpLast))) return kNullObject;
  // An empty bare array reports 0 as its last index, so index 0 passes the test above. The length
  // settles that case.
  if (ContainerLength(array) == 0) return kNullObject;
  return ContainerGet(array, index);
}
}  // namespace

int32_t ArrayItemInteger(ObjRef array, int32_t index) {
  const ObjRef item = ItemAt(array, index);
  // An item that is not a number reads as 0 instead of raising an error; a number too large for 32
  // bits still raises one.
  return IsNumber(item) ? NumGetInteger(item) : 0;
}

int32_t ArrayItemMReal(ObjRef array, int32_t index) {
  const ObjRef item = ItemAt(array, index);
  // The result is the raw 16.16 value: 1.5 comes back as 98304, which is 1.5 times 65536.
  return IsNumber(item) ? NumGetMReal(item) : 0;
}

bool ArrayItemText(ObjRef array, int32_t index, std::string& out) {
  out.clear();
  // An index past the end counts as success with an empty text. A false result means that the item
  // is null or has no text, or that the index is negative.
  if (index > static_cast<int32_t>(Send(array, kMsgPsOpLast))) return true;
  ObjRef item = ItemAt(array, index);
  // Follows objects that stand for a key, such as literals, down to the key itself. The limit of 8
  // steps ends the loop even if an object keeps answering with another one that has a key.
  for (int guard = 0; item != kNullObject && RespondsTo(item, kMsgXObjKey) && guard < 8; ++guard) {
    item = static_cast<ObjRef>(Send(item, kMsgXObjKey));
  }
  if (item == kNullObject || !RespondsTo(item, kMsgMStrGet)) return false;
  // A string view must be cut to its own window; other text objects give their whole text.
  if (IsStringView(item)) {
    out = StringViewBytes(item);
  } else {
    out = MStrView(item);
  }
  return true;
}

// Must run before the messages in the table are sent. Even the direct functions depend on it:
// ContainerGet on an array view sends the get message to the storage array.
void InstallViewMethods() {
  DefineMethods(kViewMethods);
}
