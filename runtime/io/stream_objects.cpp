// Stream, filter, file and folder classes: messages answered by the backing C++ objects.
#include "runtime/io/stream_objects.h"

#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/memory_streams.h"

namespace {

// Backing objects by handle number, and the reverse for streams. Main thread only.
struct Backing {
  // Owning side of the pair: the entry keeps the C++ stream alive for as long as the object has
  // its backing.
  std::unordered_map<ObjRef, StreamRef> streams;
  // Keyed by raw address and owning nothing. An entry must go before its stream is destroyed, or a
  // later stream at the same address would be taken for the old object.
  std::unordered_map<const MStream*, ObjRef> objects;
  std::unordered_map<ObjRef, FileRef> files;
  std::unordered_map<ObjRef, DirRef> dirs;
  // Objects held by other objects: a file's directory object, a file stream's file object.
  std::unordered_map<ObjRef, ObjRef> held;

  // At the end of the program the backings still here are dropped while the tables are
  // whole: dropping one may release an object whose Free method comes back here (a
  // filter's adapter releases the stream below it), so each round takes the entries out
  // of the tables before they go.
  ~Backing() {
    // Clearing one round can add or remove entries through re-entrant Free methods, so the loop
    // runs until the four tables stay empty. The reverse map is not tested because it owns
    // nothing.
    while (!streams.empty() || !files.empty() || !dirs.empty() || !held.empty()) {
      auto dropped_streams = std::move(streams);
      auto dropped_files = std::move(files);
      auto dropped_dirs = std::move(dirs);
      auto dropped_held = std::move(held);
      // A moved-from map is valid but its contents are unspecified, so each table is cleared
      // explicitly before any destructor can come back and search it.
      streams.clear();
      files.clear();
      dirs.clear();
      held.clear();
      objects.clear();
      // From here on destructors run. A Free method that re-enters finds no entry for its object
      // in the live tables and skips the backing that is already being dropped.
      dropped_streams.clear();
      dropped_files.clear();
      dropped_dirs.clear();
    }
  }
};

// Being a function-local static, the tables are built on first use, so code that runs during
// static initialisation in another source file can already use them.
Backing& Tables() {
  static Backing backing;
  return backing;
}

// Gives the owner one held object, replacing any earlier one. The new object is retained before
// the old one is released, so holding the same object again takes its count from 1 to 2 and back
// to 1 instead of through zero.
void HoldFor(ObjRef owner, ObjRef held) {
  Retain(held);
  auto& map = Tables().held;
  auto it = map.find(owner);
  ObjRef old = kNullObject;
  if (it != map.end()) old = it->second;
  map[owner] = held;
  // The map already shows the new state here, because a release can run a Free method that uses
  // these same tables.
  Release(old);
}

void DropHeld(ObjRef owner) {
  auto& map = Tables().held;
  auto it = map.find(owner);
  if (it == map.end()) return;
  ObjRef held = it->second;
  // Erased before the release: a Free method run by Release may change this map, which could leave
  // the iterator dangling.
  map.erase(it);
  Release(held);
}

// Answers a borrowed handle. The owner's entry keeps the reference, so a caller that wants the
// object for longer must retain it.
ObjRef HeldBy(ObjRef owner) {
  auto it = Tables().held.find(owner);
  return it == Tables().held.end() ? kNullObject : it->second;
}

// The backing stream, raising when the object has none.
MStream& Impl(ObjRef obj) {
  StreamRef s = StreamOfObject(obj);
  if (s == nullptr) Failure(kErrNoMethod, 0);
  // The local reference ends with this function, so the result is valid only while the table
  // entry, or another owner, keeps the stream alive.
  return *s;
}

// Raises both for an object with no backing and for one whose backing is not a filter, since the
// cast of a null pointer is null as well. The result has the same lifetime limit as that of Impl.
Filter& FilterImpl(ObjRef obj) {
  auto* f = dynamic_cast<Filter*>(StreamOfObject(obj).get());
  if (f == nullptr) Failure(kErrNoMethod, 0);
  return *f;
}

// Copies at most size - 1 bytes and always ends the text with a zero: \"folder\" into a buffer of
// 5 becomes \"fold\". The cut is made by bytes, not by characters. A null buffer or a size of zero
// or less is left untouched.
void CopyOut(const std::string& text, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  size_t n = std::min(text.size(), size_t(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string_view TextArg(const MessageArgs& args, size_t i) {
  const char* text = args.Ptr<const char>(i);
  // A string_view must not be built from a null pointer, so a missing text argument becomes an
  // empty view.
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// Chooses the C++ behaviour for a filter class. A class not listed gets a plain Filter, which
// passes everything through and is big-endian; its object still keeps its own class, so its own
// methods are found. A new C++ filter type needs a case here.
StreamRef MakeFilter(ClassId cls, StreamRef next) {
  switch (cls) {
    case kClassPCFilter:
    case kClassPCFontFilter: return std::make_shared<PCFilter>(std::move(next));
    case kClassHexFilter: return std::make_shared<HexFilter>(std::move(next));
    case kClassHexWrite: return std::make_shared<HexWrite>(std::move(next));
    case kClassProgressStream: return std::make_shared<ProgressStream>(std::move(next));
    default: return std::make_shared<Filter>(std::move(next));
  }
}

ObjRef NextObject(Filter& f) {
  // An adapter must be unwrapped first. ObjectOfStream does not know adapters and would create a
  // second object around one instead of answering the object it stands for.
  if (auto* adapter = dynamic_cast<ObjectStream*>(f.Next().get())) return adapter->Object();
  return f.Next() == nullptr ? kNullObject : ObjectOfStream(f.Next());
}

// ---- MStream and its descendants

intptr_t StreamFree(uint32_t self, MessageArgs) {
  Backing& t = Tables();
  auto it = t.streams.find(self);
  if (it != t.streams.end()) {
    // Takes the stream out of the table so that it is destroyed at the end of this block, after
    // both entries are gone. Destroying a filter can release the next object in the chain, which
    // enters this same function again.
    StreamRef impl = std::move(it->second);
    t.streams.erase(it);
    t.objects.erase(impl.get());
  }
  // For a file stream this releases the file object, after the table's hold on the stream itself
  // has gone.
  DropHeld(self);
  // Comes last, so that no table still mentions the handle once the object is freed.
  ObjectFree(self);
  return 0;
}

intptr_t StreamClose(uint32_t self, MessageArgs) {
  // The local reference keeps the stream alive through the call, even if the call leads to this
  // object being freed. An object without a backing answers quietly here, unlike in the methods
  // that use Impl.
  if (StreamRef s = StreamOfObject(self)) s->Close();
  return 0;
}
intptr_t StreamGetEnd(uint32_t self, MessageArgs) {
  StreamRef s = StreamOfObject(self);
  return s ? s->GetEnd() : 0;
}
intptr_t StreamGetPosition(uint32_t self, MessageArgs) {
  StreamRef s = StreamOfObject(self);
  return s ? s->GetPosition() : 0;
}
intptr_t StreamOpen(uint32_t self, MessageArgs args) {
  if (StreamRef s = StreamOfObject(self)) s->Open(static_cast<uint16_t>(args.Int(0)));
  return 0;
}
intptr_t StreamRead(uint32_t self, MessageArgs args) {
  auto* count = args.Ptr<int32_t>(0);
  // Read takes the count by reference, so null must be stopped before it is dereferenced. The test
  // comes before the lookup and therefore raises for an object without a backing too.
  if (count == nullptr) Failure(kErrNotEnoughMemory, 0);
  StreamRef s = StreamOfObject(self);
  return s ? s->Read(*count, args.Ptr<void>(1)) : 0;
}
intptr_t StreamSetPosition(uint32_t self, MessageArgs args) {
  StreamRef s = StreamOfObject(self);
  return s ? s->SetPosition(args.Int(0)) : 0;
}
intptr_t StreamWrite(uint32_t self, MessageArgs args) {
  auto* count = args.Ptr<int32_t>(0);
  if (count == nullptr) Failure(kErrNotEnoughMemory, 0);
  StreamRef s = StreamOfObject(self);
  return s ? s->Write(*count, args.Ptr<const void>(1)) : 0;
}

intptr_t HeapStreamNew(uint32_t cls, MessageArgs) {
  // The class is the one that received the message, so a subclass inheriting this method gets an
  // instance of itself.
  return NewStreamObject(static_cast<ClassId>(cls), std::make_shared<HeapStream>());
}

// ---- Filter

intptr_t FilterNew(uint32_t cls, MessageArgs args) {
  // The next object is wrapped in an adapter even when it has a C++ stream of its own. Transfers
  // then reach it as messages, so methods overridden by its class are honoured, and the adapter's
  // reference keeps it alive.
  StreamRef next = std::make_shared<ObjectStream>(args.Obj(0));
  return NewStreamObject(static_cast<ClassId>(cls), MakeFilter(static_cast<ClassId>(cls), next));
}
intptr_t FilterGetNext(uint32_t self, MessageArgs) { return NextObject(FilterImpl(self)); }
// A copy with its own hold on the same next stream.
intptr_t FilterClone(uint32_t self, MessageArgs) {
  Filter& f = FilterImpl(self);
  // The clone gets a new adapter rather than sharing the old one, so relinking or freeing either
  // filter leaves the other's chain as it was.
  StreamRef next = std::make_shared<ObjectStream>(NextObject(f));
  return NewStreamObject(ClassOf(self), f.CloneOnto(std::move(next)));
}
// The filter object itself seen as a stream: every transfer is a message sent to the object,
// so that a filter class whose MStreamRead or MStreamWrite is its own method is honoured by
// the typed transfers below. It holds no reference.
class SelfStream final : public MStream {
 public:
  explicit SelfStream(ObjRef obj) : obj_(obj) {}
  bool Read(int32_t& count, void* buffer) override {
    // The address of count is passed on, so the receiving method updates the caller's variable
    // directly; any nonzero answer becomes true.
    return Send(obj_, kMsgMStreamRead, &count, buffer) != 0;
  }
  int32_t Write(int32_t& count, const void* data) override {
    return static_cast<int32_t>(Send(obj_, kMsgMStreamWrite, &count, data));
  }

 private:
  ObjRef obj_;
};

// Runs a typed transfer over the filter object in the filter's byte order.
template <class Body>
intptr_t Typed(uint32_t self, Body body) {
  // Also checks that the object is backed by a filter, before a single byte moves. For a plain
  // filter a short then travels from SelfStream to the object's MStreamRead, on to StreamRead and
  // Filter::Read, and through the ObjectStream adapter as a message to the next object.
  const bool little = FilterImpl(self).LittleEndian();
  SelfStream stream(self);
  return body(stream, little);
}

intptr_t FilterReadFloat(uint32_t self, MessageArgs args) {
  // Sent as a message rather than read directly, so a class that overrides the long read also
  // changes its floats. The four bytes are consumed even when the output pointer is null.
  const auto bits = static_cast<int32_t>(Send(self, kMsgMStreamReadLong));
  if (auto* out = args.Ptr<float>(0)) *out = std::bit_cast<float>(bits);
  return 0;
}
intptr_t FilterReadShort(uint32_t self, MessageArgs) {
  return Typed(self, [](MStream& s, bool le) { return le ? StreamReadShortLE(s) : StreamReadShortBE(s); });
}
intptr_t FilterReadShorts(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamReadShortsLE : StreamReadShortsBE)(s, args.Int(0), args.Ptr<int16_t>(1));
    return 0;
  });
}
intptr_t FilterReadLong(uint32_t self, MessageArgs) {
  return Typed(self, [](MStream& s, bool le) { return le ? StreamReadLongLE(s) : StreamReadLongBE(s); });
}
intptr_t FilterReadLongs(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamReadLongsLE : StreamReadLongsBE)(s, args.Int(0), args.Ptr<int32_t>(1));
    return 0;
  });
}
intptr_t FilterWriteFloat(uint32_t self, MessageArgs args) {
  // The argument is narrowed to float first, since bit_cast needs two types of equal size: 1.0 is
  // sent as the long 0x3F800000.
  Send(self, kMsgMStreamWriteLong, std::bit_cast<int32_t>(static_cast<float>(args.Real(0))));
  return 0;
}
// Only the low 16 bits of the argument are written: 70000 goes out as 4464.
intptr_t FilterWriteShort(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamWriteShortLE : StreamWriteShortBE)(s, static_cast<int16_t>(args.Int(0)));
    return 0;
  });
}
intptr_t FilterWriteShorts(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamWriteShortsLE : StreamWriteShortsBE)(s, args.Int(0), args.Ptr<int16_t>(1));
    return 0;
  });
}
intptr_t FilterWriteLong(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamWriteLongLE : StreamWriteLongBE)(s, args.Int(0));
    return 0;
  });
}
intptr_t FilterWriteLongs(uint32_t self, MessageArgs args) {
  return Typed(self, [&](MStream& s, bool le) {
    (le ? StreamWriteLongsLE : StreamWriteLongsBE)(s, args.Int(0), args.Ptr<int32_t>(1));
    return 0;
  });
}
intptr_t FilterGetFlagsMethod(uint32_t self, MessageArgs) { return FilterImpl(self).Flags(); }
intptr_t FilterSetFlagsMethod(uint32_t self, MessageArgs args) {
  FilterImpl(self).SetFlags(args.Int(0));
  return 0;
}
intptr_t FilterInsertMethod(uint32_t self, MessageArgs args) {
  Filter& f = FilterImpl(self);
  // Asks the given class for a filter in front of the current next object. This must precede
  // SetNext, which drops this filter's hold on that object. A chain of self and next becomes self,
  // inserted, next.
  ObjRef inserted = static_cast<ObjRef>(
      SendToClass(static_cast<ClassId>(args.Int(0)), kMsgNewFilter, NextObject(f)));
  f.SetNext(std::make_shared<ObjectStream>(inserted));
  return 0;
}
intptr_t FilterRemoveMethod(uint32_t self, MessageArgs) {
  Filter& f = FilterImpl(self);
  // A borrowed handle: the adapter being replaced below holds the reference, so `removed` must not
  // be used after SetNext.
  ObjRef removed = NextObject(f);
  if (removed == kNullObject) return 0;
  // The object is asked by message, so a class with its own way of answering its next stream is
  // respected.
  ObjRef after = static_cast<ObjRef>(Send(removed, kMsgFilterGetStream));
  // The adapter for `after` is made first, so that it stays alive while `removed` goes.
  f.SetNext(std::make_shared<ObjectStream>(after));
  return 0;
}
intptr_t FilterGetStreamMethod(uint32_t self, MessageArgs) { return NextObject(FilterImpl(self)); }
intptr_t FilterSetStreamMethod(uint32_t self, MessageArgs args) {
  // The new adapter retains its object before the old adapter is destroyed, so setting the same
  // stream again does not free it in between.
  FilterImpl(self).SetNext(std::make_shared<ObjectStream>(args.Obj(0)));
  return 0;
}
// Calls the C++ stream directly, without SelfStream. A backing that does not override ReadObject
// passes the call on, and the adapter below turns it into a message to the next object.
intptr_t FilterReadObjectMethod(uint32_t self, MessageArgs) { return Impl(self).ReadObject(); }
intptr_t FilterWriteObjectMethod(uint32_t self, MessageArgs args) {
  Impl(self).WriteObject(args.Obj(0));
  return 0;
}
intptr_t HexWriteCountBytes(uint32_t self, MessageArgs args) {
  auto* hex = dynamic_cast<HexWrite*>(StreamOfObject(self).get());
  if (hex == nullptr) Failure(kErrNoMethod, 0);
  hex->CountBytes(args.Int(0));
  return 0;
}

