// The outline view without a window: its characters and layers, and the bookkeeping of its
// blackboard registrations, through recording notification services.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/outline/info_view_object.h"
#include "app/outline/outline_view.h"
#include "app/tools/tool_framework.h"
#include "model/document/encoding_loader.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/layers.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/outline_test_support.h"

namespace {

// Net count of every registration kind per object, and the order of pushes and pops.
struct Recorder {
  // Adding and removing use the same key, so a balanced pair ends at 0 and a removal too many goes
  // below 0. A key stays in the map once used, so the map's size counts the distinct registrations
  // ever reported.
  std::map<std::string, int> net;
  std::vector<std::string> stack;
  int hint_updates = 0;
  std::map<ObjRef, std::string> names;
  ObjRef font_bb = kNullObject;  // any object stands for the font's blackboard

  // Names are looked up when a service is called. An object that MakeView has not named yet is
  // recorded under its number.
  std::string Name(ObjRef o) { return names.count(o) ? names[o] : std::to_string(o); }
  // Each lambda holds a pointer to this recorder, and so does each copy of the returned set. The
  // recorder must therefore outlive the time the services are installed.
  NotificationServices Services() {
    NotificationServices s;
    s.attach_char_bb = [this](ObjRef, ObjRef c) { ++net["attach " + Name(c)]; };
    s.detach_char_bb = [this](ObjRef, ObjRef c) { --net["attach " + Name(c)]; };
    s.attach_font_bb = [this](ObjRef) -> ObjRef {
      // There is one font blackboard entry per view, so the key carries no object name. The handle
      // returned is read from font_bb at call time, which SetUp fills before a view exists.
      ++net["font bb"];
      return font_bb;
    };
    s.detach_font_bb = [this](ObjRef, ObjRef) { --net["font bb"]; };
    s.track_requests = [this](ObjRef, ObjRef c, ObjRef, bool add) { net["track " + Name(c)] += add ? 1 : -1; };
    s.info_requests = [this](ObjRef, ObjRef c, ObjRef, bool add) { net["info " + Name(c)] += add ? 1 : -1; };
    s.interp_request = [this](ObjRef, bool add) { net["interp"] += add ? 1 : -1; };
    s.app_requests = [this](ObjRef, bool add) { net["app"] += add ? 1 : -1; };
    s.push_font_bb = [this](ObjRef) { stack.push_back("push font"); };
    s.pop_font_bb = [this] { stack.push_back("pop font"); };
    s.push_char_bb = [this](ObjRef, ObjRef c) { stack.push_back("push " + Name(c)); };
    // The pop carries no character name, so tests can check how many characters were popped and
    // when, but not which.
    s.pop_char_bb = [this](ObjRef) { stack.push_back("pop"); };
    s.update_glyph_hints = [this](ObjRef, int32_t) { ++hint_updates; };
    return s;
  }
};

class OutlineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A store that answers 0 or null to each question keeps the results independent of the
    // preferences on the machine.
    SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; }, nullptr});
    // Scales are 16.16 values: 1000 << 16 stands for 1000 units per em. They belong to no object,
    // so TearDown has to reset them for the next test.
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
    LoadEncodingLists();
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    font_ = TagObject(document_, kTagFont);
    manager_ = QlmDocDM(document_);
    recorder_.font_bb = font_;
    SetNotificationServices(recorder_.Services());
  }
  void TearDown() override {
    // The view goes first, while the document is alive and the recorder is still installed,
    // because destroying it takes back its registrations through those services.
    view_.reset();
    SetNotificationServices({});
    Release(document_);
    SetPreferenceStore({});
    ResetEmUnitScales();
  }
  ObjRef Char(int32_t n) { return FontGetChar(font_, n, nullptr, true); }
  // Builds the view without a window and names its characters for the recorder. The reference is
  // valid until view_ is reset or MakeView is called again. The template is named only if there is
  // one, since a document may lack the background tag.
  OutlineView& MakeView(ObjRef ch) {
    view_ = std::make_unique<OutlineView>(ch, nullptr, ViewMenuChecks{});
    recorder_.names[view_->Character()] = "outline";
    recorder_.names[view_->GuidesCharacter()] = "guides";
    if (view_->TemplateCharacter() != kNullObject) recorder_.names[view_->TemplateCharacter()] = "template";
    return *view_;
  }

  Recorder recorder_;
  ObjRef document_ = kNullObject, font_ = kNullObject, manager_ = kNullObject;
  std::unique_ptr<OutlineView> view_;
};

