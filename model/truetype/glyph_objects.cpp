/*
 * Stores TrueType glyphs as runtime objects and moves them between those objects, plain codec
 * records and streams. A simple glyph is itself the array of its contour ends and owns separate
 * point and program objects, while a composite is an array of components. Stream messages wrap the
 * plain functions: reading decodes a window of bytes into a record and builds an object from it,
 * and writing encodes into a buffer first and then sends that to the stream. RegisterGlyphClasses
 * has to run before these messages can be answered.
 */
#include "model/truetype/glyph_objects.h"

#include <algorithm>
#include <cstring>

#include "model/hints/hints.h"
#include "model/paths/paths.h"
#include "model/truetype/glyph_conversion.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/stream_argument.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

// Records are copied to and from array elements through plain pointers, so their sizes must match
// the element layout exactly.
static_assert(sizeof(GlyphPointRecord) == 6);
static_assert(sizeof(ComponentRecord) == 36);

namespace {

ObjRef ObjectField(ObjRef obj, int32_t offset) {
  return static_cast<ObjRef>(LoadInstanceI32(obj, offset));
}
void StoreObjectField(ObjRef obj, int32_t offset, ObjRef value) {
  StoreInstanceI32(obj, offset, static_cast<int32_t>(value));
}

int16_t LoadI16(ObjRef obj, int32_t offset) {
  int16_t v;
  std::memcpy(&v, HandleData(obj) + offset, 2);
  return v;
}
void StoreI16(ObjRef obj, int32_t offset, int16_t v) { std::memcpy(HandleData(obj) + offset, &v, 2); }

// The number of points is held twice, in the array and in a 16-bit field of the object. Changes of
// size go through here so that the two agree.
void SetPointCount(ObjRef points, int32_t n) {
  ArraySetCount(points, n);
  StoreI16(points, kPointCountFieldOffset, static_cast<int16_t>(n));
}

// The points of a glyph or the points themselves.
ObjRef PointsOf(ObjRef obj) {
  // A GlyphPoints passes through unchanged, which lets one set of point functions serve both
  // classes. A glyph that has no points yet gives null.
  return IsKindOf(obj, kClassBasicGlyph) ? ObjectField(obj, kGlyphPointsOffset) : obj;
}

// ----- stream messages ----------------------------------------------------------------------

// Decodes with `read` from the bytes left in the stream and moves the stream to just after
// what was decoded. The bytes are fetched in growing windows (a glyph is small next to the
// table it sits in), so reading every glyph of a table never copies the table's rest each
// time. Bytes refused with the whole rest in view fail with kErrGlyphBytes.
template <class Read>
ObjRef ReadFromStream(Filter& stream, Read&& read) {
  // The read callback may run several times, each time on a fresh reader from the same start, so
  // it must leave nothing behind when it refuses. With 20000 bytes left, the windows are 4096,
  // 16384 and 20000 bytes.
  const int32_t start = MStreamGetPosition(stream);
  const int32_t left = std::max(MStreamGetEnd(stream) - start, 0);
  for (int32_t window = std::min(left, 4096);; window = std::min(left, window * 4)) {
    std::vector<uint8_t> buffer(static_cast<size_t>(window));
    int32_t count = window;
    // An earlier, smaller attempt has moved the stream, so each attempt goes back to the start.
    MStreamSetPosition(stream, start);
    if (count > 0) MStreamRead(stream, &count, buffer.data());
    bytes::Reader in(buffer.data(), size_t(count));
    const ObjRef obj = read(in);
    // A decode counts only if the reader is still good as well. An object built from a reader that
    // ran out is freed below, before the next window is tried.
    if (obj != kNullObject && in.ok()) {
      MStreamSetPosition(stream, start + static_cast<int32_t>(in.pos()));
      return obj;
    }
    if (obj != kNullObject) SendFree(obj);
    // An empty rest ends here after one attempt, since the window and the bytes left are both
    // zero.
    if (window >= left) break;
  }
  // The position is put back before the failure is raised, so a refused read consumes nothing.
  MStreamSetPosition(stream, start);
  Failure(kErrGlyphBytes, 0);
  return kNullObject;
}

void WriteToStream(Filter& stream, const bytes::Writer& out) {
  int32_t count = static_cast<int32_t>(out.size());
  if (count > 0) MStreamWrite(stream, &count, out.bytes().data());
}

intptr_t GenGlyphReadObject(uint32_t, MessageArgs args) {
  return WithStreamFilter(args.Obj(0), [](Filter& f) -> intptr_t {
    return ReadGlyphFromStream(f);
  });
}

intptr_t GlyphPointsReadObject(uint32_t, MessageArgs args) {
  const int32_t n = args.Int(1);
  return WithStreamFilter(args.Obj(0), [n](Filter& f) -> intptr_t {
    return ReadFromStream(f, [n](bytes::Reader& in) -> ObjRef {
      std::vector<GlyphPointRecord> points;
      // The array is created only after the n points have decoded, so a window that is too short
      // leaves no object to free.
      if (!ReadGlyphPoints(in, n, points)) return kNullObject;
      const ObjRef obj = NewGlyphPoints(n);
      for (int32_t i = 0; i < n; ++i) ArrayPutItem(obj, i, &points[size_t(i)]);
      return obj;
    });
  });
}

intptr_t ProgramReadObject(uint32_t, MessageArgs args) {
  return WithStreamFilter(args.Obj(0), [](Filter& f) -> intptr_t {
    return ReadFromStream(f, [](bytes::Reader& in) -> ObjRef {
      // Neither read is checked by itself; ok() below covers both. A length that reaches past the
      // window refuses the decode, and ReadFromStream then tries a larger one.
      const uint16_t length = in.U16();
      const auto code = in.View(length);
      return in.ok() ? NewGlyphProgram(code) : kNullObject;
    });
  });
}

intptr_t GlyphWriteObject(uint32_t self, MessageArgs args) {
  return WithStreamFilter(args.Obj(0), [self](Filter& f) -> intptr_t {
    WriteGlyphToStream(self, f);
    return 0;
  });
}

intptr_t GlyphPointsWriteObject(uint32_t self, MessageArgs args) {
  return WithStreamFilter(args.Obj(0), [self](Filter& f) -> intptr_t {
    std::vector<GlyphPointRecord> points(size_t(GlyphPointCount(self)));
    for (size_t i = 0; i < points.size(); ++i) ArrayGetItem(self, int32_t(i), &points[i]);
    bytes::Writer out;
    WriteGlyphPoints(out, points);
    // The encoder works on these copies, so they are stored again and the object keeps whatever
    // the encoder left in them.
    for (size_t i = 0; i < points.size(); ++i) ArrayPutItem(self, int32_t(i), &points[i]);
    WriteToStream(f, out);
    return 0;
  });
}

// The form inside a glyph (16-bit length first) or, for 'fpgm' and 'prep', the bytes alone.
template <bool kWithLength>
intptr_t ProgramWrite(uint32_t self, MessageArgs args) {
  return WithStreamFilter(args.Obj(0), [self](Filter& f) -> intptr_t {
    const std::vector<uint8_t> code = GlyphProgramBytes(self);
    bytes::Writer out;
    if (kWithLength) out.U16(code.size());
    out.Bytes(code.data(), code.size());
    WriteToStream(f, out);
    return 0;
  });
}

// ----- glyph messages ---------------------------------------------------------------------

intptr_t GetGlyphInfoMethod(uint32_t self, MessageArgs args) {
  *args.Ptr<GlyphInfo>(0) = GetGlyphInfo(self);
  return 0;
}
intptr_t SetGlyphInfoMethod(uint32_t self, MessageArgs args) {
  SetGlyphInfo(self, *args.Ptr<const GlyphInfo>(0));
  return 0;
}
intptr_t GetNdxEndPtMethod(uint32_t self, MessageArgs args) {
  return GetNdxEndPt(self, args.Int(0), *args.Ptr<int16_t>(1));
}
intptr_t SetNdxEndPtMethod(uint32_t self, MessageArgs args) {
  SetNdxEndPt(self, args.Int(0), static_cast<int16_t>(args.Int(1)));
  return 0;
}
intptr_t GetGlyphPointMethod(uint32_t self, MessageArgs args) {
  return GetGlyphPoint(self, args.Int(0), *args.Ptr<GlyphPointRecord>(1));
}
intptr_t PutGlyphPointMethod(uint32_t self, MessageArgs args) {
  PutGlyphPoint(self, args.Int(0), args.Ptr<const uint16_t>(1), args.Ptr<const int16_t>(2),
                args.Ptr<const int16_t>(3));
  return 0;
}

intptr_t BasicGlyphFree(uint32_t self, MessageArgs) {
  ObjRef points = ObjectField(self, kGlyphPointsOffset);
  ObjRef program = ObjectField(self, kGlyphInstructionsOffset);
  // Both fields are cleared before anything is released, so the glyph never points at a child that
  // may already be gone. The children are released, not freed, because others may hold references
  // to them.
  StoreObjectField(self, kGlyphPointsOffset, kNullObject);
  StoreObjectField(self, kGlyphInstructionsOffset, kNullObject);
  if (points != kNullObject) Release(points);
  if (program != kNullObject) Release(program);
  ObjectFree(self);
  return 0;
}

}  // namespace

