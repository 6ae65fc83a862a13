// Small helpers shared by the hint model's tests: 16.16 literals and a font of a chosen em.
#pragma once

#include <cstdint>

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

// A new outline font (retained) whose `em` is `em` units.
inline ObjRef NewFontWithEm(double em) {
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  PutReal(font, kTagEm, 0, U(em));
  return font;
}

inline int16_t FailureOf(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}
