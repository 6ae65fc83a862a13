/*
 * Works out which hint commands a character allows and builds them as undoable commands.
 * MakeHintCommand edits a clone of the character's hint set, so the character keeps its own set
 * until the command is performed; an edit that changes nothing yields no command. The editing
 * functions read selected outline points or selected hints and work on four lists, where types 0
 * and 1 hold stems measuring x and y, and types 2 and 3 the four-edge hints for the same axes.
 * CommandWithHintHooks then wraps the change between two width procedures and a closing notice.
 */
#include "model/edit/hint_commands.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/edit/hint_markers.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/hints/hint_lookup.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// Passed to the change notice where other calls pass the number of a single tag.
constexpr int32_t kWholeCharacter = 127;
constexpr uint16_t kSetAutomatic = kHintSetDerived;  // the set's flags for automatic hints
constexpr uint16_t kSetByHand = kHintSetFixed;       // and for hints edited by hand

// A type without a list counts as 0, so callers can add up types freely.
int32_t SelectedOf(ObjRef set, int32_t type) {
  const ObjRef list = ExistingHintList(set, type);
  return list != kNullObject ? HintListCountSelected(list) : 0;
}

// The selected on-curve points of the character's outline in walk order, the first four kept.
int32_t CollectSelectedPoints(ObjRef character, FixedPoint out[4]) {
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  if (outline == kNullObject) return 0;
  int32_t count = 0;
  for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
    PathTriple t{};
    PathGetTriple(outline, i, t);
    if (!(t.on.flags & kPointSelected)) continue;
    // Counting goes on past the four kept, so a caller can tell exactly four points from more.
    if (count < 4) out[count] = FixedPoint{t.on.x, t.on.y};
    ++count;
  }
  return count;
}

// The em bounds a hint's extent must keep: 0.5 % and 150 % of the font's em.
struct EmBounds {
  Fixed low = 0, high = 0;
};
// An em of 1000 gives bounds of 5 and 1500. The products are formed in 64 bits, as em * 150 can
// exceed a Fixed before the division. Without a font both bounds are 0, and only an extent of 0
// lies within them.
EmBounds BoundsOf(ObjRef character) {
  const ObjRef font = CharFont(character);
  const int64_t em = font != kNullObject ? TagReal(font, kTagEm) : 0;
  return {static_cast<Fixed>(em * 5 / 1000), static_cast<Fixed>(em * 150 / 100)};
}

bool Within(int64_t extent, const EmBounds& b) { return extent >= b.low && extent <= b.high; }

std::array<Fixed, 4> SortedAxis(const FixedPoint points[4], bool x_axis) {
  std::array<Fixed, 4> c{};
  for (int i = 0; i < 4; ++i) c[i] = x_axis ? points[i].x : points[i].y;
  std::sort(c.begin(), c.end());
  return c;
}

// Keeps the hints of the list the predicate keeps; answers whether any went.
bool KeepOnly(ObjRef list, const std::function<bool(const Hint&)>& keep) {
  std::vector<Hint> kept;
  const int32_t n = ArrayGetCount(list);
  for (int32_t i = 0; i < n; ++i) {
    const Hint h = HintAtIndex(list, i);
    if (keep(h)) kept.push_back(h);
  }
  // The kept hints are copied out before the list is emptied, and go back in their old order. A
  // list that loses nothing is not touched.
  if (static_cast<int32_t>(kept.size()) == n) return false;
  AtomSetSize(list, 0);
  for (const Hint& h : kept) AppendHint(list, h);
  return true;
}

// A command of the entries `fill` records, freed when filling fails.
template <class Fill>
ObjRef DictCommand(ObjRef target, int16_t number, Fill&& fill) {
  const auto command = static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, target, int32_t(number)));
  WithCleanupOnFailure([&] { fill(command); }, [&] { SendFree(command); });
  return command;
}

