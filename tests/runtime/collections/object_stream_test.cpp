#include "runtime/io/object_stream.h"

#include <cstring>
#include <memory>
#include <string>

#include "collections_fixture.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/database.h"
#include "runtime/io/io_context.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/value_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ObjectStreamTest : public CollectionsTest {
 protected:
  void SetUp() override {
    CollectionsTest::SetUp();
    InternTagNames();
  }

  static Bytes Write(ObjRef root) {
    auto file = std::make_shared<HeapStream>();
    ObjectFilter filter;
    filter.FilerWrite(root, file);
    return Bytes(file->Bytes().begin(), file->Bytes().end());
  }

  static std::shared_ptr<HeapStream> HeapOf(const Bytes& bytes) {
    return HeapStream::Holding(bytes);
  }

  static ObjRef Read(const Bytes& bytes) {
    ObjectFilter filter;
    return filter.FilerRead(HeapOf(bytes));
  }

  // The failure of reading `bytes`, 0 when the read succeeds (the root is then released).
  static int16_t ReadFailure(const Bytes& bytes) {
    ObjRef root = kNullObject;
    const int16_t code = FailureOf([&] { root = Read(bytes); });
    Release(root);
    return code;
  }

  // A plain (unpacked) object stream: the signature, its complement and the body.
  static Bytes PlainStream(const Bytes& body) {
    Bytes out = {'Q', 'l', 'm', '4', 0xAE, 0x93, 0x92, 0xCB};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

// The point gets a handle number of 0x1000 or more (fillers hold the lower free numbers while
// it is made), far from the id 1 the stream gives it. Other tests may keep handles for good
// (interned names), so any high number will do, not one in particular.
ObjRef NewPointWithHighHandle() {
  std::vector<ObjRef> fillers;
  ObjRef h = kNullObject;
  while ((h = NewHandle(0)) != kNullObject && h < 0x1000) fillers.push_back(h);
  DisposeHandle(h);
  const ObjRef point = NewZoviPoint({0x10000, 0x20000});
  for (ObjRef f : fillers) DisposeHandle(f);
  return point;
}

TEST_F(ObjectStreamTest, PointFileIsTheKnownBytes) {
  const ObjRef point = NewPointWithHighHandle();
  ASSERT_GE(point, 0x1000u);
  // The root's id is 1, the first id of the pass, whatever its handle number.
  const Bytes stream = {0x51, 0x6C, 0x6D, 0x34, 0xAE, 0x93, 0x92, 0xCB, 0x00, 0x00, 0x00,
                        0x01, 0x00, 0x97, 0x09, 'Z',  'o',  'v',  'i',  'P',  'o',  'i',
                        'n',  't',  0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
  Bytes expected = {0x43, 0x66, 0x66, 0x31, 0xBC, 0x99, 0x99, 0xCE,
                    0x00, 0x20, 0x00, 0x16, 0xFF, 0x17, 0xFF, 0x44};
  for (uint8_t b : stream) {
    if (b != 0) expected.push_back(b);
  }
  const Bytes file = Write(point);
  EXPECT_EQ(file, expected);
  SendFree(point);

  const ObjRef back = Read(file);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ClassOf(back), kClassZoviPoint);
  EXPECT_EQ(ZoviPointValue(back), (FixedPoint{0x10000, 0x20000}));
  EXPECT_EQ(ObjectRefCount(back), 1) << "retained for the caller only";
  Release(back);

  // The same object stream stored plain reads the same.
  const ObjRef plain = Read(stream);
  EXPECT_EQ(ZoviPointValue(plain), (FixedPoint{0x10000, 0x20000}));
  Release(plain);
}

// A document-like graph: a root dictionary owning a list of two characters that share one
// rectangle and refer back to the root, a name atom, a class value, a transient entry.
struct Graph {
  ObjRef root, chars, a, b, rect, scratch;
};

Graph MakeGraph() {
  Graph g{};
  g.root = Retain(NewTagDict(kClassTagDict));
  g.chars = NewMList(kClassMList, 0);
  g.rect = NewZoviRect({1, 2, 3, 4});
  g.scratch = Retain(NewMString(kClassMString, "scratch"));
  for (ObjRef* c : {&g.a, &g.b}) {
    *c = NewTagDict(kClassTagDict);
    Send(*c, kMsgTagDictPutObj, 24, kTagBackReference, g.root);
    Send(*c, kMsgTagDictPutObj, 3, 0, g.rect);
    MListInsLast(g.chars, *c);
  }
  const ObjRef name = MakeName("A");
  Send(g.a, kMsgTagDictPutObj, 46, kTagHandOver, name);
  Release(name);
  Send(g.a, kMsgTagDictPutLong, 80, 0, 500);
  Send(g.root, kMsgTagDictPutObj, 12, 0, g.chars);
  Send(g.root, kMsgTagDictPutClass, 13, 0, kClassOutlineFont);
  Send(g.root, kMsgTagDictPutObj, 63, kTagTransient, g.scratch);
  return g;
}

TEST_F(ObjectStreamTest, SharedAndCyclicGraphRoundTrips) {
  const size_t live = LiveHandleCount();
  Graph g = MakeGraph();
  const Bytes file = Write(g.root);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Cff2") << "a class value named a class";

  const ObjRef root = Read(file);
  ASSERT_NE(root, kNullObject);
  EXPECT_NE(root, g.root);
  EXPECT_EQ(Send(root, kMsgTagDictKnown, 63), 0) << "transient entries stay behind";
  EXPECT_EQ(Send(root, kMsgTagDictGetClass, 13), kClassOutlineFont);
  const auto chars = static_cast<ObjRef>(Send(root, kMsgTagDictGet, 12));
  ASSERT_EQ(MListSize(chars), 2);
  const ObjRef a = MListAt(chars, 0), b = MListAt(chars, 1);
  EXPECT_EQ(ObjRef(Send(a, kMsgTagDictGet, 24)), root) << "the cycle back to the root";
  EXPECT_EQ(ObjRef(Send(b, kMsgTagDictGet, 24)), root);
  const auto rect_a = static_cast<ObjRef>(Send(a, kMsgTagDictGet, 3));
  EXPECT_EQ(rect_a, ObjRef(Send(b, kMsgTagDictGet, 3))) << "one shared rectangle";
  EXPECT_EQ(ZoviRectSides(rect_a), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(ObjectRefCount(rect_a), 2);
  const ObjRef name = MakeName("A");
  EXPECT_EQ(ObjRef(Send(a, kMsgTagDictGet, 46)), name) << "names come back as the pool's atoms";
  Release(name);
  EXPECT_EQ(Send(a, kMsgTagDictGetLong, 80), 500);
  EXPECT_EQ(ObjectRefCount(root), 1);

  // Writing the copy again gives an object stream of the same length (the ids differ).
  auto data_length = [](const Bytes& bytes) {
    DatabaseFilter container;
    container.BeginRead(HeapOf(bytes));
    const int32_t n = container.DataLength();
    container.Detach();
    return n;
  };
  EXPECT_EQ(data_length(Write(root)), data_length(file));

  Release(root);
  Release(g.root);
  Release(g.scratch);
  EXPECT_EQ(LiveHandleCount(), live) << "nothing read or made is left behind";
}

// The flags word of an object is the walk's own: a write leaves every object it wrote
// carrying the visited bit alone, whatever bits an earlier walk left there, and does not touch
// an object it did not write (a transient entry's).
TEST_F(ObjectStreamTest, AWriteLeavesTheObjectsItWroteMarkedVisitedAlone) {
  Graph g = MakeGraph();
  constexpr uint16_t kStray = 0x40;
  for (ObjRef obj : {g.root, g.chars, g.a, g.b, g.rect, g.scratch})
    MarkObject(obj, kStray | kAtomVisited, kMarkStore);
  MarkObject(g.rect, 0, kMarkStore);
  Write(g.root);
  for (ObjRef obj : {g.root, g.chars, g.a, g.b, g.rect})
    EXPECT_EQ(GetAtomFlags(obj), kAtomVisited) << ObjectClassName(obj);
  EXPECT_EQ(GetAtomFlags(g.scratch), kStray | kAtomVisited);
  Release(g.root);
  Release(g.scratch);
}

TEST_F(ObjectStreamTest, ObjectsWithoutClassValuesGiveCff1) {
  ObjRef list = Retain(NewMList(kClassMList, 0));
  MListInsLast(list, NewZoviPoint({1, 2}));
  MListInsLast(list, MListAt(list, 0));
  const Bytes file = Write(list);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Cff1");
  const ObjRef back = Read(file);
  EXPECT_EQ(MListAt(back, 0), MListAt(back, 1)) << "written once, read as one object";
  Release(back);
  Release(list);
}

TEST_F(ObjectStreamTest, DamagedFilesFailWithTheirCodes) {
  const size_t live = LiveHandleCount();
  Graph g = MakeGraph();
  const Bytes file = Write(g.root);
  Release(g.root);
  Release(g.scratch);
  ASSERT_EQ(ReadFailure(file), 0);

  Bytes cut = file;
  cut.pop_back();
  EXPECT_EQ(ReadFailure(cut), kErrShortRead) << "last block cut short";
  // Every shorter packed file fails cleanly, whatever the cut.
  for (size_t n = 8; n < file.size(); n += 7) {
    Bytes part(file.begin(), file.begin() + long(n));
    EXPECT_NE(ReadFailure(part), 0) << n;
  }
  EXPECT_EQ(ReadFailure(Bytes(file.begin(), file.begin() + 8)), kErrShortRead) << "marker only";

  Bytes bad_header = PlainStream({0, 0, 0, 0});
  bad_header[5] ^= 0x04;
  EXPECT_EQ(ReadFailure(bad_header), kErrDatabaseFormat);

  auto named = [&](std::string_view name, Bytes fields) {
    Bytes body = {0x00, 0x00, 0x00, 0x01, 0x00, 0x97, static_cast<uint8_t>(name.size())};
    body.insert(body.end(), name.begin(), name.end());
    body.insert(body.end(), fields.begin(), fields.end());
    return PlainStream(body);
  };
  const Bytes xy = {0, 1, 0, 0, 0, 2, 0, 0};
  EXPECT_EQ(ReadFailure(named("ZoviPoint", xy)), 0);
  EXPECT_EQ(ReadFailure(named("ZoviPoinX", xy)), kErrDatabaseFormat) << "unknown class";
  EXPECT_EQ(ReadFailure(named("MWindow", xy)), kErrDatabaseFormat) << "not a persistent class";
  EXPECT_EQ(ReadFailure(named("BitArray", xy)), kErrDatabaseFormat) << "not a persistent class";
  EXPECT_EQ(ReadFailure(named("ZoviPoint", {0, 1})), kErrShortRead);
  EXPECT_EQ(LiveHandleCount(), live);
}

// A read that fails part way through a list frees the elements it had read already, as
// well as the list: nothing read from a refused file stays behind.
TEST_F(ObjectStreamTest, AReadCutShortFreesWhatItHadRead) {
  const ObjRef list = Retain(NewMList(kClassMList, kClassMString));
  for (int i = 0; i < 6; ++i) MListInsLast(list, NewMString(kClassMString, "element " + std::to_string(i)));
  // Written plain, so that every cut lands in the objects rather than in a packed block.
  SetDBCompression(false);
  const Bytes file = Write(list);
  SetDBCompression(true);
  Release(list);
  const size_t live = LiveHandleCount();
  ASSERT_EQ(ReadFailure(file), 0);
  ASSERT_EQ(LiveHandleCount(), live);
  for (size_t n = 8; n < file.size(); ++n) {
    EXPECT_NE(ReadFailure(Bytes(file.begin(), file.begin() + long(n))), 0) << n;
    EXPECT_EQ(LiveHandleCount(), live) << "cut at " << n << " of " << file.size();
  }
}

// id, class number and name on first use, then an MList body with one element.
Bytes NestedLists(int depth) {
  Bytes body;
  for (int i = 1; i <= depth; ++i) {
    const Bytes id = {0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
    body.insert(body.end(), id.begin(), id.end());
    body.insert(body.end(), {0x00, 0x11});
    if (i == 1) body.insert(body.end(), {5, 'M', 'L', 'i', 's', 't'});
    body.insert(body.end(), {0, 0, 0, 1});              // one element
    body.insert(body.end(), {0, 0, 0, 0, 0, 0, 0, 0});  // holes, depth
    body.insert(body.end(), {0, 0});                    // element class
  }
  body.insert(body.end(), {0, 0, 0, 0});  // the innermost list holds none
  return body;
}

TEST_F(ObjectStreamTest, HostileCountsNestingAndTypes) {
  const size_t live = LiveHandleCount();
  EXPECT_EQ(ReadFailure(PlainStream(NestedLists(50))), 0);
  EXPECT_EQ(ReadFailure(PlainStream(NestedLists(kMaxObjectNesting + 10))), kErrDatabaseFormat);

  // A list claiming more elements than the file holds fails before anything is allocated.
  Bytes huge = {0, 0, 0, 1, 0x00, 0x11, 5, 'M', 'L', 'i', 's', 't', 0x7F, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ReadFailure(PlainStream(huge)), kErrShortRead);
  Bytes negative = {0, 0, 0, 1, 0x00, 0x11, 5, 'M', 'L', 'i', 's', 't', 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ReadFailure(PlainStream(negative)), kErrShortRead);

  // A tag dictionary whose tag name is not a name object.
  Bytes wrong_tag_name = {0, 0, 0, 1, 0x00, 0x05, 7, 'T', 'a', 'g', 'D', 'i', 'c', 't',
                          0, 0, 0, 1,   // one entry
                          0, 0,         // sort mode
                          0, 80,        // stored tag
                          0, 0, 0, 2, 0x00, 0x97, 9, 'Z', 'o', 'v', 'i', 'P', 'o', 'i', 'n', 't',
                          0, 0, 0, 0, 0, 0, 0, 0,
                          0, 1, 0, 0, 0, 7};
  EXPECT_EQ(ReadFailure(PlainStream(wrong_tag_name)), kErrDatabaseFormat);

  // The same entry under a name this program does not know is dropped.
  Bytes unknown_tag = {0, 0, 0, 1, 0x00, 0x05, 7, 'T', 'a', 'g', 'D', 'i', 'c', 't',
                       0, 0, 0, 1, 0, 0, 0, 80,
                       0, 0, 0, 2, 0x00, 0x15, 5, 'M', 'N', 'a', 'm', 'e',
                       0, 0, 0, 2,            // two units
                       0, 0, 0, 5,            // length
                       'w', 'i', 'd', 't', 'X', 0, 0, 0,
                       0, 1, 0, 0, 0, 7};
  ObjRef dict = kNullObject;
  EXPECT_EQ(FailureOf([&] { dict = Read(PlainStream(unknown_tag)); }), 0);
  ASSERT_NE(dict, kNullObject);
  EXPECT_EQ(ArrayGetCount(dict), 0);
  Release(dict);

  // Entries out of tag order are refused.
  ObjRef ordered = Retain(NewTagDict());
  Send(ordered, kMsgTagDictPutLong, 3, 0, 1);
  Send(ordered, kMsgTagDictPutLong, 4, 0, 2);
  Bytes file = Write(ordered);
  Release(ordered);
  ObjectFilter unpack;
  unpack.BeginRead(HeapOf(file));
  Bytes plain(static_cast<size_t>(unpack.DataLength()));
  int32_t n = unpack.DataLength();
  unpack.Read(n, plain.data());
  unpack.Detach();
  // Swap the stored tags 3 and 4 (each followed by its name on first use).
  for (size_t i = 8; i + 1 < plain.size(); ++i) {
    if (plain[i] == 0 && plain[i + 1] == 3) {
      plain[i + 1] = 4;
    } else if (plain[i] == 0 && plain[i + 1] == 4 && i > 30) {
      plain[i + 1] = 3;
    }
  }
  EXPECT_NE(ReadFailure(plain), 0);
  EXPECT_EQ(LiveHandleCount(), live);
}

}  // namespace

namespace {

TEST_F(ObjectStreamTest, DocumentFilterThroughTheFontReaderMessages) {
  auto heap = std::make_shared<HeapStream>();
  const ObjRef file = Retain(ObjectOfStream(heap));
  const ObjRef point = Retain(NewZoviPoint({3, 4}));
  SendToClass(kClassFontRW, kMsgFontWrite, point, file);
  Release(point);
  heap->SetPosition(0);
  const auto back = static_cast<ObjRef>(SendToClass(kClassFontRW, kMsgFontRead, file));
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ZoviPointValue(back), (FixedPoint{3, 4}));
  Release(back);
  heap->SetPosition(0);
  EXPECT_EQ(SendToClass(kClassFontRW, kMsgCanRead, file), 0) << "a point is no document";

  // Damaged documents read as none; the failure does not pass on.
  auto junk = std::make_shared<HeapStream>();
  int32_t n = 5;
  junk->Write(n, "junk!");
  junk->SetPosition(0);
  const ObjRef junk_file = Retain(ObjectOfStream(junk));
  EXPECT_EQ(SendToClass(kClassFontRW, kMsgFontRead, junk_file), 0);

  char signature[4] = {};
  Send(DocumentObjectFilter().StreamObject(), kMsgFilerGetSignature, signature);
  EXPECT_EQ(std::string(signature, 4), "Qlm4");
  Release(file);
  Release(junk_file);
}

}  // namespace

namespace {

TEST_F(ObjectStreamTest, StoredClassNumbersOutsideTheRegistryAreRefused) {
  // In a version 1 document a class number met before its name is taken as this program's
  // own: one that names no class of the registry fails with the format code.
  ObjectFilter filter;
  Io().object_pass.version = 1;
  EXPECT_EQ(filter.ReadClassRef(kClassZoviPoint), kClassZoviPoint);
  for (uint16_t stored : {uint16_t(kClassCount), uint16_t(300), uint16_t(1023)}) {
    EXPECT_EQ(FailureOf([&] { filter.ReadClassRef(stored); }), kErrDatabaseFormat) << stored;
  }
  ResetIoContext();
}

// A PostRead that answers null: the object read stays in place.
intptr_t NullPostRead(uint32_t, MessageArgs) { return 0; }

TEST_F(ObjectStreamTest, APostReadAnsweringNullKeepsTheObjectRead) {
  const ObjRef point = Retain(NewZoviPoint({0x10000, 0x20000}));
  const Bytes file = Write(point);
  Release(point);
  DefineMethod(kClassZoviPoint, kMsgPostRead, NullPostRead);
  const ObjRef back = Read(file);
  DefineMethod(kClassZoviPoint, kMsgPostRead, nullptr);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ClassOf(back), kClassZoviPoint);
  Release(back);
}

TEST_F(ObjectStreamTest, ADictionaryReadBackHasItsCursorAtTheFirstElement) {
  const auto pairs = Retain(static_cast<ObjRef>(SendToClass(kClassLLDict, kMsgNewDict, 0)));
  EXPECT_EQ(DictCursor(pairs), -1) << "a new dictionary has no cursor";
  for (int32_t key : {3, 1, 2}) Send(pairs, kMsgLLDictPut, key, key * 10);
  const Bytes file = Write(pairs);
  Release(pairs);
  const ObjRef back = Read(file);
  ASSERT_NE(back, kNullObject);
  // Read objects are made with NewSetCap, which leaves the cursor field 0.
  EXPECT_EQ(DictCursor(back), 0);
  EXPECT_EQ(Send(back, kMsgDictGetCount), 3);
  Release(back);
}

TEST_F(ObjectStreamTest, HashedDictionariesRoundTripAndCheckTheirBuckets) {
  const size_t live = LiveHandleCount();
  const auto pairs = Retain(static_cast<ObjRef>(SendToClass(kClassHashLLDict, kMsgNewDict, 0)));
  for (uint32_t key : {0x00410056u, 0x00410057u, 0x00540041u}) Send(pairs, kMsgLLDictPut, key, -int32_t(key & 0xFF));
  const Bytes file = Write(pairs);
  Release(pairs);
  const ObjRef back = Read(file);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(Send(back, kMsgDictGetCount), 3);
  EXPECT_EQ(Send(back, kMsgLLDictGet, 0x00410057), -0x57);
  Release(back);

  const Bytes point_bucket = PlainStream({0, 0, 0, 1, 0x00, 0x42, 10, 'H', 'a', 's', 'h', 'L', 'L', 'D', 'i', 'c', 't',
                                          0, 0, 0, 1,  // one bucket
                                          0, 0, 0, 0,  // sort modes
                                          0, 0, 0, 0x41,
                                          0, 0, 0, 2, 0x00, 0x97, 9, 'Z', 'o', 'v', 'i', 'P', 'o', 'i', 'n', 't',
                                          0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadFailure(point_bucket), kErrDatabaseFormat) << "a bucket that is no dictionary";
  EXPECT_EQ(LiveHandleCount(), live);
}

}  // namespace

namespace {

TEST_F(ObjectStreamTest, SelfReferenceThroughACountedValue) {
  const size_t live = LiveHandleCount();
  const ObjRef dict = Retain(NewTagDict());
  Send(dict, kMsgTagDictPutObj, 63, 0, dict);  // marking and writing must not loop
  Send(dict, kMsgTagDictPutLong, 6, 0, 42);
  const Bytes file = Write(dict);
  Send(dict, kMsgTagDictRemove, 63);
  Release(dict);

  const ObjRef back = Read(file);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ObjRef(Send(back, kMsgTagDictGet, 63)), back) << "the body names its own id";
  EXPECT_EQ(Send(back, kMsgTagDictGetLong, 6), 42);
  EXPECT_EQ(ObjectRefCount(back), 2) << "the caller's hold and its own";
  Send(back, kMsgTagDictRemove, 63);
  Release(back);
  EXPECT_EQ(LiveHandleCount(), live);
}

}  // namespace