// ---- MDirectory

DirRef DirImpl(ObjRef obj) {
  // Answers a shared reference, so the directory outlives the object if a call made with it frees
  // that object. FileImpl does the same for files.
  DirRef d = DirectoryOfObject(obj);
  if (d == nullptr) Failure(kErrNoMethod, 0);
  return d;
}
FileRef FileImpl(ObjRef obj) {
  FileRef f = FileOfObject(obj);
  if (f == nullptr) Failure(kErrNoMethod, 0);
  return f;
}

intptr_t DirNew(uint32_t, MessageArgs) { return NewDirectoryObject(NewMDirCurrent()); }
intptr_t DirNewMDir(uint32_t, MessageArgs args) {
  // `parent` stays in scope through the call below, which receives only a raw pointer; a null
  // object means no parent and passes null.
  DirRef parent = args.Obj(0) != kNullObject ? DirImpl(args.Obj(0)) : nullptr;
  return NewDirectoryObject(NewMDir(parent.get(), TextArg(args, 1)));
}
intptr_t DirEach(uint32_t self, MessageArgs args) {
  using Callback = void (*)(ObjRef dir, const char* name, int32_t is_dir, void* argument);
  auto callback = reinterpret_cast<Callback>(args.Ptr<void>(0));
  void* argument = args.Ptr<void>(1);
  // Returns before the backing is looked up, so a null callback never raises.
  if (callback == nullptr) return 0;
  // The temporary reference from DirImpl lasts until the whole call ends, so the directory
  // survives a callback that frees the object. The callback is given this object's handle in place
  // of the C++ directory.
  MDirEach(*DirImpl(self), [&](const MDirectory&, const char* name, bool is_dir) {
    callback(self, name, is_dir ? 1 : 0, argument);
  });
  return 0;
}
intptr_t DirGetName(uint32_t self, MessageArgs args) {
  CopyOut(MDirGetName(*DirImpl(self)), args.Ptr<char>(0), args.Int(1));
  return 0;
}
intptr_t DirSetCurrent(uint32_t self, MessageArgs) {
  MDirSetCurrent(*DirImpl(self));
  return 0;
}
intptr_t DirCompare(uint32_t self, MessageArgs args) {
  ObjRef other = args.Obj(0);
  // The kind is tested first because DirImpl would raise for an object that is not a directory;
  // such a pair falls back to the general object comparison.
  if (!IsKindOf(other, kClassMDirectory)) return ObjectCompare(self, other);
  return MDirCompare(*DirImpl(self), *DirImpl(other));
}
intptr_t DirFree(uint32_t self, MessageArgs) {
  // No DropHeld is needed, as only files and file streams are ever owners in the held table.
  Tables().dirs.erase(self);
  ObjectFree(self);
  return 0;
}