// The edit of `number` on the set; whether it changed anything.
bool ApplyEdit(ObjRef set, ObjRef character, int16_t number, int32_t options) {
  switch (number) {
    case kVerticalStemHintNumber:
    case kHorizontalStemHintNumber:
      return AddStemHintFromPoints(set, character, options, number);
    case kVerticalSerifHintNumber:
    case kHorizontalSerifHintNumber:
      return MakeFourEdgeHintFromPoints(set, character, options, number);
    case kBuildSerifNumber:
      return MakeFourEdgeHintFromStems(set, character, options);
    case kSplitSerifNumber:
      return BreakSelectedFourEdgeHints(set, character, options);
    case kChangeHintDirectionNumber:
      return FlipSelectedStemHints(set);
    // A number that is no edit reports no change, and MakeHintCommand then builds no command.
    default:
      return false;
  }
}

// Runs as a procedure of the command, not while the command is built. Combining with "or" adds the
// one bit to whatever flags the character has by then.
void MarkHintsCurrent(ObjRef character) { PutLong(character, kTagFlags, kTagCombineOr, kCharHintsCurrent); }

}  // namespace

// Exactly two stems must be selected, both on the same axis; the test below also ensures that the
// list exists and that two hints are found in it.
bool SelectedHintsOverlap(ObjRef character) {
  const ObjRef set = CharacterHintSet(character);
  const int32_t x = SelectedOf(set, 0), y = SelectedOf(set, 1);
  if (!((x == 2 && y == 0) || (x == 0 && y == 2))) return false;
  const ObjRef list = ExistingHintList(set, x == 2 ? 0 : 1);
  std::vector<Hint> two;
  for (int32_t i = 0, n = ArrayGetCount(list); i < n && two.size() < 2; ++i) {
    const Hint h = HintAtIndex(list, i);
    if (h.flags & kHintSelected) two.push_back(h);
  }
  const auto [a1, b1] = std::minmax(two[0].v[0], two[0].v[1]);
  const auto [a2, b2] = std::minmax(two[1].v[0], two[1].v[1]);
  // The edges were ordered first because a stem may run either way. Both comparisons are strict:
  // 10-30 and 20-50 overlap, but 10-30 and 30-50 only touch and do not.
  return a1 < b2 && a2 < b1;
}

// The four coordinates on the chosen axis must all differ and their span must lie within the
// limits, both included. Since they are sorted, comparing neighbours is enough: 0, 20, 80, 100
// passes with a span of 100, while 0, 20, 20, 100 fails.
bool IsFourEdgeSelection(const FixedPoint points[4], Fixed minimum, Fixed maximum, int16_t axis) {
  const std::array<Fixed, 4> c = SortedAxis(points, axis == kVerticalSerifHintNumber);
  const int64_t extent = int64_t{c[3]} - c[0];
  if (extent < minimum || extent > maximum) return false;
  return c[0] != c[1] && c[1] != c[2] && c[2] != c[3];
}

// Stem commands need exactly two selected points and serif commands exactly four; any other number
// enables neither. The two axes are judged separately, so one selection can allow both.
uint16_t HintCommandState(ObjRef character) {
  if (character == kNullObject) return 0;
  uint16_t state = kCanHintingParameters;
  const EmBounds bounds = BoundsOf(character);
  FixedPoint p[4]{};
  const int32_t points = CollectSelectedPoints(character, p);
  if (points == 2) {
    if (Within(std::llabs(int64_t{p[1].x} - p[0].x), bounds)) state |= kCanVerticalStem;
    if (Within(std::llabs(int64_t{p[1].y} - p[0].y), bounds)) state |= kCanHorizontalStem;
  } else if (points == 4) {
    if (IsFourEdgeSelection(p, bounds.low, bounds.high, kVerticalSerifHintNumber)) state |= kCanVerticalSerif;
    if (IsFourEdgeSelection(p, bounds.low, bounds.high, kHorizontalSerifHintNumber)) state |= kCanHorizontalSerif;
  }
  const ObjRef set = CharacterHintSet(character);
  if (SelectedHintsOverlap(character)) state |= kCanBuildSerif;
  if (SelectedOf(set, 2) + SelectedOf(set, 3) > 0) state |= kCanSplitSerif;
  if (SelectedOf(set, 0) + SelectedOf(set, 1) > 0) state |= kCanChangeDirection;
  if (ExistingHintCount(set, 0) + ExistingHintCount(set, 1) + ExistingHintCount(set, 2) +
          ExistingHintCount(set, 3) >
      0)
    state |= kHasHints;
  if (set != kNullObject && (GetCharHintFlags(set) & kSetByHand)) state |= kHintsByHand;
  return state;
}

