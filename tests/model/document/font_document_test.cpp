// Font documents and their managers: defaults, dirty counts, bitmap fonts by size, undo
// routed to the font's or a character's command stack, change notices carried through
// components, component maps, generic dictionary access, whole-document re-encoding, and a
// full document written, read and written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "tests/model/document/shell_stand_ins.h"
#include "tests/model/document/fixed_units.h"
#include "tests/model/object_stream_support.h"

namespace {

constexpr uint16_t kTagMetEqu = 43;
constexpr uint16_t kTagDocMan = 16;
constexpr uint16_t kTagFile = 21;

class FontDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEncodingLists();
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    font_ = TagObject(document_, kTagFont);
    manager_ = QlmDocDM(document_);
  }
  void TearDown() override { Release(document_); }
  void ExpectEveryKerningPairMovedAsOneByOne(int32_t far);

  ObjRef Char(int32_t number) { return FontGetChar(font_, number, nullptr, true); }
  void AddSquare(ObjRef ch) {
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 0, 0);
    PathLineto(p, 0, U(10));
    PathLineto(p, U(10), U(10));
    PathClose(p);
    MListInsLast(CompPathList(TagObject(ch, kTagPath)), p);
  }
  void AddComponent(ObjRef ch, int32_t number) {
    XformRecord t{};
    XformSetTranslate(t, 0, 0);
    MListInsLast(CompPathList(TagObject(ch, kTagPath)), NewCharComp(font_, t, number));
  }

  // The font's encoding names A at `a_codes` and B at 66; the encoding in `target_slot` has
  // them at 10 and 11.
  void EncodeAAndB(std::initializer_list<int32_t> a_codes, int16_t target_slot) {
    const int16_t empty = Encodings().roles.empty;
    ASSERT_GT(empty, 0);
    const ObjRef own = CloneEncodingVector(empty);
    const ObjRef target = CloneEncodingVector(empty);
    const ObjRef a = FindMName(kClassMName, "A"), b = FindMName(kClassMName, "B");
    for (int32_t code : a_codes) EncodingVectorPut(own, code, a);
    EncodingVectorPut(own, 66, b);
    EncodingVectorPut(target, 10, a);
    EncodingVectorPut(target, 11, b);
    SetEncodingSlot(target, target_slot);
    PutObject(font_, kTagEncoding, kTagHandOver, own);
  }

  ShellStandIns shell_;
  ObjRef document_ = kNullObject;
  ObjRef font_ = kNullObject;
  ObjRef manager_ = kNullObject;
};

TEST_F(FontDocumentTest, NewDocumentDefaultsAndDirtyCount) {
  EXPECT_FALSE(DocIsDirty(document_));
  EXPECT_FALSE(DocIsSaved(document_));
  EXPECT_EQ(TagLong(document_, kTagVersion), 2);
  EXPECT_EQ(MListSize(TagObject(document_, kTagBitmapFonts)), 0);
  EXPECT_EQ(TagObject(font_, kTagDocument), document_);
  EXPECT_TRUE(IsClass(manager_, kClassQlmDocMan));
  for (int i = 0; i < 3; ++i) Send(document_, kMsgDictChanged, kNullObject);
  EXPECT_TRUE(DocIsDirty(document_));
  DocMakeDirty(document_, false);
  EXPECT_FALSE(DocIsDirty(document_));
  DocMakeDirty(document_, true);
  EXPECT_TRUE(DocIsDirty(document_));
  DocMakeSaved(document_);
  EXPECT_TRUE(DocIsSaved(document_));
  // A change to a character reaches the document through its font.
  DocMakeDirty(document_, false);
  PutReal(Char(65), kTagWidth, 0, U(60));
  Send(Char(65), kMsgTagDictChanged, kTagWidth);
  EXPECT_TRUE(DocIsDirty(document_));
}