TEST_F(OutlineViewTest, CharactersAndLayers) {
  OutlineView& v = MakeView(Char(65));
  EXPECT_EQ(v.EditedCharacter(), v.Character());
  EXPECT_NE(v.TemplateCharacter(), kNullObject);
  EXPECT_NE(v.GuidesCharacter(), kNullObject);
  // Three bits are set for a list of four layers. The one left out is the hints layer, whose flags
  // are read as 0 below.
  EXPECT_EQ(v.VisibleLayers(), 0x7);
  EXPECT_EQ(MListSize(v.LayerList()), 4);
  int32_t flags = 0;
  ObjRef content = kNullObject;
  GetSetLayerInfo(MListAt(v.LayerList(), 0), nullptr, &content, &flags, true);
  EXPECT_EQ(flags, kLayerShown | kLayerActive);
  EXPECT_EQ(content, v.Character());
  GetSetLayerInfo(MListAt(v.LayerList(), kLayerHints), nullptr, &content, &flags, true);
  EXPECT_EQ(flags, 0);
  // The hints layer has no character of its own: it shares the outline layer's.
  EXPECT_EQ(content, v.Character());

  // The edited character follows the layer, and keeps following it across a switch.
  v.SelectLayer(kLayerTemplate);
  EXPECT_EQ(v.EditedCharacter(), v.TemplateCharacter());
  v.SwitchChar(Char(66));
  EXPECT_EQ(v.SelectedLayer(), kLayerTemplate);
  EXPECT_EQ(TagLong(v.Character(), kTagCharNum), 66);
  EXPECT_EQ(v.EditedCharacter(), v.TemplateCharacter());
  // Outline and template are separate objects, so a switch has to replace both, and both must
  // carry the new number 66.
  EXPECT_EQ(TagLong(v.TemplateCharacter(), kTagCharNum), 66);
  v.SelectLayer(kLayerGuides);
  EXPECT_EQ(v.EditedCharacter(), v.GuidesCharacter());
  EXPECT_TRUE(v.LayerShown(kLayerGuides));
}

// Zoomed out as far as it goes, a view wider than about 1,000 pixels would show more than the
// coordinates reach at 1/64: its smallest scale is the one whose visible area still fits, also
// when it is widened after zooming out.
TEST_F(OutlineViewTest, AWideViewZoomedFullyOutKeepsItsVisibleAreaInsideTheCoordinates) {
  OutlineView& v = MakeView(Char(65));
  // At 1/64, 600 pixels show 600 * 64 = 38,400 units, which fits in the 65,536 units a 16.16
  // coordinate spans, so the minimum scale is granted unchanged.
  v.SetViewSize(600, 400);
  v.Zoom(v.Limits().minimum, FixedPoint{0, 0});
  EXPECT_EQ(v.Scale(), v.Limits().minimum);
  for (const int width : {1355, 4000}) {
    v.SetViewSize(width, 600);
    // Widening alone must raise the scale. At 1/64, 1355 pixels would need 86,720 units; fitting
    // them into 65,536 takes a scale of about 0.0207 instead of 0.0156.
    EXPECT_GT(v.Scale(), v.Limits().minimum) << width;
    // Asking for the minimum again about a point away from the origin must neither undo the raised
    // scale nor push an edge of the visible area past the coordinate range.
    v.Zoom(v.Limits().minimum, FixedPoint{1000 << 16, 0});
    const Rect r = v.VisibleRect();
    EXPECT_GT(r.left, kFixedMin) << width;
    EXPECT_LT(r.right, kFixedMax) << width;
    // The subtraction is done in double because the visible width can come close to the whole
    // 16.16 range, which a Fixed difference could not hold. Width in units times scale must give
    // back the width in pixels.
    EXPECT_NEAR((double(r.right) - r.left) / 65536 * FixedToDouble(v.Scale()), width, 1.0) << width;
  }
}

TEST_F(OutlineViewTest, TheSameManagerTwiceLeavesOneSetOfRegistrations) {
  OutlineView& v = MakeView(Char(65));
  v.Notifications().SetDocMan(manager_);
  v.Notifications().SetDocMan(manager_);
  for (const std::string who : {"outline", "template", "guides"}) {
    // The counts are net, so this holds whether the second call is ignored or first removes the
    // old registrations and then adds them anew.
    EXPECT_EQ(recorder_.net["attach " + who], 1) << who;
    EXPECT_EQ(recorder_.net["track " + who], 1) << who;
    EXPECT_EQ(recorder_.net["info " + who], 1) << who;
  }
  EXPECT_EQ(recorder_.net["interp"], 1);
  EXPECT_EQ(recorder_.net["font bb"], 1);
  const uint32_t word = v.Notifications().Registrations();
  EXPECT_EQ(word & (kRegAttachOutline | kRegAttachTemplate | kRegAttachGuides),
            kRegAttachOutline | kRegAttachTemplate | kRegAttachGuides);
  // A null manager withdraws everything. The loop then covers each kind seen so far, so both a
  // forgotten removal and a doubled one show up.
  v.Notifications().SetDocMan(kNullObject);
  for (const auto& [what, count] : recorder_.net) EXPECT_EQ(count, 0) << what;
  EXPECT_EQ(v.Notifications().Registrations(), 0u);
}