bool AddStemHintFromPoints(ObjRef set, ObjRef character, int32_t options, int16_t axis) {
  FixedPoint p[4]{};
  // More than two selected points are accepted here, and the first two in walk order are used; the
  // exact count is HintCommandState's test.
  if (CollectSelectedPoints(character, p) < 2) return false;
  const bool x_axis = axis == kVerticalStemHintNumber;
  const int32_t type = x_axis ? 0 : 1;
  Hint h;
  h.flags = x_axis ? kHintMeasuresX : kHintMeasuresY;
  h.v[0] = x_axis ? p[0].x : p[0].y;
  h.v[1] = x_axis ? p[1].x : p[1].y;
  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  bool nearer_last = false;
  const Fixed reference = StemOrderReference(box, options, type, &nearer_last);
  // The edges come in walk order, which says nothing about the direction of the stem; the order is
  // settled against a reference derived from the character's bounding box.
  OrderByNearness(&h.v[0], &h.v[1], reference, nearer_last);
  const ObjRef list = GetHintOfType(set, type, 0);
  const int32_t before = ArrayGetCount(list);
  AddHint(list, character, options, h);
  // The length of the list tells whether a hint was added, so one that AddHint leaves out does not
  // become an undo step.
  return ArrayGetCount(list) != before;
}

bool MakeFourEdgeHintFromPoints(ObjRef set, ObjRef character, int32_t options, int16_t axis) {
  FixedPoint p[4]{};
  if (CollectSelectedPoints(character, p) < 4) return false;
  const bool x_axis = axis == kVerticalSerifHintNumber;
  const std::array<Fixed, 4> c = SortedAxis(p, x_axis);
  Hint h;
  h.flags = x_axis ? kHintMeasuresX : kHintMeasuresY;
  // The inner edges go first and the outer ones after them: 0, 20, 80, 100 is stored as 20, 80, 0,
  // 100.
  h.v[0] = c[1];
  h.v[1] = c[2];
  h.v[2] = c[0];
  h.v[3] = c[3];
  const ObjRef list = GetHintOfType(set, x_axis ? 2 : 3, 0);
  const int32_t before = ArrayGetCount(list);
  AddHint(list, character, options, h);
  return ArrayGetCount(list) != before;
}

// Joins the first two selected stems of one axis into a four-edge hint; the x stems are taken if
// one of them is selected, otherwise the y stems.
bool MakeFourEdgeHintFromStems(ObjRef set, ObjRef character, int32_t options) {
  const int32_t source_type = SelectedOf(set, 0) > 0 ? 0 : 1;
  const ObjRef source = ExistingHintList(set, source_type);
  if (source == kNullObject) return false;
  std::vector<Hint> stems;
  for (int32_t i = 0, n = ArrayGetCount(source); i < n && stems.size() < 2; ++i) {
    const Hint h = HintAtIndex(source, i);
    if (h.flags & kHintSelected) stems.push_back(h);
  }
  if (stems.size() < 2) return false;
  Fixed a1 = std::min(stems[0].v[0], stems[0].v[1]), b1 = std::max(stems[0].v[0], stems[0].v[1]);
  Fixed a2 = std::min(stems[1].v[0], stems[1].v[1]), b2 = std::max(stems[1].v[0], stems[1].v[1]);
  // The swaps bring the edges of two overlapping stems into the order a1, a2, b1, b2. Stems 10-30
  // and 20-50, and equally the nested 10-50 and 20-30, give inner edges 20 and 30 and outer edges
  // 10 and 50.
  if (a1 > a2) std::swap(a1, a2);
  if (a2 > b1) std::swap(a2, b1);
  if (b1 > b2) std::swap(b1, b2);
  Hint serif;
  serif.flags = source_type == 0 ? kHintMeasuresX : kHintMeasuresY;
  serif.v[0] = a2;
  serif.v[1] = b1;
  serif.v[2] = a1;
  serif.v[3] = b2;
  AddHint(GetHintOfType(set, source_type + 2, 0), character, options, serif);
  // The selected stems give way to the new hint, except one that equals its inner pair: of 10-50
  // and 20-30, the stem 20-30 stays.
  KeepOnly(source, [&](const Hint& h) {
    if (!(h.flags & kHintSelected)) return true;
    const auto [lo, hi] = std::minmax(h.v[0], h.v[1]);
    return lo == serif.v[0] && hi == serif.v[1];
  });
  return true;
}

