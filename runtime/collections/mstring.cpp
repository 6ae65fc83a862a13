// MString, NamePool and MName.
#include "runtime/collections/mstring.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/collections/binary_search.h"
#include "runtime/collections/collections_context.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/collections/stream_argument.h"
#include "runtime/io/field_stream.h"

namespace {

constexpr int32_t kLengthOffset = 4;
constexpr int16_t kErrBadSize = -103;
constexpr DictKind kPoolKind{false, true};


// Sets the text-comparison flag for a scope; cleared also when a failure passes.
class TextComparison {
 public:
  TextComparison() { Sorting().text_comparison = true; }
  ~TextComparison() { Sorting().text_comparison = false; }
  TextComparison(const TextComparison&) = delete;
  TextComparison& operator=(const TextComparison&) = delete;
};

void StoreLength(ObjRef s, int32_t n) { std::memcpy(HandleData(s) + kLengthOffset, &n, 4); }

[[gnu::always_inline]] inline char* Chars(ObjRef s) { return reinterpret_cast<char*>(IndexedElements(HandleData(s))); }

ObjRef Pool() {
  if (Collections().name_pool == kNullObject) NamePoolInitClass(kClassNamePool);
  return Collections().name_pool;
}

ObjRef BucketOf(int32_t h) {
  const ObjRef pool = Pool();
  // Once every bucket exists, bucket h is element h of the pool (keys are unique and
  // ascending); otherwise it is searched for.
  uint32_t key = 0, bucket = kNullObject;
  if (h >= 0 && h < std::min(DictGetCount(pool), ElementCount(pool)) && SortableMode(pool) == 0) {
    DictElement(pool, h, &key, &bucket);
    if (key == static_cast<uint32_t>(h)) return bucket;
  }
  return FlatDictFind(pool, kPoolKind, static_cast<uint32_t>(h), &bucket) ? bucket : kNullObject;
}

// Texts compare by their bytes, signed, up to the first zero; a text that ends reads as a
// zero there. The shared start is passed over first, then the first byte that differs (or
// the end of both) decides.
[[gnu::always_inline]] inline int32_t CompareTexts(std::string_view x, std::string_view y) {
  const size_t shared = std::min(x.size(), y.size());
  size_t i = 0;
  while (i < shared && x[i] == y[i] && x[i] != 0) ++i;
  const auto cx = static_cast<int8_t>(i < x.size() ? x[i] : 0);
  const auto cy = static_cast<int8_t>(i < y.size() ? y[i] : 0);
  if (cx == cy) return 0;
  return cx < cy ? -1 : 1;
}

[[gnu::always_inline]] inline int32_t StoredLength(ObjRef s) {
  int32_t n;
  std::memcpy(&n, HandleData(s) + kLengthOffset, 4);
  return n;
}

// The characters of a text: the stored length, kept inside the units before the last zero.
[[gnu::always_inline]] inline std::string_view TextOf(ObjRef s) {
  const int32_t room = ElementCount(s) * 4;
  const int32_t n = std::clamp(StoredLength(s), 0, std::max(room - 1, 0));
  return {Chars(s), size_t(n)};
}

enum class BucketSearch { kFound, kMissing, kUndecided };

// Where the last search of each bucket ended, one past a text found or made there: names
// often come in runs that fall into a bucket one after another in text order (a font's
// glyphs numbered in their names), each going just after the one before. A hint is a guess,
// taken only when the texts on either side of it say it is the search's answer; it is kept
// atomic because names are made on a font's reader thread as well as the main thread.
std::atomic<int32_t> g_search_hints[kNamePoolBuckets];

// The comparison of a text with bucket element i, as the bucket search compares them: a null
// element sorts first; an element that is not a text leaves the search undecided.
struct BucketProbe {
  const uint8_t* elements;
  std::string_view text;
  bool undecided = false;
  int32_t operator()(int32_t i) {
    ObjRef element;
    std::memcpy(&element, elements + int64_t{i} * 4, 4);
    if (element == kNullObject) return 1;
    if (!IsKindOf(element, kClassMString)) {
      undecided = true;
      return 0;
    }
    return CompareTexts(text, TextOf(element));
  }
};

// Whether the bucket's hint is where the binary search would end, with its answer: the text
// above the element before the hint and at or below the one at it. Only text neighbours are
// trusted; anything else leaves the answer to the full search.
bool HintedSearch(BucketProbe& probe, int32_t count, int32_t hint, bool* found) {
  if (hint < 0 || hint > count) return false;
  if (hint > 0 && (probe(hint - 1) <= 0 || probe.undecided)) return false;
  const int32_t above = hint < count ? probe(hint) : -1;
  if (probe.undecided || above > 0) return false;
  *found = above == 0;
  return true;
}

// The binary search of a bucket for a text, as a new atom of it would search the bucket under
// the text comparison, without making the atom: every probed element must be a text, since
// anything else would compare with the atom by its handle number (kUndecided then). The
// bucket's hint is tried first.
BucketSearch SearchBucket(ObjRef bucket, int32_t h, std::string_view text, int32_t* position) {
  BucketProbe probe{ArrayElements(bucket), text};
  const int32_t count = ArrayGetCount(bucket);
  std::atomic<int32_t>& hint = g_search_hints[h];
  bool found = false;
  const int32_t guess = hint.load(std::memory_order_relaxed);
  if (HintedSearch(probe, count, guess, &found)) {
    *position = guess;
  } else {
    probe.undecided = false;
    found = BinarySearchWith(probe, 0, count - 1, position);
    if (probe.undecided) return BucketSearch::kUndecided;
  }
  hint.store(*position + 1, std::memory_order_relaxed);
  return found ? BucketSearch::kFound : BucketSearch::kMissing;
}

// ---- methods

intptr_t NewMethod(uint32_t cls, MessageArgs) { return NewMString(ClassId(cls), {}); }
intptr_t CompareMethod(uint32_t self, MessageArgs a) { return MStringCompare(self, a.Obj(0)); }
intptr_t NewMStringMethod(uint32_t cls, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  return NewMString(ClassId(cls), text == nullptr ? std::string_view() : std::string_view(text));
}
intptr_t GetMethod(uint32_t self, MessageArgs a) {
  MStrGet(self, a.Ptr<char>(0), a.Int(1));
  return 0;
}
intptr_t GetPtrMethod(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(MStrGetPtr(self));
}
intptr_t LengthMethod(uint32_t self, MessageArgs) { return MStrLength(self); }
intptr_t SetMethod(uint32_t self, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  MStrSet(self, text == nullptr ? std::string_view() : std::string_view(text));
  return 0;
}

// A text read from a file keeps to its units: the length is the characters before the
// first zero, and a zero always ends the last unit.
intptr_t ReadObjectMethod(uint32_t cls, MessageArgs a) {
  const ObjRef s = static_cast<ObjRef>(WithStreamFilter(a.Obj(0), [&](Filter& f) -> intptr_t {
    return AtomReadObject(ClassId(cls), f, a.Ptr<ReadObjectHook>(1));
  }));
  if (s == kNullObject) return 0;
  if (ElementCount(s) == 0) AtomSetSize(s, 1);
  const int32_t bytes = ElementCount(s) * 4;
  char* chars = Chars(s);
  chars[bytes - 1] = 0;
  StoreLength(s, static_cast<int32_t>(strnlen(chars, size_t(bytes))));
  return s;
}

intptr_t PoolFreeMethod(uint32_t self, MessageArgs) {
  const ObjRef bucket = Collections().name_pool == kNullObject ? kNullObject : BucketOf(NameBucketOf(MStrView(self)));
  if (bucket != kNullObject) {
    TextComparison flag;
    int32_t position = 0;
    if (ULArrayFind(bucket, self, &position) && position < ArrayGetCount(bucket)) {
      uint32_t element;
      ArrayGetItem(bucket, position, &element);
      if (element == self) ArrayShift(bucket, position, -1);
    }
  }
  ObjectFree(self);
  return 0;
}

intptr_t PoolCompareMethod(uint32_t self, MessageArgs a) {
  if (Sorting().text_comparison) return MStringCompare(self, a.Obj(0));
  return ObjectCompare(self, a.Obj(0));
}

intptr_t PostReadMethod(uint32_t self, MessageArgs) {
  return FindMName(ClassOf(self), MStrView(self));
}

intptr_t FindMNameMethod(uint32_t cls, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  return FindMName(ClassId(cls), text == nullptr ? std::string_view() : std::string_view(text));
}
intptr_t GetNamePoolMethod(uint32_t, MessageArgs) { return GetNamePool(); }
intptr_t NewNamePoolMethod(uint32_t, MessageArgs) { return NewNamePool(); }
intptr_t SetNamePoolMethod(uint32_t, MessageArgs a) {
  SetNamePool(a.Obj(0));
  return 0;
}

}  // namespace

