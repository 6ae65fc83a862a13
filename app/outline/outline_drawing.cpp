// The outline view's drawing: the chain of overlays (backdrop, template, guides, outline,
// a buffer, the marks, a buffer on top), the drawing procedure of each layer, and the update
// that refreshes the buffers and the feedback bar.
#include <cstdint>

#include "app/bitmaps/template_images.h"
#include "app/outline/hint_display.h"
#include "app/outline/outline_view.h"
#include "app/outline/hint_menu.h"
#include "app/outline/point_menu.h"
#include "app/tools/drag_feedback.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/guides.h"
#include "app/tools/point_marks.h"
#include "app/tools/selection_queries.h"
#include "app/tools/tool_framework.h"
#include "model/document/characters.h"
#include "model/hints/char_hints.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/rect_ops.h"
#include "model/paths/comp_path.h"
#include "runtime/collections/mlist.h"
#include "ui/framework/app/application.h"

namespace {

// Grey levels are 16.16 fixed-point numbers: 0x8000 is 0.5 and 0x10000 is 1.0, with 0 as black.
constexpr Fixed kGreyHalf = 0x8000;
constexpr Fixed kWhite = 0x10000;
constexpr int kPrefVerticalMetrics = 25;
constexpr int kPrefGeneral = 47;
constexpr int kAntialiasByte = 18;
constexpr uint16_t kTagInterpLinks = 29;
// The two slots must differ, because both encodings are installed at once while a glyph code is
// translated.
constexpr int16_t kTemplateSlot = 999, kMasterSlot = 998;

// The antialiasing choice of the general preferences, installed for the scope's life.
class AntialiasFromPrefs {
 public:
  AntialiasFromPrefs() {
    const auto* general = static_cast<const uint8_t*>(GetPrefPtr(kPrefGeneral));
    // A missing preference record counts as antialiasing on. SetDrawFlag answers the former value,
    // which the destructor puts back, so these scopes can be nested.
    saved_ = graphics::SetDrawFlag(general != nullptr ? general[kAntialiasByte] : 1);
  }
  ~AntialiasFromPrefs() { graphics::SetDrawFlag(saved_); }

 private:
  uint8_t saved_;
};

Rect Union(Rect a, Rect b) {
  Rect out{};
  RectUnion(a, b, out);
  return out;
}

// A character's outline as a one-pixel keyline in the grey level, and its guide lines.
void DrawCharKeyline(ObjRef character, Fixed grey) {
  // Keeps the grey level and line width set here from reaching the next layer's drawing.
  GraphicsStateScope saved;
  graphics::GSetGray(grey);
  graphics::GSetLineWidth(0);
  graphics::GNewPath();
  // A glyph without a path strokes an empty path, which paints nothing, and still gets its guide
  // lines.
  if (const ObjRef path = TagObject(character, kTagPath)) PathToCallbacks(path);
  graphics::GStroke();
  const ObjRef guides = TagObject(character, kTagGuidelines);
  if (guides != kNullObject && IsKindOf(guides, kClassGuidelines)) {
    Rect covered{};
    GLDraw(guides, covered);
  }
}

// A character filled as its style says; answers the area.
Rect DrawCharWithStyle(ObjRef character) {
  Rect area = kEmptyRect;
  const ObjRef path = TagObject(character, kTagPath);
  // A glyph without a path paints nothing and reports an empty area, which changes no union it
  // enters.
  if (path == kNullObject) return area;
  CharGetBBox(character, &area);
  GraphicsStateScope saved;
  graphics::GSetGray(0);
  graphics::GNewPath();
  PathToCallbacks(path);
  // The style does its own painting; without one the path is plainly filled in the black set
  // above.
  const ObjRef style = TagObject(character, kTagStyle);
  if (style != kNullObject) {
    StyleApply(style);
  } else {
    graphics::GFill();
  }
  return area;
}

// When the template's font is the first master of its document's interpolation links, the
// same glyph of every other master (by glyph name), from the last to the second, in grey.
void DrawMastersKeylines(ObjRef template_char) {
  const ObjRef font = TagObject(template_char, kTagFont);
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  const ObjRef links = document != kNullObject ? TagObject(document, kTagInterpLinks) : kNullObject;
  if (links == kNullObject || !IsKindOf(links, kClassMList) || MListSize(links) == 0) return;
  // The links are a list whose first item is itself the list of master fonts. The template's font
  // must be item 0 of it, otherwise nothing is drawn.
  const ObjRef masters = MListAt(links, 0);
  if (masters == kNullObject || !IsKindOf(masters, kClassMList) || MListSize(masters) == 0 ||
      MListAt(masters, 0) != font) {
    return;
  }
  const int32_t number = TagLong(template_char, kTagCharNum);
  // With three masters this visits 2 and then 1. Item 0 is the template's own font, whose glyph
  // the Template layer draws afterwards, over these.
  for (int32_t i = MListSize(masters) - 1; i >= 1; --i) {
    const ObjRef master = MListAt(masters, i);
    if (master == kNullObject || !IsKindOf(master, kClassOutlineFont)) continue;
    int32_t code = -1;
    {
      // The same glyph may have another code in the other font: number 65 here could be 70 there.
      // The inner block ends both slot scopes before the glyph is fetched and drawn, and a
      // negative code skips this master.
      EncodingSlotScope from(TagObject(font, kTagEncoding), kTemplateSlot);
      EncodingSlotScope to(TagObject(master, kTagEncoding), kMasterSlot);
      code = RecodeCharByName(kTemplateSlot, kMasterSlot, number);
    }
    if (code < 0) continue;
    if (const ObjRef other = FontGetChar(master, code, nullptr, false)) DrawCharKeyline(other, kGreyHalf);
  }
}

void StrokeLine(Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
  graphics::GNewPath();
  graphics::GMoveTo(x0, y0);
  graphics::GLineTo(x1, y1);
  graphics::GStroke();
}

}  // namespace

