// The fixture of the document view's character commands on a real glyph (the edit road's
// glyph 'A': two contours and a component) selected in the fact "CharSelection", with a view
// linked to a document manager, the modifier keys the test sets, and preferences the test
// holds: a grid of 30, "Remember values", and the records of the path and width dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "documents_test_env.h"
#include "model/document/doc_manager.h"
#include "model/edit/edit_copy.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/path_bounds.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_test_support.h"
#include "ui/framework/canvas/window_placement.h"

namespace app::documents::testing {

namespace ef = edit_fixture;

inline constexpr int kPrefGrid = 3;

struct GlyphCommandPrefs {
  static inline uint16_t modifiers = 0;
  static inline intptr_t remember = 1;
  static inline intptr_t undo_depth = 0;  // commands the glyph's stack keeps; none unless a test asks
  static inline uint8_t stroke[20] = {};
  static inline uint8_t clean_up[4] = {};
  static inline uint8_t set_width[12] = {};
  static inline int16_t positions[ui::framework::kRememberedPositions * 3] = {};

  static intptr_t Modifiers(uint32_t, MessageArgs) { return modifiers; }
  static intptr_t Get(int n) {
    switch (n) {
      case kPrefGrid: return ef::U(30);  // internal units
      case kPrefRememberValues: return remember;
      case kPrefUndoDepth: return undo_depth;
      case 4: return clean_up[0];
      case 15: return clean_up[1];
      case 14: {
        int16_t rigor = 0;
        std::memcpy(&rigor, clean_up + 2, 2);
        return rigor;
      }
      default: return 0;
    }
  }
  static void* GetPtr(int n) {
    if (n == ui::framework::kPrefWindowPositions) return positions;
    switch (n) {
      case 33: return stroke;
      case 52: return clean_up;
      case 54: return set_width;
      default: return nullptr;
    }
  }
};

class GlyphCommandTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
    saved_modifiers = LookupMethod(kClassZeruApp, kMsgMAppGetModifiers);
    DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, GlyphCommandPrefs::Modifiers);
    SetApplicationObject(app);
    GlyphCommandPrefs::remember = 1;
    GlyphCommandPrefs::undo_depth = 0;
    std::memset(GlyphCommandPrefs::stroke, 0, sizeof GlyphCommandPrefs::stroke);
    std::memset(GlyphCommandPrefs::clean_up, 0, sizeof GlyphCommandPrefs::clean_up);
    std::memset(GlyphCommandPrefs::set_width, 0, sizeof GlyphCommandPrefs::set_width);
    SetPreferenceStore({GlyphCommandPrefs::Get, GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    manager = Retain(NewQlmDocMan(kClassQlmDocMan, kNullObject));
    glyph.Build();
    CharRunPathOpResult(glyph.character);  // whole triples, as a glyph read from a font has
    glyphs = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    MListInsLast(glyphs, glyph.character);
    PostAppFact(Fact::kCharSelection, glyphs);
    view = ObjectNew(kClassQKView);
    DVSetDocMan(view, manager);
  }
  void TearDown() override {
    PostAppFact(Fact::kCharSelection, kNullObject);
    DVSetDocMan(view, kNullObject);
    ObjectFree(view);
    ReleaseAndClear(&glyphs);
    glyph.Free();
    ReleaseAndClear(&manager);
    SetApplicationObject(kNullObject);
    SetPreferenceStore({});
    DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, saved_modifiers);
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    DocumentsTest::TearDown();
  }
  ObjRef Member(int32_t i) { return MListAt(CompPathList(ef::Outline(glyph.character)), i); }
  Fixed Left(int32_t i) {
    Rect box;
    PathGetBBox(Member(i), box);
    return box.left;
  }
  ef::Glyph glyph;
  Method saved_modifiers = nullptr;
  ObjRef manager = kNullObject, glyphs = kNullObject, view = kNullObject;
};

}  // namespace app::documents::testing
