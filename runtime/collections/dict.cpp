// Dict and its four kinds.
#include "runtime/collections/dict.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "runtime/collections/binary_search.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/collections/stream_argument.h"
#include "runtime/io/field_stream.h"

namespace {

constexpr int32_t kCapacityOffset = 4;
constexpr int32_t kCursorOffset = 14;
constexpr int32_t kGrowthOffset = 18;
constexpr int32_t kElementSize = 8;

// ---- orderings

struct DictPivot {
  uint32_t key = 0;
  uint32_t value = 0;
  bool both = false;  // two-field modes: the value (or key) breaks ties
};

// The mode whose routines a stored mode uses.
int NormalMode(int16_t mode) {
  if (mode < 0 || mode > 15) return 4;
  return mode >= 12 ? mode - 8 : mode;
}

// Object fields of different kinds compare by kind first. Each kind has its own order
// (numbers by value, texts and strings by their characters, other objects by handle), and
// a dictionary that mixes kinds stays consistently sorted only when the kinds are kept apart.
int FieldKind(ObjRef obj) {
  if (obj == kNullObject) return 0;
  if (IsKindOf(obj, kClassXNumber)) return 1;
  if (IsKindOf(obj, kClassMString)) return 2;
  if (IsKindOf(obj, kClassSharedString)) return 3;
  return 4;
}

int32_t CompareObjectFields(ObjRef a, ObjRef b) {
  const int kind_a = FieldKind(a), kind_b = FieldKind(b);
  if (kind_a != kind_b) return kind_a < kind_b ? -1 : 1;
  return CompareObjects(a, b);
}

int32_t CompareField(uint32_t pivot, uint32_t element, bool object, bool absolute,
                     bool descending) {
  if (object) {
    return descending ? CompareObjectFields(element, pivot) : CompareObjectFields(pivot, element);
  }
  auto a = static_cast<int32_t>(pivot);
  auto b = static_cast<int32_t>(element);
  if (absolute) {
    a = a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
    b = b < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(b)) : b;
  }
  return descending ? CompareLongs(b, a) : CompareLongs(a, b);
}

template <int kKeyObject, int kValueObject, int kMode>
struct DictOrder {
  // Each thread sorts with its own pivot (a font is read on its own thread).
  static DictPivot& Pivot() {
    thread_local DictPivot pivot;
    return pivot;
  }

  static void Load(void* context, int32_t i, uint32_t* key, uint32_t* value) {
    const uint8_t* e = static_cast<uint8_t*>(context) + int64_t{i} * kElementSize;
    std::memcpy(key, e, 4);
    std::memcpy(value, e + 4, 4);
  }

  static int32_t Compare(void* context, int32_t i) {
    uint32_t key, value;
    Load(context, i, &key, &value);
    const DictPivot& pivot = Pivot();
    constexpr bool kDescending = (kMode & 1) != 0;
    if constexpr (kMode < 8) {
      constexpr bool kOnKey = kMode < 4;
      constexpr bool kAbsolute = (kMode & 2) != 0;
      return kOnKey ? CompareField(pivot.key, key, kKeyObject, kAbsolute, kDescending)
                    : CompareField(pivot.value, value, kValueObject, kAbsolute, kDescending);
    } else {
      constexpr bool kKeyFirst = kMode < 10;
      const int32_t first =
          kKeyFirst ? CompareField(pivot.key, key, kKeyObject, false, kDescending)
                    : CompareField(pivot.value, value, kValueObject, false, kDescending);
      if (first != 0 || !pivot.both) return first;
      return kKeyFirst ? CompareField(pivot.value, value, kValueObject, false, kDescending)
                       : CompareField(pivot.key, key, kKeyObject, false, kDescending);
    }
  }

  static void SavePivot(void* context, int32_t i) {
    DictPivot& pivot = Pivot();
    Load(context, i, &pivot.key, &pivot.value);
    pivot.both = true;
  }
};

void SwapElements(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  uint8_t held[kElementSize];
  std::memcpy(held, base + int64_t{i} * kElementSize, kElementSize);
  std::memcpy(base + int64_t{i} * kElementSize, base + int64_t{j} * kElementSize, kElementSize);
  std::memcpy(base + int64_t{j} * kElementSize, held, kElementSize);
}