TEST_F(FontDocumentTest, BitmapFontsBySize) {
  PutLong(font_, kTagAscent, 0, 100);
  PutLong(font_, kTagDescent, 0, 25);
  for (int32_t size : {14, 10}) QlmDocGetBMFont(document_, kTagBitmapFonts, size, true, kBMFontExact);
  const ObjRef twelve = QlmDocGetBMFont(document_, kTagBitmapFonts, 12, true, kBMFontExact);
  ASSERT_NE(twelve, kNullObject);
  EXPECT_EQ(TagLong(twelve, kTagAscent), 10);
  EXPECT_EQ(TagLong(twelve, kTagDescent), 2);
  EXPECT_EQ(TagLong(twelve, kTagEm), 12);
  EXPECT_EQ(TagObject(twelve, kTagDocument), document_);
  const ObjRef list = TagObject(document_, kTagBitmapFonts);
  ASSERT_EQ(MListSize(list), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(TagLong(MListAt(list, i), kTagEm), (std::array<int, 3>{10, 12, 14})[i]);
  EXPECT_EQ(LastBitmapFontIndex(), 1);

  MListDelItem(list, twelve);
  auto em_of = [](ObjRef f) { return f == kNullObject ? -1 : TagLong(f, kTagEm); };
  EXPECT_EQ(em_of(QlmDocGetBMFont(document_, kTagBitmapFonts, 12, false, kBMFontBefore)), 10);
  EXPECT_EQ(em_of(QlmDocGetBMFont(document_, kTagBitmapFonts, 12, false, kBMFontAfter)), -1);
  EXPECT_EQ(em_of(QlmDocGetBMFont(document_, kTagBitmapFonts, 10, false, kBMFontAfter)), 14);
  EXPECT_EQ(em_of(QlmDocGetBMFont(document_, kTagBitmapFonts, 12, false, kBMFontExact)), -1);
  EXPECT_EQ(em_of(QlmDocGetBMFont(document_, kTagBitmapFonts, 99, false, kBMFontFirst)), 10);
  EXPECT_EQ(LastBitmapFontIndex(), 0);
}

TEST_F(FontDocumentTest, UndoLandsOnTheStackOfTheCurrentBlackboard) {
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
  shell_.blackboards.push_back(DMAttachFontBB(manager_));
  const ObjRef font_edit = shell_.NewCommand();
  DMPerformCommand(manager_, font_edit);
  EXPECT_EQ(shell_.done, 1);
  EXPECT_TRUE(DocIsDirty(document_));
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), font_edit);

  DMAttachCharBB(manager_, 65);
  DMCharBBsPush(manager_, 65);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);  // the character's own, empty stack
  const ObjRef char_edit = shell_.NewCommand();
  DMPerformCommand(manager_, char_edit);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), char_edit);
  DMCharBBsPop(manager_);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), font_edit);

  // A character keeps its blackboard while it has something to undo.
  const ObjRef library_board = static_cast<ObjRef>(Send(manager_, kMsgDMAttachCharBB, 65));
  DMDetachCharBB(manager_, 65);
  DMDetachCharBB(manager_, 65);
  EXPECT_NE(DMAttachCharBB(manager_, 65), kNullObject);
  EXPECT_EQ(DMAttachCharBB(manager_, 65), library_board);
  for (int i = 0; i < 3; ++i) DMDetachCharBB(manager_, 65);
  DMClearCharCmdStack(manager_, 65);
  DMDetachCharBB(manager_, 65);
  shell_.blackboards.push_back(DMAttachCharBB(manager_, 65));
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);  // a fresh blackboard
  shell_.blackboards.clear();

  // Without a current stack the command is done and the cancel failure follows.
  int16_t code = -1;
  const ObjRef orphan = Retain(shell_.NewCommand());
  TryWithFrame([&] { DMPerformCommand(manager_, orphan); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shell_.done, 3);
  Release(orphan);
}

TEST_F(FontDocumentTest, ChangesReachEveryCharacterBuiltFromAComponent) {
  const ObjRef a = Char(65), b = Char(66), c = Char(67), d = Char(68);
  AddSquare(a);
  AddComponent(b, 65);
  AddComponent(c, 66);
  for (ObjRef ch : {a, b, c, d}) PutLong(ch, kTagFlags, kTagCombineOr, kCharHintsCurrent);
  DMDictChanged(manager_, a, GetTagNameObject(kTagPath), 0);
  EXPECT_EQ(shell_.facts_posted, (std::vector<ObjRef>{a, b, c}));
  for (ObjRef ch : {a, b, c}) EXPECT_EQ(TagLong(ch, kTagFlags) & kCharHintsCurrent, 0);
  EXPECT_NE(TagLong(d, kTagFlags) & kCharHintsCurrent, 0);

  // C drops its only component: B's used-by entry goes with it.
  const ObjRef used_by = DMGetCompRefs(manager_);
  EXPECT_EQ(Send(used_by, kMsgMDictKnown, b), 1);
  MListDelAll(CompPathList(TagObject(c, kTagPath)));
  DMDictChanged(manager_, c, FactRefsChanged(), 0);
  EXPECT_EQ(Send(used_by, kMsgMDictKnown, b), 0);
  EXPECT_EQ(Send(used_by, kMsgMDictKnown, a), 1);
  shell_.facts_posted.clear();
  DMDictChanged(manager_, a, GetTagNameObject(kTagPath), 0);
  EXPECT_EQ(shell_.facts_posted, (std::vector<ObjRef>{a, b}));
  DMReleaseRefs(manager_);
  EXPECT_NE(DMGetCompRefs(manager_), used_by);
}

