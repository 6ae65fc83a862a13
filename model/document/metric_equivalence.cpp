/*
 * Implements the item that ties member characters to a base character, as an array object whose
 * elements are the members and whose instance fields hold base, flags and value. Members are
 * appended by MEAddChar and MEAddRange, and readers decode them through ForEachEntry, so the range
 * encoding is written and read in one place each. MEGetSetData is the shared access to the fields.
 * Text normalising is left to an installed service.
 */
#include "model/document/metric_equivalence.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace {

// Fields after the Sortable fields.
constexpr int32_t kBaseOffset = 14;
// The three fields are 4 bytes each and sit back to back at 14, 18 and 22, so they are not 4-byte
// aligned within the instance.
constexpr int32_t kFlagsOffset = 18;
constexpr int32_t kValueOffset = 22;

MetricEquTextService& TextService() {
  // Built on first use, so installing the service does not depend on the order in which static
  // objects are initialised.
  static MetricEquTextService service;
  return service;
}

uint32_t Element(ObjRef item, int32_t i) {
  uint32_t v;
  // Copied bytewise because an element's address need not be aligned for a 32-bit read.
  std::memcpy(&v, ArrayItemPtr(HandleData(item), i), 4);
  return v;
}

void SetElement(ObjRef item, int32_t i, uint32_t v) { std::memcpy(ArrayItemPtr(HandleData(item), i), &v, 4); }

// Grows the item by n elements, or raises the limit failure and leaves it unchanged.
int32_t GrowBy(ObjRef item, int32_t n) {
  // The old count is also the index of the first new element, which callers use to fill what was
  // added. The limit is tested before growing: an item with 65000 elements still takes a range and
  // ends with 65002.
  const int32_t count = ArrayGetCount(item);
  if (count > kMEElementLimit) {
    Failure(kErrTooManyEquivalences, kOperationNewEquivalence);
    return -1;
  }
  AtomSetSize(item, count + n);
  return count;
}

// Walks the member entries; stops early when `visit` answers true.
template <class Visit>
int32_t ForEachEntry(ObjRef item, Visit&& visit) {
  // Elements 0x10041, 0x5A, 0x61 give two visits, (0x41, 0x5A) and (0x61, 0x61), yet the result is
  // 3: it counts elements, not entries, and is the same after an early stop. A range start with no
  // element after it is not visited.
  const int32_t n = ArrayGetCount(item);
  bool pending = false;
  uint16_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t e = Element(item, i);
    const auto c = static_cast<uint16_t>(e & 0xFFFF);
    if (pending) {
      pending = false;
      if (visit(start, c)) break;
    } else if ((e & kMERangeStart) != 0) {
      pending = true;
      start = c;
    } else if (visit(c, c)) {
      break;
    }
  }
  return n;
}

bool MemberContains(ObjRef item, uint16_t c) {
  bool found = false;
  // The assignment is also the visitor's answer, so the walk ends at the first entry that holds
  // the character.
  ForEachEntry(item, [&](uint16_t start, uint16_t end) { return found = start <= c && c <= end; });
  return found;
}

intptr_t CompareMethod(uint32_t self, MessageArgs args) {
  const ObjRef other = args.Obj(0);
  if (other == kNullObject || !IsKindOf(other, kClassMEItem)) return ObjectCompare(self, other);
  // Two items order by base character alone. The difference is taken in 64 bits, so it cannot
  // overflow.
  const int64_t d = int64_t{LoadInstanceI32(self, kBaseOffset)} - LoadInstanceI32(other, kBaseOffset);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

intptr_t NewMethod(uint32_t cls, MessageArgs args) {
  return NewMetricEqu(static_cast<ClassId>(cls), static_cast<uint16_t>(args.Int(0)), args.Int(1), args.Int(2));
}

intptr_t AddCharMethod(uint32_t self, MessageArgs args) {
  MEAddChar(self, static_cast<uint16_t>(args.Int(0)));
  return 0;
}

intptr_t AddRangeMethod(uint32_t self, MessageArgs args) {
  MEAddRange(self, static_cast<uint16_t>(args.Int(0)), static_cast<uint16_t>(args.Int(1)));
  return 0;
}

intptr_t EachMethod(uint32_t self, MessageArgs args) {
  return MEEachEquChar(self, reinterpret_cast<MEEachProc>(args.Ptr<void>(0)), args.Ptr<void>(1));
}

intptr_t LinkedMethod(uint32_t self, MessageArgs args) {
  return MEIsCharLinked(self, static_cast<uint16_t>(args.Int(0))) ? 1 : 0;
}

intptr_t CharStringMethod(uint32_t self, MessageArgs args) {
  *args.Ptr<std::string>(0) = MEGetCharString(self);
  return 0;
}

intptr_t GetSetMethod(uint32_t self, MessageArgs args) {
  MEGetSetData(self, args.Ptr<uint16_t>(0), args.Ptr<Fixed>(1), args.Ptr<int32_t>(2), args.Bool(3));
  return 0;
}

intptr_t SimplifyMethod(uint32_t self, MessageArgs) {
  MEItemSimplify(self);
  return 0;
}

}  // namespace

