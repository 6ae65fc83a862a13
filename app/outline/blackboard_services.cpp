/*
 * Builds the set of callbacks that attach glyph and font blackboards, add or withdraw requests for
 * facts on them, and post facts to the application. Requests on a glyph's board look it up in a
 * map keyed by manager and character number, so they have an effect only between attaching and the
 * last detaching. Two process-wide stacks record whether each push was really made, so pops must
 * come in the reverse order of the pushes. InstallBlackboardServices fills in the callbacks and
 * hands the finished set over in one call.
 */
#include "app/outline/blackboard_services.h"

#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/outline/outline_notifications.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"

namespace {

// Whether the glyph belongs to the font of the manager's document.
bool OwnGlyph(ObjRef manager, ObjRef character) {
  if (manager == kNullObject || character == kNullObject) return false;
  const ObjRef document = static_cast<ObjRef>(LoadInstanceI32(manager, app::undo::kDocManDocumentOffset));
  return document != kNullObject && TagObject(character, kTagFont) == TagObject(document, kTagFont);
}

// Which pushes reached the manager, so that each pop undoes its own push.
std::vector<bool>& Pushes() {
  static std::vector<bool> pushes;
  return pushes;
}

// The glyph blackboards attached through each manager, with the number of attachments, so
// that requests can be made on them.
struct Attached {
  ObjRef board = kNullObject;
  int count = 0;
};
std::map<std::pair<ObjRef, int32_t>, Attached>& Boards() {
  static std::map<std::pair<ObjRef, int32_t>, Attached> boards;
  return boards;
}

ObjRef BoardOf(ObjRef manager, ObjRef character) {
  if (!OwnGlyph(manager, character)) return kNullObject;
  // A glyph of the font that is not attached has no entry and gives null, which makes Requests do
  // nothing.
  const auto found = Boards().find({manager, TagLong(character, kTagCharNum)});
  return found != Boards().end() ? found->second.board : kNullObject;
}

using app::facts::Fact;
// The order counts: a request for the first three leaves out TrackUp, and kTrackNames below is
// matched by position.
constexpr Fact kTrackFacts[] = {Fact::kTrackBegin, Fact::kTrackMoved, Fact::kTrackEnd, Fact::kTrackUp};
constexpr std::string_view kTrackNames[] = {"TrackBegin", "TrackMoved", "TrackEnd", "TrackUp"};
constexpr Fact kAppFacts[] = {Fact::kSelectedLayer, Fact::kLayerInfoChanged, Fact::kCurTool};
constexpr Fact kFontFacts[] = {Fact::kDictChanged, Fact::kEmChanged};
constexpr Fact kInterpFacts[] = {Fact::kUpdateInterpLink};

// Which font blackboards were pushed on the application's stack, so that each pop undoes its
// own push.
std::vector<bool>& FontPushes() {
  static std::vector<bool> pushes;
  return pushes;
}

// Adds or withdraws the receiver's requests for the facts on the board.
template <size_t N>
void Requests(ObjRef board, const Fact (&facts)[N], size_t count, ObjRef receiver, MessageId message, bool add) {
  if (board == kNullObject || receiver == kNullObject) return;
  // The count may ask for just the front of the array; N keeps it from running past the end.
  for (size_t i = 0; i < count && i < N; ++i) {
    if (add) {
      app::facts::RPAddReceiver(board, app::facts::FactName(facts[i]), receiver, message);
    } else {
      app::facts::RPRemoveReceiver(board, app::facts::FactName(facts[i]), receiver);
    }
  }
}

void PostFact(std::string_view name, intptr_t value) {
  using app::facts::Fact;
  if (app::facts::FactApplication() == kNullObject) return;
  if (name == "Font") app::facts::PostAppFact(app::facts::FactName(Fact::kFont), static_cast<ObjRef>(value));
  if (name == "LayerList") app::facts::PostAppFact(app::facts::FactName(Fact::kLayerList), static_cast<ObjRef>(value));
  // The layer travels as a number, the font and the layer list as object references. A name that
  // matches none of the three posts nothing.
  if (name == "SelectedLayer") {
    app::facts::PostAppFactNumber(app::facts::FactName(Fact::kSelectedLayer), static_cast<int32_t>(value));
  }
}

}  // namespace