TEST_F(FontDocumentTest, CharactersMadeOfEachOtherLeaveTheManagerWithoutMaps) {
  AddSquare(Char(65));
  AddComponent(Char(66), 67);
  AddComponent(Char(67), 66);
  // Inside a frame every change notice raises the recursion.
  int16_t failure = 0;
  TryWithFrame([&] { DMDictChanged(manager_, Char(65), GetTagNameObject(kTagPath), 0); },
               [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, kErrRecursiveComponent);
  // Outside one the failure returns: the half-built maps are freed, never kept, and the
  // notices still reach the character itself.
  shell_.facts_posted.clear();
  EXPECT_EQ(DMGetCompRefs(manager_), kNullObject);
  DMDictChanged(manager_, Char(65), GetTagNameObject(kTagPath), 0);
  DMDictChanged(manager_, Char(66), FactRefsChanged(), 0);
  EXPECT_EQ(shell_.facts_posted, (std::vector<ObjRef>{Char(65), Char(66)}));
  EXPECT_EQ(DMUsesMap(manager_), kNullObject);
}

TEST_F(FontDocumentTest, AReplacedFontIsTheOneItsManagerWalks) {
  // An opened file's font takes the place of the document's first one, which is freed.
  AddSquare(Char(65));
  AddComponent(Char(66), 65);
  DMGetCompRefs(manager_);
  const ObjRef read = static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew));
  QlmDocReplaceFont(document_, read);
  font_ = read;
  const ObjRef a = Char(65), c = Char(67);
  AddSquare(a);
  AddComponent(c, 65);
  // The freed font's handle is handed out again to a list that knows nothing of tags.
  const ObjRef reuse = Retain(NewMList(kClassMList, 0));
  shell_.facts_posted.clear();
  DMDictChanged(manager_, a, GetTagNameObject(kTagPath), 0);
  EXPECT_EQ(shell_.facts_posted, (std::vector<ObjRef>{a, c}));
  Release(reuse);
}

TEST_F(FontDocumentTest, GenericDictionaryAccessAndTheRememberedTransform) {
  const ObjRef numbers = Retain(NewDict(kClassLLDict, 0));
  const ObjRef seven = Retain(NewXInteger(7)), answer = Retain(NewXInteger(42));
  EXPECT_EQ(DMDictPut(manager_, numbers, seven, answer), 0);
  ObjRef value = kNullObject;
  ASSERT_TRUE(DMDictGet(manager_, numbers, seven, &value));
  EXPECT_TRUE(IsClass(value, kClassXInteger));
  EXPECT_EQ(XIntegerValue(value), 42);
  EXPECT_TRUE(DMDictRemove(manager_, numbers, seven));
  EXPECT_FALSE(DMDictRemove(manager_, numbers, seven));
  value = kNullObject;
  EXPECT_FALSE(DMDictGet(manager_, numbers, seven, &value));
  EXPECT_EQ(value, kNullObject);
  for (ObjRef r : {numbers, seven, answer}) Release(r);
  ASSERT_TRUE(DMDictGet(manager_, document_, kTagFont, &value));
  EXPECT_EQ(value, font_);

  XformRecord t{};
  uint8_t flag = 9;
  DMGetSetXForm(manager_, &t, &flag, true);
  FixedPoint p;
  XformPoint(t, 0, 0, p);
  EXPECT_EQ(p, (FixedPoint{0x50000, -0x50000}));
  EXPECT_EQ(flag, 0);
  XformSetTranslate(t, U(1), U(2));
  flag = 1;
  DMGetSetXForm(manager_, &t, &flag, false);
  DMGetSetXForm(manager_, &t, &flag, true);
  XformPoint(t, 0, 0, p);
  EXPECT_EQ(p, (FixedPoint{U(1), U(2)}));
  EXPECT_EQ(flag, 1);
}

// After the renumbering every outline with components is checked against the renumbered
// font: a component of a character the font does not hold is dropped, the others stay
// wherever the check meets them, and components that lead back to their own outline fail
// the re-encoding.
TEST_F(FontDocumentTest, ReencodingChecksTheRenumberedComponents) {
  constexpr int16_t kTargetSlot = 997;
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> components;  // {character, component's character}
    int16_t failure;
    size_t b_members;  // what B (66, renumbered 11) keeps besides its square
  };
  const Case cases[] = {
      {"a component of A", {{66, 65}}, 0, 1},
      {"a component of a character the font lacks", {{66, 70}}, 0, 0},
      {"one kept, one dropped", {{66, 70}, {66, 65}, {66, 70}}, 0, 1},
      {"two outlines each with a component the font lacks", {{66, 70}, {67, 70}, {67, 65}}, 0, 0},
      // B's check reaches C (67, renumbered 256) before C's own turn: C's component of A
      // must be read under A's new number, not dropped.
      {"a component of a character made of components", {{66, 67}, {67, 65}}, 0, 1},
      {"two characters made of each other", {{66, 67}, {67, 66}}, kErrRecursiveComponent, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EncodeAAndB({65}, kTargetSlot);
    for (int32_t n : {65, 66, 67}) AddSquare(Char(n));
    for (const auto& [character, component] : c.components) AddComponent(Char(character), component);
    int16_t failure = 0;
    TryWithFrame([&] { DocReencodeAll(font_, kTargetSlot); }, [&](int16_t code, int32_t) { failure = code; });
    EXPECT_EQ(failure, c.failure);
    if (c.failure == 0) {
      const ObjRef b = FontGetChar(font_, 11, nullptr, false);
      ASSERT_NE(b, kNullObject);
      EXPECT_EQ(static_cast<size_t>(MListSize(CompPathList(TagObject(b, kTagPath)))), 1 + c.b_members);
      // C keeps what it had: its square and any component of A, now numbered 10.
      const ObjRef c_char = FontGetChar(font_, 256, nullptr, false);
      ASSERT_NE(c_char, kNullObject);
      const ObjRef c_list = CompPathList(TagObject(c_char, kTagPath));
      std::vector<int32_t> c_components;
      for (int32_t i = 0; i < MListSize(c_list); ++i) {
        if (IsKindOf(MListAt(c_list, i), kClassCharCompPath)) c_components.push_back(static_cast<int32_t>(Send(MListAt(c_list, i), kMsgGetCharNum)));
      }
      const bool c_has_a = std::count(c.components.begin(), c.components.end(), std::pair<int32_t, int32_t>{67, 65}) != 0;
      EXPECT_EQ(c_components, c_has_a ? std::vector<int32_t>{10} : std::vector<int32_t>{});
    }
    SetEncodingSlot(kNullObject, kTargetSlot);
  }
  ReleaseSharedMissingGlyphList();
}

