// The object filter: the object-graph stream over the database container.
#include "runtime/io/object_stream.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/atom.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/io_context.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/value_run.h"

namespace {

constexpr int32_t kIdTableGrowth = 31;
constexpr int16_t kErrFileFormatPassOn = -1100;

// The hook ReadObject calls once the object exists: it enters the object into the id
// table under the id being read, before any field is read, so references back resolve.
struct IdHook : ReadObjectHook {
  ObjRef table;
  int32_t id;
};

void RegisterReadObject(Filter&, ObjRef obj, ReadObjectHook* hook) {
  auto* id_hook = static_cast<IdHook*>(hook);
  Send(id_hook->table, kMsgLODictPut, id_hook->id, obj);
}

bool TableKnows(ObjRef table, int32_t id) { return Send(table, kMsgLODictKnown, id) != 0; }

ObjRef TableGet(ObjRef table, int32_t id) {
  return static_cast<ObjRef>(Send(table, kMsgLODictGet, id));
}

// Counts the nesting of object reads and writes; deeper graphs are refused before the stack
// runs out, by the writer before it writes what the reader would refuse.
class NestingScope {
 public:
  explicit NestingScope(int32_t& depth) : depth_(depth) {
    if (++depth_ > kMaxObjectNesting) {
      --depth_;
      Failure(kErrDatabaseFormat, 0);
    }
  }
  ~NestingScope() { --depth_; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

 private:
  int32_t& depth_;
};

// ---- messages of the object filter's stream objects and of the font reader class

ObjectFilter& FilterOfObject(ObjRef obj) {
  auto* filter = dynamic_cast<ObjectFilter*>(StreamOfObject(obj).get());
  if (filter == nullptr) Failure(kErrNoMethod, 0);
  return *filter;
}

intptr_t GetSignatureMethod(uint32_t self, MessageArgs a) {
  const std::string signature = FilterOfObject(self).Signature();
  std::memcpy(a.Ptr<char>(0), signature.data(), 4);
  return 0;
}
intptr_t SetSignatureMethod(uint32_t self, MessageArgs a) {
  FilterOfObject(self).SetSignature(std::string_view(a.Ptr<const char>(0), 4));
  return 0;
}
intptr_t FilerReadMethod(uint32_t self, MessageArgs a) {
  return FilterOfObject(self).FilerRead(AsStream(a.Obj(0)));
}
intptr_t FilerWriteMethod(uint32_t self, MessageArgs a) {
  FilterOfObject(self).FilerWrite(a.Obj(0), AsStream(a.Obj(1)));
  return 0;
}
intptr_t FontReadMethod(uint32_t, MessageArgs a) { return FontReadDocument(AsStream(a.Obj(0))); }
intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  FontWriteDocument(a.Obj(0), AsStream(a.Obj(1)));
  return 0;
}
intptr_t CanReadMethod(uint32_t, MessageArgs a) {
  return FontCanReadDocument(AsStream(a.Obj(0))) ? 1 : 0;
}
void FontRWInit(ClassId) { DocumentObjectFilter().StreamObject(); }

}  // namespace

void RegisterObjectFilterClasses() {
  DefineMethod(kClassObjectFilter, kMsgFilerGetSignature, GetSignatureMethod);
  DefineMethod(kClassObjectFilter, kMsgFilerSetSignature, SetSignatureMethod);
  DefineMethod(kClassObjectFilter, kMsgFilerRead, FilerReadMethod);
  DefineMethod(kClassObjectFilter, kMsgFilerWrite, FilerWriteMethod);
  DefineMethod(kClassFontRW, kMsgCanRead, CanReadMethod);
  DefineMethod(kClassFontRW, kMsgFontRead, FontReadMethod);
  DefineMethod(kClassFontRW, kMsgFontWrite, FontWriteMethod);
  SetClassInitializer(kClassFontRW, FontRWInit);
}

ObjectStreamPass& CurrentObjectStreamPass() { return Io().object_pass; }

bool IsPersistentClass(ClassId cls) {
  static const std::bitset<kClassCount> kPersistent = [] {
    std::bitset<kClassCount> set;
#define PERSISTENT_CLASS(name) set.set(kClass##name);
#include "runtime/io/persistent_classes.inc"
#undef PERSISTENT_CLASS
    return set;
  }();
  return IsValidClass(cls) && kPersistent.test(cls) && ClassRespondsTo(cls, kMsgReadObject);
}

ObjectFilter::ObjectFilter(std::string_view signature) { SetSignature(signature); }

ObjectFilter::~ObjectFilter() { DisposeStreamObject(); }

void ObjectFilter::DisposeStreamObject() {
  if (stream_object_ != kNullObject && IsLiveHandle(stream_object_)) SendFree(stream_object_);
  stream_object_ = kNullObject;
}

