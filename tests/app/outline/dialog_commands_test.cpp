// The outline window's dialogs as the menu bar runs them over a document holding DejaVu
// Sans's "a": each is given a change and cancelled, and the document saved before and after
// is the same to the byte; each is given the change again and accepted, and the change is one
// undoable command the Edit menu names, whose one Undo brings the glyph back (the zones and the
// common stems are changed directly, with nothing to undo; Recalculate Bitmaps is only
// cancelled here).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/documents/main_menu.h"
#include "app/outline/common_stems_dialog.h"
#include "app/outline/composite_info_dialog.h"
#include "app/outline/glyph_info_dialog.h"
#include "app/outline/hint_info_dialog.h"
#include "app/outline/hinting_params_dialog.h"
#include "app/outline/point_info_dialog.h"
#include "app/outline/recalc_bitmaps_dialog.h"
#include "bridge/autohint_service.h"
#include "model/document/document_file.h"
#include "model/edit/edit_copy.h"
#include "model/edit/selection_queries.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mstring.h"
#include "runtime/io/database.h"
#include "runtime/numeric/xform.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/app/outline/outline_window_fixture.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_manager.h"

namespace {

namespace dd = dialog_driving;
using app::documents::kItemUndo;

constexpr const char* kNothingToUndo = "Can't Undo\tCtrl+Z";
constexpr uint16_t kItemSelectionInfo = 360, kItemHintingParams = 910, kItemRecalcBitmaps = 405;
constexpr int16_t kOk = 1, kCancel = 2;

class OutlineDialogs;

// Where two saves part: empty when they are the same, else their sizes and the bytes around
// the first difference, printable.
std::string Difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const auto around = [at](const std::string& s) {
    std::string shown;
    for (size_t i = at >= 48 ? at - 48 : 0; i < std::min(s.size(), at + 16); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      shown += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : ".";
    }
    return shown;
  };
  return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes, first difference at " +
         std::to_string(at) + ": [" + around(a) + "] vs [" + around(b) + "]";
}

// One dialog: what the glyph holds and selects for it, how the user reaches it, the change
// typed into it, and whether OK makes an undoable command (else it changes the font directly,
// or nothing that is saved).
struct DialogCase {
  const char* name;
  void (*prepare)(OutlineDialogs&);
  void (*open)(OutlineDialogs&);
  void (*change)();
  enum { kCommand, kDirect, kNoOk } on_ok;
};

class OutlineDialogs : public OutlineWindowTest {
 public:
  // Commands edit a clone of the glyph, and the font's stems come from its glyphs' hints, as
  // in the program.
  void SetUp() override {
    OutlineWindowTest::SetUp();
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
    bridge::InstallAutohintService();
    SetDBCompression(false);  // the object stream as it is, so that a difference shows where it lies
  }
  void TearDown() override {
    app::undo::SetCharCloneForEdit({});
    SetAutohintService({});
    SetDBCompression(true);
    OutlineWindowTest::TearDown();
  }
  void Choose(uint16_t number) {
    ui::framework::MenuExecute(menu_, number);
    hl::RunUntilIdle();
  }
  ObjRef Character() const { return character_; }
  ObjRef Font() const { return font_; }
  // The Undo item as the menu shows it after the framework's idle update.
  std::string UndoText() {
    Send(window_->ViewObject(), kMsgZeruViewUpdate);
    return ui::framework::MenuItemText(menu_, kItemUndo, 0);
  }

