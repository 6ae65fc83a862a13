// Field formats on streams.
#include "runtime/io/field_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/field_format.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/field_plan.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/value_run.h"
#include "runtime/numeric/xform.h"

namespace {

// Stored size of an XformRecord in memory: flags, kind and six 32-bit values.
constexpr int kXformBytes = 28;

XformRecord LoadXform(const uint8_t* at) {
  XformRecord r;
  std::memcpy(&r.flags, at, 2);
  std::memcpy(&r.kind, at + 2, 2);
  std::memcpy(&r.a, at + 4, 24);
  return r;
}

void StoreXform(uint8_t* at, const XformRecord& r) {
  std::memcpy(at, &r.flags, 2);
  std::memcpy(at + 2, &r.kind, 2);
  std::memcpy(at + 4, &r.a, 24);
}

// The flags as 16-bit, then, unless the record is an identity, the six coefficients.
void EncodeXform(ValueRun& run, const XformRecord& record) {
  run.Short(static_cast<int16_t>(record.flags));
  if (record.flags & kXformIdentity) return;
  for (int32_t v : {record.a, record.b, record.c, record.d, record.tx, record.ty}) {
    if (record.flags & kXformFloat) {
      run.Float(XformFloat(v));
    } else {
      run.Long(v);
    }
  }
}

// How many records (or references) ahead of the one being written a walk over them asks for
// the data of the objects they refer to: the data then arrives while the objects between are
// written, and several arrive at once.
constexpr int32_t kObjectsAhead = 4;

// Runs `write` for each index below n, having run `ask` (which asks for data ahead of use) for
// that index kObjectsAhead writes earlier, or before the first write for the first indexes.
template <class Ask, class Write>
void WriteAskingAhead(int32_t n, Ask ask, Write write) {
  for (int32_t i = 0; i < std::min(n, kObjectsAhead); ++i) ask(i);
  for (int32_t i = 0; i < n; ++i) {
    if (i + kObjectsAhead < n) ask(i + kObjectsAhead);
    write(i);
  }
}

// Asks for the data of the objects a record refers to (PrefetchObjectData).
void PrefetchRecordObjects(const FieldPlan& plan, const uint8_t* record) {
  for (uint32_t offset : plan.object_offsets) PrefetchObjectData(LoadObjectField(record + offset));
}

// Encodes one field that is not a number into the run; an object or a class name goes
// through the stream itself.
void EncodeOther(ValueRun& run, FieldStreamKind kind, const uint8_t* at) {
  switch (kind) {
    case FieldStreamKind::ClassRef: {
      auto cls = static_cast<uint16_t>(LoadField(at, 2));
      run.Short(static_cast<int16_t>(cls));
      if (cls != 0) run.ClassName(cls);
      break;
    }
    case FieldStreamKind::Object:
    case FieldStreamKind::ObjectUncounted:
      run.Object(LoadObjectField(at));
      break;
    case FieldStreamKind::Xform:
      EncodeXform(run, LoadXform(at));
      break;
    default:
      break;
  }
}

// The fields of one record by its plan: each run of numbers encoded at once and handed to
// the run as one piece, the other fields one by one.
void EncodeByPlan(ValueRun& run, const FieldPlan& plan, const uint8_t* area) {
  // Numbers at a time: as many as the buffer holds at four bytes each.
  constexpr size_t kStepsAtOnce = 64;
  const std::span<const FieldStep> steps = plan.steps;
  size_t i = 0;
  while (i < steps.size()) {
    if (!IsNumberKind(steps[i].kind)) {
      EncodeOther(run, steps[i].kind, area + steps[i].offset);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < steps.size() && end - i < kStepsAtOnce && IsNumberKind(steps[end].kind)) ++end;
    uint8_t numbers[kStepsAtOnce * 4];
    const uint8_t* filled = PutNumberFields(steps.subspan(i, end - i), area, numbers, run.LittleEndian());
    run.Bytes(numbers, size_t(filled - numbers));
    i = end;
  }
}

// Reads one field in object mode into `at`.
void ReadOne(Filter& s, const FieldLetter& row, uint8_t* at) {
  switch (row.stream) {
    case FieldStreamKind::Byte:
      StreamReadExact(s, 1, at);
      break;
    case FieldStreamKind::Short:
      StoreField(at, 2, MStreamReadShort(s));
      break;
    case FieldStreamKind::ClassRef: {
      auto stored = static_cast<uint16_t>(MStreamReadShort(s));
      StoreField(at, 2, stored == 0 ? 0 : s.ReadClassRef(stored));
      break;
    }
    case FieldStreamKind::Long:
      StoreField(at, 4, MStreamReadLong(s));
      break;
    case FieldStreamKind::Object: {
      ObjRef obj = MStreamReadObject(s);
      Retain(obj);
      StoreField(at, 4, obj);
      break;
    }
    case FieldStreamKind::ObjectUncounted:
      StoreField(at, 4, MStreamReadObject(s));
      break;
    case FieldStreamKind::Xform: {
      XformRecord r;
      ReadXform(s, r);
      StoreXform(at, r);
      break;
    }
    case FieldStreamKind::MemorySkip:
    case FieldStreamKind::MemoryStay:
      break;
  }
}

// Reads and drops a memory-only field present in a foreign record.
void DropOne(Filter& s, FieldRecordRead drop) {
  switch (drop) {
    case FieldRecordRead::DropByte: {
      uint8_t b;
      StreamReadExact(s, 1, &b);
      break;
    }
    case FieldRecordRead::DropShort: MStreamReadShort(s); break;
    case FieldRecordRead::DropLong: MStreamReadLong(s); break;
    case FieldRecordRead::DropObject: Release(Retain(MStreamReadObject(s))); break;
    default: break;
  }
}

// Whether a letter's bytes are stepped over by stream walks in object mode.
bool SteppedOver(const FieldLetter& row) { return row.stream != FieldStreamKind::MemoryStay; }

// Kinds of element runs that move in one transfer.
enum class BulkKind { Bytes, Shorts, Longs, Xform, Double, Objects, Memory1, Memory2, Memory4a,
                      Memory4b, None };

BulkKind BulkKindOf(char letter) {
  switch (letter) {
    case 'c': case 'C': case '.': return BulkKind::Bytes;
    case 's': case 'S': case '^': return BulkKind::Shorts;
    case 'l': case 'L': case 'f': return BulkKind::Longs;
    case '+': return BulkKind::Xform;
    case 'd': return BulkKind::Double;
    case '@': case '*': return BulkKind::Objects;
    case '$': return BulkKind::Memory1;
    case '!': case ':': return BulkKind::Memory2;
    case '#': case ';': return BulkKind::Memory4a;
    case '%': case '>': return BulkKind::Memory4b;
    default: return BulkKind::None;
  }
}

// The single kind of every letter, or None.
BulkKind CommonBulkKind(std::string_view format) {
  if (format.empty()) return BulkKind::None;
  BulkKind kind = BulkKindOf(format[0]);
  for (char letter : format) {
    if (BulkKindOf(letter) != kind) return BulkKind::None;
  }
  return kind;
}

// A run of elements that moves in one transfer: the kind shared by every letter of the
// format and the number of values in n elements. The kind is None when the letters differ or
// the values are too many for one transfer.
struct BulkRun {
  BulkKind kind;
  int32_t count;
};

BulkRun BulkRunOf(std::string_view format, int32_t n) {
  const BulkKind kind = CommonBulkKind(format);
  if (kind == BulkKind::None) return {BulkKind::None, 0};
  const int64_t values = int64_t{n} * int64_t(format.size());
  if (values > INT32_MAX / 4) return {BulkKind::None, 0};
  return {kind, static_cast<int32_t>(values)};
}

// Fewest bytes one element of the format takes in a stream.
int32_t MinimumStreamBytes(std::string_view format) {
  int32_t bytes = 0;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    switch (row->stream) {
      case FieldStreamKind::Byte: bytes += 1; break;
      case FieldStreamKind::Short:
      case FieldStreamKind::ClassRef:
      case FieldStreamKind::Xform: bytes += 2; break;
      case FieldStreamKind::Long: bytes += 4; break;
      case FieldStreamKind::Object:
      case FieldStreamKind::ObjectUncounted: bytes += 1; break;
      default: break;
    }
  }
  return bytes;
}