TEST_F(OutlineViewTest, WithoutATemplateOnlyOutlineAndGuidesRegister) {
  // The tag has to go before the view is made, so that the view starts without a template
  // character.
  RemoveTag(document_, kTagBackground);
  OutlineView& v = MakeView(Char(65));
  EXPECT_EQ(v.TemplateCharacter(), kNullObject);
  v.Notifications().SetDocMan(manager_);
  EXPECT_EQ(recorder_.net["attach outline"], 1);
  EXPECT_EQ(recorder_.net["attach guides"], 1);
  // Looking up an absent key with [] would add it, so only expected keys are read before the size
  // is taken. The total also shows that no application request was made, since becoming key has
  // not happened.
  EXPECT_EQ(recorder_.net.size(), 8u);  // attach, track, info for two; interp; font bb
  EXPECT_FALSE(v.Notifications().Registrations() & (kRegAttachTemplate | kRegTrackTemplate | kRegInfoTemplate));
}

TEST_F(OutlineViewTest, PushesPutTheEditedCharacterOnTopAndPopOnce) {
  OutlineView& v = MakeView(Char(65));
  v.Notifications().SetDocMan(manager_);
  v.Notifications().BecomeKey();
  // The order runs from bottom to top. The outline is edited at first, so it is pushed last.
  EXPECT_EQ(recorder_.stack, (std::vector<std::string>{"push font", "push guides", "push template", "push outline"}));
  recorder_.stack.clear();
  v.SelectLayer(kLayerGuides);
  // The stack is fully unwound, font included, and rebuilt with the guides moved from the bottom
  // to the top. Template and outline keep their relative order.
  EXPECT_EQ(recorder_.stack, (std::vector<std::string>{"pop", "pop", "pop", "pop font", "push font", "push template",
                                                       "push outline", "push guides"}));
  recorder_.stack.clear();
  v.Notifications().ResignKey();
  // Resigning has already popped everything, so this second request must add no entry.
  v.Notifications().PopCharBBs();
  EXPECT_EQ(recorder_.stack, (std::vector<std::string>{"pop", "pop", "pop", "pop font"}));
  EXPECT_EQ(recorder_.net["app"], 0);
  EXPECT_TRUE(v.Notifications().Registrations() & kRegResigned);
}

TEST_F(OutlineViewTest, BecomingKeyAgainAfterResigningIsUndoneWhenFreed) {
  OutlineView& v = MakeView(Char(65));
  v.Notifications().SetDocMan(manager_);
  v.Notifications().BecomeKey();
  v.Notifications().ResignKey();
  v.Notifications().BecomeKey();
  EXPECT_FALSE(v.Notifications().Registrations() & kRegResigned);
  // The view is destroyed while still key, so it must pop its blackboards and withdraw its
  // registrations itself. The reference v is invalid from here on.
  view_.reset();
  for (const auto& [what, count] : recorder_.net) EXPECT_EQ(count, 0) << what;
  int pushes = 0, pops = 0;
  // rfind with position 0 tests for a prefix, so "push font" counts as a push and both "pop" and
  // "pop font" count as pops.
  for (const std::string& s : recorder_.stack) (s.rfind("push", 0) == 0 ? pushes : pops) += 1;
  EXPECT_EQ(pushes, pops);
}

TEST_F(OutlineViewTest, FactsMarkTheViewOnlyForItsOwnObjects) {
  OutlineView& v = MakeView(Char(65));
  const ObjRef other = Char(66);
  // Clearing first gives a known start, so bits found later come from the facts sent in between.
  v.ClearStateBits(kViewRedraw | kViewSelectionChanged);
  v.Notifications().Receive("DictChanged", other);
  v.Notifications().Receive("EmChanged", other);
  EXPECT_EQ(v.State() & (kViewRedraw | kViewSelectionChanged), 0u);
  v.Notifications().Receive("DictChanged", v.Character());
  EXPECT_EQ(v.State() & (kViewRedraw | kViewSelectionChanged), kViewRedraw | kViewSelectionChanged);
  v.ClearStateBits(kViewRedraw | kViewSelectionChanged);
  v.Notifications().Receive("DictChanged", font_);
  EXPECT_TRUE(v.State() & kViewRedraw);
  v.ClearStateBits(kViewRedraw | kViewSelectionChanged);
  v.Notifications().Receive("UpdateInterpLink", font_);
  // Comparing both bits exactly shows that an interpolation link change asks for a redraw but
  // leaves the selection mark alone.
  EXPECT_EQ(v.State() & (kViewRedraw | kViewSelectionChanged), kViewRedraw);

  // The second argument depends on the fact: here it is a layer number, while the facts around it
  // pass an object.
  v.Notifications().Receive("SelectedLayer", kLayerTemplate);
  EXPECT_EQ(v.SelectedLayer(), kLayerTemplate);
  const ObjRef tool = Retain(NewTool(kClassRotateTool, kNullObject));
  v.Notifications().Receive("CurTool", tool);
  EXPECT_EQ(v.CurrentTool(), tool);
  v.Notifications().Receive("TrackBegin", tool);
  EXPECT_TRUE(v.State() & kViewTracking);
  EXPECT_EQ(v.TrackedTool(), tool);
  v.Notifications().Receive("TrackEnd", tool);
  EXPECT_FALSE(v.State() & kViewTracking);
  // The view is dropped before the test gives up its own reference, so the tool is still alive
  // while the view lets go of it.
  view_.reset();
  Release(tool);
}