struct OrderEntry {
  SortCompare compare;
  SortSavePivot save_pivot;
  DictPivot& (*pivot)();
};

template <int kKeyObject, int kValueObject, int... kModes>
constexpr std::array<OrderEntry, 12> MakeOrders(std::integer_sequence<int, kModes...>) {
  return {OrderEntry{DictOrder<kKeyObject, kValueObject, kModes>::Compare,
                     DictOrder<kKeyObject, kValueObject, kModes>::SavePivot,
                     &DictOrder<kKeyObject, kValueObject, kModes>::Pivot}...};
}

const OrderEntry& OrderFor(DictKind kind, int16_t mode) {
  using Modes = std::make_integer_sequence<int, 12>;
  static const std::array<OrderEntry, 12> kOrders[4] = {
      MakeOrders<0, 0>(Modes{}), MakeOrders<0, 1>(Modes{}), MakeOrders<1, 0>(Modes{}),
      MakeOrders<1, 1>(Modes{})};
  return kOrders[(kind.key_object ? 2 : 0) + (kind.value_object ? 1 : 0)][size_t(NormalMode(mode))];
}

// Installs the routines of the dictionary's mode and answers its pivot store.
DictPivot& InstallOrder(DictKind kind, int16_t mode) {
  const OrderEntry& entry = OrderFor(kind, mode);
  SortSetRoutines(entry.compare, entry.save_pivot, SwapElements);
  return entry.pivot();
}

int32_t DictUsedCount(ObjRef dict) {
  return std::clamp(ArrayGetCount(dict), 0, ElementCount(dict));
}

// Whether the order of a normal mode compares one field that holds a number: modes 0 to 3
// the key, 4 to 7 the value.
bool OrdersOnOneNumber(DictKind kind, int normal) {
  return normal < 8 && !(normal < 4 ? kind.key_object : kind.value_object);
}

// The sort engine's binary search under such an order, with the comparison written out: the
// same answer and the same position for a missing element, without going through the
// installed routines for every probe. Keys mostly come in order (characters by number): one
// beyond the last element is missing at the end, found with one comparison instead of a
// search that would end there.
template <int kField, bool kAbsolute, bool kDescending>
bool SearchNumberField(ObjRef dict, uint32_t argument, int32_t* position) {
  auto magnitude = [](uint32_t v) {
    const auto n = static_cast<int32_t>(v);
    return kAbsolute && n < 0 ? static_cast<int32_t>(0u - v) : n;
  };
  const int32_t pivot = magnitude(argument);
  const uint8_t* elements = ArrayElements(dict) + kField;
  const auto compare = [&](int32_t i) {
    uint32_t stored;
    std::memcpy(&stored, elements + int64_t{i} * kElementSize, 4);
    const int32_t element = magnitude(stored);
    return kDescending ? CompareLongs(element, pivot) : CompareLongs(pivot, element);
  };
  const int32_t count = DictUsedCount(dict);
  if (count > 0 && compare(count - 1) > 0) {
    if (position != nullptr) *position = count;
    return false;
  }
  return BinarySearchWith(compare, 0, count - 1, position);
}

bool SearchOneNumber(ObjRef dict, int normal, uint32_t argument, int32_t* position) {
  using Search = bool (*)(ObjRef, uint32_t, int32_t*);
  // Modes 0 to 7: bit 0 descending, bit 1 by magnitude, bit 2 the value field.
  static constexpr Search kSearches[8] = {
      SearchNumberField<0, false, false>, SearchNumberField<0, false, true>,
      SearchNumberField<0, true, false>,  SearchNumberField<0, true, true>,
      SearchNumberField<4, false, false>, SearchNumberField<4, false, true>,
      SearchNumberField<4, true, false>,  SearchNumberField<4, true, true>};
  return kSearches[normal & 7](dict, argument, position);
}

// Whether the order is ascending by object key and the sought key is a name atom, which
// compares with every other object by kind and then by handle number: then the search needs
// no message per probe.
bool SearchesNameKey(DictKind kind, int normal, uint32_t argument) {
  return kind.key_object && normal == 0 && ComparesByHandle(argument);
}

