// What the output layer's tests start from: the font file tests' set-up (encodings, a
// preference store, a scratch folder), the program's lists, and small fonts made in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/resource_lists.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/mlist.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace generate::testing {

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

class GenerateTest : public fontio::testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    app::shell::InstallResourceLists();
    // A Latin encoding of the letters in a slot of its own, standing as the system's text
    // encoding and as the standard encoding.
    latin_ = Retain(NewPSArray(256));
    for (const char* letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
      for (const char* c = letters; *c != '\0'; ++c) {
        EncodingVectorPut(latin_, static_cast<unsigned char>(*c), FindMName(kClassMName, std::string_view(c, 1)));
      }
    }
    SetEncodingSlot(latin_, kLatinSlot);
    saved_roles_ = Encodings().roles;
    Encodings().roles.windows = Encodings().roles.standard = kLatinSlot;
  }
  void TearDown() override {
    app::shell::RemoveResourceLists();
    Encodings().roles = saved_roles_;
    SetEncodingSlot(kNullObject, kLatinSlot);
    Release(latin_);
    for (ObjRef font : fonts_) Release(font);
    FontIOTest::TearDown();
  }
  // A new outline font of `em` units with the standard encoding, kept for the test.
  ObjRef NewTestFont(int32_t em) {
    const ObjRef font = Retain(NewFont(kClassOutlineFont, "Test", em * 3 / 4, em / 4, em, 512));
    fonts_.push_back(font);
    AddCharList(font, kClassOutlineCharacter);
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    return font;
  }
  // Character `code` of the font with a closed rectangle and an advance width.
  ObjRef Glyph(ObjRef font, int32_t code, double width, double left, double bottom, double right, double top) {
    bool created = false;
    const ObjRef character = FontGetChar(font, code, &created, true);
    PutReal(character, kTagWidth, 0, U(width));
    if (right > left) {
      const ObjRef p = ObjectNew(kClassCubicPath);
      PathMoveto(p, U(left), U(bottom));
      PathLineto(p, U(left), U(top));
      PathLineto(p, U(right), U(top));
      PathLineto(p, U(right), U(bottom));
      PathClose(p);
      MListInsLast(CompPathList(TagObject(character, kTagPath)), p);
    }
    return character;
  }
  static constexpr int16_t kLatinSlot = 990;
  std::vector<ObjRef> fonts_;
  ObjRef latin_ = kNullObject;
  EncodingRoles saved_roles_;
};

}  // namespace generate::testing