namespace {

TEST_F(ObjectStreamTest, WriterRefusesClassesTheReaderWould) {
  const ObjRef list = Retain(NewMList(kClassMList, 0));
  const ObjRef working = static_cast<ObjRef>(SendToClass(kClassULArray, kMsgNewSetCap, 0));
  MListInsLast(list, working);
  EXPECT_EQ(FailureOf([&] { Write(list); }), kErrDatabaseFormat);
  Release(list);
}

// Lists nested `depth` deep: the root list holds one list, which holds one list, and so on.
ObjRef NestedListGraph(int depth) {
  ObjRef inner = static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew));
  for (int level = 1; level < depth; ++level) {
    const ObjRef outer = static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew));
    MListInsLast(outer, inner);
    inner = outer;
  }
  return Retain(inner);
}

// Last in this file: it frees many objects, and the first test wants fresh handle numbers.
TEST_F(ObjectStreamTest, TheWriterRefusesWhatTheReaderWouldRefuse) {
  const size_t live = LiveHandleCount();
  {
    const ObjRef deepest_read = NestedListGraph(kMaxObjectNesting);
    const Bytes bytes = Write(deepest_read);
    EXPECT_EQ(ReadFailure(bytes), 0);
    Release(deepest_read);
  }
  // One level more is refused while writing, with the code the reader would give; far deeper
  // graphs, which once ran the writer out of stack, are refused the same way.
  for (int depth : {kMaxObjectNesting + 1, kMaxObjectNesting + 2, 20000}) {
    const ObjRef root = NestedListGraph(depth);
    EXPECT_EQ(FailureOf([&] { Write(root); }), kErrDatabaseFormat) << depth;
    Release(root);
  }
  EXPECT_EQ(LiveHandleCount(), live);
}

}  // namespace