// ---- MFile

intptr_t FileNewMFile(uint32_t, MessageArgs args) {
  DirRef dir = args.Obj(1) != kNullObject ? DirImpl(args.Obj(1)) : nullptr;
  return NewFileObject(NewMFile(TextArg(args, 0), dir));
}
intptr_t FilePromptOpen(uint32_t, MessageArgs args) {
  FileRef f = MFilePromptOpen(args.Ptr<void>(0));
  // A prompt that yields no file answers the null object instead of raising; the two prompts below
  // do likewise.
  return f ? NewFileObject(f) : kNullObject;
}
intptr_t FilePromptSave(uint32_t, MessageArgs args) {
  FileRef f = MFilePromptSave(args.Ptr<void>(1));
  return f ? NewFileObject(f) : kNullObject;
}
intptr_t FilePromptSaveDir(uint32_t, MessageArgs args) {
  DirRef d = MFilePromptSaveDir(args.Ptr<void>(0));
  return d ? NewDirectoryObject(d) : kNullObject;
}
intptr_t FileCreate(uint32_t self, MessageArgs) {
  MFileCreate(*FileImpl(self));
  return 0;
}
intptr_t FileDelete(uint32_t self, MessageArgs) {
  MFileDelete(*FileImpl(self));
  return 0;
}
intptr_t FileExists(uint32_t self, MessageArgs) { return MFileExists(*FileImpl(self)) ? 1 : 0; }
intptr_t FileGetDirectory(uint32_t self, MessageArgs) {
  FileRef f = FileImpl(self);
  ObjRef dir = HeldBy(self);
  // The cached object is reused only while it stands for the very same directory instance. The
  // comparison is of pointers, so an equal directory in another instance still gets a new object.
  if (dir == kNullObject || DirectoryOfObject(dir) != f->Directory()) {
    dir = NewDirectoryObject(f->Directory());
    // Replacing the cached object releases the old one, so a directory handle obtained earlier may
    // end here unless its caller retained it.
    HoldFor(self, dir);  // not retained for the caller
  }
  return dir;
}
intptr_t FileGetName(uint32_t self, MessageArgs args) {
  CopyOut(MFileGetName(*FileImpl(self)), args.Ptr<char>(0), args.Int(1));
  return 0;
}
intptr_t FileGetSize(uint32_t self, MessageArgs) {
  return static_cast<intptr_t>(MFileGetSize(*FileImpl(self)));
}
intptr_t FileGetPathname(uint32_t self, MessageArgs args) {
  CopyOut(MFileGetPathname(*FileImpl(self)), args.Ptr<char>(0), args.Int(1));
  return 0;
}
intptr_t FileIsSame(uint32_t self, MessageArgs args) {
  // Both sides must be file objects: a different kind of argument raises here, where FileCompare
  // would fall back to ObjectCompare.
  return MFileIsSameFile(*FileImpl(self), *FileImpl(args.Obj(0))) ? 1 : 0;
}
intptr_t FileOpenCFile(uint32_t self, MessageArgs args) {
  // The pointer is carried in the integer result, and the caller converts it back.
  return reinterpret_cast<intptr_t>(MFileOpenCFile(*FileImpl(self), args.Ptr<const char>(0)));
}
intptr_t FileRename(uint32_t self, MessageArgs args) {
  MFileRename(*FileImpl(self), TextArg(args, 0));
  return 0;
}
intptr_t FileSetName(uint32_t self, MessageArgs args) {
  MFileSetName(*FileImpl(self), TextArg(args, 0));
  return 0;
}
intptr_t FileAccessCheck(uint32_t self, MessageArgs args) {
  return MFileAccessCheck(*FileImpl(self), static_cast<uint32_t>(args.Int(0))) ? 1 : 0;
}
intptr_t FileCompare(uint32_t self, MessageArgs args) {
  ObjRef other = args.Obj(0);
  if (!IsKindOf(other, kClassMFile)) return ObjectCompare(self, other);
  return MFileCompare(*FileImpl(self), *FileImpl(other));
}
// A copy sharing the directory.
intptr_t FileClone(uint32_t self, MessageArgs) {
  // Copies the file record but not the held entry, so the copy makes its own directory object when
  // first asked for one.
  return NewFileObject(std::make_shared<MFile>(*FileImpl(self)));
}
intptr_t FileFree(uint32_t self, MessageArgs) {
  // Releases the cached directory object while the file's handle is still valid.
  DropHeld(self);
  Tables().files.erase(self);
  ObjectFree(self);
  return 0;
}