// Element counts whose elements move nothing are bounded by this instead of the bytes left.
constexpr int32_t kMaxMemoryOnlyElements = 1 << 20;

// Whether n elements can be in the data left; raises kErrShortRead when they cannot (and
// answers false should no failure frame take the failure).
bool CheckElementCount(Filter& stream, ClassId cls, int32_t n) {
  bool fits = n >= 0;
  if (fits) {
    int64_t per_element = MinimumStreamBytes(FullIndexedFormat(cls));
    int64_t left = int64_t{stream.GetEnd()} - stream.GetPosition();
    fits = per_element == 0 ? n <= kMaxMemoryOnlyElements : n * per_element <= left;
  }
  if (!fits) Failure(kErrShortRead, 0);
  return fits;
}

// Text and pixel elements travel in memory order through the big-endian long transfers.
bool ElementsInMemoryOrder(ObjRef obj) {
  return IsKindOf(obj, kClassMString) || IsKindOf(obj, kClassBitmap);
}

// The stream of a ReadObject or WriteObject message: a stream object, used through its
// backing filter, or through a big-endian filter in front of it when it has none.
template <class Body>
intptr_t WithFilterOf(ObjRef stream, Body&& body) {
  StreamRef backing = AsStream(stream);
  if (Filter* filter = backing->AsFilter()) return body(*filter);
  Filter front(backing);
  return body(front);
}