ObjRef NewMetricEqu(ClassId cls, uint16_t base, Fixed value, int32_t flags) {
  const ObjRef item = ObjectNew(cls);
  // Uses the setter to fill the three fields; no members are added, so a new item covers just its
  // base.
  MEGetSetData(item, &base, &value, &flags, false);
  return item;
}

void MEAddChar(ObjRef item, uint16_t c) {
  const int32_t at = GrowBy(item, 1);
  if (at >= 0) SetElement(item, at, c);
}

void MEAddRange(ObjRef item, uint16_t a, uint16_t b) {
  const uint16_t lo = std::min(a, b);
  const uint16_t hi = std::max(a, b);
  // Ends may come in either order. Equal ends need one element, otherwise two are reserved in a
  // single step, so a refused range leaves no half behind.
  const int32_t at = GrowBy(item, lo == hi ? 1 : 2);
  if (at < 0) return;
  // The range mark is set only when something lies between the ends: 65 to 67 becomes 0x10041,
  // 0x43, while 65 to 66 becomes two plain elements, which MEEachEquChar reports as two single
  // characters.
  SetElement(item, at, lo + 1 < hi ? (lo | kMERangeStart) : lo);
  if (lo < hi) SetElement(item, at + 1, hi);
}

int32_t MEEachEquChar(ObjRef item, MEEachProc procedure, void* data) {
  return ForEachEntry(item, [&](uint16_t start, uint16_t end) {
    procedure(start, end, data, item);
    return false;
  });
}

bool MEIsCharLinked(ObjRef item, uint16_t c) {
  uint16_t base = 0;
  int32_t flags = 0;
  MEGetSetData(item, &base, nullptr, &flags, true);
  // Either flag links the base, but members count as linked only under kMEMembersLinked. The base
  // is tested first because it is not among the elements unless added there.
  if ((flags & (kMEBaseLinked | kMEMembersLinked)) != 0 && c == base) return true;
  if ((flags & kMEMembersLinked) == 0) return false;
  return MemberContains(item, c);
}

bool MEItemContains(ObjRef item, uint16_t c) {
  uint16_t base = 0;
  MEGetSetData(item, &base, nullptr, nullptr, true);
  return c == base || MemberContains(item, c);
}

// Builds text from the low byte of each character. Single blanks, quotes, commas and hyphens get a
// leading quote, which tells a literal hyphen from the one in a range. Members a, hyphen and the
// range c to f give "a'- c-f ", with a blank closing the range.
std::string MEGetCharString(ObjRef item) {
  std::string text;
  ForEachEntry(item, [&](uint16_t start, uint16_t end) {
    if (start == end) {
      const auto c = static_cast<char>(start & 0xFF);
      if (c == ' ' || c == '\'' || c == ',' || c == '-') text += '\'';
      text += c;
    } else {
      if (!text.empty() && text.back() != ' ') text += ' ';
      text += static_cast<char>(std::min(start, end) & 0xFF);
      text += '-';
      text += static_cast<char>(std::max(start, end) & 0xFF);
      text += ' ';
    }
    return false;
  });
  return text;
}

void MEGetSetData(ObjRef item, uint16_t* base, Fixed* value, int32_t* flags, bool get) {
  if (get) {
    if (base != nullptr) *base = static_cast<uint16_t>(LoadInstanceI32(item, kBaseOffset) & 0xFFFF);
    if (value != nullptr) *value = LoadInstanceI32(item, kValueOffset);
    if (flags != nullptr) *flags = LoadInstanceI32(item, kFlagsOffset);
    return;
  }
  // The 16-bit base is widened without sign, so the field holds 0 to 65535 and CompareMethod
  // orders it as a plain number.
  if (base != nullptr) StoreInstanceI32(item, kBaseOffset, *base);
  if (value != nullptr) StoreInstanceI32(item, kValueOffset, *value);
  if (flags != nullptr) StoreInstanceI32(item, kFlagsOffset, *flags);
}

void MEItemSimplify(ObjRef item) {
  const MetricEquTextService& service = TextService();
  // All three callbacks are needed for the round trip below, so a partly filled service is
  // reported as pending and the item's text stays as it was.
  if (service.item_text == nullptr || service.normalise == nullptr || service.set_item_text == nullptr) {
    PendingService("equivalence texts (MetricEquItemText, MetricEquSetItemText)", "metrics windows (app/metrics)");
    return;
  }
  std::string text = service.normalise(service.item_text(item));
  // 259 characters leave room for a terminator in a 260-byte buffer.
  if (text.size() > 259) text.resize(259);
  service.set_item_text(item, text);
}

void SetMetricEquTextService(const MetricEquTextService& service) { TextService() = service; }

void InstallMetricEquivalenceMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsg_Compare, CompareMethod},       {kMsgNewMetricEqu, NewMethod},
      {kMsgMEAddChar, AddCharMethod},      {kMsgMEAddRange, AddRangeMethod},
      {kMsgMEEachEquChar, EachMethod},     {kMsgMEIsCharLinked, LinkedMethod},
      {kMsgMEGetCharString, CharStringMethod}, {kMsgMEGetSetData, GetSetMethod},
      {kMsgMEItemSimplify, SimplifyMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassMEItem, row.message, row.method);
}