TEST_F(FontDocumentTest, ReencodingMovesKerningAndEquivalencesWithTheirCharacters) {
  // The font's encoding names A and B at 65 and 66; the target has them at 10 and 11.
  constexpr int16_t kTargetSlot = 997, kSameSlot = 998;
  EncodeAAndB({65}, kTargetSlot);
  for (int32_t n : {65, 66, 67}) AddSquare(Char(n));  // empty characters would be trimmed
  SetEncodingSlot(static_cast<ObjRef>(Send(TagObject(font_, kTagEncoding), kMsgClone)), kSameSlot);
  PutPair(TagObject(font_, kTagKernPairs), 65, 67, U(-30));
  const ObjRef metrics = TagObject(document_, kTagMetEqu);
  const ObjRef kept = NewMetricEqu(kClassMEItem, 66, U(1), 0x200);
  MEAddRange(kept, 65, 67);
  MListInsLast(metrics, kept);
  MListInsLast(metrics, NewMetricEqu(kClassMEItem, 68, 0, 0));  // no such character

  DocReencodeAll(font_, kSameSlot);  // already this encoding: nothing moves
  EXPECT_EQ(GetPair(TagObject(font_, kTagKernPairs), 65, 67), U(-30));
  EXPECT_EQ(MListSize(TagObject(document_, kTagMetEqu)), 2);

  DocReencodeAll(font_, kTargetSlot);
  std::set<int32_t> numbers;
  const ObjRef chars = TagObject(font_, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    numbers.insert(static_cast<int32_t>(key));
  }
  EXPECT_EQ(numbers, (std::set<int32_t>{10, 11, 256}));
  const ObjRef kerning = TagObject(font_, kTagKernPairs);
  EXPECT_EQ(GetPair(kerning, 10, 256), U(-30));
  EXPECT_FALSE(PairKnown(kerning, 65, 67));
  const ObjRef moved = TagObject(document_, kTagMetEqu);
  ASSERT_EQ(MListSize(moved), 1);
  uint16_t base = 0;
  Fixed value = 0;
  int32_t flags = 0;
  MEGetSetData(MListAt(moved, 0), &base, &value, &flags, true);
  EXPECT_EQ(base, 11);
  EXPECT_EQ(value, U(1));
  EXPECT_TRUE(MEItemContains(MListAt(moved, 0), 10));
  EXPECT_TRUE(MEItemContains(MListAt(moved, 0), 256));
  EXPECT_FALSE(MEItemContains(MListAt(moved, 0), 65));
  SetEncodingSlot(kNullObject, kTargetSlot);
  SetEncodingSlot(kNullObject, kSameSlot);
}