intptr_t ReadObjectMethod(uint32_t cls, MessageArgs args) {
  return WithFilterOf(args.Obj(0), [&](Filter& f) -> intptr_t {
    return AtomReadObject(static_cast<ClassId>(cls), f, args.Ptr<ReadObjectHook>(1));
  });
}

intptr_t WriteObjectMethod(uint32_t self, MessageArgs args) {
  return WithFilterOf(args.Obj(0), [&](Filter& f) -> intptr_t {
    AtomWriteObject(self, f);
    return 0;
  });
}

// A run of elements whose letters share one stream kind, in one pass; false (nothing
// encoded) when the letters differ in kind.
bool EncodeBulk(ValueRun& run, std::string_view format, const uint8_t* first, int32_t n) {
  const auto [kind, count] = BulkRunOf(format, n);
  if (kind == BulkKind::None) return false;
  switch (kind) {
    case BulkKind::Bytes:
      run.Bytes(first, size_t(count));
      break;
    case BulkKind::Shorts:
      for (int32_t i = 0; i < count; ++i) run.Short(static_cast<int16_t>(LoadField(first + i * 2, 2)));
      break;
    case BulkKind::Longs:
      for (int32_t i = 0; i < count; ++i) run.Long(static_cast<int32_t>(LoadField(first + i * 4, 4)));
      break;
    case BulkKind::Xform:
      for (int32_t i = 0; i < count; ++i) EncodeXform(run, LoadXform(first + i * kXformBytes));
      break;
    case BulkKind::Objects:
      WriteAskingAhead(
          count, [&](int32_t i) { PrefetchObjectData(LoadObjectField(first + i * 4)); },
          [&](int32_t i) { run.Object(LoadObjectField(first + i * 4)); });
      break;
    default:
      break;  // doubles and memory-only fields move nothing
  }
  return true;
}

// Whether every letter of the format is encoded into the run: none names an object or a
// class, which the stream writes itself.
bool EncodesAlone(std::string_view format) {
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    switch (row->stream) {
      case FieldStreamKind::Object:
      case FieldStreamKind::ObjectUncounted:
      case FieldStreamKind::ClassRef:
        return false;
      default:
        break;
    }
  }
  return true;
}

// Elements of numbers alone, all of them encoded into one piece that goes to the run at once.
void EncodeNumberElements(ValueRun& run, const FieldPlan& plan, const uint8_t* first, int32_t n, int32_t size) {
  if (plan.number_bytes == 0) return;
  if (plan.number_bytes == size) {
    // Values without a gap between them (the points of a path): the elements copied whole.
    std::vector<uint8_t> encoded(first, first + int64_t{n} * size);
    TurnNumberFields(plan.steps, encoded.data(), n, size, run.LittleEndian());
    run.Bytes(encoded.data(), encoded.size());
    return;
  }
  std::vector<uint8_t> encoded(size_t(n) * size_t(plan.number_bytes));
  uint8_t* out = encoded.data();
  for (int32_t i = 0; i < n; ++i) out = PutNumberFields(plan.steps, first + int64_t{i} * size, out, run.LittleEndian());
  run.Bytes(encoded.data(), encoded.size());
}