// ---- MFileStream

intptr_t FileStreamNew(uint32_t cls, MessageArgs args) {
  ObjRef file = args.Obj(0);
  // FileImpl runs before the object is created, so a file argument without a backing raises with
  // nothing left to undo.
  ObjRef obj = NewStreamObject(static_cast<ClassId>(cls), NewMFileStream(FileImpl(file)));
  // The stream keeps the file object as well as the C++ file, so that the same object can be
  // answered later. StreamFree releases it.
  HoldFor(obj, file);
  return obj;
}
intptr_t FileStreamGetFile(uint32_t self, MessageArgs) { return HeldBy(self); }

struct MethodRow {
  ClassId cls;
  MessageId message;
  Method method;
};

// Binds messages to the functions above. Filter classes share the rows of kClassFilter, and
// FilterNew tells them apart by the receiving class, so a further filter class needs a row only
// for methods of its own.
constexpr MethodRow kMethods[] = {
    // MStream introduces the stream protocol without answering it; each class backed by a
    // stream of this program answers it with that stream.
    {kClassMStream, kMsgFree, StreamFree},
    {kClassMStream, kMsgMStreamClose, EmptyMethod},
    {kClassMStream, kMsgMStreamGetEnd, EmptyMethod},
    {kClassMStream, kMsgMStreamGetPosition, EmptyMethod},
    {kClassMStream, kMsgMStreamOpen, EmptyMethod},
    {kClassMStream, kMsgMStreamRead, EmptyMethod},
    {kClassMStream, kMsgMStreamSetPosition, EmptyMethod},
    {kClassMStream, kMsgMStreamWrite, EmptyMethod},
#define BACKED_STREAM_ROWS(cls)                                  \
    {cls, kMsgMStreamClose, StreamClose},                        \
    {cls, kMsgMStreamGetEnd, StreamGetEnd},                      \
    {cls, kMsgMStreamGetPosition, StreamGetPosition},            \
    {cls, kMsgMStreamOpen, StreamOpen},                          \
    {cls, kMsgMStreamRead, StreamRead},                          \
    {cls, kMsgMStreamSetPosition, StreamSetPosition},            \
    {cls, kMsgMStreamWrite, StreamWrite},
    // Every concrete stream class below MStream (the others inherit from these).
    BACKED_STREAM_ROWS(kClassMFileStream)
    BACKED_STREAM_ROWS(kClassFilter)
    BACKED_STREAM_ROWS(kClassPrStream)
    BACKED_STREAM_ROWS(kClassHeapStream)
    BACKED_STREAM_ROWS(kClassPSLex)
#undef BACKED_STREAM_ROWS
    {kClassHeapStream, kMsgNew, HeapStreamNew},
    {kClassFilter, kMsgClone, FilterClone},
    {kClassFilter, kMsgObjectGetNext, FilterGetNext},
    {kClassFilter, kMsgNewFilter, FilterNew},
    {kClassFilter, kMsgMStreamReadFloat, FilterReadFloat},
    {kClassFilter, kMsgMStreamReadShort, FilterReadShort},
    {kClassFilter, kMsgMStreamReadShorts, FilterReadShorts},
    {kClassFilter, kMsgMStreamReadLong, FilterReadLong},
    {kClassFilter, kMsgMStreamReadLongs, FilterReadLongs},
    {kClassFilter, kMsgMStreamWriteFloat, FilterWriteFloat},
    {kClassFilter, kMsgMStreamWriteShort, FilterWriteShort},
    {kClassFilter, kMsgMStreamWriteShorts, FilterWriteShorts},
    {kClassFilter, kMsgMStreamWriteLong, FilterWriteLong},
    {kClassFilter, kMsgMStreamWriteLongs, FilterWriteLongs},
    {kClassFilter, kMsgFilterGetFlags, FilterGetFlagsMethod},
    {kClassFilter, kMsgFilterInsert, FilterInsertMethod},
    {kClassFilter, kMsgFilterRemove, FilterRemoveMethod},
    {kClassFilter, kMsgFilterSetFlags, FilterSetFlagsMethod},
    {kClassFilter, kMsgFilterGetStream, FilterGetStreamMethod},
    {kClassFilter, kMsgFilterSetStream, FilterSetStreamMethod},
    {kClassFilter, kMsgMStreamReadObject, FilterReadObjectMethod},
    {kClassFilter, kMsgMStreamWriteObject, FilterWriteObjectMethod},
    {kClassHexWrite, kMsgCountBytes, HexWriteCountBytes},
    {kClassMDirectory, kMsgFree, DirFree},
    {kClassMDirectory, kMsgNew, DirNew},
    {kClassMDirectory, kMsg_Compare, DirCompare},
    {kClassMDirectory, kMsgNewMDir, DirNewMDir},
    {kClassMDirectory, kMsgMDirEach, DirEach},
    {kClassMDirectory, kMsgMDirGetName, DirGetName},
    {kClassMDirectory, kMsg_MDirSetCurrent, DirSetCurrent},
    {kClassMFile, kMsgClone, FileClone},
    {kClassMFile, kMsgFree, FileFree},
    {kClassMFile, kMsg_Compare, FileCompare},
    {kClassMFile, kMsgNewMFile, FileNewMFile},
    {kClassMFile, kMsgMFilePromptOpen, FilePromptOpen},
    {kClassMFile, kMsgMFilePromptSave, FilePromptSave},
    {kClassMFile, kMsgMFilePromptSaveDir, FilePromptSaveDir},
    {kClassMFile, kMsgMFileCreate, FileCreate},
    {kClassMFile, kMsgMFileDelete, FileDelete},
    {kClassMFile, kMsgMFileExists, FileExists},
    {kClassMFile, kMsgMFileGetDirectory, FileGetDirectory},
    {kClassMFile, kMsgMFileGetName, FileGetName},
    {kClassMFile, kMsgMFileGetSize, FileGetSize},
    {kClassMFile, kMsgMFileGetPathname, FileGetPathname},
    {kClassMFile, kMsgMFileIsSameFile, FileIsSame},
    {kClassMFile, kMsgMFileOpenCFile, FileOpenCFile},
    {kClassMFile, kMsgMFileRename, FileRename},
    {kClassMFile, kMsgMFileSetName, FileSetName},
    {kClassMFile, kMsgMFileAccessCheck, FileAccessCheck},
    {kClassMFileStream, kMsgNewMFileStream, FileStreamNew},
    {kClassMFileStream, kMsg_MStreamGetFile, FileStreamGetFile},
};

}  // namespace