// The sort engine's binary search under ascending object keys with a name atom as the pivot,
// the comparison of CompareObjectFields written out for it: the same probes and answer.
bool SearchNameKey(ObjRef dict, ObjRef pivot, int32_t* position) {
  const int pivot_kind = FieldKind(pivot);
  const ClassId pivot_class = ClassOf(pivot);
  const uint8_t* elements = ArrayElements(dict);
  return BinarySearchWith(
      [&](int32_t i) {
        ObjRef element;
        std::memcpy(&element, elements + int64_t{i} * kElementSize, 4);
        // An object of the pivot's class is of its kind.
        if (element == kNullObject || ClassOf(element) != pivot_class) {
          const int element_kind = FieldKind(element);
          if (pivot_kind != element_kind) return pivot_kind < element_kind ? -1 : 1;
        }
        // ObjectCompare's order of handle numbers, in the probe.
        return pivot < element ? -1 : (pivot > element ? 1 : 0);
      },
      0, DictUsedCount(dict) - 1, position);
}

// Binary search with `argument` as the pivot: the key under modes 0 to 3, the value under
// the others (the first field of the two-field modes).
bool Lookup(ObjRef dict, DictKind kind, uint32_t argument, int32_t* position) {
  const int16_t mode = SortableMode(dict);
  const int normal = NormalMode(mode);
  if (OrdersOnOneNumber(kind, normal)) return SearchOneNumber(dict, normal, argument, position);
  if (SearchesNameKey(kind, normal, argument)) return SearchNameKey(dict, argument, position);
  DictPivot& pivot = InstallOrder(kind, mode);
  pivot = {argument, argument, false};
  if (normal >= 8) {
    pivot = normal < 10 ? DictPivot{argument, 0, false} : DictPivot{0, argument, false};
  }
  return SortBinarySearch(ArrayElements(dict), 0, DictUsedCount(dict) - 1, position);
}

void ReleaseFields(DictKind kind, uint32_t key, uint32_t value) {
  if (kind.key_object) Release(key);
  if (kind.value_object) Release(value);
}

void RetainFields(DictKind kind, uint32_t key, uint32_t value) {
  if (kind.key_object) Retain(key);
  if (kind.value_object) Retain(value);
}

bool Deliver(ObjRef dict, int32_t index, uint32_t* key, uint32_t* value) {
  if (index < 0 || index >= DictUsedCount(dict)) return false;
  DictElement(dict, index, key, value);
  return true;
}

// ---- methods

DictKind KindOfClass(ClassId cls) {
  for (ClassId c = cls; c != kNoClass; c = ParentClass(c)) {
    switch (c) {
      case kClassOODict: return {true, true};
      case kClassLLDict: return {false, false};
      case kClassLODict: return {false, true};
      case kClassOLDict: return {true, false};
      default: break;
    }
  }
  return {false, false};
}

