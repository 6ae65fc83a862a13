/*
 * Keeps the outline view's registrations, attachments and stack pushes in step with its document
 * manager and its key state. Each step tests or sets a bit in one registration word, and undoing
 * it clears the bit, which lets the calls come in different orders without doubling. Incoming
 * facts arrive in Receive, which turns them into redraw bits, layer or tool changes, or drag
 * drawing. The services are shared by the whole program, while the word, manager and font
 * blackboard belong to one view.
 */
#include "app/outline/outline_notifications.h"

#include <array>

#include "app/outline/outline_view.h"
#include "app/tools/tool_framework.h"
#include "model/document/layers.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

NotificationServices& Services() {
  static NotificationServices services;
  return services;
}

struct CharSlot {
  ObjRef character;
  uint32_t track, attach, info, push;
};

// Built afresh from the view at each call, so it reflects the characters held at that moment. The
// order outline, template, guides is relied on by the push and pop loops, which index into it.
std::array<CharSlot, 3> Slots(const OutlineView& v) {
  return {CharSlot{v.Character(), kRegTrackOutline, kRegAttachOutline, kRegInfoOutline, kRegPushOutline},
          CharSlot{v.TemplateCharacter(), kRegTrackTemplate, kRegAttachTemplate, kRegInfoTemplate, kRegPushTemplate},
          CharSlot{v.GuidesCharacter(), kRegTrackGuides, kRegAttachGuides, kRegInfoGuides, kRegPushGuides}};
}

template <class F, class... Args>
void Call(const F& f, Args... args) {
  // Calling an empty std::function would throw, so a service that is not installed is passed over
  // here.
  if (f) f(args...);
}

// Options of FontUpdateGlyphHints: 4 when the font's hinting options have bit 0x2.
int32_t HintUpdateOptions(ObjRef font) {
  return font != kNullObject && TagKnown(font, kTagHintingOptions) && (TagLong(font, kTagHintingOptions) & 0x2) ? 4 : 0;
}

}  // namespace

void SetNotificationServices(NotificationServices services) { Services() = std::move(services); }
const NotificationServices& CurrentNotificationServices() { return Services(); }

// Everything is withdrawn from the old manager before the new one is stored. The view must still
// hold the characters it registered, because the removals name them through the view; swapping a
// character first would leave the old one registered.
void OutlineNotifications::SetDocMan(ObjRef next) {
  const NotificationServices& s = Services();
  const ObjRef old = manager_;
  const ObjRef font_bb = font_bb_;
  font_bb_ = kNullObject;
  if (old != kNullObject && (word_ & kRegInterpLink)) {
    Call(s.interp_request, view_.Receiver(), false);
    word_ &= ~kRegInterpLink;
  }
  for (const CharSlot& slot : Slots(view_)) {
    if (slot.character == kNullObject || old == kNullObject) continue;
    if (word_ & slot.track) {
      Call(s.track_requests, old, slot.character, view_.Receiver(), false);
      word_ &= ~slot.track;
    }
    if (word_ & slot.info) {
      Call(s.info_requests, old, slot.character, view_.InfoViewObject(), false);
      word_ &= ~slot.info;
    }
    // The requests above are withdrawn first, while the character's blackboard is still attached.
    if (word_ & slot.attach) {
      Call(s.detach_char_bb, old, slot.character);
      word_ &= ~slot.attach;
    }
  }
  if (font_bb != kNullObject) {
    if (word_ & kRegFontFacts) {
      Call(s.font_requests, font_bb, view_.Receiver(), false);
      word_ &= ~kRegFontFacts;
    }
    Call(s.detach_font_bb, old, font_bb);
    ::Release(font_bb);
  }
  manager_ = next;
  if (next == kNullObject) return;
  for (const CharSlot& slot : Slots(view_)) {
    // Attaching comes before the requests further down, which are made on these blackboards.
    if (slot.character == kNullObject || (word_ & slot.attach)) continue;
    Call(s.attach_char_bb, next, slot.character);
    word_ |= slot.attach;
  }
  // The view keeps its own reference to the font's blackboard; the detaching half above gives it
  // back after the detach.
  font_bb_ = s.attach_font_bb ? Retain(s.attach_font_bb(next)) : kNullObject;
  Call(s.interp_request, view_.Receiver(), true);
  word_ |= kRegInterpLink;
  if (font_bb_ != kNullObject) {
    Call(s.font_requests, font_bb_, view_.Receiver(), true);
    word_ |= kRegFontFacts;
  }
  for (const CharSlot& slot : Slots(view_)) {
    if (slot.character == kNullObject) continue;
    Call(s.track_requests, next, slot.character, view_.Receiver(), true);
    word_ |= slot.track;
    Call(s.info_requests, next, slot.character, view_.InfoViewObject(), true);
    word_ |= slot.info;
  }
}