// The drawing procedures, friends of the view.
struct OutlineDrawing {
  // The pointer is the view itself, handed over by MakeOverlays, so the view has to outlive any
  // drawing through its overlays.
  static OutlineView& View(void* data) { return *static_cast<OutlineView*>(data); }

  // Every procedure draws only into the view's own buffers.
  static void CheckBufferCanvas(const OutlineView& v) {
    // Walks the chain from the top overlay down and accepts the current canvas if one of the
    // buffers owns it. The last test matters when there is no canvas: a buffer not yet made would
    // also be null and would match.
    const auto canvas = graphics::GGetCanvas();
    for (const Overlay* o = v.top_.get(); o != nullptr; o = o->Next().get()) {
      if (const auto* b = dynamic_cast<const BufferOverlay*>(o); b && b->Buffer() == canvas && canvas) return;
    }
    Failure(kErrNotEnoughMemory, 0);
  }

  static void Backdrop(Overlay&, void* data, uint16_t, int16_t, const Rect&, Rect& out) {
    OutlineView& v = View(data);
    CheckBufferCanvas(v);
    // White covers the whole visible area first, since the layers above paint only their own
    // shapes and would leave old pixels between them.
    out = v.VisibleRect();
    graphics::GSetGray(kWhite);
    FillUserRect(out);
    if (v.LayerShown(kLayerHints) && v.outline_ != kNullObject) {
      // Hints drawn are the glyph's current ones: an edited glyph gets its hints made again first.
      // Hand-made hints are drawn as they stand: setting them up would reorder them in place,
      // outside any command, and one Undo could no longer bring them back as they were.
      const ObjRef set = TagObjectIfKnown(v.outline_, kTagHints);
      const bool hand_made = set != kNullObject && (GetCharHintFlags(set) & kHintSetFixed) != 0;
      if ((TagLong(v.outline_, kTagFlags) & kCharHintsCurrent) == 0 && !hand_made) FontSetupHintDefaults(v.outline_);
      GraphicsStateScope saved;
      Rect area = DrawZoneBands(v.outline_);
      area = Union(area, DrawHintBands(v.outline_));
      // Bands may reach past the visible rectangle, so the reported area grows to include them.
      out = Union(out, area);
    }
  }

  static void Template(Overlay&, void* data, uint16_t, int16_t, const Rect&, Rect& out) {
    OutlineView& v = View(data);
    CheckBufferCanvas(v);
    out = v.VisibleRect();
    graphics::GSetGray(kWhite);
    if (v.LayerShown(kLayerTemplate) && v.template_ != kNullObject) {
      DrawMastersKeylines(v.template_);
      DrawCharKeyline(v.template_, kGreyHalf);
      // Starts after the keylines, so the preference governs only the images here.
      AntialiasFromPrefs antialias;
      out = Union(out, bitmaps::DrawTemplateImages(v.template_));
    }
  }