intptr_t DictFreeMethod(uint32_t self, MessageArgs) {
  Send(self, kMsgDictRemoveAll);
  ObjectFree(self);
  return 0;
}
intptr_t DictNewMethod(uint32_t cls, MessageArgs) {
  return NewDict(ClassId(cls), 0);
}
// Array's, with the shift resizing as the dictionaries' own shifts do.
constexpr Method InsertItemMethod = ArrayInsertItemMethodWith<DictShiftResize>;
constexpr Method ArrayDeleteMethod = ArrayDeleteMethodWith<DictShiftResize>;
intptr_t DictSortMethod(uint32_t self, MessageArgs a) {
  DictSort(self, static_cast<int16_t>(a.Int(0)));
  return 0;
}
intptr_t NewDictMethod(uint32_t cls, MessageArgs a) { return NewDict(ClassId(cls), a.Int(0)); }
intptr_t DictCountMethod(uint32_t self, MessageArgs) {
  return DictGetCount(self);
}
intptr_t DictLengthMethod(uint32_t self, MessageArgs) {
  return Send(self, kMsgDictGetCount);
}
intptr_t SetSortRoutinesMethod(uint32_t cls, MessageArgs a) {
  InstallOrder(KindOfClass(ClassId(cls)), static_cast<int16_t>(a.Int(0)));
  return 0;
}
intptr_t DictCloneMethod(uint32_t self, MessageArgs) {
  return FlatDictClone(self, DictKindOf(self));
}
intptr_t RemoveAllMethod(uint32_t self, MessageArgs) {
  FlatDictRemoveAll(self, DictKindOf(self));
  return 0;
}
intptr_t DictForAllMethod(uint32_t self, MessageArgs a) {
  FlatDictForAll(self, DictKindOf(self), reinterpret_cast<DictFunction>(a.Ptr<void>(0)),
                 a.Ptr<void>(1), a.Bool(2), self);
  return 0;
}
intptr_t DictPsOpForAllMethod(uint32_t self, MessageArgs a) {
  const DictKind kind = DictKindOf(self);
  const MessageId message = kind.key_object ? (kind.value_object ? kMsgMDictForAll
                                                                 : kMsgOLDictForAll)
                                            : (kind.value_object ? kMsgLODictForAll
                                                                 : kMsgLLDictForAll);
  return Send(self, message, a.Ptr<void>(0), a.Ptr<void>(1), a.Bool(2));
}
// Values come back sign-extended, as the signed longs they are (an object reference is
// taken back from the low 32 bits).
intptr_t DictGetMethod(uint32_t self, MessageArgs a) {
  return static_cast<int32_t>(FlatDictGet(self, DictKindOf(self), static_cast<uint32_t>(a.Long(0))));
}
intptr_t DictKnownMethod(uint32_t self, MessageArgs a) {
  return FlatDictKnown(self, DictKindOf(self), static_cast<uint32_t>(a.Long(0))) ? 1 : 0;
}
intptr_t DictPutMethod(uint32_t self, MessageArgs a) {
  FlatDictPut(self, DictKindOf(self), static_cast<uint32_t>(a.Long(0)),
              static_cast<uint32_t>(a.Long(1)));
  return 0;
}
intptr_t DictRemoveMethod(uint32_t self, MessageArgs a) {
  FlatDictRemove(self, DictKindOf(self), static_cast<uint32_t>(a.Long(0)));
  return 0;
}
intptr_t DictSearchMethod(uint32_t self, MessageArgs a) {
  return FlatDictSearch(self, DictKindOf(self), a.Ptr<uint32_t>(0), a.Ptr<uint32_t>(1),
                        static_cast<int16_t>(a.Int(2)))
             ? 1
             : 0;
}

}  // namespace

DictKind DictKindOf(ObjRef dict) { return KindOfClass(ClassOf(dict)); }

ObjRef NewDict(ClassId cls, int32_t growth_mask) { return NewDictWithRoom(cls, growth_mask, 0); }

ObjRef NewDictWithRoom(ClassId cls, int32_t growth_mask, int32_t room) {
  const ObjRef dict = InstantiateWithRoom(cls, 0, room);
  if (dict == kNullObject) return dict;
  StoreInstanceI32(dict, kCursorOffset, -1);
  StoreInstanceI32(dict, kGrowthOffset, growth_mask);
  return dict;
}

int32_t DictGetCount(ObjRef dict) { return ArrayGetCount(dict); }
int32_t DictCursor(ObjRef dict) { return LoadInstanceI32(dict, kCursorOffset); }
int32_t DictGrowthMask(ObjRef dict) { return LoadInstanceI32(dict, kGrowthOffset); }

void DictSetSize(ObjRef dict, int32_t n) {
  n = std::max(n, 0);
  const int32_t g = DictGrowthMask(dict);
  int32_t capacity = n;
  if (g >= 2) capacity = static_cast<int32_t>((int64_t{n} + g) & ~int64_t{g});
  // A block that could not grow (no failure frame to raise to) keeps the old size.
  if ((capacity != ArrayGetCapacity(dict) || capacity != ElementCount(dict)) && !SetElementCountZeroed(dict, capacity)) {
    return;
  }
  ArraySetCount(dict, n);
  StoreInstanceI32(dict, kCapacityOffset, capacity);
}

intptr_t DictSetSizeMethod(uint32_t self, MessageArgs a) {
  DictSetSize(self, a.Int(0));
  return 0;
}

void DictSort(ObjRef dict, int16_t mode) {
  SetSortableMode(dict, mode);
  SendToClass(ClassOf(dict), kMsgSetSortRoutines, mode);
  SortQuick(ArrayElements(dict), 0, DictUsedCount(dict) - 1);
}

