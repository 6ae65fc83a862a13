// How the outline view learns about changes: it registers its receiver on the application's
// blackboard, its font's blackboard and the blackboards of its three characters, pushes
// those blackboards on the application's stack while it is the key view, and gives its
// characters to the feedback bar. Every registration and push is guarded by a bit of the
// registration word, so that each is made once and undone once.
//
// The blackboards themselves belong to the application shell and the document manager; the
// view reaches them through NotificationServices.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/core/object.h"

class OutlineView;

// Registration word bits.
inline constexpr uint32_t kRegFontFacts = 0x1;
inline constexpr uint32_t kRegInterpLink = 0x2;
inline constexpr uint32_t kRegTrackOutline = 0x4;
inline constexpr uint32_t kRegTrackTemplate = 0x8;
inline constexpr uint32_t kRegTrackGuides = 0x10;
inline constexpr uint32_t kRegAttachOutline = 0x20;
inline constexpr uint32_t kRegAttachTemplate = 0x40;
inline constexpr uint32_t kRegAttachGuides = 0x80;
inline constexpr uint32_t kRegPushFont = 0x100;
inline constexpr uint32_t kRegPushEdited = 0x200;
inline constexpr uint32_t kRegPushOutline = 0x400;
inline constexpr uint32_t kRegPushTemplate = 0x800;
inline constexpr uint32_t kRegPushGuides = 0x1000;
inline constexpr uint32_t kRegAppFacts = 0x2000;
inline constexpr uint32_t kRegInfoOutline = 0x4000;
inline constexpr uint32_t kRegInfoTemplate = 0x8000;
inline constexpr uint32_t kRegInfoGuides = 0x10000;
inline constexpr uint32_t kRegResigned = 0x20000;

// What the view asks of the blackboards. Each member may be left empty: the step is then
// skipped (the bits are kept all the same).
struct NotificationServices {
  std::function<void(ObjRef manager, ObjRef character)> attach_char_bb, detach_char_bb;
  std::function<ObjRef(ObjRef manager)> attach_font_bb;
  std::function<void(ObjRef manager, ObjRef font_bb)> detach_font_bb;
  // "TrackBegin", "TrackMoved" and "TrackEnd" on a character's blackboard, for the view's
  // receiver (its framework object, message BBReceiver).
  std::function<void(ObjRef manager, ObjRef character, ObjRef receiver, bool add)> track_requests;
  // The feedback bar's requests for a character (the bar's framework object, InfoReceiver).
  std::function<void(ObjRef manager, ObjRef character, ObjRef info_view, bool add)> info_requests;
  // "DictChanged" and "EmChanged" on the font's blackboard, for the view's receiver.
  std::function<void(ObjRef font_bb, ObjRef receiver, bool add)> font_requests;
  // "UpdateInterpLink" on the application's blackboard, for the view's receiver.
  std::function<void(ObjRef receiver, bool add)> interp_request;
  // "SelectedLayer", "LayerInfoChanged" and "CurTool" on the application's blackboard.
  std::function<void(ObjRef receiver, bool add)> app_requests;
  // Posts a track fact ("TrackBegin", "TrackMoved", "TrackEnd", "TrackUp") with the tool on
  // the application's blackboards, where the pushed glyph's blackboard hands it to the view
  // and the feedback bar.
  std::function<void(std::string_view name, ObjRef tool)> post_track;
  std::function<void(ObjRef font_bb)> push_font_bb;
  std::function<void()> pop_font_bb;
  std::function<void(ObjRef manager, ObjRef character)> push_char_bb;
  std::function<void(ObjRef manager)> pop_char_bb;
  // Posts an application fact (name, value).
  std::function<void(std::string_view name, intptr_t value)> post_fact;
  // Posts "KeyViewType" with the name of a view kind ("OutlineView", "NoView").
  std::function<void(std::string_view type)> post_key_view_type;
  // The font's glyph hints brought up to date (FontUpdateGlyphHints).
  std::function<void(ObjRef font, int32_t options)> update_glyph_hints;
};
void SetNotificationServices(NotificationServices services);
const NotificationServices& CurrentNotificationServices();
// Brings the font's glyph hints up to date through the service (options 4 when the font's
// hinting options have bit 0x2, else 0).
void RequestGlyphHintUpdate(ObjRef font);

class OutlineNotifications {
 public:
  explicit OutlineNotifications(OutlineView& view) : view_(view) {}

  uint32_t Registrations() const { return word_; }
  void MarkRegistered(uint32_t bit, bool on) { word_ = on ? word_ | bit : word_ & ~bit; }
  ObjRef DocumentManager() const { return manager_; }
  ObjRef FontBlackboard() const { return font_bb_; }

  // Detaches from the old manager and attaches to the new one (none: just detach).
  void SetDocMan(ObjRef manager);
  void PushCharBBs();
  void PopCharBBs();
  void InfoRequestsAdd();
  void InfoRequestsRemove();
  // The receiver of every registration. Keys are the fact names.
  void Receive(std::string_view key, intptr_t value);
  // A track fact of the view's own mouse handling: posted when the view's glyph blackboards
  // are pushed and a poster is installed, else handed to the view directly.
  void PostTrack(std::string_view key, ObjRef tool);

  void BecomeKey();
  void ResignKey();
  // The view is freed: pops and removals unless resigned, then the manager detached.
  void Release();

 private:
  void Track(std::string_view key, ObjRef tool);
  OutlineView& view_;
  ObjRef manager_ = kNullObject;
  ObjRef font_bb_ = kNullObject;
  uint32_t word_ = 0;
};