void RegisterGlyphClasses() {
  // The static initialiser runs its body once, and later calls do nothing. The classes these build
  // on are registered first.
  static const bool registered = [] {
    RegisterPathClasses();
    RegisterHintClasses();
    RegisterCollectionClasses();
    DefineMethod(kClassGenGlyph, kMsgReadObject, GenGlyphReadObject);
    DefineMethod(kClassGenGlyph, kMsgGetGlyphInfo, GetGlyphInfoMethod);
    DefineMethod(kClassGenGlyph, kMsgSetGlyphInfo, SetGlyphInfoMethod);
    DefineMethod(kClassGenGlyph, kMsgWriteObject, GlyphWriteObject);
    DefineMethod(kClassBasicGlyph, kMsgFree, BasicGlyphFree);
    DefineMethod(kClassBasicGlyph, kMsgGetNdxEndPt, GetNdxEndPtMethod);
    DefineMethod(kClassBasicGlyph, kMsgSetNdxEndPt, SetNdxEndPtMethod);
    DefineMethod(kClassBasicGlyph, kMsgGetGlyphPoint, GetGlyphPointMethod);
    DefineMethod(kClassBasicGlyph, kMsgPutGlyphPoint, PutGlyphPointMethod);
    DefineMethod(kClassGlyphPoints, kMsgReadObject, GlyphPointsReadObject);
    DefineMethod(kClassGlyphPoints, kMsgWriteObject, GlyphPointsWriteObject);
    // The same handlers serve BasicGlyph and GlyphPoints, because PointsOf finds the array from
    // either.
    DefineMethod(kClassGlyphPoints, kMsgGetGlyphPoint, GetGlyphPointMethod);
    DefineMethod(kClassGlyphPoints, kMsgPutGlyphPoint, PutGlyphPointMethod);
    DefineMethod(kClassGlyphInstructions, kMsgReadObject, ProgramReadObject);
    DefineMethod(kClassGlyphInstructions, kMsgWriteObject, ProgramWrite<true>);
    DefineMethod(kClassGlyphInstructions, kMsgWriteInstructions, ProgramWrite<false>);
    InstallGlyphConversionMethods();
    return true;
  }();
  (void)registered;
}