  static void Guides(Overlay&, void* data, uint16_t, int16_t mode, const Rect& rect, Rect& out) {
    OutlineView& v = View(data);
    CheckBufferCanvas(v);
    const Rect visible = v.VisibleRect();
    graphics::GSetGray(0);
    if (v.LayerShown(kLayerGuides) && v.outline_ != kNullObject) {
      const ObjRef font = v.Font();
      const Fixed width = TagReal(v.outline_, kTagWidth);
      const Fixed ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
      const Fixed descent = font != kNullObject ? TagReal(font, kTagDescent) : 0;
      {
        GraphicsStateScope saved;
        graphics::GSetDrawMode(0);
        graphics::GSetGray(kGreyHalf);
        graphics::GSetLineWidth(0);
        // One entry of 2.0 in 16.16 form: two units drawn, two left out, repeating.
        const Fixed dash[1] = {2 << 16};
        graphics::GSetDash(1, dash, 0);
        graphics::GSetUnscaledLineWidth(true);
        // Straight horizontal and vertical lines stay crisp without antialiasing. The former flag
        // is set back by hand at the end of the block.
        const uint8_t antialias = graphics::SetDrawFlag(0);
        StrokeLine(0, visible.top, 0, visible.bottom);
        StrokeLine(width, visible.top, width, visible.bottom);
        // The descent counts downwards from the baseline, so a stored 200 puts the line at y =
        // -200.
        StrokeLine(visible.left, -descent, visible.right, -descent);
        StrokeLine(visible.left, 0, visible.right, 0);
        StrokeLine(visible.left, ascent, visible.right, ascent);
        if (GetPref(kPrefVerticalMetrics) != 0) {
          StrokeLine(visible.left, CharVertTop(v.outline_), visible.right, CharVertTop(v.outline_));
          StrokeLine(visible.left, CharVertBottom(v.outline_), visible.right, CharVertBottom(v.outline_));
        }
        graphics::SetDrawFlag(antialias);
      }
      if (v.guides_ != kNullObject) DrawCharKeyline(v.guides_, kGreyHalf);
    }
    out = visible;
    // When a rectangle was asked for, only its overlap with the visible area is reported.
    if (mode == kAreaRect) RectIntersect(visible, rect, out);
  }

  static void Outline(Overlay&, void* data, uint16_t, int16_t, const Rect&, Rect& out) {
    OutlineView& v = View(data);
    CheckBufferCanvas(v);
    out = kEmptyRect;
    if (!v.LayerShown(kLayerOutline) || v.outline_ == kNullObject) return;
    AntialiasFromPrefs antialias;
    // Preview shows the glyph painted in its style; otherwise only a black keyline is drawn.
    if (v.state_ & kViewPreview) {
      out = DrawCharWithStyle(v.outline_);
    } else {
      DrawCharKeyline(v.outline_, 0);
    }
  }

  static void Marks(Overlay&, void* data, uint16_t, int16_t, const Rect&, Rect& out) {
    OutlineView& v = View(data);
    CheckBufferCanvas(v);
    AntialiasFromPrefs antialias;
    const bool tracking = v.state_ & kViewTracking;
    // The edited glyph need not be the one whose outline is shown, and the preview form of the
    // marks applies only when the two are the same.
    const bool preview_mark = (v.state_ & kViewPreview) && v.edited_ == v.outline_;
    out = v.VisibleRect();
    if (v.LayerShown(kLayerHints)) {
      if (v.edited_ != kNullObject) {
        out = Union(out, DrawZoneMarks(v.edited_, v.layers_, kZoneHandleLine | kZoneHandleMarkers, true));
      }
      if (v.outline_ != kNullObject) {
        out = Union(out, DrawHintDimensions(v.outline_, v.layers_, kArrowShaft | kArrowHead | kArrowHalo));
      }
    }
    // With no tracked tool nothing is sent, and the answer counts as yes.
    const bool tool_draws_handles =
        v.tracked_tool_ == kNullObject || Send(v.tracked_tool_, kMsgToolDrawsHandles) != 0;
    // During tracking a tool that draws the handles itself replaces the ordinary marks, so the
    // points are not shown twice. A tool that answers 0 leaves them to this call.
    if (!(tracking && tool_draws_handles) && v.edited_ != kNullObject && (v.state_ & kViewShowPoints)) {
      Rect marks = kEmptyRect;
      CharDrawAllMarks(v.edited_, preview_mark, marks);
      out = Union(out, marks);
    }
    if (tracking && v.tracked_tool_ != kNullObject) {
      // The tool finds the visible area in the rectangle (the ruler keeps its label inside).
      Rect feedback = v.VisibleRect();
      Send(v.tracked_tool_, kMsgToolGrafFeedback, v.notifications_->DocumentManager(), int32_t(preview_mark), &feedback);
      out = Union(out, feedback);
    }
  }
};