ObjRef NewMString(ClassId cls, std::string_view text) {
  // A class that sizes itself as every atom does is made at its full size at once: the same
  // zeroed units, characters and length that a one-unit text grown to the size holds.
  const int64_t units = (static_cast<int64_t>(text.size()) + 5) / 4;
  if (IsValidClass(cls) && units <= INT32_MAX / 4 &&
      KeepsMethodsOf(cls, kClassAtom, kMsgAtomSetSize)) {
    const ObjRef s = Instantiate(cls, static_cast<int32_t>(units));
    if (s == kNullObject) return s;
    if (!text.empty()) std::memcpy(Chars(s), text.data(), text.size());
    StoreLength(s, static_cast<int32_t>(text.size()));
    return s;
  }
  const ObjRef s = Instantiate(cls, 1);
  if (s == kNullObject) return s;
  WithCleanupOnFailure([&] { MStrSet(s, text); }, [&] { ObjectFree(s); });
  return s;
}

void MStrSet(ObjRef string, std::string_view text) {
  const int64_t n = static_cast<int64_t>(text.size());
  const int64_t units = (n + 5) / 4;
  if (units > INT32_MAX / 4) {
    Failure(kErrBadSize, 0);
    return;
  }
  AtomSetSize(string, static_cast<int32_t>(units));
  char* chars = Chars(string);
  std::memset(chars, 0, size_t(units) * 4);
  std::memcpy(chars, text.data(), text.size());
  StoreLength(string, static_cast<int32_t>(n));
}

