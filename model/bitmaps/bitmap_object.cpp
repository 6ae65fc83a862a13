/*
 * Keeps one-bit bitmaps as array objects: the pixel rows fill the array's words, while bounds,
 * flags, transform and object references sit in fixed instance fields. The words are either raw
 * rows or one compressed block, and the upper half of the flags tells which. Drawing messages load
 * the pixels into a MonoBitmap, change that copy and store it back raw, so LoadPixels and
 * StorePixels are the gate between the object and the pixel code. LoadPixels raises a format
 * failure when fields and words disagree, so whoever changes bounds, row bytes, words or state
 * must keep them in step.
 */
#include "model/bitmaps/bitmap_object.h"

#include <algorithm>
#include <cstring>

#include "bytes/reader.h"
#include "model/bitmaps/bitmap_rows.h"
#include "model/bitmaps/bitmap_transform.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/database.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

// Field offsets in the instance data (the array header takes the first 12 bytes).
constexpr int32_t kBoundsOffset = 12;
// The lower 16 bits belong to callers; the upper 16 hold the storage state, 0 for raw rows and 1
// for a packed block.
constexpr int32_t kFlagsOffset = 28;
constexpr int32_t kTransformOffset = 32;
constexpr int32_t kImageOffset = 60;
constexpr int32_t kRowBytesOffset = 64;
// From here on the fields exist only in kClassQKBitmap objects, so code that handles both classes
// must test IsKindOf before touching them. The rectangle takes 16 bytes, 66 to 81, and the two
// object references follow it.
constexpr int32_t kSelectedOffset = 66;
constexpr int32_t kBoxObjectOffset = 82;
constexpr int32_t kSelectionObjectOffset = 86;

constexpr uint32_t kPackedState = 0x10000;
// The packed form of a bitmap smaller than this is never made.
constexpr size_t kMinPackedRowBytes = 5, kMinPackedBytes = 256;
// A packed bitmap may not claim more raw bytes than this many per stored byte: the rows a
// stored block expands to stay in proportion to the bytes a document gives.
constexpr size_t kMaxExpansionPerByte = 4096;

// The sides lie in the order left, bottom, right, top as 16.16 fixed-point numbers. Bounds at 12
// therefore have their top at 24 and end where the flags begin.
GlyphRect LoadRect(ObjRef obj, int32_t offset) {
  return {LoadInstanceI32(obj, offset), LoadInstanceI32(obj, offset + 4), LoadInstanceI32(obj, offset + 8),
          LoadInstanceI32(obj, offset + 12)};
}

void StoreRect(ObjRef obj, int32_t offset, const GlyphRect& r) {
  StoreInstanceI32(obj, offset, r.left);
  StoreInstanceI32(obj, offset + 4, r.bottom);
  StoreInstanceI32(obj, offset + 8, r.right);
  StoreInstanceI32(obj, offset + 12, r.top);
}

uint16_t RowBytesField(ObjRef obj) {
  uint16_t v;
  std::memcpy(&v, HandleData(obj) + kRowBytesOffset, 2);
  return v;
}

void SetRowBytesField(ObjRef obj, uint16_t v) { std::memcpy(HandleData(obj) + kRowBytesOffset, &v, 2); }

// The pointer holds only until the object is resized, so fetch it again after SetWordCount.
uint8_t* Words(ObjRef obj) { return IndexedElements(HandleData(obj)); }
// Words in use: the array's count, within the room the object has.
int32_t WordCount(ObjRef obj) { return std::max(0, std::min(ArrayGetCount(obj), ElementCount(obj))); }
size_t WordBytes(ObjRef obj) { return static_cast<size_t>(WordCount(obj)) * 4; }

// Going through zero keeps old words from being carried into the new count. That matters for the
// tail: 6 raw bytes need 2 words, and StorePixels leaves the last 2 bytes of them unwritten.
void SetWordCount(ObjRef obj, int32_t n) {
  SetElementCountZeroed(obj, 0);
  SetElementCountZeroed(obj, n);
  ArraySetCount(obj, n);
}

// FixedRound of a difference that may not fit 32 bits.
int64_t RoundWide(int64_t v) { return v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16); }