void RegisterStreamClasses() {
  // The initialiser of a static runs once, so the methods are defined on the first call and later
  // calls do nothing.
  static const bool registered = [] {
    for (const MethodRow& row : kMethods) DefineMethod(row.cls, row.message, row.method);
    return true;
  }();
  (void)registered;
}

// Pairs a new object with its stream in both tables. The class decides which methods answer and
// the stream what they do, so the two must match: HexWriteCountBytes, for example, raises unless
// the backing is a HexWrite.
ObjRef NewStreamObject(ClassId cls, StreamRef impl) {
  ObjRef obj = Instantiate(cls, 0);
  // With no object to own it, the stream reference passed in is simply dropped.
  if (obj == kNullObject) return obj;
  Backing& t = Tables();
  // Must come before the next line, which moves the pointer out and leaves `impl` null.
  t.objects[impl.get()] = obj;
  t.streams[obj] = std::move(impl);
  return obj;
}

// Answers a shared copy, or null for an object without a backing; callers choose between raising
// and doing nothing.
StreamRef StreamOfObject(ObjRef obj) {
  auto it = Tables().streams.find(obj);
  return it == Tables().streams.end() ? nullptr : it->second;
}

ObjRef ObjectOfStream(const StreamRef& stream) {
  auto it = Tables().objects.find(stream.get());
  // A stream that already has an object answers that one, so repeated calls give the same handle
  // until the object is freed.
  if (it != Tables().objects.end()) return it->second;
  // Kept when no test below matches. The stream messages of this class are empty methods, so such
  // an object identifies the stream but transfers nothing.
  ClassId cls = kClassMStream;
  if (dynamic_cast<HexWrite*>(stream.get())) {
    cls = kClassHexWrite;
  } else if (dynamic_cast<HexFilter*>(stream.get())) {
    cls = kClassHexFilter;
  } else if (dynamic_cast<ProgressStream*>(stream.get())) {
    cls = kClassProgressStream;
  } else if (dynamic_cast<PCFilter*>(stream.get())) {
    // Has to be tested before Filter: a PCFilter is also a Filter, and the wider test would hide
    // its class.
    cls = kClassPCFilter;
  } else if (dynamic_cast<Filter*>(stream.get())) {
    cls = kClassFilter;
  } else if (dynamic_cast<HeapStream*>(stream.get())) {
    cls = kClassHeapStream;
  } else if (dynamic_cast<MFileStream*>(stream.get())) {
    cls = kClassMFileStream;
  }
  return NewStreamObject(cls, stream);
}

