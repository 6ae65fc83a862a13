/*
 * Holds one glyph together with the template and guides found through its font and document, and
 * maps a pixel area onto glyph units. Scale and centre change through Zoom, which clamps both,
 * brings the buffers and the screen in line and then tells the listener. SetChars refills the
 * retained references and the layers' contents, while edited_ only borrows one of those references
 * and has to be set again when they change. Changes mark bits in state_ for a later redraw instead
 * of drawing here.
 */
#include "app/outline/outline_view.h"

#include "app/outline/info_view_object.h"
#include "app/tools/tool_framework.h"
#include "model/document/characters.h"
#include "model/document/layers.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// The document's guides character (its tag "guides").
constexpr uint16_t kTagGuides = 32;
constexpr Fixed kFrameReach = 1000 << 16;

// The smallest scale at which the view's visible area stays inside the coordinates: half the
// wider side of the view, in units, must fit in what the range leaves beyond the glyph frame
// (the centre stays within the frame). Below 1/64 this bounds only views wider than about
// 1,000 pixels.
Fixed SmallestScaleShowing(int width, int height) {
  // Both values are 16.16 and the division rounds up, so the scale never falls short. A view 1000
  // pixels wide has a half of 500.0 against a room of about 31768 units, which gives 1032/65536,
  // just above 1/64 (1024/65536). The product needs 64 bits.
  const int64_t half = int64_t{std::max(width, height)} << 15;
  const int64_t room = int64_t{kFixedMax} - kFrameReach;
  return static_cast<Fixed>((half * 65536 + room - 1) / room);
}

ObjRef FontOf(ObjRef character) { return character != kNullObject ? TagObject(character, kTagFont) : kNullObject; }

// The new value is retained before the old one is released, in case the old object holds the last
// other reference to it.
void Replace(ObjRef& field, ObjRef value) {
  if (field == value) return;
  Retain(value);
  ::Release(field);
  field = value;
}

std::string Localized(std::string_view key) {
  std::string text = CatalogueText("Localizable", key);
  return text.empty() ? std::string(key) : text;
}

ObjRef LayerAt(ObjRef list, int index) { return MListAt(list, index); }

}  // namespace

OutlineView::OutlineView(ObjRef character, FeedbackBar* bar, const ViewMenuChecks& checks)
    : bar_(bar), notifications_(std::make_unique<OutlineNotifications>(*this)) {
  // A destructor does not run for an object whose constructor fails, so the cleanup releases what
  // was made so far. edited_ is missing from the list because it owns no reference.
  WithCleanupOnFailure(
      [&] {
        MakeOverlays();
        if (bar_ != nullptr) info_view_ = NewInfoViewObject(bar_);
        state_ = kViewInfoBar | kViewRedraw;
        if (checks.preview) state_ |= kViewPreview;
        if (checks.show_points) state_ |= kViewShowPoints;
        if (checks.snap_to_points) state_ |= kViewSnapPoints;
        if (checks.snap_to_guides) state_ |= kViewSnapGuides;
        if (checks.snap_to_grid) state_ |= kViewSnapGrid;
        Replace(tool_, ToolInstance(kClassSelectTool));
        // Runs while layers_ is still null and so only fills the references; MakeLayers then reads
        // them as the layers' contents.
        SetChars(character);
        MakeLayers();
      },
      [&] {
        ::Release(outline_);
        ::Release(template_);
        ::Release(guides_);
        ::Release(layers_);
        ::Release(info_view_);
        ::Release(tool_);
      });
}

OutlineView::~OutlineView() {
  notifications_->Release();
  for (ObjRef* field : {&outline_, &template_, &guides_, &layers_, &tool_, &info_view_}) ReleaseAndClear(field);
  edited_ = kNullObject;
}

ObjRef OutlineView::Font() const { return FontOf(outline_); }

void OutlineView::SetChars(ObjRef character) {
  const ObjRef font = FontOf(character);
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  const ObjRef guides = document != kNullObject ? TagObject(document, kTagGuides) : kNullObject;
  ObjRef templ = kNullObject;
  if (document != kNullObject) {
    const ObjRef background = TagObject(document, kTagBackground);
    // The template is looked up by the character's number. It stays null when the document has no
    // background or the background does not answer the message.
    if (background != kNullObject && RespondsTo(background, kMsgBGGetChar)) {
      templ = static_cast<ObjRef>(Send(background, kMsgBGGetChar, TagLong(character, kTagCharNum), font));
    }
  }
  const bool changed = character != outline_ || guides != guides_ || templ != template_;
  Replace(outline_, character);
  Replace(guides_, guides);
  Replace(template_, templ);
  if (layers_ != kNullObject) {
    const ObjRef contents[4] = {outline_, template_, guides_, outline_};
    for (int i = 0; i < 4; ++i) {
      ObjRef content = contents[i];
      GetSetLayerInfo(LayerAt(layers_, i), nullptr, &content, nullptr, false);
    }
  }
  // Comes after the Replace calls, which may have released the object edited_ pointed to. It
  // becomes null when the selected layer has no glyph, so users of EditedCharacter must check for
  // that.
  edited_ = selected_layer_ == kLayerTemplate ? template_ : selected_layer_ == kLayerGuides ? guides_ : outline_;
  if (changed) state_ |= kViewRedraw | kViewSelectionChanged;
}