// The raw shape the bounds call for: rowBytes and rows, or nothing for damaged bounds.
struct Shape {
  int64_t row_bytes = 0, rows = 0;
};
// Both edges count as pixels and rows are padded to 16 bits. A width of 10.0 gives 2 * ((10 + 16)
// / 16) = 2 bytes, while 16.0 means 17 pixels and gives 4; a height of 4.0 gives 5 rows. The
// subtraction is done in 64 bits because stored sides can lie further apart than 32 bits hold. The
// result has to match the size MonoBitmap gives itself for the same bounds, since LoadPixels
// copies that many bytes into it.
Shape ShapeOf(const GlyphRect& b) {
  if (b.IsEmpty()) return {};
  const int64_t span = RoundWide(int64_t{b.right} - b.left);
  const int64_t rows = RoundWide(int64_t{b.top} - b.bottom) + 1;
  return {2 * ((span + 16) / 16), rows};
}

[[noreturn]] void Damaged() {
  Failure(kErrDatabaseFormat, 0);
  throw FailureRaised{kErrDatabaseFormat, 0};  // only reached without a frame
}

// Expands a packed bitmap. The block begins with its own size in bytes, counting those four,
// because the word count only gives the size rounded up: a block of 301 bytes occupies 76 words,
// or 304 bytes.
MonoBitmap Unpacked(ObjRef obj, const GlyphRect& bounds, const Shape& shape) {
  const size_t stored = WordBytes(obj);
  if (stored < 4) Damaged();
  const uint8_t* w = Words(obj);
  const uint32_t block_size = bytes::Reader(w, stored).U32();
  if (block_size < 4 || block_size > stored) Damaged();
  const uint64_t raw = static_cast<uint64_t>(shape.row_bytes) * shape.rows;
  // Tested before the MonoBitmap is made, so that a tiny block with huge bounds cannot force a
  // huge allocation. A block of 300 bytes may expand to at most 300 * 4096 = 1,228,800 bytes.
  if (raw > block_size * kMaxExpansionPerByte) Damaged();
  MonoBitmap out(&bounds);
  if (!DecompressBitmapRows({w, block_size}, out.Bits(), static_cast<int>(shape.row_bytes))) Damaged();
  return out;
}

void ReleaseField(ObjRef obj, int32_t offset) {
  const ObjRef held = static_cast<ObjRef>(LoadInstanceI32(obj, offset));
  // The field is cleared before the release, so nothing that runs during the release can find the
  // old reference in it.
  StoreInstanceI32(obj, offset, 0);
  if (held != kNullObject) Release(held);
}

// ---------------------------------------------------------------------------------------
// Methods

template <class Edit>
intptr_t EditPixels(uint32_t self, Edit&& edit) {
  // The edit works on a copy, so a failure while loading or editing leaves the object as it was.
  // Storing writes raw rows, so a packed bitmap comes out of an edit unpacked.
  MonoBitmap pixels = LoadPixels(self);
  edit(pixels);
  StorePixels(self, pixels);
  return 0;
}

const GlyphRect* RectArg(MessageArgs a, size_t i) { return a.Ptr<const GlyphRect>(i); }
const FixedPoint& PointArg(MessageArgs a, size_t i) { return *a.Ptr<const FixedPoint>(i); }

intptr_t NewBitmapMethod(uint32_t cls, MessageArgs a) {
  // A class argument of 0 means the class that received the message.
  return NewBitmapObject(static_cast<ClassId>(a.Int(0) != 0 ? a.Int(0) : cls), RectArg(a, 1));
}

intptr_t CloneMethod(uint32_t self, MessageArgs a) {
  const auto copy = static_cast<ObjRef>(MethodEntry(kClassArray, kMsgClone)(self, a));
  // The array's clone carries the image reference over as plain data, without a count for it. It
  // is zeroed directly because SetTransformedImage would otherwise release the original's image;
  // the copy then gets a clone of its own.
  StoreInstanceI32(copy, kImageOffset, 0);
  const ObjRef image = TransformedImage(self);
  if (image != kNullObject) SetTransformedImage(copy, static_cast<ObjRef>(Send(image, kMsgClone)));
  BitmapCopyTransform(self, copy);
  if (IsKindOf(copy, kClassQKBitmap)) {
    // The two rectangle objects are shared, not cloned. Each bitmap releases them in FreeMethod,
    // so the copy needs its own count on them.
    for (int32_t offset : {kBoxObjectOffset, kSelectionObjectOffset}) {
      const auto held = static_cast<ObjRef>(LoadInstanceI32(copy, offset));
      if (held != kNullObject) Retain(held);
    }
  }
  return copy;
}