  // The document as Save writes it once the window has caught up (the idle update fills in
  // what the view keeps of the glyph).
  std::string Saved() {
    Send(window_->ViewObject(), kMsgZeruViewUpdate);
    hl::RunUntilIdle();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dialog_commands_" + std::to_string(getpid()) + ".qlm")).string();
    QlmDocSave(document_, path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
  }

  // Chooses Selection info with the steps as the user's hands in the dialog that comes; the
  // test fails when not every step ran.
  void SelectionInfo(std::vector<std::function<void()>> steps) {
    bool ran = false;
    steps.back() = [last = steps.back(), &ran] {
      last();
      ran = true;
    };
    {
      quill_test::ModalScript script(std::move(steps));
      Choose(kItemSelectionInfo);
    }
    EXPECT_TRUE(ran) << "the dialog ended before the user was done";
  }

  // "a" as the user sees and edits it: its contours' points, its components (glyph and
  // place), its stems' edges, its name and Unicode value. (The save holds more: the glyph's
  // change marks and the paths' cached facts, which an undone edit leaves as they became.)
  std::string Glyph() {
    std::string text;
    const auto add = [&text](int64_t v) { text += std::to_string(v) + " "; };
    const ObjRef list = CompPathList(TagObject(character_, kTagPath));
    for (int32_t c = 0; c < MListSize(list); ++c) {
      const ObjRef item = MListAt(list, c);
      if (IsKindOf(item, kClassCharCompPath)) {
        XformRecord m{}, inverse{};
        CharCompMatrix(item, &m, &inverse);
        FixedPoint at{};
        XformPoint(m, 0, 0, at);
        text += "component ";
        for (int64_t v : {int64_t{CharCompNumber(item)}, int64_t{at.x}, int64_t{at.y}}) add(v);
        continue;
      }
      text += "contour ";
      for (int32_t i = 0; i < PathCountTriples(item); ++i) {
        PathTriple t{};
        PathGetTriple(item, i, t);
        for (Fixed v : {t.in.x, t.in.y, t.on.x, t.on.y, t.out.x, t.out.y}) add(v);
      }
    }
    if (const ObjRef set = TagObjectIfKnown(character_, kTagHints); set != kNullObject) {
      for (int32_t type : {0, 1}) {
        const ObjRef hints = GetHintOfType(set, type, 1);
        text += "stems ";
        for (int32_t i = 0; hints != kNullObject && i < CharHintCount(set, type); ++i) {
          Hint h;
          GetNdxHint(hints, i, &h);
          add(h.v[0]);
          add(h.v[1]);
        }
      }
    }
    char name[kNameBufferSize] = {};
    GetNameString(FontGlyphNameOfCode(font_, kGlyphA), name);
    text += std::string("name ") + name + " ";
    add(TagKnown(character_, kTagUnicode) ? TagLong(character_, kTagUnicode) : -1);
    return text;
  }

  ObjRef Contour(int32_t i) { return MListAt(CompPathList(TagObject(character_, kTagPath)), i); }
  void SelectFirstPoint() {
    PathTriple t{};
    PathGetTriple(Contour(0), 0, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(Contour(0), 0, t);
  }
  // Gives "a" a component drawing glyph "b" (made for it), selected.
  void AddSelectedComponent() {
    const ObjRef b = FontGetChar(font_, 0x62, nullptr, true);
    PutReal(b, kTagWidth, 0, 600 << 16);
    XformRecord placement{};
    XformSetTranslate(placement, 0, 0);
    const ObjRef component = NewCharComp(font_, placement, 0x62);
    Send(component, kMsgSetUserPathFlags, kUserPathSelected);
    MListInsLast(CompPathList(TagObject(character_, kTagPath)), component);
  }
  // Gives "a" three horizontal stems made by hand (not replaced by automatic ones), the first
  // selected, and makes the hints the layer worked on.
  void AddSelectedHint() {
    const ObjRef set = ObjectNew(kClassCharHint);
    SetCharHintFlags(set, kHintSetFixed);
    const ObjRef stems = GetHintOfType(set, 0, 0);
    for (const int bottom : {0, 300, 600}) {
      Hint h;
      h.v[0] = bottom << 16;
      h.v[1] = (bottom + 80) << 16;
      AppendHint(stems, h);
    }
    SetHintNdxFlags(stems, 0, kHintSelected);
    PutObject(character_, kTagHints, 0, set);
    app::facts::PostAppFactNumber(app::facts::FactName(app::facts::Fact::kSelectedLayer), kLayerHints);
    hl::RunUntilIdle();
  }
  // Turns the zones' "Calculate automatically" off when it is on, so that the fields take typing.
  static void ZonesByHand() {
    if (ui::framework::GetCheckBox(app::outline::kZonesAutomatic)) dd::Click(app::outline::kZonesAutomatic);
  }

  OutlineWindow* window_ = nullptr;
};

class DialogCommands : public OutlineDialogs, public ::testing::WithParamInterface<DialogCase> {
 public:
  // Runs the dialog the case opens: its change typed, then the button pressed (the test fails
  // when no dialog came to take them).
  void RunWith(int16_t button) {
    const DialogCase& c = GetParam();
    bool pressed = false;
    quill_test::ModalScript script({[&] { c.change(); },
                                    [&] {
                                      dd::Click(button);
                                      pressed = true;
                                    }});
    c.open(*this);
    EXPECT_TRUE(pressed) << "the dialog did not come up";
  }
};

const DialogCase kCases[] = {
    {"Point", [](OutlineDialogs& t) { t.SelectFirstPoint(); },
     [](OutlineDialogs& t) { t.Choose(kItemSelectionInfo); },
     [] {
       dd::TypeHeard(app::outline::kPointX, "123");
       hl::RunFor(1500, 100);  // the live edit reaches the glyph before the button
     },
     DialogCase::kCommand},
    {"Composite", [](OutlineDialogs& t) { t.AddSelectedComponent(); },
     [](OutlineDialogs& t) { t.Choose(kItemSelectionInfo); },
     [] { dd::Type(app::outline::kComponentX, "40"); }, DialogCase::kCommand},
    {"Glyph", [](OutlineDialogs& t) { t.Choose(210); },  // Select all: many points
     [](OutlineDialogs& t) { t.Choose(kItemSelectionInfo); },
     [] { dd::Type(app::outline::kGlyphName, "a.alt"); }, DialogCase::kCommand},
    {"HintInformation", [](OutlineDialogs& t) { t.AddSelectedHint(); },
     [](OutlineDialogs& t) { t.Choose(kItemSelectionInfo); },
     [] {
       dd::Type(app::outline::kHintFirstEdge, "20");
       dd::Click(app::outline::kHintNext);  // the typed edge is committed as the focus moves on
     },
     DialogCase::kCommand},
    {"HintingParameters", [](OutlineDialogs&) {}, [](OutlineDialogs& t) { t.Choose(kItemHintingParams); },
     [] {
       OutlineDialogs::ZonesByHand();
       dd::TypeHeard(app::outline::kFirstZoneField, "-40");
     },
     DialogCase::kDirect},
    // The dialog brings every glyph's derived hints up to date to count the font's stems
    // (as generating the font does); here they are brought up to date before it opens.
    {"CommonStems", [](OutlineDialogs& t) { FontUpdateGlyphHints(t.Font(), 0); },
     [](OutlineDialogs& t) {
       // As the glyph's hint command runs it: on a copy of the glyph's hints, put back after.
       const ObjRef own = Retain(TagObject(t.Character(), kTagHints));
       const ObjRef copy = Retain(static_cast<ObjRef>(Send(own, kMsgClone)));
       PutObject(t.Character(), kTagHints, kTagHandOver, copy);
       app::outline::RunCommonStemsDialog(t.window_->ViewObject(), copy, t.Character(), t.Font(), nullptr);
       PutObject(t.Character(), kTagHints, kTagHandOver, own);
       Release(own);
       Release(copy);
     },
     [] { dd::TypeHeard(app::outline::kFirstCommonStem, "77"); }, DialogCase::kDirect},
    {"RecalculateBitmaps", [](OutlineDialogs&) {}, [](OutlineDialogs& t) { t.Choose(kItemRecalcBitmaps); },
     [] { dd::Type(app::outline::kRecalcSizes, "12 24"); }, DialogCase::kNoOk},
};

TEST_P(DialogCommands, CancelLeavesTheSavedDocumentAsItWasAndOkIsOneUndoableChange) {
  const DialogCase& c = GetParam();
  window_ = OpenInside();
  c.prepare(*this);
  const std::string before = Saved(), glyph = Glyph();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(UndoText(), kNothingToUndo);

  RunWith(kCancel);
  EXPECT_EQ(Difference(Saved(), before), "") << "Cancel changed the document";
  EXPECT_EQ(UndoText(), kNothingToUndo) << "Cancel made a command";
  if (c.on_ok == DialogCase::kNoOk) return;

  RunWith(kOk);
  const std::string accepted = Saved();
  EXPECT_NE(Difference(accepted, before), "") << "OK kept nothing of the change";
  if (c.on_ok == DialogCase::kDirect) {
    EXPECT_EQ(UndoText(), kNothingToUndo) << "a direct change made a command";
    return;
  }
  EXPECT_NE(Glyph(), glyph) << "OK left the glyph as it was";
  EXPECT_NE(UndoText(), kNothingToUndo) << "OK made no command";
  Choose(kItemUndo);
  EXPECT_EQ(UndoText(), kNothingToUndo) << "OK made more than one command";
  EXPECT_EQ(Glyph(), glyph) << "one Undo did not bring the glyph back";
}

INSTANTIATE_TEST_SUITE_P(OutlineDialogs, DialogCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });


// The glyph dialog, run on "a" (U+0061) while "b" holds U+0062: a Unicode value (and a name)
// another glyph holds brings the alert naming what is shared. OK there gives "a" the value
// (and the name) and "b" a's former value, and one Undo takes back a's change; Cancel goes
// back to the dialog, whose own Cancel then leaves the document as it was.
TEST_F(OutlineDialogs, AUnicodeValueAnotherGlyphHoldsIsTakenOnlyWhenTheAlertIsAnsweredOk) {
  struct Case {
    const char* name;  // typed over the glyph's name, or null
    int answer;
    const char* alert;
  };
  const Case cases[] = {
      {nullptr, IDOK, "Two glyphs share the same unicode codepoint"},
      {nullptr, IDCANCEL, "Two glyphs share the same unicode codepoint"},
      {"b", IDOK, "Two glyphs share the same name and unicode codepoint"},
  };
  window_ = OpenInside();
  const ObjRef b = FontGetChar(font_, 0x62, nullptr, true);
  Choose(210);  // Select all: the glyph dialog
  const auto unicode = [](ObjRef glyph) { return TagKnown(glyph, kTagUnicode) ? TagLong(glyph, kTagUnicode) : -1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert + std::string(c.answer == IDOK ? ", OK" : ", Cancel"));
    PutLong(b, kTagUnicode, 0, 0x62);
    const std::string before = Saved(), glyph = Glyph();
    dd::AlertRecorder alerts(c.answer);
    std::vector<std::function<void()>> steps = {[&] {
                                                  dd::Type(app::outline::kUnicodeValue, "62");
                                                  if (c.name != nullptr) dd::Type(app::outline::kGlyphName, c.name);
                                                },
                                                [] { dd::Click(kOk); }};
    if (c.answer != IDOK) {
      steps.push_back([] {
        EXPECT_TRUE(ui::framework::DialogIsOpen()) << "Cancel in the alert: the dialog stays for another value";
        dd::Click(kCancel);
      });
    }
    SelectionInfo(std::move(steps));
    EXPECT_EQ(dd::RecordedAlerts(), std::vector<std::string>{c.alert});
    if (c.answer != IDOK) {
      EXPECT_EQ(Difference(Saved(), before), "") << "Cancel changed the document";
      EXPECT_EQ(UndoText(), kNothingToUndo);
      continue;
    }
    EXPECT_EQ(unicode(character_), 0x62);
    EXPECT_EQ(unicode(b), 0x61) << "b takes a's former value";
    if (c.name != nullptr) {
      EXPECT_NE(Glyph().find("name b "), std::string::npos) << Glyph();
    }
    EXPECT_NE(UndoText(), kNothingToUndo);
    Choose(kItemUndo);
    EXPECT_EQ(UndoText(), kNothingToUndo) << "the change was more than one command";
    EXPECT_EQ(Glyph(), glyph);
    EXPECT_EQ(unicode(character_), 0x61);
    EXPECT_EQ(unicode(b), 0x62) << "Undo gives b its own value back";
  }
}

