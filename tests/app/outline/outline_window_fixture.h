// The outline window test fixture: the headless window layer, the application, its menu bar,
// a document whose font holds DejaVu Sans's "a" built from FreeType's outline (the TrueType
// reader into the document is not part of this library), and helpers to find glyph points
// among the window's pixels.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/documents/document_window.h"
#include "app/documents/documents_context.h"
#include "app/documents/main_menu.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/outline/blackboard_services.h"
#include "app/outline/info_view_object.h"
#include "app/outline/outline_window.h"
#include "app/tools/select_tool.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/outline_test_support.h"
#include "ui/framework/app/application.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/menus/menu_table.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/headless.h"
#include "winapi/mdi.h"

namespace {

namespace hl = winapi::headless;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kGlyphA = 0x61;

// FreeType's outline, unscaled (font units), into a cubic path per contour.
struct PathBuilder {
  ObjRef path = kNullObject;
  FT_Vector last{};
  std::vector<ObjRef> contours;
};
Fixed F(FT_Pos v) { return static_cast<Fixed>(v) << 16; }
int MoveTo(const FT_Vector* to, void* user) {
  auto& b = *static_cast<PathBuilder*>(user);
  if (b.path != kNullObject) PathClose(b.path);
  b.path = ObjectNew(kClassCubicPath);
  b.contours.push_back(b.path);
  PathMoveto(b.path, F(to->x), F(to->y));
  b.last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto& b = *static_cast<PathBuilder*>(user);
  PathLineto(b.path, F(to->x), F(to->y));
  b.last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto& b = *static_cast<PathBuilder*>(user);
  // The cubic with the same curve: controls two thirds of the way to the quadratic control.
  const double c1x = b.last.x + 2.0 / 3 * (c->x - b.last.x), c1y = b.last.y + 2.0 / 3 * (c->y - b.last.y);
  const double c2x = to->x + 2.0 / 3 * (c->x - to->x), c2y = to->y + 2.0 / 3 * (c->y - to->y);
  PathCurveto(b.path, DoubleToFixed(c1x), DoubleToFixed(c1y), DoubleToFixed(c2x), DoubleToFixed(c2y), F(to->x),
              F(to->y));
  b.last = *to;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& b = *static_cast<PathBuilder*>(user);
  PathCurveto(b.path, F(c1->x), F(c1->y), F(c2->x), F(c2->y), F(to->x), F(to->y));
  b.last = *to;
  return 0;
}

class OutlineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::UseHeadless();
    hl::SetScreenSize(1600, 1000);
    general_.assign(600, 0);
    general_[18] = 1;
    SetPreferenceStore({[](int n) -> intptr_t { return n == 17 ? 3 : n == kPrefUndoDepth ? 8 : 0; },
                        [this](int n) -> void* { return n == 47 ? general_.data() : nullptr; }, nullptr});
    graphics::GInit(32);
    graphics::GInitGraphics();
    ResetEmUnitScales();
    // The framework, the documents' window and view bases, the undo road and the facts.
    ui::framework::RegisterFrameworkClasses();
    app::documents::RegisterDocumentCommandClasses();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    app::facts::InstallApplicationFactMethods();
    RegisterPostScriptClasses();
    ui::framework::ResetFrameworkState();
    ui::framework::InitFrameworkState();
    app_ = ObjRef(SendToClass(kClassZeruApp, kMsgNew));
    app::facts::AttachApplicationBlackBoards(app_);
    app::facts::SetFactApplication(app_);
    ui::framework::SetTheApp(app_);
    SetApplicationObject(app_);
    ASSERT_TRUE(ui::framework::RegisterWindowClasses(nullptr));
    frame_ = ui::framework::NewMWindow(kClassQKMainWindow, 0);
    ui::framework::SetMainFrameObject(frame_);
    Send(frame_, kMsgMWinOrderFront);
    menu_ = app::documents::NewMainMenu();
    ui::framework::SetMenuBar(menu_);
    client_ = ui::framework::MDIClientWindowHandle();
    ASSERT_NE(client_, nullptr);
    MakeToolInstances([](const char*) { return kNullObject; });
    InstallBlackboardServices();
    LoadEncodingLists();
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    font_ = TagObject(document_, kTagFont);
    BuildGlyph();
  }
  void TearDown() override {
    CloseAllOutlineWindows();
    Release(document_);
    const ObjRef windows = app::documents::DocumentWindowList();
    while (MListSize(windows) > 0) Send(MListAt(windows, MListSize(windows) - 1), kMsgFree);
    app::documents::ResetDocumentsContext();
    ui::framework::SetMenuBar(kNullObject);
    Send(menu_, kMsgFree);
    ui::framework::SetMainFrameObject(kNullObject);
    Send(frame_, kMsgFree);
    SetNotificationServices({});
    ReleaseToolInstances();
    SetApplicationObject(kNullObject);
    ui::framework::SetTheApp(kNullObject);
    app::facts::SetFactApplication(kNullObject);
    app::facts::DetachApplicationBlackBoards(app_);
    Send(app_, kMsgFree);
    app::facts::ResetApplicationFacts();
    // The manager's fact names go before the names themselves.
    ResetDocManagerState();
    app::facts::ResetFactNames();
    app::facts::ResetRequestPools();
    app::undo::ResetCommandState();
    ui::framework::ResetFrameworkState();
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    graphics::GShutdown();
    SetPreferenceStore({});
    ResetEmUnitScales();
    hl::Reset();
  }

  void BuildGlyph() {
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, kDejaVu, 0, &face_), 0) << kDejaVu;
    ASSERT_EQ(FT_Load_Char(face_, kGlyphA, FT_LOAD_NO_SCALE), 0);
    // The glyph stays in font units: both em scales are the font's.
    PutReal(font_, kTagEm, 0, F(face_->units_per_EM));
    PutReal(font_, kTagUserEm, 0, F(face_->units_per_EM));
    PutLong(font_, kTagAscent, 0, face_->ascender);
    PutLong(font_, kTagDescent, 0, -face_->descender);
    SetFontUnitsScale(face_->units_per_EM << 16);
    SetInternalUnitsScale(face_->units_per_EM << 16);
    const ObjRef ch = FontGetChar(font_, kGlyphA, nullptr, true);
    PutReal(ch, kTagWidth, 0, F(face_->glyph->metrics.horiAdvance));
    PutLong(ch, kTagUnicode, 0, kGlyphA);
    PathBuilder builder;
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, &builder);
    if (builder.path != kNullObject) PathClose(builder.path);
    for (ObjRef c : builder.contours) MListInsLast(CompPathList(TagObject(ch, kTagPath)), c);
    character_ = ch;
  }

  // FreeType's coverage of the glyph in the view's pixels (0..255, rows from the top).
  std::vector<uint8_t> FreeTypeRender(const OutlineView& view) {
    const BufferParams p = view.ScreenParams();
    const int w = view.ViewWidth(), h = view.ViewHeight();
    FT_Outline& outline = face_->glyph->outline;
    // Font units to pixels in 26.6: x = (u - origin.x)·s, y from the bottom = (u - origin.y)·s
    // (the origin is the view's bottom-left corner).
    const double s = FixedToDouble(p.scale.x);
    const auto scale = static_cast<FT_Fixed>(std::lround(s * 64 * 65536));
    FT_Matrix m{scale, 0, 0, scale};
    FT_Outline_Transform(&outline, &m);
    FT_Outline_Translate(&outline, static_cast<FT_Pos>(std::lround(-FixedToDouble(p.origin.x) * s * 64)),
                         static_cast<FT_Pos>(std::lround(-FixedToDouble(p.origin.y) * s * 64)));
    std::vector<uint8_t> pixels(size_t(w) * h, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = h;
    bitmap.width = w;
    bitmap.pitch = w;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(library_, &outline, &bitmap);
    FT_Load_Char(face_, kGlyphA, FT_LOAD_NO_SCALE);  // the outline back in font units
    return pixels;
  }

  // Opens the window of the glyph and brings it wholly inside the MDI client (it is proposed
  // as tall as the frame's client area, so its bottom would lie outside), resized by its
  // frame as a user would.
  OutlineWindow* OpenInside() {
    OutlineWindow* w = OpenOutlineWindowIn(client_, document_, kGlyphA, "DejaVu Sans");
    RECT area{};
    GetClientRect(client_, &area);
    MoveWindow(w->Handle(), 0, 0, std::min<int>(area.right, 760), area.bottom, TRUE);
    hl::RunUntilIdle();
    return w;
  }

  // A glyph point in the window's client pixels (the screen's origin is the view's bottom-left
  // corner).
  static POINT ClientPixel(OutlineWindow* w, Fixed x, Fixed y) {
    const BufferParams p = w->View().ScreenParams();
    const double s = FixedToDouble(p.scale.x);
    const POINT at = w->ViewOrigin();
    return POINT{at.x + int(std::lround((FixedToDouble(x) - FixedToDouble(p.origin.x)) * s)),
                 at.y + w->View().ViewHeight() - int(std::lround((FixedToDouble(y) - FixedToDouble(p.origin.y)) * s))};
  }

  std::vector<uint8_t> general_;
  ObjRef app_ = kNullObject;
  ObjRef frame_ = kNullObject;
  ObjRef menu_ = kNullObject;
  HWND client_ = nullptr;
  ObjRef document_ = kNullObject;
  ObjRef font_ = kNullObject;
  ObjRef character_ = kNullObject;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// What the user does next while a drag waits for input (the view is told the mouse is idle).
std::vector<std::function<void()>> drag_script;
intptr_t NextDragStep(uint32_t, MessageArgs) {
  if (!drag_script.empty()) {
    const auto step = drag_script.front();
    drag_script.erase(drag_script.begin());
    step();
  }
  return 0;
}

// Presses the button at `from` in the window and runs the steps while the view waits for the
// mouse (the last step lets go); answers whether every step ran.
inline bool ScriptedDrag(HWND hwnd, POINT from, std::vector<std::function<void()>> steps) {
  const Method idle = LookupMethod(kClassMView, kMsgMRespMouseIdle);
  DefineMethod(kClassMView, kMsgMRespMouseIdle, NextDragStep);
  drag_script = std::move(steps);
  hl::MoveMouse(hwnd, from.x, from.y);
  hl::RunUntilIdle();
  hl::PressButton();
  hl::RunUntilIdle();
  DefineMethod(kClassMView, kMsgMRespMouseIdle, idle);
  return drag_script.empty();
}

// Dark pixels of the window's view area: (client x, y) → 0xRRGGBB through the window layer.
inline bool Dark(HWND hwnd, POINT at, int x, int y) {
  const COLORREF c = hl::PixelAt(hwnd, at.x + x, at.y + y);
  return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128;
}

}  // namespace