ObjRef NewBasicGlyph() { return Instantiate(kClassBasicGlyph, 0); }
ObjRef NewCompGlyph() {
  const ObjRef glyph = Instantiate(kClassCompGlyph, 0);
  // A contour count of -1 is what ReadGlyphObject takes as the sign of a composite, so a new one
  // carries it from the start.
  StoreI16(glyph, kGlyphInfoOffset, -1);
  return glyph;
}

// The caller gets no reference of its own and must retain the object to keep it. A negative n
// gives an empty array, as zero does.
ObjRef NewGlyphPoints(int32_t n) {
  const ObjRef points = Instantiate(kClassGlyphPoints, 0);
  if (n > 0) AtomSetSize(points, n);
  SetPointCount(points, n > 0 ? n : 0);
  return points;
}

GlyphInfo GetGlyphInfo(ObjRef glyph) {
  GlyphInfo info;
  std::memcpy(&info, HandleData(glyph) + kGlyphInfoOffset, sizeof info);
  return info;
}

void SetGlyphInfo(ObjRef glyph, const GlyphInfo& info) {
  std::memcpy(HandleData(glyph) + kGlyphInfoOffset, &info, sizeof info);
}

// The end points are the elements of the glyph object itself, so the contour number is the array
// index. The result is false when there is no such element.
bool GetNdxEndPt(ObjRef glyph, int32_t contour, int16_t& out) {
  return ArrayGetItem(glyph, contour, &out);
}

void SetNdxEndPt(ObjRef glyph, int32_t contour, int16_t index) {
  if (contour < 0) return;
  // Contours may be stored past the current end; the array grows to reach the index first.
  ArrayEnsureIndex(glyph, contour);
  ArrayPutItem(glyph, contour, &index);
}