void OutlineView::MakeLayers() {
  layers_ = Retain(NewMList(kClassMListExt, kClassLayer));
  const char* names[4] = {"Outline", "Template", "Guides", "Hints"};
  const ObjRef contents[4] = {outline_, template_, guides_, outline_};
  for (int i = 0; i < 4; ++i) {
    // Bit i of visible_layers_ belongs to layer i: the starting value 0x7 shows the first three
    // layers and leaves Hints hidden.
    int32_t flags = (visible_layers_ & (1 << i)) ? kLayerShown : 0;
    if (i == kLayerOutline) flags |= kLayerActive;
    MListInsLast(layers_, NewLayer(kClassLayer, NewMString(kClassMString, Localized(names[i])), contents[i], flags));
  }
}

bool OutlineView::LayerShown(int layer) const {
  switch (layer) {
    // Tests the edited glyph and not the selected layer, so the outline also counts as shown while
    // Hints is selected.
    case kLayerOutline: return edited_ == outline_ || (visible_layers_ & kVisibleOutline);
    case kLayerTemplate: return selected_layer_ == kLayerTemplate || (visible_layers_ & kVisibleTemplate);
    case kLayerGuides: return selected_layer_ == kLayerGuides || (visible_layers_ & kVisibleGuides);
    case kLayerHints: return selected_layer_ == kLayerHints || (visible_layers_ & kVisibleHints);
    default: return false;
  }
}

void OutlineView::SwitchChar(ObjRef character) {
  // The manager is read before it is cleared, to be put back afterwards. The pop runs while the
  // old glyph is still in place and the push once the new one is, so the order of these calls
  // matters.
  const ObjRef manager = notifications_->DocumentManager();
  notifications_->PopCharBBs();
  notifications_->SetDocMan(kNullObject);
  SetChars(character);
  notifications_->SetDocMan(manager);
  notifications_->PushCharBBs();
}

void OutlineView::SelectLayer(int layer) {
  if (layer != selected_layer_) {
    const ObjRef target = layer == kLayerTemplate ? template_ : layer == kLayerGuides ? guides_ : outline_;
    selected_layer_ = layer;
    state_ |= kViewRedraw | kViewSelectionChanged;
    // Without a template or guides glyph the layer is still selected, but edited_ stays on the
    // glyph it had.
    if (target != kNullObject) {
      notifications_->PopCharBBs();
      edited_ = target;
      notifications_->PushCharBBs();
    }
  }
  // Also reached when Hints is selected a second time. A layer that is already shown needs no
  // request here, since LayerInfoChanged makes one when Hints is switched on from another layer.
  if (layer == kLayerHints && layers_ != kNullObject) {
    int32_t flags = 0;
    GetSetLayerInfo(LayerAt(layers_, kLayerHints), nullptr, nullptr, &flags, true);
    if (!(flags & kLayerShown)) RequestGlyphHintUpdate(Font());
  }
}

void OutlineView::LayerInfoChanged(int layer) {
  if (layers_ == kNullObject || layer < 0 || layer >= MListSize(layers_)) return;
  int32_t flags = 0;
  GetSetLayerInfo(LayerAt(layers_, layer), nullptr, nullptr, &flags, true);
  const bool was_shown = visible_layers_ & (1 << layer);
  const bool shown = flags & kLayerShown;
  visible_layers_ = static_cast<uint16_t>(shown ? visible_layers_ | (1 << layer) : visible_layers_ & ~(1 << layer));
  state_ |= kViewRedraw | kViewSelectionChanged;
  // Asks only on the step from hidden to shown; while Hints is the selected layer, the request is
  // left to SelectLayer.
  if (layer == kLayerHints && selected_layer_ != kLayerHints && shown && !was_shown) RequestGlyphHintUpdate(Font());
}

void OutlineView::BecomeKey() {
  if (const ObjRef font = FontOf(edited_)) {
    // A font that lacks one of these tags leaves that process-wide scale as the previous key view
    // set it.
    if (TagKnown(font, kTagUserEm)) SetInternalUnitsScale(TagReal(font, kTagUserEm));
    if (TagKnown(font, kTagEm)) SetFontUnitsScale(TagReal(font, kTagEm));
  }
  notifications_->BecomeKey();
  key_ = true;
  if (tool_ != kNullObject) ToolSetCursor(tool_);
}

void OutlineView::ResignKey() {
  notifications_->ResignKey();
  key_ = false;
  PurgeBuffers();
}

void OutlineView::SetCurrentTool(ObjRef tool) {
  Replace(tool_, tool);
  ToolSetCursor(tool_);
}

// ---------------------------------------------------------------------------------------
// Coordinates and zoom

void OutlineView::SetViewSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  ResizeBuffers();
  screen_.reset();  // made again at the new size
  state_ |= kViewRedraw;
  // A view made wider than its scale can show zooms in as far as it must.
  if (scale_ < SmallestScaleShowing(width_, height_)) Zoom(scale_, centre_);
}

