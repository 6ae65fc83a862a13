// A small character to edit, shared by the edit road's tests and the tools' tests: a font
// of em 1000 whose character 'A' holds two closed contours, a component and the metric
// values, and a stand-in manager that takes the edit commands' change notices.
//
//   triples 0-3: the square (100,100) (300,100) (300,300) (100,300)
//   triples 4-7: (400,100) (600,100), a curve to (600,300) through (650,150) (650,250),
//                (400,300)
//   path list position 2: a component of character 'B' (the square 0..100) moved by (700,0)
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/bitmaps/bitmap_object.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace edit_fixture {

inline constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

inline ObjRef Square(double x0, double y0, double x1, double y1) {
  const ObjRef c = ObjectNew(kClassCubicPath);
  PathMoveto(c, U(x0), U(y0));
  PathLineto(c, U(x1), U(y0));
  PathLineto(c, U(x1), U(y1));
  PathLineto(c, U(x0), U(y1));
  PathClose(c);
  return c;
}

// An open contour of one line.
inline ObjRef OpenLine(double x0, double y0, double x1, double y1) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(x0), U(y0));
  PathLineto(p, U(x1), U(y1));
  return p;
}

inline ObjRef Outline(ObjRef character) { return TagObject(character, kTagPath); }

inline PathTriple Triple(ObjRef character, int32_t i) {
  PathTriple t{};
  PathGetTriple(Outline(character), i, t);
  return t;
}

inline FixedPoint OnCurve(ObjRef character, int32_t i) {
  const PathTriple t = Triple(character, i);
  return {t.on.x, t.on.y};
}

inline void Select(ObjRef character, std::initializer_list<int32_t> triples) {
  for (int32_t i : triples) {
    PathTriple t = Triple(character, i);
    t.on.flags |= kPointSelected;
    PathSetTriple(Outline(character), i, t);
  }
}

inline std::vector<int32_t> SelectedTriples(ObjRef character) {
  std::vector<int32_t> out;
  for (int32_t i = 0, n = PathCountTriples(Outline(character)); i < n; ++i) {
    if (Triple(character, i).on.flags & kPointSelected) out.push_back(i);
  }
  return out;
}

inline ObjRef Component(ObjRef character) { return MListAt(CompPathList(Outline(character)), 2); }

inline bool ComponentSelected(ObjRef character) {
  return (Send(Component(character), kMsgGetUserPathFlags) & 1) != 0;
}

// Places a bitmap over x 850..899, y 0..49, inked in its left half, in the character's
// bits list; answers the bitmap.
inline ObjRef PlaceInkedBitmap(ObjRef character) {
  bitmaps::RegisterBitmapClasses();
  const bitmaps::GlyphRect bounds{U(850), U(0), U(899), U(49)};
  const ObjRef bitmap = bitmaps::NewBitmapObject(kClassBitmap, &bounds);
  const bitmaps::GlyphRect ink{U(850), U(0), U(874), U(49)};
  Send(bitmap, kMsgBMFillRect, &ink, 1);
  const ObjRef bits = NewMList(kClassMListExt, kClassBitmap);
  PutObject(character, kTagBits, kTagHandOver, bits);
  MListInsLast(bits, bitmap);
  return bitmap;
}

struct Glyph {
  ObjRef font = kNullObject;
  ObjRef character = kNullObject;
  ObjRef part = kNullObject;  // the component's character

  void Build() {
    font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    PutReal(font, kTagEm, 0, U(1000));
    PutReal(font, kTagUserEm, 0, U(1000));
    PutReal(font, kTagAscent, 0, U(800));
    PutReal(font, kTagDescent, 0, U(200));
    part = Retain(FontGetChar(font, 'B', nullptr, true));
    MListInsLast(CompPathList(Outline(part)), Square(0, 0, 100, 100));
    character = Retain(FontGetChar(font, 'A', nullptr, true));
    const ObjRef list = CompPathList(Outline(character));
    MListInsLast(list, Square(100, 100, 300, 300));
    const ObjRef curved = ObjectNew(kClassCubicPath);
    PathMoveto(curved, U(400), U(100));
    PathLineto(curved, U(600), U(100));
    PathCurveto(curved, U(650), U(150), U(650), U(250), U(600), U(300));
    PathLineto(curved, U(400), U(300));
    PathClose(curved);
    MListInsLast(list, curved);
    XformRecord placement{};
    XformSetTranslate(placement, U(700), 0);
    MListInsLast(list, NewCharComp(font, placement, 'B'));
    PutReal(character, kTagWidth, 0, U(800));
  }
  void Free() {
    Release(character);
    Release(part);
    Release(font);
  }
};

}  // namespace edit_fixture