void EncodeIndexedElements(ValueRun& run, ObjRef obj) {
  const std::string_view format = ClassFullIndexedFormat(ClassOf(obj));
  const int32_t n = std::min(AtomGetSize(obj), ElementCount(obj));
  if (n <= 0) return;
  const int32_t size = ClassInfoOf(ClassOf(obj)).element_size;
  const bool memory_order = ElementsInMemoryOrder(obj);
  const FieldPlan& plan = ElementPlan(ClassOf(obj));
  // Elements of numbers alone (the points of a path) are encoded where they lie; others from
  // a copy, as writing an element's objects may run code that moves this object's data.
  if (!memory_order && plan.numbers_only) {
    EncodeNumberElements(run, plan, ArrayItemPtr(HandleData(obj), 0), n, size);
    return;
  }
  if (!memory_order && EncodesAlone(format)) {
    const uint8_t* first = ArrayItemPtr(HandleData(obj), 0);
    if (EncodeBulk(run, format, first, n)) return;
    for (int32_t i = 0; i < n; ++i) EncodeByPlan(run, plan, first + int64_t{i} * size);
    return;
  }
  std::vector<uint8_t> elements(ArrayItemPtr(HandleData(obj), 0),
                                ArrayItemPtr(HandleData(obj), 0) + int64_t{n} * size);
  if (memory_order) SwapLongs(elements.data(), n * size / 4);
  if (EncodeBulk(run, format, elements.data(), n)) return;
  const auto record = [&](int32_t i) { return elements.data() + int64_t{i} * size; };
  WriteAskingAhead(
      n, [&](int32_t i) { PrefetchRecordObjects(plan, record(i)); },
      [&](int32_t i) { EncodeByPlan(run, plan, record(i)); });
}

}  // namespace

void StreamWriteFields(Filter& stream, std::string_view format, const uint8_t* area) {
  ValueRun run(stream);
  EncodeByPlan(run, MakeFieldPlan(format), area);
  run.Flush();
}

bool StreamReadRecord(Filter& stream, std::string_view format, uint8_t* area, bool record_mode) {
  uint8_t* at = area;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    if (record_mode && row->record_read != FieldRecordRead::Same) {
      DropOne(stream, row->record_read);  // no room in the record
      continue;
    }
    ReadOne(stream, *row, at);
    if (SteppedOver(*row)) at += row->bytes;
  }
  return true;
}

bool StreamReadFields(Filter& stream, bool record_mode, std::string_view format,
                      std::initializer_list<void*> pointers) {
  void* const* pointer = pointers.begin();
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    if (stream.GetPosition() >= stream.GetEnd()) return false;
    if (record_mode && row->record_read != FieldRecordRead::Same) {
      DropOne(stream, row->record_read);
      continue;
    }
    if (row->stream == FieldStreamKind::MemoryStay) continue;
    if (pointer == pointers.end()) break;
    void* target = *pointer++;
    if (row->stream == FieldStreamKind::MemorySkip) continue;  // consumes a pointer only
    uint8_t field[kXformBytes] = {};
    ReadOne(stream, *row, field);
    if (target != nullptr) std::memcpy(target, field, row->bytes);
  }
  return true;
}

void WriteFixedFields(Filter& stream, ObjRef obj) {
  ValueRun run(stream);
  EncodeFixedFields(run, obj);
  run.Flush();
}

void EncodeFixedFields(ValueRun& run, ObjRef obj) {
  const FieldPlan& plan = FixedFieldPlan(ClassOf(obj));
  const uint8_t* const area = HandleData(obj) + kFieldAreaOffset;
  // The objects of the fields are asked for together, before the first is written.
  PrefetchRecordObjects(plan, area);
  EncodeByPlan(run, plan, area);
}

void ReadFixedFields(Filter& stream, ObjRef obj) {
  const std::string_view format = ClassFullFormat(ClassOf(obj));
  // Read into a copy: reading objects may run code that moves this object's data.
  std::vector<uint8_t> area(HandleData(obj), HandleData(obj) + HandleSize(obj));
  // The fields read are the object's even when a later one fails: the objects they hold are
  // then released with it.
  const auto store = [&] { std::memcpy(HandleData(obj), area.data(), area.size()); };
  WithCleanupOnFailure([&] { StreamReadRecord(stream, format, area.data() + kFieldAreaOffset, false); }, store);
  store();
}

void WriteIndexedElements(Filter& stream, ObjRef obj) {
  ValueRun run(stream);
  EncodeIndexedElements(run, obj);
  run.Flush();
}