intptr_t FreeMethod(uint32_t self, MessageArgs a) {
  ReleaseField(self, kImageOffset);
  if (IsKindOf(self, kClassQKBitmap)) {
    ReleaseField(self, kBoxObjectOffset);
    ReleaseField(self, kSelectionObjectOffset);
  }
  // Done while the object number still names this bitmap; the inherited method below then frees
  // the object itself.
  ForgetBitmapSideRecords(self);
  return MethodEntry(kClassArray, kMsgFree)(self, a);
}

// A stored bitmap is checked as it is read: fields and words must agree.
intptr_t ReadObjectMethod(uint32_t cls, MessageArgs a) {
  const auto obj = static_cast<ObjRef>(MethodEntry(kClassArray, kMsgReadObject)(cls, a));
  if (obj == kNullObject) return 0;
  // LoadPixels runs only for its checks and the pixels are thrown away. An object that fails them
  // is freed and never reaches the caller.
  WithCleanupOnFailure([&] { (void)LoadPixels(obj); }, [&] { SendFree(obj); });
  return obj;
}

intptr_t GetFlagsMethod(uint32_t self, MessageArgs) { return BitmapFlags(self); }
intptr_t SetFlagsMethod(uint32_t self, MessageArgs a) {
  // The cast keeps a caller from touching the storage state: 0x10003 arrives as 3.
  SetBitmapCallerFlags(self, static_cast<uint16_t>(a.Int(0)));
  return 0;
}

intptr_t GetBBoxMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<GlyphRect>(0) = BitmapBBox(self, a.Bool(1), a.Bool(2));
  return 0;
}

intptr_t SetBBoxMethod(uint32_t self, MessageArgs a) {
  // Only the bounds change, so the new ones must call for the same row bytes and word count as the
  // old. Moving 0..10 to 5..15 is fine; a rectangle of another shape makes the next LoadPixels
  // raise, and ResizeMethod is the way to change the size.
  StoreRect(self, kBoundsOffset, *RectArg(a, 0));
  return 0;
}

intptr_t ResizeMethod(uint32_t self, MessageArgs a) {
  return EditPixels(self, [&](MonoBitmap& p) { p.Resize(*RectArg(a, 0)); });
}
intptr_t MinimizeMethod(uint32_t self, MessageArgs) {
  MonoBitmap pixels = LoadPixels(self);
  const GlyphRect before = pixels.Bounds();
  pixels.Minimize();
  // Already minimal and stored unpacked: storing would write back the same words.
  if (pixels.Bounds() == before && (BitmapFlags(self) >> 16) == 0) return 0;
  StorePixels(self, pixels);
  return 0;
}
intptr_t InvertMethod(uint32_t self, MessageArgs) {
  return EditPixels(self, [](MonoBitmap& p) { p.Invert(); });
}
intptr_t IsEmptyMethod(uint32_t self, MessageArgs) {
  // When a transformed image is attached, its pixels decide the answer and the bitmap's own are
  // not looked at.
  const ObjRef image = TransformedImage(self);
  return LoadPixels(image != kNullObject ? image : self).IsAllClear();
}
intptr_t TestPixelMethod(uint32_t self, MessageArgs a) {
  return BitmapTestPixel(self, PointArg(a, 0), a.Bool(1), a.Bool(2));
}
intptr_t PixelMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = PointArg(a, 0);
  return EditPixels(self, [&](MonoBitmap& bm) { bm.Pixel(p.x, p.y, a.Int(1)); });
}
intptr_t HLineMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = PointArg(a, 0);
  return EditPixels(self, [&](MonoBitmap& bm) { bm.HLine(p.x, p.y, a.Int(1), a.Int(2)); });
}
intptr_t VLineMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = PointArg(a, 0);
  return EditPixels(self, [&](MonoBitmap& bm) { bm.VLine(p.x, p.y, a.Int(1), a.Int(2)); });
}
intptr_t LineMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = PointArg(a, 0), q = PointArg(a, 1);
  return EditPixels(self, [&](MonoBitmap& bm) { bm.Line(p.x, p.y, q.x, q.y, a.Int(2)); });
}
intptr_t FillRectMethod(uint32_t self, MessageArgs a) {
  return EditPixels(self, [&](MonoBitmap& bm) { bm.FillRect(*RectArg(a, 0), a.Int(1)); });
}
intptr_t GetSelectedMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<GlyphRect>(0) = SelectedRect(self);
  return 0;
}
intptr_t SetSelectedMethod(uint32_t self, MessageArgs a) {
  SetSelectedRect(self, *RectArg(a, 0));
  return 0;
}