TEST_F(FontDocumentTest, ReencodingRenumbersComponentsAtAnyDepthAndForgetsTheOldUnicodeIndex) {
  constexpr int16_t kTargetSlot = 997;
  EncodeAAndB({65}, kTargetSlot);
  AddSquare(Char(65));
  AddComponent(Char(66), 65);
  // 67's only component sits in a composite inside its outline; 68 has contours alone.
  const ObjRef nested = NewCompPath();
  XformRecord t{};
  XformSetTranslate(t, U(5), 0);
  MListInsLast(CompPathList(nested), NewCharComp(font_, t, 66));
  MListInsLast(CompPathList(TagObject(Char(67), kTagPath)), nested);
  AddSquare(Char(68));
  ASSERT_EQ(FontCharNumOfUnicode(font_, 0x41), 65);
  ASSERT_EQ(FontCharNumOfUnicode(font_, 0x42), 66);

  DocReencodeAll(font_, kTargetSlot);
  const ObjRef b = FontGetChar(font_, 11, nullptr, false);
  const ObjRef c = FontGetChar(font_, 256, nullptr, false);
  const ObjRef d = FontGetChar(font_, 257, nullptr, false);
  ASSERT_NE(b, kNullObject);
  ASSERT_NE(c, kNullObject);
  ASSERT_NE(d, kNullObject);
  const ObjRef b_list = CompPathList(TagObject(b, kTagPath));
  ASSERT_EQ(MListSize(b_list), 1);
  EXPECT_EQ(Send(MListAt(b_list, 0), kMsgGetCharNum), 10);
  const ObjRef c_list = CompPathList(TagObject(c, kTagPath));
  ASSERT_EQ(MListSize(c_list), 1);
  const ObjRef inner = CompPathList(MListAt(c_list, 0));
  ASSERT_EQ(MListSize(inner), 1);
  EXPECT_EQ(Send(MListAt(inner, 0), kMsgGetCharNum), 11);
  EXPECT_EQ(MListSize(CompPathList(TagObject(d, kTagPath))), 1);
  // The index of the old numbers is gone; asked again, it answers with the new ones.
  EXPECT_FALSE(TagKnown(font_, kTagUnicodeToCharNumDict));
  EXPECT_EQ(FontCharNumOfUnicode(font_, 0x41), 10);
  EXPECT_EQ(FontCharNumOfUnicode(font_, 0x42), 11);
  SetEncodingSlot(kNullObject, kTargetSlot);
}

// What an outline holds, member by member: "c" for a contour, the number of a component, and
// a composite's members in brackets.
std::string OutlineShape(ObjRef path) {
  std::string out;
  const ObjRef list = CompPathList(path);
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef member = MListAt(list, i);
    if (IsKindOf(member, kClassCharCompPath)) {
      out += std::to_string(Send(member, kMsgGetCharNum)) + " ";
    } else if (IsKindOf(member, kClassCompPath)) {
      out += "[" + OutlineShape(member) + "] ";
    } else {
      out += "c ";
    }
  }
  return out;
}

// A font just received names the characters it gave components: the re-encoding then follows
// only their outlines, and every outline (composites of composites, cycles, components of
// missing characters) ends as the re-encoding that reads every outline leaves it.
TEST_F(FontDocumentTest, ReencodingAReceivedFontFollowsTheComposedCharactersItIsTold) {
  constexpr int16_t kTargetSlot = 997;
  const int16_t empty = Encodings().roles.empty;
  ASSERT_GT(empty, 0);
  const ObjRef target = CloneEncodingVector(empty);
  EncodingVectorPut(target, 10, FindMName(kClassMName, "A"));
  EncodingVectorPut(target, 11, FindMName(kClassMName, "B"));
  SetEncodingSlot(target, kTargetSlot);
  struct Built {
    ObjRef document;
    std::vector<ObjRef> composed;  // the characters given components
    std::vector<ObjRef> plain;     // the others
  };
  auto build = [&]() {
    const ObjRef document = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    const ObjRef font = TagObject(document, kTagFont);
    const ObjRef own = CloneEncodingVector(empty);
    EncodingVectorPut(own, 65, FindMName(kClassMName, "A"));
    EncodingVectorPut(own, 66, FindMName(kClassMName, "B"));
    PutObject(font, kTagEncoding, kTagHandOver, own);
    Built built{document, {}, {}};
    // {number, contour, components}: a composite of a composite, a character naming itself, a
    // cycle through two, a component of a character that does not exist.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> rows = {
        {65, {}}, {66, {65}}, {67, {66, 65}}, {68, {68}}, {69, {70}}, {70, {69}}, {71, {500}}, {72, {}}};
    for (const auto& [number, components] : rows) {
      const ObjRef ch = FontGetChar(font, number, nullptr, true);
      const ObjRef p = ObjectNew(kClassCubicPath);
      PathMoveto(p, 0, 0);
      PathLineto(p, 0, U(10));
      PathClose(p);
      MListInsLast(CompPathList(TagObject(ch, kTagPath)), p);
      for (int32_t c : components) {
        XformRecord t{};
        MListInsLast(CompPathList(TagObject(ch, kTagPath)), NewCharComp(font, t, c));
      }
      (components.empty() ? built.plain : built.composed).push_back(ch);
    }
    return built;
  };
  auto shapes = [](ObjRef document) {
    std::map<int32_t, std::string> out;
    const ObjRef chars = TagObject(TagObject(document, kTagFont), kTagChars);
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      out[static_cast<int32_t>(key)] = OutlineShape(TagObject(value, kTagPath));
    }
    return out;
  };
  const Built every = build();
  DocReencodeAll(TagObject(every.document, kTagFont), kTargetSlot);
  const auto expected = shapes(every.document);
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(expected.at(11), "c 10 ");
  // Told in any order, repeated, or with characters that have none.
  for (int variant = 0; variant < 2; ++variant) {
    Built told = build();
    std::vector<ObjRef> list(told.composed.rbegin(), told.composed.rend());
    if (variant == 1) {
      list.insert(list.end(), told.plain.begin(), told.plain.end());
      list.push_back(told.composed.front());
    }
    DocReencodeAll(TagObject(told.document, kTagFont), kTargetSlot, nullptr, &list);
    EXPECT_EQ(shapes(told.document), expected) << "variant " << variant;
    Release(told.document);
  }
  Release(every.document);
  SetEncodingSlot(kNullObject, kTargetSlot);
  ReleaseSharedMissingGlyphList();  // made for the component of the missing character
}