int32_t GlyphPointCount(ObjRef obj) {
  const ObjRef points = PointsOf(obj);
  return points == kNullObject ? 0 : ArrayGetCount(points);
}

bool GetGlyphPoint(ObjRef obj, int32_t index, GlyphPointRecord& out) {
  const ObjRef points = PointsOf(obj);
  return points != kNullObject && ArrayGetItem(points, index, &out);
}

void PutGlyphPoint(ObjRef obj, int32_t index, const uint16_t* flags, const int16_t* x,
                   const int16_t* y) {
  if (index < 0) return;
  ObjRef points = PointsOf(obj);
  if (points == kNullObject) {
    // Only a glyph can get here, as a GlyphPoints is its own array. The glyph's field owns the
    // reference taken here, which BasicGlyphFree gives back.
    points = Retain(NewGlyphPoints(0));
    StoreObjectField(obj, kGlyphPointsOffset, points);
  }
  GlyphPointRecord p;
  // Fetching the record first is what lets a null argument keep its old value. The fetch fails
  // past the end, and then the array grows and the separate count field is brought up to date.
  if (!ArrayGetItem(points, index, &p)) {
    ArrayEnsureIndex(points, index);
    SetPointCount(points, ArrayGetCount(points));
  }
  if (flags) p.flags = *flags;
  if (x) p.x = *x;
  if (y) p.y = *y;
  ArrayPutItem(points, index, &p);
}

ObjRef GlyphPointsOf(ObjRef glyph) { return ObjectField(glyph, kGlyphPointsOffset); }
ObjRef GlyphInstructionsOf(ObjRef glyph) { return ObjectField(glyph, kGlyphInstructionsOffset); }

void SetGlyphInstructions(ObjRef glyph, ObjRef program) {
  const ObjRef old = GlyphInstructionsOf(glyph);
  // The new program is retained before the old one is released, so storing the program the glyph
  // already holds cannot destroy it.
  StoreObjectField(glyph, kGlyphInstructionsOffset, program == kNullObject ? kNullObject : Retain(program));
  if (old != kNullObject) Release(old);
}

void RemoveGlyphPoints(ObjRef points, int32_t index, int32_t n) {
  ArrayRemoveItems(points, index, n);
  SetPointCount(points, ArrayGetCount(points));
}

SimpleGlyphRecord BasicGlyphRecord(ObjRef glyph) {
  SimpleGlyphRecord record;
  record.info = GetGlyphInfo(glyph);
  // A composite's count of -1 is taken as no contours, so the loop does not run.
  const int32_t contours = record.info.contours > 0 ? record.info.contours : 0;
  for (int32_t c = 0; c < contours; ++c) {
    int16_t end = 0;
    GetNdxEndPt(glyph, c, end);
    record.end_points.push_back(static_cast<uint16_t>(end));
  }
  if (GlyphInstructionsOf(glyph) != kNullObject)
    record.instructions = GlyphProgramBytes(GlyphInstructionsOf(glyph));
  record.points.resize(size_t(GlyphPointCount(glyph)));
  for (size_t i = 0; i < record.points.size(); ++i) GetGlyphPoint(glyph, int32_t(i), record.points[i]);
  return record;
}

ObjRef BasicGlyphFromRecord(const SimpleGlyphRecord& record) {
  const ObjRef glyph = NewBasicGlyph();
  // If a step fails, freeing the glyph also releases the points and program stored in it so far.
  // That is why the point array goes into its field before it is filled.
  WithCleanupOnFailure(
      [&] {
        SetGlyphInfo(glyph, record.info);
        for (size_t c = 0; c < record.end_points.size(); ++c)
          SetNdxEndPt(glyph, int32_t(c), static_cast<int16_t>(record.end_points[c]));
        const ObjRef points = Retain(NewGlyphPoints(int32_t(record.points.size())));
        StoreObjectField(glyph, kGlyphPointsOffset, points);
        for (size_t i = 0; i < record.points.size(); ++i) ArrayPutItem(points, int32_t(i), &record.points[i]);
        // An empty program leaves the field null, and BasicGlyphRecord turns that back into an
        // empty list.
        if (!record.instructions.empty()) SetGlyphInstructions(glyph, NewGlyphProgram(record.instructions));
      },
      [&] { SendFree(glyph); });
  return glyph;
}