// The selection bitmap answers two tags: `bbox` (its bounds) and `selectedRect`.
constexpr uint16_t kTagObject = 4;

intptr_t TagKnownMethod(uint32_t, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  return tag == kTagBbox || tag == kTagSelectedRect;
}

// A new rectangle object for the tag; the one handed out before for it is released.
intptr_t TagGetAnyMethod(uint32_t self, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  if (tag != kTagBbox && tag != kTagSelectedRect) return 0;
  const GlyphRect r = tag == kTagBbox ? LoadRect(self, kBoundsOffset) : SelectedRect(self);
  // The new rectangle is built before the old one is let go. Note the change of order: Rect takes
  // left, top, right, bottom, GlyphRect left, bottom, right, top.
  const ObjRef rect = NewZoviRect(Rect{r.left, r.top, r.right, r.bottom});
  const int32_t field = tag == kTagBbox ? kBoxObjectOffset : kSelectionObjectOffset;
  ReleaseField(self, field);
  // The bitmap keeps a count of its own on the rectangle it hands out, dropped at the next request
  // for the same tag, at a put or when the bitmap is freed.
  StoreInstanceI32(self, field, static_cast<int32_t>(Retain(rect)));
  if (auto* type = a.Ptr<uint16_t>(1)) *type = kTagObject;
  return rect;
}

// Arguments as for any tag dictionary: tag, type, value (so that undoable dictionary
// commands move and select through it).
intptr_t TagPutAnyMethod(uint32_t self, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  const ObjRef value = a.Obj(2);
  if (value == kNullObject || !IsKindOf(value, kClassZoviRect)) return 0;
  // The sides are copied out before the releases below, since the value may be the very rectangle
  // one of the fields holds.
  const Rect sides = ZoviRectSides(value);
  const GlyphRect r{sides.left, sides.bottom, sides.right, sides.top};
  if (tag == kTagSelectedRect) SetSelectedRect(self, r);
  if (tag == kTagBbox) StoreRect(self, kBoundsOffset, r);  // moves the bitmap; the size stays
  // Both rectangles handed out earlier are let go whichever tag was put, as they may still show
  // the old sides.
  ReleaseField(self, kBoxObjectOffset);
  ReleaseField(self, kSelectionObjectOffset);
  return 0;
}

}  // namespace

// Binds the methods to their messages; a new method is reachable only once it has a row here. The
// selection and tag methods are bound to kClassQKBitmap alone because they use the fields from
// offset 66 up.
void RegisterBitmapClasses() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassBitmap, kMsgNewBitmap, NewBitmapMethod},   {kClassBitmap, kMsgClone, CloneMethod},
      {kClassBitmap, kMsgFree, FreeMethod},             {kClassBitmap, kMsgReadObject, ReadObjectMethod},
      {kClassBitmap, kMsgBMGetFlags, GetFlagsMethod},   {kClassBitmap, kMsgBMSetFlags, SetFlagsMethod},
      {kClassBitmap, kMsgBMGetBBox, GetBBoxMethod},     {kClassBitmap, kMsgBMSetBBox, SetBBoxMethod},
      {kClassBitmap, kMsgBMResize, ResizeMethod},       {kClassBitmap, kMsgBMMinimize, MinimizeMethod},
      {kClassBitmap, kMsgIsBMEmpty, IsEmptyMethod},     {kClassBitmap, kMsgBMInvert, InvertMethod},
      {kClassBitmap, kMsgBMTestPixel, TestPixelMethod}, {kClassBitmap, kMsgBMPixel, PixelMethod},
      {kClassBitmap, kMsgBMHLine, HLineMethod},         {kClassBitmap, kMsgBMVLine, VLineMethod},
      {kClassBitmap, kMsgBMLine, LineMethod},           {kClassBitmap, kMsgBMFillRect, FillRectMethod},
      {kClassQKBitmap, kMsgBMGetSelectedRect, GetSelectedMethod},
      {kClassQKBitmap, kMsgBMSetSelectedRect, SetSelectedMethod},
      {kClassQKBitmap, kMsgTagDictKnown, TagKnownMethod},
      {kClassQKBitmap, kMsgTagDictGetAny, TagGetAnyMethod},
      {kClassQKBitmap, kMsgTagDictPutAny, TagPutAnyMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
  RegisterBitmapDrawingMethods();
}