void ReadIndexedElements(Filter& stream, ObjRef obj, int32_t n) {
  const std::string_view format = ClassFullIndexedFormat(ClassOf(obj));
  AtomSetSize(obj, n);
  n = std::min(n, ElementCount(obj));
  if (n <= 0) return;
  const int32_t size = ClassInfoOf(ClassOf(obj)).element_size;
  std::vector<uint8_t> elements(size_t(int64_t{n} * size));
  std::memcpy(elements.data(), ArrayItemPtr(HandleData(obj), 0), elements.size());
  // The elements read are the object's even when a later one fails (those not reached keep
  // their zeros): the objects they hold are then released with it.
  const auto store = [&] {
    if (ElementsInMemoryOrder(obj)) SwapLongs(elements.data(), n * size / 4);
    std::memcpy(ArrayItemPtr(HandleData(obj), 0), elements.data(), elements.size());
  };
  WithCleanupOnFailure(
      [&] {
        if (BulkReadElements(stream, format, elements.data(), n)) return;
        for (int32_t i = 0; i < n; ++i) StreamReadRecord(stream, format, elements.data() + int64_t{i} * size, false);
      },
      store);
  store();
}

bool BulkWriteElements(Filter& stream, std::string_view format, uint8_t* first, int32_t n) {
  ValueRun run(stream);
  const bool bulk = EncodeBulk(run, format, first, n);
  run.Flush();
  return bulk;
}

bool BulkReadElements(Filter& stream, std::string_view format, uint8_t* first, int32_t n) {
  const auto [kind, count] = BulkRunOf(format, n);
  if (kind == BulkKind::None) return false;
  switch (kind) {
    case BulkKind::Bytes: {
      int32_t bytes = count;
      stream.Read(bytes, first);
      break;
    }
    case BulkKind::Shorts:
      MStreamReadShorts(stream, count, reinterpret_cast<int16_t*>(first));
      break;
    case BulkKind::Longs:
      MStreamReadLongs(stream, count, reinterpret_cast<int32_t*>(first));
      break;
    case BulkKind::Xform:
      for (int32_t i = 0; i < count; ++i) {
        XformRecord r;
        ReadXform(stream, r);
        StoreXform(first + i * kXformBytes, r);
      }
      break;
    case BulkKind::Objects:
      for (int32_t i = 0; i < count; ++i) {
        ObjRef obj = MStreamReadObject(stream);
        if (format[size_t(i) % format.size()] != '*') Retain(obj);
        StoreField(first + i * 4, 4, obj);
      }
      break;
    default:
      break;
  }
  return true;
}

void WriteXform(Filter& stream, const XformRecord& record) {
  ValueRun run(stream);
  EncodeXform(run, record);
  run.Flush();
}

void ReadXform(Filter& stream, XformRecord& record) {
  XformRecord r = IdentityXform;
  r.flags = static_cast<uint16_t>(MStreamReadShort(stream));
  if (!(r.flags & kXformIdentity)) {
    for (int32_t* v : {&r.a, &r.b, &r.c, &r.d, &r.tx, &r.ty}) *v = MStreamReadLong(stream);
    XformUpdateFlags(r, true);
  }
  record = r;
}

ObjRef AtomReadObject(ClassId cls, Filter& stream, ReadObjectHook* hook) {
  const ClassInfo& info = ClassInfoOf(cls);
  int32_t n = 0;
  if (info.element_size != 0) {
    n = MStreamReadLong(stream);
    if (!CheckElementCount(stream, cls, n)) return kNullObject;
  }
  ObjRef obj = static_cast<ObjRef>(SendToClass(cls, kMsgNewSetCap, n));
  if (obj == kNullObject) return obj;
  if (hook != nullptr) {
    WithCleanupOnFailure([&] { hook->call(stream, obj, hook); }, [&] { SendFree(obj); });
    // Once registered by the hook, the object belongs to whoever registered it.
    ReadFixedFields(stream, obj);
    if (n != 0) ReadIndexedElements(stream, obj, n);
    return obj;
  }
  // Without a hook nobody else knows the object: a failed read frees it.
  WithCleanupOnFailure(
      [&] {
        ReadFixedFields(stream, obj);
        if (n != 0) ReadIndexedElements(stream, obj, n);
      },
      [&] { SendFree(obj); });
  return obj;
}

void AtomWriteObject(ObjRef obj, Filter& stream) {
  const ClassInfo& info = ClassInfoOf(ClassOf(obj));
  ValueRun run(stream);
  int32_t n = 0;
  if (info.element_size != 0) {
    n = AtomGetSize(obj);
    run.Long(n);
  }
  EncodeFixedFields(run, obj);
  if (n != 0) EncodeIndexedElements(run, obj);
  run.Flush();
}

void InstallAtomStreamMethods() {
  InstallAtomMethods();
  RegisterStreamClasses();
  DefineMethod(kClassAtom, kMsgReadObject, ReadObjectMethod);
  DefineMethod(kClassAtom, kMsgWriteObject, WriteObjectMethod);
}