// Every pair of a table, in pair order.
std::map<std::pair<int16_t, uint16_t>, Fixed> AllPairs(ObjRef table) {
  std::map<std::pair<int16_t, uint16_t>, Fixed> pairs;
  PairForAll(
      table,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        (*static_cast<std::map<std::pair<int16_t, uint16_t>, Fixed>*>(data))[{left, right}] = amount;
      },
      &pairs, false);
  return pairs;
}

// Moves pairs one at a time from the last: each is looked up in the code map and put; a later
// put onto the same new pair replaces the one before it.
std::map<std::pair<int16_t, uint16_t>, Fixed> MovedPairByPair(ObjRef table, ObjRef code_map) {
  const ObjRef fresh = NewKerning();
  int16_t left = 0;
  uint16_t right = 0;
  while (GetLastPair(table, &left, &right)) {
    const Fixed amount = GetPair(table, left, right);
    PairRemove(table, left, right);
    if (Send(code_map, kMsgLLDictKnown, left) == 0 || Send(code_map, kMsgLLDictKnown, right) == 0) continue;
    PutPair(fresh, static_cast<uint16_t>(Send(code_map, kMsgLLDictGet, left)),
            static_cast<uint16_t>(Send(code_map, kMsgLLDictGet, right)), amount);
  }
  auto pairs = AllPairs(fresh);
  SendFree(fresh);
  return pairs;
}

// Two codes name A, so their pairs meet on one new pair; 300 has no character and 67 no code
// in the target, and a code of the font (`far`) falls outside both encodings.
void FontDocumentTest::ExpectEveryKerningPairMovedAsOneByOne(int32_t far) {
  constexpr int16_t kTargetSlot = 997;
  EncodeAAndB({65, 97}, kTargetSlot);
  for (int32_t n : {65, 66, 67, 97, far}) AddSquare(Char(n));
  const ObjRef horizontal = TagObject(font_, kTagKernPairs), vertical = TagObject(font_, kTagVertKernPairs);
  const int32_t codes[] = {65, 66, 67, 97, 300, far};
  int32_t step = 0;
  for (int32_t left : codes) {
    for (int32_t right : codes) {
      PutPair(horizontal, left, right, U(-1 - step));
      if (step % 3 == 0) PutPair(vertical, right, left, U(2 + step));
      ++step;
    }
  }
  const ObjRef old_horizontal = Retain(horizontal), old_vertical = Retain(vertical);
  const ObjRef horizontal_copy = static_cast<ObjRef>(Send(horizontal, kMsgClone));
  const ObjRef vertical_copy = static_cast<ObjRef>(Send(vertical, kMsgClone));
  // The codes the characters get: both A's take A's code, the characters the target does not
  // encode take the first free codes above it, 300 has no character and goes nowhere.
  const ObjRef code_map = NewDict(kClassLLDict, 0);
  for (auto [from, to] : {std::pair{65, 10}, {97, 10}, {66, 11}, {67, 257}, {far, 258}}) {
    Send(code_map, kMsgLLDictPut, from, to);
  }
  const auto expected_horizontal = MovedPairByPair(horizontal_copy, code_map);
  const auto expected_vertical = MovedPairByPair(vertical_copy, code_map);
  ASSERT_EQ(expected_horizontal.size(), 16u);  // of 36 pairs: 11 touch 300, 9 merge with others
  ASSERT_EQ(expected_vertical.size(), 4u);

  DocReencodeAll(font_, kTargetSlot);
  EXPECT_EQ(AllPairs(TagObject(font_, kTagKernPairs)), expected_horizontal);
  EXPECT_EQ(AllPairs(TagObject(font_, kTagVertKernPairs)), expected_vertical);
  EXPECT_TRUE(AllPairs(old_horizontal).empty());
  EXPECT_TRUE(AllPairs(old_vertical).empty());
  for (ObjRef r : {old_horizontal, old_vertical}) Release(r);
  for (ObjRef r : {horizontal_copy, vertical_copy, code_map}) SendFree(r);
  SetEncodingSlot(kNullObject, kTargetSlot);
}