ObjRef NewBitmapObject(ClassId cls, const GlyphRect* bounds) {
  const ObjRef obj = Instantiate(cls, 0);
  WithCleanupOnFailure(
      [&] {
        // The transform must be set here, as StorePixels fills in only words, bounds, row bytes
        // and flags.
        BitmapSetTransform(obj, IdentityXform);
        MonoBitmap pixels(bounds);
        StorePixels(obj, pixels);
        if (IsKindOf(obj, kClassQKBitmap)) StoreRect(obj, kSelectedOffset, kEmptyBounds);
      },
      [&] { DisposeHandle(obj); });
  return obj;
}

// Turns the stored form into pixels, raising a format failure unless bounds, row bytes and word
// count agree. For bounds 10.0 wide and 4.0 high the row field must be 2, and 2 * 5 = 10 raw bytes
// must occupy (10 + 3) / 4 = 3 words. The callers rely on these checks instead of repeating them.
MonoBitmap LoadPixels(ObjRef obj) {
  const GlyphRect bounds = LoadRect(obj, kBoundsOffset);
  const Shape shape = ShapeOf(bounds);
  const uint16_t row_bytes = RowBytesField(obj);
  if (shape.rows == 0) {
    // Empty bounds are valid only with no row bytes and no words; leftover data means the fields
    // disagree.
    if (row_bytes != 0 || WordCount(obj) != 0) Damaged();
    return MonoBitmap{};
  }
  if (shape.row_bytes > 0xFFFF || shape.row_bytes != row_bytes) Damaged();
  if (IsPacked(obj)) return Unpacked(obj, bounds, shape);
  const uint64_t raw = static_cast<uint64_t>(shape.row_bytes) * shape.rows;
  // Compared before the allocation and the copy: the equality guarantees that the words hold at
  // least raw bytes to read.
  if (static_cast<uint64_t>(WordCount(obj)) != (raw + 3) / 4) Damaged();
  MonoBitmap out(&bounds);
  std::memcpy(out.Bits().data(), Words(obj), raw);
  return out;
}

// Answers the bounds after the same checks as LoadPixels but without copying raw rows. The two
// sets of checks must stay alike, or a bitmap could pass here and fail when its pixels are needed.
GlyphRect LoadBounds(ObjRef obj) {
  const GlyphRect bounds = LoadRect(obj, kBoundsOffset);
  const Shape shape = ShapeOf(bounds);
  // An empty or packed bitmap is checked by loading it (its words are few or must be read).
  if (shape.rows == 0 || IsPacked(obj)) return LoadPixels(obj).Bounds();
  if (shape.row_bytes > 0xFFFF || shape.row_bytes != RowBytesField(obj)) Damaged();
  const uint64_t raw = static_cast<uint64_t>(shape.row_bytes) * shape.rows;
  if (static_cast<uint64_t>(WordCount(obj)) != (raw + 3) / 4) Damaged();
  return bounds;
}