// The reference taken here is given back in the destructor, so the object lives at least as long
// as the filters that point to this adapter. That release can free the object and so run down the
// rest of the chain.
ObjectStream::ObjectStream(ObjRef obj) : obj_(Retain(obj)) {}
ObjectStream::~ObjectStream() { Release(obj_); }
// The reverse of the Stream methods above: from here on, calls on a C++ stream become messages to
// an object, which lets filters sit in front of objects with or without a backing.
void ObjectStream::Close() { Send(obj_, kMsgMStreamClose); }
int32_t ObjectStream::GetEnd() { return static_cast<int32_t>(Send(obj_, kMsgMStreamGetEnd)); }
int32_t ObjectStream::GetPosition() {
  return static_cast<int32_t>(Send(obj_, kMsgMStreamGetPosition));
}
void ObjectStream::Open(uint16_t mode) { Send(obj_, kMsgMStreamOpen, mode); }
bool ObjectStream::Read(int32_t& count, void* buffer) {
  return Send(obj_, kMsgMStreamRead, &count, buffer) != 0;
}
int32_t ObjectStream::SetPosition(int32_t position) {
  return static_cast<int32_t>(Send(obj_, kMsgMStreamSetPosition, position));
}
int32_t ObjectStream::Write(int32_t& count, const void* data) {
  return static_cast<int32_t>(Send(obj_, kMsgMStreamWrite, &count, data));
}
ObjRef ObjectStream::ReadObject() {
  return static_cast<ObjRef>(Send(obj_, kMsgMStreamReadObject));
}
void ObjectStream::WriteObject(ObjRef obj) { Send(obj_, kMsgMStreamWriteObject, obj); }