ObjRef ObjectFilter::StreamObject() {
  if (stream_object_ == kNullObject) {
    // The object stands for this filter without owning it: the filter frees it.
    stream_object_ = NewStreamObject(kClassObjectFilter, StreamRef(StreamRef(), this));
  }
  return stream_object_;
}

void ObjectFilter::SetSignature(std::string_view signature) {
  signature_ = std::string(signature.substr(0, 4));
  signature_.resize(4, '\0');
}

void ObjectFilter::ResetPass() {
  Io().object_pass.written_classes.reset();
  Io().object_pass.written_tags.reset();
  std::fill(Io().object_pass.class_map.begin(), Io().object_pass.class_map.end(), kUnknownMapping);
  std::fill(Io().object_pass.tag_map.begin(), Io().object_pass.tag_map.end(), kUnknownMapping);
  Io().object_pass.version = 0;
  ForgetWritten();
  uncounted_.clear();
  depth_ = 0;
}

void ObjectFilter::ForgetWritten() {
  for (ObjRef obj : written_) id_of_[obj] = 0;
  written_.clear();
}

void ObjectFilter::FreeIdTable() {
  const ObjRef table = id_table_;
  id_table_ = kNullObject;
  Release(table);
}

void ObjectFilter::FilerWrite(ObjRef root, StreamRef file) {
  uint8_t header[8];
  ComplementSignature(signature_, header);
  ResetPass();
  Io().object_pass.version = 1;
  BeginWrite(std::move(file));
  TryWithFrame(
      [&] {
        // One walk over the graph: WriteObject marks each object as it writes it, and refuses
        // a graph deeper than the reader accepts before writing past that depth.
        int32_t eight = 8;
        Write(eight, header);
        WriteObject(root);
        EndWrite(Io().object_pass.version);
      },
      [&](int16_t code, int32_t extra) {
        Detach();
        ForgetWritten();
        Failure(code, extra);
      });
  Detach();
  ForgetWritten();
}

ObjRef ObjectFilter::FilerRead(StreamRef file) {
  uint8_t expected[8];
  ComplementSignature(signature_, expected);
  ResetPass();
  ObjRef root = kNullObject;
  TryWithFrame(
      [&] {
        BeginRead(std::move(file));
        Io().object_pass.version = MarkerVersion();
        uint8_t header[8];
        StreamReadExact(*this, 8, header);
        if (std::memcmp(header, expected, 8) != 0) Failure(kErrDatabaseFormat, 0);
        root = Retain(ReadObject());
        // Objects held only by uncounted references would die with the id table.
        for (ObjRef obj : uncounted_) {
          if (IsLiveHandle(obj) && ObjectRefCount(obj) == 1) Retain(obj);
        }
      },
      [&](int16_t code, int32_t extra) {
        Detach();
        Release(root);
        FreeIdTable();
        uncounted_.clear();
        Failure(code, extra);
      });
  Detach();
  FreeIdTable();
  uncounted_.clear();
  return root;
}

void ObjectFilter::WriteObject(ObjRef obj) {
  // The reader counts every object reference it meets, a null or repeated one too; a graph
  // that nests deeper than it reads is refused here, before it is written.
  NestingScope nesting(depth_);
  ValueRun run(*this);
  if (obj == kNullObject) {
    run.Long(0);
    run.Flush();
    return;
  }
  if (obj >= id_of_.size()) id_of_.resize(std::max<size_t>(size_t{obj} + 1, id_of_.size() * 2), 0);
  const bool first = id_of_[obj] == 0;
  if (first) {
    written_.push_back(obj);
    id_of_[obj] = static_cast<int32_t>(written_.size());
  }
  run.Long(id_of_[obj]);
  if (!first) {
    run.Flush();  // written before: the id alone
    return;
  }
  // A class the reader refuses would make the whole document unreadable.
  if (!IsPersistentClass(ClassOf(obj))) Failure(kErrDatabaseFormat, 0);
  Send(obj, kMsgPreWrite);
  // The id, the class number and, on the class's first use, its name: one write.
  run.Short(static_cast<int16_t>(ClassOf(obj)));
  EncodeClassName(run, ClassOf(obj));
  run.Flush();
  // The object's flags say only that this walk has visited it.
  MarkObject(obj, kAtomVisited, kMarkStore);
  Send(obj, kMsgWriteObject, StreamObject());
}

bool ObjectFilter::EncodeClassName(ValueRun& run, ClassId cls) {
  if (Io().object_pass.written_classes.test(cls)) return false;
  Io().object_pass.written_classes.set(cls);
  const std::string_view name = ClassName(cls);
  const auto length = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
  run.Byte(length);
  run.Bytes(name.data(), length);
  return true;
}