// Pairs that arrived for the font's empty tables and were never put move as the same pairs
// put into the tables first would: duplicates (the later amount decides), amounts of 0, pairs
// out of order, and pairs of characters the target does not encode.
TEST_F(FontDocumentTest, ArrivedPairsMoveAsPairsPutFirst) {
  constexpr int16_t kTargetSlot = 997;
  std::vector<KerningEntry> horizontal, vertical;
  const int32_t codes[] = {97, 65, 300, 66, 67, 5000};
  int32_t step = 0;
  for (int32_t left : codes) {
    for (int32_t right : codes) {
      horizontal.push_back({KerningKey(left, right), step % 7 == 0 ? 0 : U(-1 - step)});
      if (step % 4 == 0) vertical.push_back({KerningKey(right, left), U(3 + step)});
      ++step;
    }
  }
  horizontal.push_back({KerningKey(65, 66), U(-99)});  // arrives again: this amount decides
  horizontal.push_back({KerningKey(97, 97), U(8)});    // an amount 0 before, now a pair

  std::map<std::pair<int16_t, uint16_t>, Fixed> put_h, put_v;
  for (bool handed_over : {false, true}) {
    SCOPED_TRACE(handed_over ? "handed over" : "put first");
    EncodeAAndB({65, 97}, kTargetSlot);
    for (int32_t n : {65, 66, 67, 97, 5000}) AddSquare(Char(n));
    if (handed_over) {
      ArrivedKerning arrived{horizontal, vertical};
      DocReencodeAll(font_, kTargetSlot, &arrived);
      EXPECT_TRUE(arrived.horizontal.empty());
      EXPECT_TRUE(arrived.vertical.empty());
      EXPECT_EQ(AllPairs(TagObject(font_, kTagKernPairs)), put_h);
      EXPECT_EQ(AllPairs(TagObject(font_, kTagVertKernPairs)), put_v);
    } else {
      PutPairsAsArrived(TagObject(font_, kTagKernPairs), horizontal);
      PutPairsAsArrived(TagObject(font_, kTagVertKernPairs), vertical);
      DocReencodeAll(font_, kTargetSlot);
      put_h = AllPairs(TagObject(font_, kTagKernPairs));
      put_v = AllPairs(TagObject(font_, kTagVertKernPairs));
      ASSERT_FALSE(put_h.empty());
      ASSERT_FALSE(put_v.empty());
      // A fresh document for the second way.
      Release(document_);
      document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
      font_ = TagObject(document_, kTagFont);
      manager_ = QlmDocDM(document_);
    }
    SetEncodingSlot(kNullObject, kTargetSlot);
  }

  // Nothing is renumbered when the font has the encoding already: the pairs stay where they
  // are, to be put by the caller.
  constexpr int16_t kSameSlot = 998;
  SetEncodingSlot(static_cast<ObjRef>(Send(TagObject(font_, kTagEncoding), kMsgClone)), kSameSlot);
  ArrivedKerning arrived{horizontal, vertical};
  DocReencodeAll(font_, kSameSlot, &arrived);
  EXPECT_EQ(arrived.horizontal.size(), horizontal.size());
  EXPECT_EQ(arrived.vertical.size(), vertical.size());
  SetEncodingSlot(kNullObject, kSameSlot);
}

TEST_F(FontDocumentTest, ReencodingMovesEveryKerningPairAsMovingThemOneByOneDoes) {
  ExpectEveryKerningPairMovedAsOneByOne(400);
}

TEST_F(FontDocumentTest, ReencodingMovesEveryKerningPairOfCodesSpreadThinly) {
  // Codes far apart take the code map's other way of looking codes up.
  ExpectEveryKerningPairMovedAsOneByOne(30000);
}