void InstallBlackboardServices() {
  NotificationServices s;
  s.attach_char_bb = [](ObjRef manager, ObjRef character) {
    if (!OwnGlyph(manager, character)) return;
    const int32_t key = TagLong(character, kTagCharNum);
    // The first attachment creates the entry with count 0 and raises it to 1 below. After two
    // attachments the count is 2, and the board stays known until the second detach.
    Attached& a = Boards()[{manager, key}];
    a.board = DMAttachCharBB(manager, key);
    ++a.count;
  };
  s.detach_char_bb = [](ObjRef manager, ObjRef character) {
    if (!OwnGlyph(manager, character)) return;
    const int32_t key = TagLong(character, kTagCharNum);
    DMDetachCharBB(manager, key);
    const auto found = Boards().find({manager, key});
    // Only the last detach drops the entry. From then on BoardOf gives null and a withdrawal for
    // the glyph does nothing, so receivers have to withdraw their requests before it.
    if (found != Boards().end() && --found->second.count <= 0) Boards().erase(found);
  };
  // The view hears "TrackBegin", "TrackMoved" and "TrackEnd"; the bar all four.
  s.track_requests = [](ObjRef manager, ObjRef character, ObjRef receiver, bool add) {
    Requests(BoardOf(manager, character), kTrackFacts, 3, receiver, kMsgBBReceiver, add);
  };
  s.info_requests = [](ObjRef manager, ObjRef character, ObjRef info_view, bool add) {
    Requests(BoardOf(manager, character), kTrackFacts, 4, info_view, kMsgInfoReceiver, add);
  };
  // The font's blackboard is the manager's own; the manager keeps it when a view lets go.
  s.attach_font_bb = [](ObjRef manager) { return manager != kNullObject ? DMAttachFontBB(manager) : kNullObject; };
  s.font_requests = [](ObjRef font_bb, ObjRef receiver, bool add) {
    Requests(font_bb, kFontFacts, std::size(kFontFacts), receiver, kMsgBBReceiver, add);
  };
  s.interp_request = [](ObjRef receiver, bool add) {
    const ObjRef app = app::facts::FactApplication();
    if (app == kNullObject) return;
    Requests(app::facts::AAppGetBlackBoard(app), kInterpFacts, 1, receiver, kMsgBBReceiver, add);
  };
  s.push_font_bb = [](ObjRef font_bb) {
    const ObjRef app = app::facts::FactApplication();
    const bool pushed = app != kNullObject && font_bb != kNullObject;
    if (pushed) app::facts::AAPushBB(app, font_bb);
    // Recorded even when nothing was pushed; without the entry, the matching pop would take off a
    // board that an earlier push put there.
    FontPushes().push_back(pushed);
  };
  s.pop_font_bb = [] {
    if (FontPushes().empty()) return;
    const bool pushed = FontPushes().back();
    // The record comes off before the application is checked, so the stack stays in step with the
    // calls even when there is no application.
    FontPushes().pop_back();
    const ObjRef app = app::facts::FactApplication();
    if (pushed && app != kNullObject) app::facts::AAPopBB(app);
  };
  // Only the low 16 bits of the options are passed on: 0x10001 arrives as 1.
  s.update_glyph_hints = [](ObjRef font, int32_t options) { FontUpdateGlyphHints(font, static_cast<uint16_t>(options)); };
  s.app_requests = [](ObjRef receiver, bool add) {
    const ObjRef app = app::facts::FactApplication();
    if (app == kNullObject) return;
    Requests(app::facts::AAppGetBlackBoard(app), kAppFacts, 3, receiver, kMsgBBReceiver, add);
  };
  s.post_track = [](std::string_view name, ObjRef tool) {
    for (size_t i = 0; i < std::size(kTrackFacts); ++i) {
      // A match posts the fact at the same position, with the tool as its value; a name outside
      // kTrackNames posts nothing.
      if (name == kTrackNames[i]) app::facts::PostAppFact(app::facts::FactName(kTrackFacts[i]), tool);
    }
  };
  s.push_char_bb = [](ObjRef manager, ObjRef character) {
    const bool own = OwnGlyph(manager, character);
    if (own) DMCharBBsPush(manager, TagLong(character, kTagCharNum));
    // One stack serves all managers, so pop_char_bb must be given the manager of the latest push
    // still open: after a push for A and one for B, the pops come for B, then A.
    Pushes().push_back(own);
  };
  s.pop_char_bb = [](ObjRef manager) {
    if (Pushes().empty()) return;
    const bool own = Pushes().back();
    Pushes().pop_back();
    if (own) DMCharBBsPop(manager);
  };
  s.post_fact = PostFact;
  // The kind of the key view picks the tool palette that shows.
  s.post_key_view_type = [](std::string_view type) {
    if (app::facts::FactApplication() == kNullObject) return;
    // Every type other than OutlineView, an empty one included, is posted as kNoView.
    const Fact kind = type == "OutlineView" ? Fact::kOutlineView : Fact::kNoView;
    app::facts::PostAppFact(app::facts::FactName(Fact::kKeyViewType), app::facts::FactName(kind));
  };
  SetNotificationServices(std::move(s));
}