void MStrGet(ObjRef string, char* buffer, int32_t size) {
  if (size <= 0) return;
  const std::string_view text = MStrView(string);
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

const char* MStrGetPtr(ObjRef string) { return Chars(string); }

int32_t MStrLength(ObjRef string) { return StoredLength(string); }

std::string_view MStrView(ObjRef string) { return TextOf(string); }

int32_t MStringCompare(ObjRef a, ObjRef b) {
  if (a == b) return 0;
  if (b == kNullObject || !IsKindOf(b, kClassMString)) return ObjectCompare(a, b);
  return CompareTexts(TextOf(a), TextOf(b));
}

bool ComparesByHandle(ObjRef object) {
  return object != kNullObject && !Sorting().text_comparison &&
         AnswersWith(ClassOf(object), kMsg_Compare, PoolCompareMethod);
}

int32_t NameBucketOf(std::string_view text) {
  uint32_t sum = 0;
  for (char c : text) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
  return static_cast<int32_t>(sum % kNamePoolBuckets);
}

ObjRef FindMName(ClassId cls, std::string_view text) {
  const int32_t h = NameBucketOf(text);
  // Atoms of the pool's classes compare by text in the bucket search: an atom already made is
  // found without making a candidate, and a new one goes where that search ended.
  const Method compare = MethodEntry(cls, kMsg_Compare);
  const ObjRef known_bucket = compare == PoolCompareMethod || compare == CompareMethod ? BucketOf(h) : kNullObject;
  if (known_bucket != kNullObject) {
    int32_t position = 0;
    const BucketSearch search = SearchBucket(known_bucket, h, text, &position);
    if (search == BucketSearch::kFound) {
      uint32_t atom;
      ArrayGetItem(known_bucket, position, &atom);
      return atom;
    }
    if (search == BucketSearch::kMissing) {
      const ObjRef atom = NewMString(cls, text);
      const uint32_t value = atom;
      WithCleanupOnFailure([&] { ArrayInsertItemAt(known_bucket, position, &value); }, [&] { ObjectFree(atom); });
      return atom;
    }
  }
  const ObjRef candidate = NewMString(cls, text);
  ObjRef made_bucket = kNullObject;
  ObjRef result = candidate;
  WithCleanupOnFailure(
      [&] {
        TextComparison flag;
        ObjRef bucket = BucketOf(h);
        if (bucket != kNullObject) {
          int32_t position = 0;
          if (ULArrayFind(bucket, candidate, &position)) {
            uint32_t atom;
            ArrayGetItem(bucket, position, &atom);
            result = atom;
          } else {
            const uint32_t value = candidate;
            ArrayInsertItemAt(bucket, position, &value);
          }
          return;
        }
        made_bucket = Instantiate(kClassULArray, 0);
        FlatDictPut(Pool(), kPoolKind, static_cast<uint32_t>(h), made_bucket);
        const uint32_t value = candidate;
        ArrayInsertItemAt(made_bucket, 0, &value);
      },
      [&] {
        ObjectFree(candidate);
        if (made_bucket != kNullObject && ObjectRefCount(made_bucket) == 0) ObjectFree(made_bucket);
      });
  if (result != candidate) ObjectFree(candidate);
  return result;
}

ObjRef MakeName(std::string_view text, ClassId cls) { return Retain(FindMName(cls, text)); }

void GetNameString(ObjRef name, char* buffer) {
  if (name == kNullObject) {
    buffer[0] = 0;
    return;
  }
  MStrGet(name, buffer, kNameBufferSize);
}

ObjRef GetNamePool() { return Pool(); }
ObjRef NewNamePool() { return NewDict(kClassLODict, 0); }
void SetNamePool(ObjRef pool) { Collections().name_pool = pool; }

void NamePoolInitClass(ClassId) {
  if (Collections().name_pool == kNullObject) Collections().name_pool = Retain(NewNamePool());
}

void InstallStringMethods() {
  InstallAtomStreamMethods();
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassMString, kMsgNew, NewMethod},
      {kClassMString, kMsg_Compare, CompareMethod},
      {kClassMString, kMsgReadObject, ReadObjectMethod},
      {kClassMString, kMsgNewMString, NewMStringMethod},
      {kClassMString, kMsgMStrGet, GetMethod},
      {kClassMString, kMsgMStrGetPtr, GetPtrMethod},
      {kClassMString, kMsgMStrLength, LengthMethod},
      {kClassMString, kMsgMStrSet, SetMethod},
      {kClassNamePool, kMsgFree, PoolFreeMethod},
      {kClassNamePool, kMsg_Compare, PoolCompareMethod},
      {kClassNamePool, kMsgPostRead, PostReadMethod},
      {kClassNamePool, kMsgFindMName, FindMNameMethod},
      {kClassNamePool, kMsgGetNamePool, GetNamePoolMethod},
      {kClassNamePool, kMsgNewNamePool, NewNamePoolMethod},
      {kClassNamePool, kMsgSetNamePool, SetNamePoolMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
  SetClassInitializer(kClassNamePool, NamePoolInitClass);
}