TEST_F(FontDocumentTest, MovingKerningMatchesMovingPairByPairUnderEveryKindOfMap) {
  // A table with a stored 0 amount and a negative left code, moved under maps that keep every
  // code, move one, lack one, or send two codes to one.
  const int32_t codes[] = {32, 65, 66, 97, 300, 30000};
  const auto fill = [&](ObjRef table) {
    int32_t step = 0;
    for (int32_t left : codes) {
      for (int32_t right : codes) PutPair(table, left, right, U(-1 - step++));
    }
    Send(table, kMsgLLDictPut, KerningKey(66, 97), 0u);
    PutPair(table, -2, 65, U(7));
  };
  using Map = std::vector<std::pair<int32_t, int32_t>>;
  const Map identity = {{32, 32}, {65, 65}, {66, 66}, {97, 97}, {300, 300}, {30000, 30000}};
  const struct {
    const char* name;
    Map map;
  } cases[] = {
      {"every code keeps its number", identity},
      {"one code moves", {{32, 32}, {65, 65}, {66, 400}, {97, 97}, {300, 300}, {30000, 30000}}},
      {"one code moves below another", {{32, 32}, {65, 65}, {66, 66}, {97, 97}, {300, 300}, {30000, 40}}},
      {"a code is missing", {{32, 32}, {65, 65}, {66, 66}, {97, 97}, {30000, 30000}}},
      {"two codes meet", {{32, 32}, {65, 65}, {66, 66}, {97, 65}, {300, 300}, {30000, 30000}}},
      {"every code kept and more known", [&] {
         Map more = identity;
         more.push_back({5, 9});
         return more;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef code_map = NewDict(kClassLLDict, 0);
    for (auto [from, to] : c.map) Send(code_map, kMsgLLDictPut, from, to);
    const ObjRef table = NewKerning(), copy = NewKerning(), fresh = NewKerning();
    fill(table);
    fill(copy);
    const auto expected = MovedPairByPair(copy, code_map);
    MoveKerning(table, fresh, code_map);
    EXPECT_EQ(AllPairs(fresh), expected);
    EXPECT_TRUE(AllPairs(table).empty());
    for (ObjRef r : {table, copy, fresh, code_map}) SendFree(r);
  }
}

TEST_F(FontDocumentTest, DocumentWrittenReadAndWrittenAgainIdentically) {
  for (int32_t n = 32; n < 96; ++n) AddSquare(Char(n));
  AddComponent(Char(96), 65);
  const ObjRef kerning = TagObject(font_, kTagKernPairs);
  for (int i = 0; i < 1000; ++i) PutPair(kerning, 32 + i % 60, 32 + i / 60, U(-(i % 50) - 1));
  const ObjRef item = NewMetricEqu(kClassMEItem, 66, U(2), 0x100);
  MEAddRange(item, 67, 70);
  MListInsLast(TagObject(document_, kTagMetEqu), item);
  QlmDocGetBMFont(document_, kTagBitmapFonts, 12, true, kBMFontExact);
  QlmDocGetBMFont(document_, kTagBitmapFonts, 24, true, kBMFontExact);
  DocMakeDirty(document_, true);

  const std::vector<uint8_t> bytes = SaveToBytes(document_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  EXPECT_TRUE(IsClass(copy, kClassQlmDoc));
  EXPECT_FALSE(DocIsDirty(copy));
  EXPECT_TRUE(IsClass(TagObject(copy, kTagDocMan), kClassQlmDocMan));  // made afresh
  EXPECT_NE(TagObject(copy, kTagDocMan), manager_);
  EXPECT_TRUE(TagKnown(copy, kTagFile));
  const ObjRef font = TagObject(copy, kTagFont);
  EXPECT_EQ(TagObject(font, kTagDocument), copy);
  EXPECT_EQ(GetPair(TagObject(font, kTagKernPairs), 33, 32), U(-2));
  EXPECT_EQ(MListSize(TagObject(copy, kTagBitmapFonts)), 2);
  EXPECT_EQ(MEGetCharString(MListAt(TagObject(copy, kTagMetEqu), 0)), "C-F ");
  EXPECT_EQ(SaveToBytes(copy), bytes);
  Release(copy);
}

// A document file may hold a character whose outline is one bare path, a component or a
// contour, where a character keeps a composite. Read, the path becomes the one member of a
// composite, so the character is not taken for empty and dropped (as re-encoding's trim
// did) and its component is renumbered with the others.
TEST_F(FontDocumentTest, AnOutlineReadAsOneBarePathIsKeptAsTheMemberOfAComposite) {
  constexpr int16_t kTargetSlot = 997;
  struct Case {
    const char* what;
    ClassId cls;
    int32_t number;  // of the component after re-encoding; -1 for a contour
  };
  const Case cases[] = {{"a component of A", kClassCharCompPath, 10}, {"a contour", kClassCubicPath, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EncodeAAndB({65}, kTargetSlot);
    AddSquare(Char(65));
    const ObjRef b = Char(66);
    if (c.cls == kClassCharCompPath) {
      AddComponent(b, 65);
    } else {
      AddSquare(b);
    }
    const ObjRef bare = Retain(MListAt(CompPathList(TagObject(b, kTagPath)), 0));
    PutObject(b, kTagPath, 0, bare);
    Release(bare);
    // Written and unchanged since: the file holds it clean, as a trim finds an empty one.
    PutLong(b, kTagFlags, kTagCombineOr, 1);
    CharMakeDirty(b, false);

    const ObjRef copy = LoadFromBytes(SaveToBytes(document_));
    ASSERT_NE(copy, kNullObject);
    const ObjRef font = TagObject(copy, kTagFont);
    const ObjRef read = FontGetChar(font, 66, nullptr, false);
    ASSERT_NE(read, kNullObject);
    const ObjRef outline = TagObject(read, kTagPath);
    ASSERT_TRUE(IsClass(outline, kClassCompPath));
    ASSERT_EQ(MListSize(CompPathList(outline)), 1);
    EXPECT_TRUE(IsClass(MListAt(CompPathList(outline), 0), c.cls));

    DocReencodeAll(font, kTargetSlot);
    const ObjRef moved = FontGetChar(font, 11, nullptr, false);
    ASSERT_NE(moved, kNullObject);
    const ObjRef list = CompPathList(TagObject(moved, kTagPath));
    ASSERT_EQ(MListSize(list), 1);
    const ObjRef member = MListAt(list, 0);
    EXPECT_TRUE(IsClass(member, c.cls));
    if (c.number >= 0) {
      EXPECT_EQ(static_cast<int32_t>(Send(member, kMsgGetCharNum)), c.number);
    }
    Release(copy);
    SetEncodingSlot(kNullObject, kTargetSlot);
  }
  ReleaseSharedMissingGlyphList();
}

}  // namespace