// Prefers the backing itself, so calls on the result go straight to the C++ stream without a
// message. Only an object without one gets an adapter, which then also keeps the object alive.
StreamRef AsStream(ObjRef obj) {
  if (StreamRef s = StreamOfObject(obj)) return s;
  return std::make_shared<ObjectStream>(obj);
}

ObjRef NewFileObject(FileRef file) {
  ObjRef obj = Instantiate(kClassMFile, 0);
  // The file is stored only when there is an object to own it; otherwise the reference ends with
  // this call. NewDirectoryObject works the same way.
  if (obj != kNullObject) Tables().files[obj] = std::move(file);
  return obj;
}

ObjRef NewDirectoryObject(DirRef dir) {
  ObjRef obj = Instantiate(kClassMDirectory, 0);
  if (obj != kNullObject) Tables().dirs[obj] = std::move(dir);
  return obj;
}

// The shared copy keeps the file usable even after its object has been freed; null means that the
// object has no file.
FileRef FileOfObject(ObjRef obj) {
  auto it = Tables().files.find(obj);
  return it == Tables().files.end() ? nullptr : it->second;
}

DirRef DirectoryOfObject(ObjRef obj) {
  auto it = Tables().dirs.find(obj);
  return it == Tables().dirs.end() ? nullptr : it->second;
}
