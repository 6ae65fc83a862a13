// Small helpers shared by the hint model's tests: 16.16 literals and a font of a chosen em.
#pragma once

#include <cstdint>

#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

// A new outline font (retained) whose `em` is `em` units.
inline ObjRef NewFontWithEm(int32_t em) {
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  PutLong(font, kTagEm, 0, static_cast<int32_t>(em));
  return font;
}

inline int16_t FailureOf(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

// Adds a closed rectangle contour to an outline character's path.
inline void AddRectangle(ObjRef character, double left, double bottom, double right, double top) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(left), U(bottom));
  PathLineto(p, U(left), U(top));
  PathLineto(p, U(right), U(top));
  PathLineto(p, U(right), U(bottom));
  PathClose(p);
  MListInsLast(CompPathList(TagObject(character, kTagPath)), p);
}