void OutlineNotifications::PushCharBBs() {
  const NotificationServices& s = Services();
  if (!(word_ & kRegPushFont)) {
    Call(s.push_font_bb, font_bb_);
    word_ |= kRegPushFont;
  }
  const ObjRef edited = view_.EditedCharacter();
  // The edited character is left out of this loop and pushed below under its own bit, so it goes
  // on the stack once although it is also one of the three slots.
  for (int i : {2, 1, 0}) {  // guides, template, outline: the edited one goes last, on top
    const CharSlot slot = Slots(view_)[i];
    if (slot.character == kNullObject || slot.character == edited || (word_ & slot.push)) continue;
    Call(s.push_char_bb, manager_, slot.character);
    word_ |= slot.push;
  }
  if (edited != kNullObject && !(word_ & kRegPushEdited)) {
    Call(s.push_char_bb, manager_, edited);
    word_ |= kRegPushEdited;
  }
}

// Undoes the pushes in reverse, since a pop does not say which character it means. With the
// outline edited the pushes are font, guides, template, outline and the pops outline, template,
// guides, font. The edited character must be the same as at the push, or the slots skipped here
// would not match.
void OutlineNotifications::PopCharBBs() {
  const NotificationServices& s = Services();
  const ObjRef edited = view_.EditedCharacter();
  if (word_ & kRegPushEdited) {
    Call(s.pop_char_bb, manager_);
    word_ &= ~kRegPushEdited;
  }
  for (int i : {0, 1, 2}) {
    const CharSlot slot = Slots(view_)[i];
    if (slot.character == kNullObject || slot.character == edited || !(word_ & slot.push)) continue;
    Call(s.pop_char_bb, manager_);
    word_ &= ~slot.push;
  }
  if (word_ & kRegPushFont) {
    Call(s.pop_font_bb);
    word_ &= ~kRegPushFont;
  }
}

void OutlineNotifications::InfoRequestsAdd() {
  for (const CharSlot& slot : Slots(view_)) {
    if (slot.character == kNullObject || (word_ & slot.info)) continue;
    Call(Services().info_requests, manager_, slot.character, view_.InfoViewObject(), true);
    word_ |= slot.info;
  }
}

void OutlineNotifications::InfoRequestsRemove() {
  for (const CharSlot& slot : Slots(view_)) {
    if (slot.character == kNullObject || !(word_ & slot.info)) continue;
    Call(Services().info_requests, manager_, slot.character, view_.InfoViewObject(), false);
    word_ &= ~slot.info;
  }
}

void OutlineNotifications::Receive(std::string_view key, intptr_t value) {
  // The value is an object for some keys and a layer index for others; each branch uses the
  // reading that fits its key. Unknown keys are ignored.
  const ObjRef object = static_cast<ObjRef>(value);
  if (key == "CurTool") {
    view_.SetCurrentTool(object);
  } else if (key == "DictChanged") {
    const ObjRef outline = view_.Character();
    const bool own_char = object != kNullObject && IsKindOf(object, kClassOutlineCharacter) &&
                          (object == outline || object == view_.TemplateCharacter() || object == view_.GuidesCharacter());
    const bool own_font = object != kNullObject && IsKindOf(object, kClassOutlineFont) && object == view_.Font();
    if (own_char || own_font) view_.SetStateBits(kViewRedraw | kViewSelectionChanged);
  } else if (key == "EmChanged") {
    if (object != kNullObject && object == view_.Font()) view_.SetStateBits(kViewRedraw | kViewSelectionChanged);
  } else if (key == "UpdateInterpLink") {
    if (object != kNullObject && object == view_.Font()) view_.SetStateBits(kViewRedraw);
  } else if (key == "SelectedLayer") {
    view_.SelectLayer(static_cast<int>(value));
  } else if (key == "LayerInfoChanged") {
    view_.LayerInfoChanged(static_cast<int>(value));
  } else if (key == "TrackBegin" || key == "TrackMoved" || key == "TrackEnd") {
    Track(key, object);
  }
}

