// A document whose outline font (1000 units, ascent 800) holds a few rectangle glyphs, with
// encodings of their own in the roles of the Macintosh and Windows encodings, and the strike
// classes' behaviour attached.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/bitmaps/pixel_test_support.h"
#include "tests/model/document/shell_stand_ins.h"

namespace bitmaps::testing {

class StrikeTest : public ::testing::Test {
 protected:
  static constexpr int16_t kMacSlot = 991, kWindowsSlot = 992;
  void SetUp() override {
    InstallStrikeMethods();
    InstallStrikeUpdate();
    saved_roles_ = Encodings().roles;
    SetEncodingSlot(Vector(202), kMacSlot);
    SetEncodingSlot(Vector(160), kWindowsSlot);
    Encodings().roles.mac = kMacSlot;
    Encodings().roles.windows = Encodings().roles.standard = kWindowsSlot;
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    font_ = TagObject(document_, kTagFont);
    PutObject(font_, kTagEncoding, kTagHandOver, CloneEncodingVector(kWindowsSlot));
    PutLong(font_, kTagEm, 0, 1000);
    PutLong(font_, kTagAscent, 0, 800);
    PutLong(font_, kTagDescent, 0, 200);
    PutObject(font_, kTagFamilyName, kTagHandOver, NewMString(kClassMString, "Family"));
    hooks_ = this;
    SetStrikeProgressHost({&Open, &Step, &Close, &Selection});
  }
  void TearDown() override {
    SetStrikeProgressHost({});
    Release(document_);
    SetEncodingSlot(kNullObject, kMacSlot);
    SetEncodingSlot(kNullObject, kWindowsSlot);
    Encodings().roles = saved_roles_;
    hooks_ = nullptr;
  }
  // A 256-code vector naming the letters, the space at 32 and the non-breaking space at `nbsp`.
  static ObjRef Vector(int nbsp) {
    const ObjRef v = NewPSArray(256);
    for (int c = 0; c < 256; ++c) EncodingVectorPut(v, c, FindMName(kClassMName, ".notdef"));
    for (int c = 'A'; c <= 'Z'; ++c) EncodingVectorPut(v, c, FindMName(kClassMName, std::string(1, char(c))));
    for (int c = 'a'; c <= 'z'; ++c) EncodingVectorPut(v, c, FindMName(kClassMName, std::string(1, char(c))));
    EncodingVectorPut(v, 32, FindMName(kClassMName, "space"));
    EncodingVectorPut(v, nbsp, FindMName(kClassMName, "nbspace"));
    return v;
  }
  // Character `code` with an advance and, when right > left, a rectangle (font units).
  ObjRef Glyph(int32_t code, int width, int left, int bottom, int right, int top) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, true);
    PutReal(ch, kTagWidth, 0, F(width));
    if (right > left) {
      const ObjRef p = ObjectNew(kClassCubicPath);
      PathMoveto(p, F(left), F(bottom));  // clockwise, as the document's outer contours run
      PathLineto(p, F(left), F(top));
      PathLineto(p, F(right), F(top));
      PathLineto(p, F(right), F(bottom));
      PathClose(p);
      MListInsLast(CompPathList(TagObject(ch, kTagPath)), p);
    }
    return ch;
  }
  ObjRef Strike(int size) { return QlmDocGetBMFont(document_, kTagBitmapFonts, size, false, kBMFontExact); }
  ObjRef StrikeChar(int size, int32_t code) {
    const ObjRef strike = Strike(size);
    return strike != kNullObject ? FontGetChar(strike, code, nullptr, false) : kNullObject;
  }
  Pixels InkOf(int size, int32_t code) {
    const ObjRef ch = StrikeChar(size, code);
    return ch != kNullObject ? Inked(LoadPixels(TagObject(ch, kTagBits))) : Pixels{};
  }
  void Update(std::vector<int16_t> sizes, uint32_t flags) {
    request_ = {};
    request_.sizes = std::move(sizes);
    request_.flags = flags;
    UpdateStrikesFromOutlines(font_, &request_);
  }

  static void Open(int32_t steps, const char*) { hooks_->opened++, hooks_->steps_asked = steps; }
  static void Step() { hooks_->steps++; }
  static void Close() { hooks_->closed++; }
  static std::vector<int32_t> Selection() { return hooks_->selection; }

  ShellStandIns shell_;
  EncodingRoles saved_roles_;
  ObjRef document_ = kNullObject, font_ = kNullObject;
  StrikeUpdateRequest request_;
  int opened = 0, closed = 0, steps = 0, steps_asked = 0;
  std::vector<int32_t> selection;
  static inline StrikeTest* hooks_ = nullptr;
};

}  // namespace bitmaps::testing