TEST_F(OutlineViewTest, ShowingHintsFromTheLayersWindowUpdatesHintsOnce) {
  OutlineView& v = MakeView(Char(65));
  const ObjRef hints = MListAt(v.LayerList(), kLayerHints);
  // The value 1 shows the layer and 3 hides it, as the checks below confirm. The view takes up the
  // change when it receives the fact for that layer.
  SetLayerFlags(hints, kLayerShown, 1);
  v.Notifications().Receive("LayerInfoChanged", kLayerHints);
  EXPECT_EQ(recorder_.hint_updates, 1);
  EXPECT_TRUE(v.VisibleLayers() & kVisibleHints);
  v.Notifications().Receive("LayerInfoChanged", kLayerHints);  // already shown
  SetLayerFlags(hints, kLayerShown, 3);
  v.Notifications().Receive("LayerInfoChanged", kLayerHints);
  // Neither the repeated fact nor hiding the layer updates the hints, so the count stays at 1.
  EXPECT_EQ(recorder_.hint_updates, 1);
  EXPECT_FALSE(v.VisibleLayers() & kVisibleHints);
  // Selecting the hidden Hints layer updates them; selecting it while shown does not.
  v.SelectLayer(kLayerHints);
  EXPECT_EQ(recorder_.hint_updates, 2);
  SetLayerFlags(hints, kLayerShown, 1);
  v.SelectLayer(kLayerOutline);
  v.SelectLayer(kLayerHints);
  // Leaving the shown layer and coming back to it adds nothing to the count of 2.
  EXPECT_EQ(recorder_.hint_updates, 2);
}

}  // namespace

namespace {

TEST_F(OutlineViewTest, BecomingKeyTakesTheFontsEmScalesAndTellsTheKindOfView) {
  std::vector<std::string> kinds;
  NotificationServices s = recorder_.Services();
  // The lambda refers to a local vector that is gone once the test body ends, so no kind may be
  // posted after that.
  s.post_key_view_type = [&](std::string_view kind) { kinds.emplace_back(kind); };
  SetNotificationServices(s);
  // The tag holds the plain integer 2048, while the scale is 16.16. It differs from the 1000 set
  // in SetUp, so the check below shows that the font's own value was taken over.
  PutLong(font_, kTagEm, 0, 2048);
  PutLong(font_, kTagUserEm, 0, 1000);
  OutlineView& v = MakeView(Char(65));
  v.BecomeKey();
  EXPECT_EQ(GetFontUnitsPerEm(), U(2048));
  EXPECT_EQ(GetInternalUnitsPerEm(), U(1000));
  EXPECT_EQ(kinds, (std::vector<std::string>{"OutlineView"}));
  v.ResignKey();
}

// The bar answers a track fact by asking the tool for its feedback.
TEST_F(OutlineViewTest, TheFeedbackBarAsksTheToolOfATrackFact) {
  // The info object is given a pointer to the bar, so the bar is declared first and outlives it.
  FeedbackBar bar;
  const ObjRef info = NewInfoViewObject(&bar);
  const ObjRef tool = Retain(NewTool(kClassRotateTool, kNullObject));
  // The tool begins at 12 and 34 in 16.16, and the bar must show them as the whole numbers
  // "12,34".
  Send(tool, kMsgToolBegin, U(12), U(34), kNullObject, 1);
  Send(info, kMsgInfoReceiver, kNullObject, tool);
  EXPECT_EQ(bar.FieldText(18), "12,34");
  Send(info, kMsgInfoReceiver, kNullObject, kNullObject);  // no tool: nothing
  Release(tool);
  Release(info);
}

}  // namespace