// The scale keeps the visible area inside the coordinates (SmallestScaleShowing); should it
// reach past them all the same, its edges hold at the ends of the range.
Rect OutlineView::VisibleRect() const {
  // Shifting by 15 halves the pixel size and turns it into 16.16. At 800 pixels, scale 2 and
  // centre 300, the half of 400 pixels covers 200 units, so the edges lie at 100 and 500.
  const Fixed half_w = width_ << 15, half_h = height_ << 15;
  return {FixedFarEdge(centre_.x, -half_w, scale_), FixedFarEdge(centre_.y, -half_h, scale_),
          FixedFarEdge(centre_.x, half_w, scale_), FixedFarEdge(centre_.y, half_h, scale_)};
}

BufferParams OutlineView::ScreenParams() const {
  const Rect visible = VisibleRect();
  BufferParams p;
  p.origin = {visible.left, visible.top};  // the bottom-left corner
  p.scale = {scale_, scale_};
  p.bounds = {0, 0, width_ << 16, height_ << 16};
  return p;
}

void OutlineView::ResizeBuffers() {
  if (!top_) return;
  const BufferParams p = ScreenParams();
  const FixedPoint size{p.bounds.right, p.bounds.bottom};
  if (!top_->BufferResize(&p.origin, &p.scale, &size)) Failure(kErrNotEnoughMemory, 0);
}

void OutlineView::Zoom(Fixed scale, FixedPoint centre) {
  // The visible-area bound is applied after the limits and can therefore lift the scale above what
  // was asked for.
  scale_ = std::max(ClampScale(scale, limits_), SmallestScaleShowing(width_, height_));
  magnify_value_ = MagnifyIndex(scale_);
  centre_ = {std::clamp(centre.x, -kFrameReach, kFrameReach), std::clamp(centre.y, -kFrameReach, kFrameReach)};
  const BufferParams p = ScreenParams();
  // Passes no size, unlike ResizeBuffers: only the origin and the scale have changed.
  if (top_ && !top_->BufferResize(&p.origin, &p.scale, nullptr)) Failure(kErrNotEnoughMemory, 0);
  if (screen_) SetCanvasParams(*screen_, p);
  state_ |= kViewRedraw;
  if (tool_ != kNullObject) ToolSetCursor(tool_);
  // Called last, so that the listener reads the finished scale, centre and menu value.
  if (zoom_listener_) zoom_listener_();
}

void OutlineView::ScrollTo(FixedPoint centre) { Zoom(scale_, centre); }

void OutlineView::Magnify(int item) {
  const Fixed scale = MagnifyScale(item, scale_);
  // A scale of 0 means the item has none to apply; the view then stays as it is, without even a
  // redraw mark.
  if (scale == 0) return;
  Zoom(scale, centre_);
}

void OutlineView::WheelZoom(int notches, FixedPoint mouse) {
  const auto next = WheelZoomScale(scale_, notches, limits_);
  if (!next) return;
  // scale_ still holds the old scale while the new centre is worked out from both scales; Zoom
  // overwrites it afterwards.
  Zoom(*next, WheelZoomCentre(centre_, mouse, scale_, *next));
}

void OutlineView::FitInWindow(bool after_resize) {
  if (outline_ == kNullObject) return;
  const ObjRef font = Font();
  FitInput in;
  in.width = TagReal(outline_, kTagWidth);
  in.ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  in.descent = font != kNullObject ? TagReal(font, kTagDescent) : 0;
  // Boxes start out empty, so a missing template or guides glyph hands FitArea an empty box.
  in.outline_box = kEmptyRect;
  in.template_box = kEmptyRect;
  in.guides_box = kEmptyRect;
  in.extra_box = kEmptyRect;
  CharGetBBox(outline_, &in.outline_box);
  if (template_ != kNullObject) CharGetBBox(template_, &in.template_box);
  if (guides_ != kNullObject) CharGetBBox(guides_, &in.guides_box);
  in.guides_shown = LayerShown(kLayerGuides);
  const Rect area = FitArea(in);
  const Fit fit = FitAreaInView(area, width_ << 16, height_ << 16);
  // After a resize with the preference at 0, only the centre is refitted and the user's scale
  // stays; a plain fit takes both.
  const bool keep_scale = after_resize && GetPref(kPrefFitAfterResize) == 0;
  Zoom(keep_scale ? scale_ : fit.scale, fit.centre);
}

void OutlineView::Setup() {
  FitInWindow(false);
  ResizeBuffers();
}

void OutlineView::ToggleLock() {
  const bool was_open = state_ & kViewLockOpen;
  state_ ^= kViewLockOpen;
  // The old open bit equals the new locked state: closing an open lock sends 1, opening a closed
  // one sends 0.
  if (lock_view_ != kNullObject) Send(lock_view_, kMsgSetLockInfo, int32_t(was_open));
}

void OutlineView::SetSnap(uint32_t bit, bool on) { state_ = on ? state_ | bit : state_ & ~bit; }