// Each overlay is built on the one below, and top_ ends up as the entry to the chain that
// CheckBufferCanvas walks. The first buffer sits above the four layers and below the marks, which
// change far more often during tracking. The view passes itself as the data of every drawing
// procedure.
void OutlineView::MakeOverlays() {
  // Bottom first: four layers, a buffer, the marks, a buffer on top.
  BufferParams frame;
  frame.bounds = {0, 0, kFixedOne, kFixedOne};
  frame.depth = 32;
  OverlayDrawProc procedures[4] = {OutlineDrawing::Backdrop, OutlineDrawing::Template, OutlineDrawing::Guides,
                                   OutlineDrawing::Outline};
  std::shared_ptr<Overlay> below;
  for (OverlayDrawProc procedure : procedures) {
    below = std::make_shared<Overlay>(below);
    below->SetDrawProc(procedure, this);
  }
  below = std::make_shared<BufferOverlay>(frame, below);
  marks_ = std::make_shared<Overlay>(below);
  marks_->SetDrawProc(OutlineDrawing::Marks, this);
  top_ = std::make_shared<BufferOverlay>(frame, marks_);
}

// Every drawing path of the view runs through here. It makes the screen buffer if there is none,
// makes it the current canvas, brings a stale picture up to date if the caller wants the picture,
// and then runs the body. If no screen is wanted the body is not run at all, so a caller must not
// count on its effects.
template <class Body>
void OutlineView::OnScreen(bool picture, Body&& body) {
  if (!screen_wanted_) return;
  if (!screen_) {
    screen_ = MakeOffscreenBuffer(ScreenParams());
    // A new buffer holds no picture yet, so the next caller that wants one gets it drawn in full.
    picture_stale_ = true;
  }
  // Undoes the BufferPurge of PurgeBuffers before anything is drawn through the chain.
  top_->BufferUnpurge(0);
  graphics::GSave();
  WithCleanupOnFailure(
      [&] {
        graphics::GSetCanvas(screen_);
        if (picture && picture_stale_) {
          top_->Draw(nullptr, kDrawThis | kDrawRenderBuffers, kAreaRect, VisibleRect());
          // Cleared only once the drawing has finished; if it fails, the picture stays stale and
          // is drawn again next time.
          picture_stale_ = false;
        }
        body();
      },
      [] { graphics::GRestore(); });
  // Balances the GSave on success, as the cleanup does on failure; exactly one of the two runs.
  graphics::GRestore();
}

void OutlineView::Draw(const Rect* area) {
  // Must be read before OnScreen, which makes the screen and clears the flag. On a first call
  // OnScreen draws everything and the body returns at once; a later call with an area draws just
  // that area.
  const bool stale = picture_stale_ || !screen_;  // then drawn in full on the way
  OnScreen(true, [&] {
    if (stale) return;
    top_->Draw(nullptr, kDrawThis | kDrawRenderBuffers, kAreaRect, area != nullptr ? *area : VisibleRect());
  });
}

const std::shared_ptr<graphics::GraphicsCanvas>& OutlineView::DrawnScreen() {
  // The empty body is enough, as OnScreen itself refreshes a stale picture. If no screen is
  // wanted, the answer is whatever screen_ holds, which may be null.
  OnScreen(true, [] {});
  return screen_;
}

void OutlineView::PurgeBuffers() {
  // A tool being tracked goes on drawing into these buffers, so they are kept until it ends.
  if (state_ & kViewTracking) return;
  top_->BufferPurge(0);
  // Without a screen the next OnScreen makes a new one and marks the picture stale, so nothing
  // else needs resetting.
  screen_.reset();
}

// A tool's message needs the screen's coordinates, not its picture: a view not in front draws
// nothing for it, and lets a screen made for it go again.
void OutlineView::RunOnScreen(const std::function<void()>& body) {
  // Noted before OnScreen, which may make a screen. One that was there already is kept, and
  // PurgeBuffers still declines while a tool is tracking.
  const bool had_screen = screen_ != nullptr;
  OnScreen(key_, body);
  if (!key_ && !had_screen) PurgeBuffers();
}