void ObjectFilter::WriteClassRef(ClassId cls) {
  if (!IsValidClass(cls)) return;
  ValueRun run(*this);
  if (!EncodeClassName(run, cls)) return;
  Io().object_pass.version = 2;
  run.Flush();
}

ClassId ObjectFilter::ReadClassRef(uint16_t stored) { return ReadClassReference(stored); }

// The class of this program that a stored class number stands for. `stored` is -2 when
// the number is to be read here.
ClassId ObjectFilter::ReadClassReference(int32_t stored) {
  const bool read_here = stored == -2;
  const int32_t number = read_here ? static_cast<uint16_t>(MStreamReadShort(*this)) : stored;
  if (number >= 0 && number < kClassMapEntries && Io().object_pass.class_map[size_t(number)] != kUnknownMapping) {
    return Io().object_pass.class_map[size_t(number)];
  }
  if (read_here || Io().object_pass.version > 1) {
    uint8_t length = 0;
    StreamReadExact(*this, 1, &length);
    char name[256];
    if (length > 0) StreamReadExact(*this, length, name);
    const ClassId cls = ClassByName(std::string_view(name, length));
    if (!IsValidClass(cls)) Failure(kErrDatabaseFormat, 0);
    if (number >= 0 && number < kClassMapEntries) Io().object_pass.class_map[size_t(number)] = cls;
    return cls;
  }
  // A version 1 file names classes only at their first object; a class number met
  // elsewhere first is taken as this program's own.
  if (!IsValidClass(static_cast<uint32_t>(number))) Failure(kErrDatabaseFormat, 0);
  return static_cast<ClassId>(number);
}

ObjRef ObjectFilter::ReadObject() {
  NestingScope nesting(depth_);
  if (id_table_ == kNullObject) {
    id_table_ = Retain(static_cast<ObjRef>(SendToClass(kClassSaveDict, kMsgNewDict, kIdTableGrowth)));
  }
  const int32_t id = MStreamReadLong(*this);
  if (id == 0) return kNullObject;
  if (TableKnows(id_table_, id)) return TableGet(id_table_, id);
  const ClassId cls = ReadClassReference(-2);
  if (!IsPersistentClass(cls)) Failure(kErrDatabaseFormat, 0);
  IdHook hook;
  hook.call = RegisterReadObject;
  hook.table = id_table_;
  hook.id = id;
  auto obj = static_cast<ObjRef>(
      SendToClass(cls, kMsgReadObject, StreamObject(), static_cast<ReadObjectHook*>(&hook)));
  if (obj == kNullObject) Failure(kErrDatabaseFormat, 0);
  if (!TableKnows(id_table_, id)) Send(id_table_, kMsgLODictPut, id, obj);
  const auto replacement = static_cast<ObjRef>(Send(obj, kMsgPostRead));
  if (replacement != obj && replacement != kNullObject) {
    Send(id_table_, kMsgLODictPut, id, replacement);
    return replacement;
  }
  return obj;
}

ObjRef ObjectFilter::ReadObjectOfClass(ClassId expected, bool allow_none) {
  const ObjRef obj = ReadObject();
  if (obj == kNullObject ? !allow_none : !IsKindOf(obj, expected)) {
    Failure(kErrDatabaseFormat, 0);
  }
  return obj;
}

void ObjectFilter::NoteUncountedReference(ObjRef obj) {
  if (obj != kNullObject) uncounted_.push_back(obj);
}

ObjectFilter& DocumentObjectFilter() {
  // Lives for the whole program, past the end of the handle table.
  static ObjectFilter* const filter = new ObjectFilter("Qlm4");
  return *filter;
}

ObjRef FontReadDocument(StreamRef file) {
  ObjRef root = kNullObject;
  TryWithFrame([&] { root = DocumentObjectFilter().FilerRead(std::move(file)); },
               [&](int16_t code, int32_t extra) {
                 const bool cancel = code == kErrNone && extra == kExtraCancel;
                 if (cancel || code == kErrNotEnoughMemory || code == kErrFileFormatPassOn) {
                   Failure(code, extra);
                 }
               });
  return root;
}

void FontWriteDocument(ObjRef root, StreamRef file) {
  DocumentObjectFilter().FilerWrite(root, std::move(file));
}

bool FontCanReadDocument(StreamRef file) {
  const ObjRef root = FontReadDocument(std::move(file));
  const bool readable = root != kNullObject &&
                        (IsKindOf(root, kClassQlmDoc) || IsKindOf(root, kClassOutlineFont));
  Release(root);
  return readable;
}

ObjectFilter* ObjectFilterOf(MStream& stream) {
  for (MStream* s = &stream; s != nullptr;) {
    if (auto* filter = dynamic_cast<ObjectFilter*>(s)) return filter;
    auto* f = dynamic_cast<Filter*>(s);
    s = f == nullptr ? nullptr : f->Next().get();
  }
  return nullptr;
}