void DictElement(ObjRef dict, int32_t i, uint32_t* key, uint32_t* value) { DictSlots(dict).Load(i, key, value); }

void DictStoreElement(ObjRef dict, int32_t i, uint32_t key, uint32_t value) { DictSlots(dict).Store(i, key, value); }

uint32_t FlatDictGet(ObjRef dict, DictKind kind, uint32_t key) {
  int32_t position = 0;
  if (!Lookup(dict, kind, key, &position)) return 0;
  uint32_t k, v;
  DictElement(dict, position, &k, &v);
  return v;
}

bool FlatDictKnown(ObjRef dict, DictKind kind, uint32_t key) {
  int32_t position = 0;
  return Lookup(dict, kind, key, &position);
}

bool FlatDictFind(ObjRef dict, DictKind kind, uint32_t key, uint32_t* value) {
  int32_t position = 0;
  if (!Lookup(dict, kind, key, &position)) return false;
  uint32_t k;
  DictElement(dict, position, &k, value);
  return true;
}

void FlatDictPut(ObjRef dict, DictKind kind, uint32_t key, uint32_t value) {
  const int16_t mode = SortableMode(dict);
  const int normal = NormalMode(mode);
  int32_t position = 0;
  bool found = false;
  if (OrdersOnOneNumber(kind, normal)) {
    found = SearchOneNumber(dict, normal, normal > 3 ? value : key, &position);
  } else if (SearchesNameKey(kind, normal, key)) {
    found = SearchNameKey(dict, key, &position);
  } else {
    DictPivot& pivot = InstallOrder(kind, mode);
    if (normal >= 8) {
      pivot = {key, value, true};
    } else if (normal > 3) {
      pivot = {value, value, false};
    } else {
      pivot = {key, key, false};
    }
    found = SortBinarySearch(ArrayElements(dict), 0, DictUsedCount(dict) - 1, &position);
  }
  // Modes 12 and above keep equal values side by side; the two-field queues keep every
  // pair put.
  if (mode >= 12 || normal >= 8) found = false;
  uint32_t old_key = 0, old_value = 0;
  if (found) {
    DictElement(dict, position, &old_key, &old_value);
  } else {
    DictShift(dict, position, 1);
  }
  RetainFields(kind, key, value);
  DictStoreElement(dict, position, key, value);
  if (found) ReleaseFields(kind, old_key, old_value);
}

void FlatDictRemove(ObjRef dict, DictKind kind, uint32_t key) {
  int32_t position = 0;
  if (!Lookup(dict, kind, key, &position)) return;
  uint32_t k, v;
  DictElement(dict, position, &k, &v);
  DictShift(dict, position, -1);
  ReleaseFields(kind, k, v);
}

bool FlatDictSearch(ObjRef dict, DictKind kind, uint32_t* key, uint32_t* value, int16_t type) {
  const int32_t count = DictUsedCount(dict);
  int32_t cursor = DictCursor(dict);
  switch (type) {
    case kDictFirst:
      if (count <= 0) return false;
      StoreInstanceI32(dict, kCursorOffset, 0);
      return Deliver(dict, 0, key, value);
    case kDictPrevious:
      StoreInstanceI32(dict, kCursorOffset, --cursor);
      return cursor >= 0 && Deliver(dict, cursor, key, value);
    case kDictNext:
      StoreInstanceI32(dict, kCursorOffset, ++cursor);
      return cursor < count && Deliver(dict, cursor, key, value);
    case kDictLast:
      if (count <= 0) return false;
      StoreInstanceI32(dict, kCursorOffset, count - 1);
      return Deliver(dict, count - 1, key, value);
    default:
      break;
  }
  if (type < kDictLess) return false;
  const int16_t mode = SortableMode(dict);
  const bool on_value = NormalMode(mode) >= 4 && NormalMode(mode) <= 7;
  int32_t position = 0;
  const bool found = Lookup(dict, kind, on_value ? *value : *key, &position);
  int32_t result;
  if (found) {
    result = type == kDictLess ? position - 1 : type == kDictGreater ? position + 1 : position;
  } else {
    if (type == kDictEqual) return false;
    result = type < kDictEqual ? position - 1 : position;
  }
  return Deliver(dict, result, key, value);
}