void OutlineView::DrawTop(uint16_t flags) {
  // The flags are handed on to the top overlay unchanged; a stale picture has been drawn in full
  // before that.
  OnScreen(true, [&] { top_->Draw(nullptr, flags, kAreaRect, VisibleRect()); });
}

void OutlineView::DrawToolFeedbackDirectly() {
  // Paints straight onto the screen buffer, over the finished picture and outside the overlay
  // chain. The caller must have a tracked tool.
  OnScreen(true, [&] {
    Rect feedback = VisibleRect();
    Send(tracked_tool_, kMsgToolGrafFeedback, notifications_->DocumentManager(), int32_t(state_ & kViewPreview),
         &feedback);
  });
}

// Carries out the work that the state bits have collected, clearing each bit only after its work
// is done. With both bits set the view is drawn once, and the shown flag keeps the selection info
// from being sent twice.
void OutlineView::UpdateScreen() {
  bool shown = false;
  if (state_ & kViewRedraw) {
    Draw(nullptr);
    state_ &= ~kViewRedraw;
    ShowSelectionInfo();
    shown = true;
  }
  if (state_ & kViewSelectionChanged) {
    if (!shown) ShowSelectionInfo();
    ShowSelectionDirection();
    UpdateHintMenuItems(outline_);
    UpdatePointMenuItems(edited_);
    state_ &= ~kViewSelectionChanged;
  }
}

// The lock bar's direction button and the direction items' checks follow the selected
// contours (440 Clockwise, 450 Counterclockwise).
void OutlineView::ShowSelectionDirection() {
  // 1 is clockwise, 0 counter-clockwise and -1 neither. For -1 the lock bar is told that the
  // direction is unknown, and both menu items lose their checks.
  const int d = edited_ != kNullObject ? CharSelectionDirection(edited_) : -1;
  if (lock_view_ != kNullObject) Send(lock_view_, kMsgSetClockInfo, int32_t(d != -1), int32_t(d == 1));
  if (const ObjRef menu = ui::framework::MenuBar()) {
    Send(menu, kMsgMMenuSetValue, int32_t(440), int32_t(d == 1));
    Send(menu, kMsgMMenuSetValue, int32_t(450), int32_t(d == 0));
  }
}

// Answers the direction that all contours with selected points share. Components and contours
// without a selected point are passed over, so two selected clockwise contours give 1 even beside
// an unselected counter-clockwise one.
int CharSelectionDirection(ObjRef character) {
  const ObjRef path = TagObject(character, kTagPath);
  const ObjRef list = path != kNullObject ? CompPathList(path) : kNullObject;
  int direction = -1;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef contour = MListAt(list, i);
    if (contour == kNullObject || !IsKindOf(contour, kClassPointArray)) continue;
    Rect unused = kEmptyRect;
    if (PathCountSelected(contour, &unused) == 0) continue;
    const int d = PathIsClockwise(contour);
    // A contour without a definite direction, or one that disagrees with those before it, settles
    // the answer at once: 1 followed by 0 gives -1.
    if (d < 0 || (direction != -1 && d != direction)) return -1;
    direction = d;
  }
  return direction;
}

void OutlineView::ShowSelectionInfo() {
  if (bar_ == nullptr) return;
  int32_t triples = 0, selected = 0;
  // Zeros are stored when there is no base point, or when the selection is not exactly one point.
  FixedPoint point{0, 0}, base{0, 0};
  if (edited_ != kNullObject) {
    if (const ObjRef path = TagObject(edited_, kTagPath)) {
      triples = PathCountTriples(path);
      Rect bounds = kEmptyRect;
      selected = PathCountSelected(path, &bounds);
      // The bounds of a single selected point shrink to that point, so their left and top are its
      // position.
      if (selected == 1) point = {bounds.left, bounds.top};
    }
    if (TagKnown(edited_, kTagBasePoint)) TagDictGetPoint(edited_, kTagBasePoint, base);
  }
  bar_->StoreSelectionInfo(selected, triples, point.x, point.y, base.x, base.y);
  // Compares the exact class, so a tool of a class derived from the selection tool does not get
  // this message.
  if (tool_ != kNullObject && ClassOf(tool_) == kClassSelectTool && info_view_ != kNullObject) {
    Send(tool_, kMsgToolInfoFeedback, info_view_, 0);
  }
}