void OutlineNotifications::PostTrack(std::string_view key, ObjRef tool) {
  const NotificationServices& s = Services();
  // A posted fact comes back to Receive through the pushed blackboard and also reaches the
  // feedback bar. Without the push it would not come back, so the view then handles it itself.
  if (s.post_track && (word_ & kRegPushEdited) && view_.Receiver() != kNullObject) {
    s.post_track(key, tool);
  } else {
    Receive(key, static_cast<intptr_t>(tool));
  }
}

// The tracking bit is changed before any drawing, so the drawing below sees the new state: at
// "TrackEnd" it is already clear.
void OutlineNotifications::Track(std::string_view key, ObjRef tool) {
  if (key == "TrackBegin") view_.SetStateBits(kViewTracking);
  if (key == "TrackEnd") view_.ClearStateBits(kViewTracking);
  const bool dirty = view_.State() & kViewRedraw;
  view_.SetTrackedTool(tool);
  WithCleanupOnFailure(
      [&] {
        // The buffers must hold the current glyph before the tool draws over them.
        if (key == "TrackBegin" && dirty) view_.UpdateScreen();
        if (tool == kNullObject) return;
        if (Send(tool, kMsgToolDoesntWantBuffers) == 0) {
          const uint16_t flags = Send(tool, kMsgToolWantsErase) ? (kDrawThis | kDrawErase | kDrawRenderBuffers)
                                                                : (kDrawThis | kDrawRenderBuffers);
          // A release while dirty is followed by the update, which redraws everything.
          if (!(key == "TrackEnd" && dirty)) view_.DrawTop(flags);
        } else if (view_.State() & kViewTracking) {
          // A tool that declines the buffers is drawn only during the drag; at its end nothing is
          // drawn here.
          view_.DrawToolFeedbackDirectly();
        }
      },
      [&] {
        // A failure while drawing must not leave the view believing that a drag is still going on.
        view_.SetTrackedTool(kNullObject);
        view_.ClearStateBits(kViewTracking);
      });
}

void OutlineNotifications::BecomeKey() {
  const NotificationServices& s = Services();
  // A view that resigned once and becomes key again is registered anew, so that freeing it
  // withdraws its registrations.
  word_ &= ~kRegResigned;
  // These facts are posted before the view registers for application facts, so the posting of
  // "SelectedLayer" finds it not yet registered.
  Call(s.post_fact, "LayerList", static_cast<intptr_t>(view_.LayerList()));
  Call(s.post_fact, "SelectedLayer", static_cast<intptr_t>(view_.SelectedLayer()));
  if (!(word_ & kRegAppFacts)) {
    Call(s.app_requests, view_.Receiver(), true);
    word_ |= kRegAppFacts;
  }
  PushCharBBs();
  Call(s.post_fact, "Font", static_cast<intptr_t>(view_.Font()));
  Call(s.post_key_view_type, "OutlineView");
}

void OutlineNotifications::ResignKey() {
  const NotificationServices& s = Services();
  // The pops need the manager and characters that were current at the push, so they come before
  // the rest.
  PopCharBBs();
  if (word_ & kRegAppFacts) {
    Call(s.app_requests, view_.Receiver(), false);
    word_ &= ~kRegAppFacts;
  }
  Call(s.post_fact, "Font", 0);
  Call(s.post_fact, "LayerList", 0);
  // Tells Release that the pops and the removal of the application requests are already done.
  word_ |= kRegResigned;
}

void OutlineNotifications::Release() {
  const bool resigned = word_ & kRegResigned;
  // Must precede SetDocMan, which clears the manager that the pops are given.
  if (!resigned) PopCharBBs();
  // The empty handlers swallow a failure, so that one failed removal does not stop the rest of the
  // freeing.
  TryWithFrame([&] { SetDocMan(kNullObject); }, [](int16_t, int32_t) {});
  if (!resigned && (word_ & kRegAppFacts)) {
    TryWithFrame([&] { Call(Services().app_requests, view_.Receiver(), false); }, [](int16_t, int32_t) {});
    word_ &= ~kRegAppFacts;
  }
}

void RequestGlyphHintUpdate(ObjRef font) {
  if (font != kNullObject) Call(Services().update_glyph_hints, font, HintUpdateOptions(font));
}