bool BreakSelectedFourEdgeHints(ObjRef set, ObjRef character, int32_t options) {
  bool changed = false;
  for (int32_t type : {2, 3}) {
    const ObjRef serifs = ExistingHintList(set, type);
    if (serifs == kNullObject || HintListCountSelected(serifs) == 0) continue;
    const ObjRef stems = GetHintOfType(set, type - 2, 0);
    for (int32_t i = 0, n = ArrayGetCount(serifs); i < n; ++i) {
      const Hint h = HintAtIndex(serifs, i);
      if (!(h.flags & kHintSelected)) continue;
      // One hint yields three stems: the inner pair, and each inner edge with an outer one. Edges
      // 20, 80, 0, 100 become 20 to 80, 20 to 100 and 80 to 0.
      for (auto [a, b] : {std::pair{h.v[0], h.v[1]}, {h.v[0], h.v[3]}, {h.v[1], h.v[2]}}) {
        Hint stem;
        stem.flags = type == 2 ? kHintMeasuresX : kHintMeasuresY;
        stem.v[0] = a;
        stem.v[1] = b;
        AddHint(stems, character, options, stem);
      }
    }
    // The broken hints are removed only after the loop, so its indices and count stay valid while
    // the stems are added.
    changed |= KeepOnly(serifs, [](const Hint& h) { return !(h.flags & kHintSelected); });
  }
  return changed;
}

bool FlipSelectedStemHints(ObjRef set) {
  bool changed = false;
  for (int32_t type : {0, 1}) {
    const ObjRef list = ExistingHintList(set, type);
    for (int32_t i = 0, n = list != kNullObject ? ArrayGetCount(list) : 0; i < n; ++i) {
      Hint h = HintAtIndex(list, i);
      // A stem whose edges are equal has no direction to reverse and does not count as a change.
      if (!(h.flags & kHintSelected) || h.v[0] == h.v[1]) continue;
      std::swap(h.v[0], h.v[1]);
      PutNdxHint(list, i, h);
      changed = true;
    }
  }
  return changed;
}

// The order of adding matters: the first procedure must run before the change and the second after
// it, with the notice for the whole character last.
ObjRef CommandWithHintHooks(ObjRef character, ObjRef change, ObjRef target, int16_t number, bool& handed_over) {
  const auto multi = static_cast<ObjRef>(SendToClass(kClassMultiDoCommand, kMsgNewCommand, target, int32_t(number)));
  WithCleanupOnFailure(
      [&] {
        const auto add = [&](auto&& fill) { Send(multi, kMsgAddCommand, DictCommand(target, number, fill)); };
        add([&](ObjRef c) { Send(c, kMsgTDCDoProc, character, reinterpret_cast<void*>(&HintWidthsBeforeChange)); });
        Send(multi, kMsgAddCommand, change);
        // Set as soon as the change has been added. If a later step fails, the cleanup here
        // disposes of the change along with the group, and the caller must not free it again.
        handed_over = true;
        add([&](ObjRef c) { Send(c, kMsgTDCDoProc, character, reinterpret_cast<void*>(&HintWidthsAfterChange)); });
        add([&](ObjRef c) { Send(c, kMsgTDCDictChanged, character, kWholeCharacter); });
      },
      [&] { SendFree(multi); });
  return multi;
}