void FlatDictForAll(ObjRef dict, DictKind kind, DictFunction function, void* argument,
                    bool on_copy, ObjRef passed_dict) {
  if (!on_copy) {
    // The count is taken once; a function that shrinks the dictionary ends the walk early
    // rather than reading released elements.
    const int32_t n = DictUsedCount(dict);
    for (int32_t i = 0; i < n && i < DictUsedCount(dict); ++i) {
      uint32_t k, v;
      DictElement(dict, i, &k, &v);
      function(k, v, argument, passed_dict);
    }
    return;
  }
  const auto copy = static_cast<ObjRef>(Send(dict, kMsgClone));
  WithCleanupOnFailure([&] { FlatDictForAll(copy, kind, function, argument, false, passed_dict); },
                       [&] { SendFree(copy); });
  SendFree(copy);
}

void FlatDictRemoveAll(ObjRef dict, DictKind kind) {
  for (int32_t i = DictUsedCount(dict) - 1; i >= 0; --i) {
    uint32_t k, v;
    DictElement(dict, i, &k, &v);
    DictStoreElement(dict, i, 0, 0);
    ReleaseFields(kind, k, v);
  }
  AtomSetSize(dict, 0);
}

ObjRef FlatDictClone(ObjRef dict, DictKind kind) {
  const ObjRef copy = ObjectClone(dict);
  // Counting the fields in leaves the copy's elements as they are: counted once.
  const int32_t n = DictUsedCount(copy);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t k, v;
    DictElement(copy, i, &k, &v);
    RetainFields(kind, k, v);
  }
  return copy;
}

bool DictFindBySend(ObjRef dict, MessageId known, MessageId get, uint32_t key, uint32_t* value) {
  const ClassId cls = ClassOf(dict);
  if (AnswersWith(cls, known, DictKnownMethod) && AnswersWith(cls, get, DictGetMethod)) {
    return FlatDictFind(dict, KindOfClass(cls), key, value);
  }
  // Sent as the signed longs the messages carry.
  const auto argument = static_cast<int32_t>(key);
  if (!Send(dict, known, argument)) return false;
  *value = static_cast<uint32_t>(Send(dict, get, argument));
  return true;
}

bool DictKnownBySend(ObjRef dict, MessageId known, uint32_t key) {
  const ClassId cls = ClassOf(dict);
  if (AnswersWith(cls, known, DictKnownMethod)) return FlatDictKnown(dict, KindOfClass(cls), key);
  return Send(dict, known, static_cast<int32_t>(key)) != 0;
}

void DictPutBySend(ObjRef dict, MessageId put, uint32_t key, uint32_t value) {
  const ClassId cls = ClassOf(dict);
  if (AnswersWith(cls, put, DictPutMethod)) {
    FlatDictPut(dict, KindOfClass(cls), key, value);
  } else {
    Send(dict, put, static_cast<int32_t>(key), static_cast<int32_t>(value));
  }
}

bool DictKeyedPlainly(ObjRef dict, MessageId known, MessageId get, MessageId put) {
  const ClassId cls = ClassOf(dict);
  return AnswersWith(cls, known, DictKnownMethod) && AnswersWith(cls, get, DictGetMethod) &&
         AnswersWith(cls, put, DictPutMethod) && !KindOfClass(cls).key_object &&
         SortableMode(dict) == 0;
}

bool DictFindsObjectKeysPlainly(ObjRef dict, MessageId known, MessageId get) {
  const ClassId cls = ClassOf(dict);
  return AnswersWith(cls, known, DictKnownMethod) && AnswersWith(cls, get, DictGetMethod) &&
         KindOfClass(cls).key_object && NormalMode(SortableMode(dict)) == 0;
}

bool DictTableByKey(ObjRef dict, MessageId known, MessageId get, MessageId put, int32_t limit, std::vector<int64_t>* table) {
  table->clear();
  if (!DictKeyedPlainly(dict, known, get, put)) return false;
  const int32_t n = DictGetCount(dict);
  int64_t previous = -1;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(dict, i, &key, &value);
    const auto k = static_cast<int32_t>(key);
    if (k <= previous || k > limit) {
      table->clear();
      return false;
    }
    previous = k;
    table->resize(static_cast<size_t>(k) + 1, kDictTableAbsent);
    (*table)[static_cast<size_t>(k)] = static_cast<int32_t>(value);
  }
  return true;
}

