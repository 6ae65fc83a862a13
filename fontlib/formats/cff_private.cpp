// The Private DICTs of a CFF font: hinting values into the font's master records (arrays of
// several Private DICTs concatenated in FD order), and per FD the local Subrs and the default
// and nominal widths; after the glyphs, the values finished into the form the font keeps.
#include <algorithm>

#include "fontlib/font/font.h"
#include "fontlib/formats/cff_reader.h"
#include "fontlib/formats/ps_hint_values.h"

namespace fontlib {

namespace {

// These are positions in kDictKeys, as CffDictKeyIndex returns them, not operator bytes from the
// file. Reordering that table means renumbering them here.
enum : int32_t {
  kBlueValues = 37, kOtherBlues = 38, kFamilyBlues = 39, kFamilyOtherBlues = 40, kBlueScale = 41,
  kBlueShift = 42, kBlueFuzz = 43, kStdHW = 44, kStdVW = 45, kStemSnapH = 46, kStemSnapV = 47,
  kForceBold = 48, kForceBoldThreshold = 49, kLenIV = 50, kSubrs = 54, kDefaultWidthX = 55, kNominalWidthX = 56,
};

// Ties one delta-coded DICT key to its array in each master record and to the single count that
// all masters share.
struct DeltaArray {
  int32_t key;
  MasterArray values;
  int32_t FONT_INFO::*count;
  int32_t room;
};

// The order matters: FinishHintValues takes entries 0 to 3 as the zone arrays, 4 as horizontal
// stems and 5 as vertical stems.
const DeltaArray kDeltaArrays[] = {
    {kBlueValues, [](MASTER_INFO& r) { return r.blueValues; }, &FONT_INFO::blueValuesCount, 14},
    {kOtherBlues, [](MASTER_INFO& r) { return r.otherBlues; }, &FONT_INFO::otherBluesCount, 10},
    {kFamilyBlues, [](MASTER_INFO& r) { return r.familyBlues; }, &FONT_INFO::familyBluesCount, 14},
    {kFamilyOtherBlues, [](MASTER_INFO& r) { return r.familyOtherBlues; }, &FONT_INFO::familyOtherBluesCount, 10},
    {kStemSnapH, [](MASTER_INFO& r) { return r.stemSnapH; }, &FONT_INFO::stemSnapHCount, 12},
    {kStemSnapV, [](MASTER_INFO& r) { return r.stemSnapV; }, &FONT_INFO::stemSnapVCount, 12},
};

// Merges the sorted zone pairs of every master: a pair equal to the kept one is dropped, a
// pair starting where the kept one ends extends it.
void MergeZones(FONT* font, MasterArray values, int32_t FONT_INFO::*countField, int32_t masters) {
  int32_t& count = font->info.*countField;
  if (count <= 2) return;
  MASTER_INFO* records = font->masters.records;
  // A pair may go only when the test holds in every master, because one count serves all their
  // arrays.
  auto all = [&](auto test) {
    for (int32_t m = 0; m < masters; ++m) {
      if (!test(values(records[m]))) return false;
    }
    return true;
  };
  // f is the kept pair and never passes i, so the arrays can be compacted in place. With one
  // master, -15 0 0 10 450 460 becomes -15 10 450 460: the second pair extends the first, the
  // third moves down to index 2, and count ends at 4.
  int32_t f = 0;
  for (int32_t i = 2; i + 1 < count; i += 2) {
    if (all([&](int32_t* v) { return v[i] == v[f] && v[i + 1] == v[f + 1]; })) continue;
    if (all([&](int32_t* v) { return v[f + 1] == v[i]; })) {
      for (int32_t m = 0; m < masters; ++m) values(records[m])[f + 1] = values(records[m])[i + 1];
      continue;
    }
    f += 2;
    if (f != i) {
      for (int32_t m = 0; m < masters; ++m) {
        values(records[m])[f] = values(records[m])[i];
        values(records[m])[f + 1] = values(records[m])[i + 1];
      }
    }
  }
  // An odd value at the end has no partner and is dropped with the merged pairs.
  count = f + 2;
}

}  // namespace

// Returns 0 only for exactly n operands, so callers can pass any other result straight on as an
// error.
int32_t CFF_READER::ExactOperands(int32_t n) const {
  return depth_ > n ? kCffStackFull : depth_ < n ? kCffStackEmpty : 0;
}

// Stores one key of the Private DICT numbered fd. A key not handled here, including the -1 of an
// unknown operator, is ignored with result 0.
int32_t CFF_READER::PrivateKey(int32_t key, int32_t fd) {
  MASTER_INFO* records = font->masters.records;
  for (const DeltaArray& array : kDeltaArrays) {
    if (array.key != key) continue;
    int32_t& count = font->info.*array.count;
    // The count carries on from earlier Private DICTs, which joins their arrays in FD order.
    // Operands past the room are dropped.
    for (int32_t i = 0; i < depth_ && count < array.room; ++i, ++count) {
      for (int32_t m = 0; m < masters; ++m) {
        int32_t* v = array.values(records[m]);
        // Each operand is a difference from the value before it, starting again from 0 in each
        // DICT: -15 15 435 10 is stored as -15 0 435 445. The unsigned sum wraps on extreme
        // operands instead of overflowing a signed integer.
        const uint32_t previous = i > 0 && count > 0 ? static_cast<uint32_t>(v[count - 1]) : 0;
        v[count] = static_cast<int32_t>(static_cast<uint32_t>(Value(i, m)) + previous);
      }
    }
    return 0;
  }
  // Single-operand keys are checked first, so that stack_[0] is known to hold a value below.
  switch (key) {
    case kBlueScale: case kBlueShift: case kBlueFuzz: case kStdHW: case kStdVW: case kForceBold:
    case kForceBoldThreshold: case kLenIV: case kSubrs: case kDefaultWidthX: case kNominalWidthX:
      if (int32_t r = ExactOperands(1)) return r;
      break;
    default:
      return 0;
  }
  const CFF_OPERAND& e = stack_[0];
  auto each = [&](int32_t MASTER_INFO::*field) {
    for (int32_t m = 0; m < masters; ++m) records[m].*field = e.perMaster[m];
  };
  // The list grows to reach fd, so FDs that never set a width have an empty entry or none.
  auto widths = [&](std::vector<std::vector<int32_t>>& list) {
    if (list.size() <= static_cast<size_t>(fd)) list.resize(static_cast<size_t>(fd) + 1);
    list[static_cast<size_t>(fd)].assign(e.perMaster, e.perMaster + masters);
  };
  switch (key) {
    case kBlueScale:
      // A zero BlueScale leaves the value already in the records.
      if (e.real != 0) {
        for (int32_t m = 0; m < masters; ++m) records[m].blueScale = e.real;
      }
      break;
    case kBlueShift: each(&MASTER_INFO::blueShift); break;
    case kBlueFuzz: each(&MASTER_INFO::blueFuzz); break;
    case kStdHW:
      each(&MASTER_INFO::stdHW);
      haveStdHW_ = true;
      break;
    case kStdVW:
      each(&MASTER_INFO::stdVW);
      haveStdVW_ = true;
      break;
    case kForceBold: each(&MASTER_INFO::forceBold); break;
    case kForceBoldThreshold: font->masters.forceBoldThreshold = e.real; break;
    // The operand counts from the start of the Private DICT, and the sum is a table offset: a DICT
    // at 2000 with operand 120 gives 2120.
    case kSubrs: subrsOffset_[static_cast<size_t>(fd)] = static_cast<int32_t>(static_cast<uint32_t>(privateOffset_[static_cast<size_t>(fd)]) + static_cast<uint32_t>(e.integer)); break;
    case kDefaultWidthX: widths(defaultWidths); break;
    case kNominalWidthX: widths(nominalWidths); break;
    default: break;
  }
  return 0;
}

// Runs once all Private DICTs are in. Sorting must come before MergeZones, which compares a pair
// only with the last one kept, and the alignment zones are built after the merge.
void CFF_READER::FinishHintValues() {
  FONT_INFO& info = font->info;
  // The four zone arrays are sorted, but only BlueValues and OtherBlues are merged below.
  for (int32_t k = 0; k < 4; ++k) {
    const DeltaArray& a = kDeltaArrays[k];
    SortMasterArrays(font, a.values, std::clamp(info.*a.count, 0, a.room), masters);
  }
  MergeZones(font, kDeltaArrays[0].values, kDeltaArrays[0].count, masters);
  MergeZones(font, kDeltaArrays[1].values, kDeltaArrays[1].count, masters);
  font->BuildAlignmentZones();
  FinishStemSnap(font, &MASTER_INFO::stdHW, kDeltaArrays[4].values, kDeltaArrays[4].count, haveStdHW_, true,
                 &font->ttInfo.hStems, "Y: %d", masters);
  FinishStemSnap(font, &MASTER_INFO::stdVW, kDeltaArrays[5].values, kDeltaArrays[5].count, haveStdVW_, true,
                 &font->ttInfo.vStems, "X: %d", masters);
}

}  // namespace fontlib