// Writes pixels back as raw rows and brings every dependent field in line with them. Clearing the
// upper half of the flags is part of that: with the packed state left on, LoadPixels would take
// the first row bytes for a block size. The caller's lower 16 flag bits survive.
void StorePixels(ObjRef obj, const MonoBitmap& pixels) {
  const size_t raw = pixels.Bits().size();
  SetWordCount(obj, static_cast<int32_t>((raw + 3) / 4));
  if (raw > 0) std::memcpy(Words(obj), pixels.Bits().data(), raw);
  StoreRect(obj, kBoundsOffset, pixels.Bounds());
  SetRowBytesField(obj, static_cast<uint16_t>(pixels.RowBytes()));
  StoreInstanceI32(obj, kFlagsOffset, static_cast<int32_t>(BitmapFlags(obj) & 0xFFFF));
}

uint32_t BitmapFlags(ObjRef obj) { return static_cast<uint32_t>(LoadInstanceI32(obj, kFlagsOffset)); }

void SetBitmapCallerFlags(ObjRef obj, uint16_t flags) {
  StoreInstanceI32(obj, kFlagsOffset, static_cast<int32_t>((BitmapFlags(obj) & 0xFFFF0000u) | flags));
}

// Only the value 1 counts as packed. MinimizeMethod tests for anything but 0, so it rewrites a
// bitmap with any other state too.
bool IsPacked(ObjRef obj) { return (BitmapFlags(obj) >> 16) == 1; }

// Answers whether the bitmap is packed afterwards; on false the object is unchanged. Rows of 6
// bytes are the narrowest tried, since row bytes are even: 42 rows make 252 bytes and are left
// raw, 43 make 258 and are tried. A block that is not smaller than the raw rows is dropped.
bool PackBitmap(ObjRef obj) {
  if (IsPacked(obj)) return true;
  const MonoBitmap pixels = LoadPixels(obj);
  const size_t raw = pixels.Bits().size();
  if (static_cast<size_t>(pixels.RowBytes()) < kMinPackedRowBytes || raw < kMinPackedBytes) return false;
  const std::vector<uint8_t> block = CompressBitmapRows(pixels.Bits(), pixels.RowBytes());
  if (block.empty() || block.size() >= raw) return false;
  // Bounds and row bytes stay as they are, because Unpacked needs them to know the shape. The
  // state flag must change together with the words.
  SetWordCount(obj, static_cast<int32_t>((block.size() + 3) / 4));
  std::memcpy(Words(obj), block.data(), block.size());
  StoreInstanceI32(obj, kFlagsOffset, static_cast<int32_t>((BitmapFlags(obj) & 0xFFFF) | kPackedState));
  return true;
}

bool UnpackBitmap(ObjRef obj, bool raise) {
  if (!IsPacked(obj)) return false;
  return !TryWithFrame(
      [&] {
        // The pixels are fully decoded before anything is stored, so a damaged block leaves the
        // object packed as it was. The raise argument decides whether that failure reaches the
        // caller.
        const MonoBitmap pixels = LoadPixels(obj);
        StorePixels(obj, pixels);
      },
      [&](int16_t code, int32_t extra) {
        if (raise) Failure(code, extra);
      });
}

XformRecord BitmapTransform(ObjRef obj) {
  XformRecord r;
  std::memcpy(&r, HandleData(obj) + kTransformOffset, sizeof r);
  return r;
}

void SetBitmapTransform(ObjRef obj, const XformRecord& transform) {
  // The record must fit the 28 bytes from 32 to 59; a larger one would run into the image
  // reference at 60.
  std::memcpy(HandleData(obj) + kTransformOffset, &transform, sizeof transform);
}

ObjRef TransformedImage(ObjRef obj) { return static_cast<ObjRef>(LoadInstanceI32(obj, kImageOffset)); }

void SetTransformedImage(ObjRef obj, ObjRef image) {
  // Retained before the old one is released, so that setting the image already held cannot drop
  // its last count.
  if (image != kNullObject) Retain(image);
  ReleaseField(obj, kImageOffset);
  StoreInstanceI32(obj, kImageOffset, static_cast<int32_t>(image));
}

// Valid only for kClassQKBitmap objects, and the same goes for the setter below.
GlyphRect SelectedRect(ObjRef obj) { return LoadRect(obj, kSelectedOffset); }

void SetSelectedRect(ObjRef obj, const GlyphRect& rect) { StoreRect(obj, kSelectedOffset, rect); }

}  // namespace bitmaps