void DictFindRunBySend(ObjRef dict, MessageId known, MessageId get, MessageId put, int32_t first,
                       std::span<uint32_t> values) {
  if (values.empty()) return;
  if (!DictKeyedPlainly(dict, known, get, put)) {
    for (size_t i = 0; i < values.size(); ++i) {
      uint32_t value = 0;
      const auto key = static_cast<uint32_t>(int64_t{first} + static_cast<int64_t>(i));
      values[i] = DictFindBySend(dict, known, get, key, &value) ? value : 0;
    }
    return;
  }
  // Where the first key is or would go; each later key lies at or after the entry of the one
  // before it, the keys being distinct and ascending.
  int32_t position = 0;
  Lookup(dict, KindOfClass(ClassOf(dict)), static_cast<uint32_t>(first), &position);
  const int32_t count = DictUsedCount(dict);
  const DictSlots slots(dict);
  for (size_t i = 0; i < values.size(); ++i) {
    const int64_t key = int64_t{first} + static_cast<int64_t>(i);
    uint32_t stored = 0, value = 0;
    while (position < count) {
      slots.Load(position, &stored, &value);
      if (static_cast<int32_t>(stored) >= key) break;
      ++position;
    }
    values[i] = position < count && static_cast<int32_t>(stored) == key ? value : 0;
  }
}

void InstallDictMethods() {
  InstallSortMethods();
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kCommon[] = {
      {kClassDict, kMsgFree, DictFreeMethod},
      {kClassDict, kMsgNew, DictNewMethod},
      {kClassDict, kMsgAtomSetSize, DictSetSizeMethod},
      {kClassDict, kMsgInsertItem, InsertItemMethod},
      {kClassDict, kMsgArrayDelete, ArrayDeleteMethod},
      {kClassDict, kMsgSort, DictSortMethod},
      {kClassDict, kMsgDictInit, ZeroMethod},
      {kClassDict, kMsgDictChanged, ZeroMethod},
      {kClassDict, kMsgDictRemoveAll, ZeroMethod},
      {kClassDict, kMsgNewDict, NewDictMethod},
      {kClassDict, kMsgTrimDict, ZeroMethod},
      {kClassDict, kMsgDictGetCount, DictCountMethod},
      {kClassDict, kMsgPsOpLength, DictLengthMethod},
  };
  for (const Row& row : kCommon) DefineMethod(row.cls, row.message, row.method);
  struct KindRow {
    ClassId cls;
    MessageId for_all, get, known, put, remove, search;
  };
  static constexpr KindRow kKinds[] = {
      {kClassOODict, kMsgMDictForAll, kMsgMDictGet, kMsgMDictKnown, kMsgMDictPut,
       kMsgMDictRemove, kMsgMDictSearch},
      {kClassLLDict, kMsgLLDictForAll, kMsgLLDictGet, kMsgLLDictKnown, kMsgLLDictPut,
       kMsgLLDictRemove, kMsgLLDictSearch},
      {kClassLODict, kMsgLODictForAll, kMsgLODictGet, kMsgLODictKnown, kMsgLODictPut,
       kMsgLODictRemove, kMsgLODictSearch},
      {kClassOLDict, kMsgOLDictForAll, kMsgOLDictGet, kMsgOLDictKnown, kMsgOLDictPut,
       kMsgOLDictRemove, kMsgOLDictSearch},
  };
  for (const KindRow& k : kKinds) {
    DefineMethod(k.cls, kMsgClone, DictCloneMethod);
    DefineMethod(k.cls, kMsgSetSortRoutines, SetSortRoutinesMethod);
    DefineMethod(k.cls, kMsgDictRemoveAll, RemoveAllMethod);
    DefineMethod(k.cls, kMsgPsOpForAll, DictPsOpForAllMethod);
    DefineMethod(k.cls, k.for_all, DictForAllMethod);
    DefineMethod(k.cls, k.get, DictGetMethod);
    DefineMethod(k.cls, k.known, DictKnownMethod);
    DefineMethod(k.cls, k.put, DictPutMethod);
    DefineMethod(k.cls, k.remove, DictRemoveMethod);
    DefineMethod(k.cls, k.search, DictSearchMethod);
  }
}