ObjRef MakeHintCommand(ObjRef character, ObjRef manager, int16_t number, int32_t option) {
  if (character == kNullObject) return kNullObject;
  const ObjRef own = CharacterHintSet(character);
  // Only this set is edited. It belongs to this function until it has been put into a command,
  // which `kept` records.
  ObjRef edited = own != kNullObject ? CharHintClone(own) : ObjectNew(kClassCharHint);
  bool kept = false;
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // A new set takes the character's defaults first, because the options of the edit are read
        // from it on the next line.
        if (own == kNullObject) SetCharHintDefaults(edited, CharGetHintDefaults(character));
        const int32_t options = GetCharHintDefaults(edited);
        // Autohinting with any option but 1 makes no hints: it only marks the set as edited by
        // hand.
        const bool automatic = number == kAutohintNumber && option == 1;
        const uint16_t flags = automatic ? kSetAutomatic : kSetByHand;
        bool changed = false;
        if (number == kAutohintNumber) {
          // The set is already in the wanted state. This return leaves only the lambda; the clone
          // is freed at the end of the function.
          if (own != kNullObject && GetCharHintFlags(own) == flags) return;
          changed = true;
          if (automatic) {
            // The fresh set is made before the old clone is freed, so that a failure in making it
            // leaves `edited` valid for the cleanup.
            const ObjRef fresh = HintsFromCharacter(kClassCharHint, character, options);
            SendFree(edited);
            edited = fresh;
          }
        } else {
          changed = ApplyEdit(edited, character, number, options);
        }
        if (!changed) return;
        SetCharHintFlags(edited, flags);
        const ObjRef change = DictCommand(manager, number, [&](ObjRef c) {
          Send(c, kMsgTDCPutObj, character, int32_t(kTagHints), 0, edited);
          // From here on the command owns the set. The flag is set before the next call, so that a
          // failure there does not free the set twice.
          kept = true;
          Send(c, kMsgTDCDictChanged, character, int32_t(kTagHints));
          if (automatic) {
            Send(c, kMsgTDCPutLong, character, int32_t(kTagFlags), 0,
                 TagLong(character, kTagFlags) | kCharHintsCurrent);
          }
        });
        bool handed_over = false;
        WithCleanupOnFailure([&] { command = CommandWithHintHooks(character, change, manager, number, handed_over); },
                             [&] {
                               // The change needs freeing here only if the group failed before
                               // taking it over.
                               if (!handed_over) SendFree(change);
                             });
        // The notices run after every value is in place, and the hints' notice clears the
        // up-to-date flag the change has just set: automatic hints are marked current again
        // last, so that a generated font takes them without a redraw first.
        if (automatic) {
          WithCleanupOnFailure(
              [&] {
                Send(command, kMsgAddCommand, DictCommand(manager, number, [&](ObjRef c) {
                       Send(c, kMsgTDCDoProc, character, reinterpret_cast<void*>(&MarkHintsCurrent));
                     }));
              },
              [&] {
                SendFree(command);
                // Cleared after the free so that no pointer to a freed command is left behind.
                command = kNullObject;
              });
        }
      },
      [&] {
        if (!kept) SendFree(edited);
      });
  // Reached without a command when nothing changed; the unused clone goes here.
  if (!kept) SendFree(edited);
  return command;
}

// False means there was nothing to do, not that something failed: a failure frees the command and
// travels on. After a successful performance the command is left to the manager.
bool PerformHintCommand(ObjRef character, ObjRef manager, int16_t number, int32_t option) {
  const ObjRef command = MakeHintCommand(character, manager, number, option);
  if (command == kNullObject) return false;
  WithCleanupOnFailure([&] { DMPerformCommand(manager, command); }, [&] { SendFree(command); });
  return true;
}