std::vector<ComponentRecord> CompGlyphElements(ObjRef glyph) {
  std::vector<ComponentRecord> elements(size_t(ArrayGetCount(glyph)));
  for (size_t i = 0; i < elements.size(); ++i) ArrayGetItem(glyph, int32_t(i), &elements[i]);
  return elements;
}

void SetCompGlyphElement(ObjRef glyph, int32_t index, const ComponentRecord& element) {
  // An index outside the array is ignored; only AppendCompGlyphElement makes a composite longer.
  if (index >= 0 && index < ArrayGetCount(glyph)) ArrayPutItem(glyph, index, &element);
}

void AppendCompGlyphElement(ObjRef glyph, const ComponentRecord& element) {
  ArrayAppendItem(glyph, &element);
}

ObjRef NewGlyphProgram(std::span<const uint8_t> code) {
  const ObjRef program = Instantiate(kClassGlyphInstructions, 0);
  // Code is kept in four-byte elements, rounded up: 5 bytes take (5 + 3) / 4 = 2 elements, whose
  // last 3 bytes stay zero. The true length therefore needs a field of its own.
  const int32_t elements = static_cast<int32_t>((code.size() + 3) / 4);
  if (elements > 0) {
    AtomSetSize(program, elements);
    uint8_t* first = ArrayItemPtr(HandleData(program), 0);
    std::memset(first, 0, size_t(elements) * 4);
    std::memcpy(first, code.data(), code.size());
  }
  StoreI16(program, kProgramLengthOffset, static_cast<int16_t>(code.size()));
  return program;
}

std::vector<uint8_t> GlyphProgramBytes(ObjRef program) {
  // The length field never reaches past the elements that hold the bytes.
  const int32_t stored = static_cast<uint16_t>(LoadI16(program, kProgramLengthOffset));
  const int32_t length = std::min(stored, ArrayGetCount(program) * 4);
  if (length <= 0) return {};
  const uint8_t* first = ArrayItemPtr(HandleData(program), 0);
  return {first, first + length};
}

ObjRef ReadGlyphObject(bytes::Reader& in) {
  // The header is read through a copy, so the reader still stands at the start of the glyph for
  // the codec, which reads the header again. A failure of the copy does not reach the original,
  // which is why it is failed by hand.
  bytes::Reader peek = in;
  GlyphInfo info;
  if (!ReadGlyphInfo(peek, info)) {
    in.Fail();
    return kNullObject;
  }
  if (info.contours == -1) {
    std::vector<ComponentRecord> elements;
    if (!ReadCompositeGlyph(in, info, elements)) return kNullObject;
    const ObjRef glyph = NewCompGlyph();
    SetGlyphInfo(glyph, info);
    for (const ComponentRecord& e : elements) AppendCompGlyphElement(glyph, e);
    return glyph;
  }
  SimpleGlyphRecord record;
  if (!ReadSimpleGlyph(in, record)) return kNullObject;
  return BasicGlyphFromRecord(record);
}

void WriteGlyphObject(ObjRef glyph, bytes::Writer& out) {
  if (IsKindOf(glyph, kClassCompGlyph)) {
    std::vector<ComponentRecord> elements = CompGlyphElements(glyph);
    WriteCompositeGlyph(out, GetGlyphInfo(glyph), elements);
    // The elements go back into the object after encoding, so it holds them as the codec left
    // them.
    for (size_t i = 0; i < elements.size(); ++i) SetCompGlyphElement(glyph, int32_t(i), elements[i]);
    return;
  }
  SimpleGlyphRecord record = BasicGlyphRecord(glyph);
  WriteSimpleGlyph(out, record);
  // The stored flags become the encoding flags written.
  for (size_t i = 0; i < record.points.size(); ++i)
    PutGlyphPoint(glyph, int32_t(i), &record.points[i].flags, nullptr, nullptr);
}

ObjRef ReadGlyphFromStream(Filter& stream) {
  // ReadGlyphObject suits repeated attempts, because it builds an object only after the codec has
  // accepted the whole glyph.
  return ReadFromStream(stream, [](bytes::Reader& in) { return ReadGlyphObject(in); });
}

void WriteGlyphToStream(ObjRef glyph, Filter& stream) {
  // The whole glyph is encoded before the stream is touched, so a failure while encoding writes
  // nothing.
  bytes::Writer out;
  WriteGlyphObject(glyph, out);
  WriteToStream(stream, out);
}