// Hint Automatically in the hint dialog, opened by Selection info on a selected hand-made
// stem of "a": the dialog goes on with the automatic hints, and OK keeps them as the glyph's
// hints (marked automatic) in one command that one Undo takes back; Cancel after it leaves the
// document as it was.
TEST_F(OutlineDialogs, HintAutomaticallyReplacesTheHandMadeHintsOnOkAndNotOnCancel) {
  window_ = OpenInside();
  AddSelectedHint();
  const ObjRef made = Retain(HintsFromCharacter(kClassCharHint, character_, CharGetHintDefaults(character_)));
  const int32_t automatic = CharHintCount(made, 0);
  Release(made);
  ASSERT_NE(automatic, 3) << "the automatic stems cannot be told from the hand-made ones";
  const std::string before = Saved(), glyph = Glyph();

  for (const int16_t button : {kCancel, kOk}) {
    SCOPED_TRACE(button == kOk ? "OK" : "Cancel");
    SelectionInfo({[automatic] {
                     EXPECT_EQ(dd::ItemText(app::outline::kHintCounter), "1/3");
                     EXPECT_TRUE(IsWindowEnabled(ui::framework::DialogItemWindow(app::outline::kHintAutomatically)));
                     dd::Click(app::outline::kHintAutomatically);
                     EXPECT_EQ(dd::ItemText(app::outline::kHintCounter).substr(1), "/" + std::to_string(automatic))
                         << "the dialog goes on with the new hints";
                     EXPECT_FALSE(IsWindowEnabled(ui::framework::DialogItemWindow(app::outline::kHintAutomatically)));
                   },
                   [button] { dd::Click(button); }});
    if (button == kCancel) {
      EXPECT_EQ(Difference(Saved(), before), "") << "Cancel changed the document";
    }
  }
  EXPECT_EQ(CharHintCount(TagObject(character_, kTagHints), 0), automatic) << "OK dropped the automatic hints";
  EXPECT_EQ(GetCharHintFlags(TagObject(character_, kTagHints)), kHintSetDerived);
  EXPECT_NE(UndoText(), kNothingToUndo);
  Choose(kItemUndo);
  EXPECT_EQ(UndoText(), kNothingToUndo);
  EXPECT_EQ(Glyph(), glyph) << "one Undo did not bring the hand-made hints back";
}

}  // namespace
