// A glyph's two kerning pair lists (the second holds vertical kerning), the renumbering of
// the glyph indexes they and the components hold, and the component helpers.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/pair_index.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {

// One pair list: partner indexes and, in parallel, one value per master per pair. The
// values block exists exactly while the list has held a pair since it was last cleared.
struct GLYPH::PairList {
  // The three fields only point into a glyph or copy from it, so a PairList owns nothing, is cheap
  // to build for each call, and changes the glyph even through its const methods.
  ITEMARRAY<int32_t>* partners;
  // A pointer to the glyph's own pointer, because SetAt and AppendNew create the block and Clear
  // deletes it, and the glyph must see both.
  KERNVALUES** values;
  int32_t masters;

  // Walks the list from the front, so where two pairs name the same partner the first one answers.
  // PAIR_INDEX keeps to the same choice.
  int32_t Find(int32_t partner) const {
    if (*values == nullptr) return -1;
    for (int32_t i = 0; i < partners->count; ++i) {
      if (partners->data[i] == partner) return i;
    }
    return -1;
  }
  int16_t* ValuesOf(int32_t pair) const { return (*values)->At(pair); }
  // A pair that is not there reads as 0, so the -1 from Find can be passed straight in. A negative
  // master means the blend if weights are given and master 0 if not; a master past the last one
  // also reads master 0.
  int32_t Get(int32_t pair, int32_t master, const MM_WEIGHTS* weights) const {
    if (pair < 0 || *values == nullptr || pair >= (*values)->count) return 0;
    const int16_t* v = ValuesOf(pair);
    if (weights != nullptr && master < 0) return weights->BlendShortX(v, sizeof(int16_t));
    int32_t m = master < 0 ? 0 : master;
    return v[m < masters ? m : 0];
  }
  // Both lists must lose the same entry, or every later partner would be matched with another
  // pair's values. The block itself stays even when the last pair goes.
  void RemoveAt(int32_t pair) const {
    partners->Remove(pair, 1, true);
    (*values)->Remove(pair, 1, true);
  }
  void Clear() const {
    partners->Clear();
    delete *values;
    *values = nullptr;
  }
  // What setting a pair did to the list's layout.
  enum class Change { kInPlace, kAppended, kRemoved };
  // Does a linear search for each call; PAIR_INDEX::Set comes in through SetAt instead, with a
  // pair it has looked up in its table.
  void Set(const PAIR_REQUEST& request) const { SetAt(Find(request.partner), request); }
  // Set with the partner's pair already found (-1: the list does not hold it).
  Change SetAt(int32_t pair, const PAIR_REQUEST& request) const {
    // A master the glyph does not have names no slot to write.
    if (request.value == kNoKerningValue || request.master >= masters) return Change::kInPlace;
    const LIBRARY_OPTIONS* options = LibraryOptions();
    bool dropZero = options != nullptr && options->dropZeroPairs != 0;
    int32_t master = request.master < 0 ? 0 : request.master;
    // Values are stored in 16 bits: saturate, so that a large value never wraps round to
    // another (or to the no-value mark).
    int16_t value = static_cast<int16_t>(std::clamp<int32_t>(request.value, INT16_MIN, INT16_MAX));
    if (pair >= 0) {
      int16_t* v = ValuesOf(pair);
      // A zero drops the pair only if nothing else is left in it. With zero pairs dropped, {-40,
      // 0} set to 0 for master 0 is removed, while {-40, -30} becomes {0, -30} and stays. With
      // allMasters set, the other values are not looked at.
      if (value == 0 && dropZero && (request.allMasters || OthersZero(v, master))) {
        RemoveAt(pair);
        return Change::kRemoved;
      }
      v[master] = value;
      return Change::kInPlace;
    }
    // Reported as in place because the list did not change, so an index over it needs no update.
    // No values block is created either.
    if (dropZero && value == 0) return Change::kInPlace;
    // A glyph has at most 16 masters; the heap is only a guard for a larger count.
    int16_t local[16];
    std::vector<int16_t> large;
    int16_t* prepared = local;
    if (masters > 16) {
      large.resize(static_cast<size_t>(masters));
      prepared = large.data();
    }
    // A new pair needs a value for each master. With 3 masters, master 1, value -20 and
    // request.values {5, 6, 7}, the pair is stored as {5, -20, 7}; without request.values it is
    // {0, -20, 0}.
    for (int32_t m = 0; m < masters; ++m) {
      if (request.allMasters) {
        prepared[m] = value;
      } else if (request.values != nullptr && m != master) {
        prepared[m] = request.values[m];
      } else {
        prepared[m] = 0;
      }
    }
    prepared[master] = value;
    // Created only here, after the requests that store nothing have returned, so that a null block
    // keeps meaning that there are no pairs.
    if (*values == nullptr) *values = new KERNVALUES(masters, true);
    partners->Append(&request.partner, 1);
    (*values)->Append(prepared, 1);
    return Change::kAppended;
  }
  // Appends to a list that holds no pair block the pairs of master 0 whose partners it does
  // not hold, with what SetAt leaves for each in turn: values saturated, no-value marks and
  // (when zero pairs are dropped) zeroes skipped, the other masters 0.
  void AppendNew(std::span<const int32_t> partnerIds, std::span<const int32_t> pairValues) const {
    // Works in two passes, counting and then writing, so that each list grows once however many
    // pairs arrive. The partner ids must be distinct, since no pair is searched for before one is
    // added.
    const LIBRARY_OPTIONS* options = LibraryOptions();
    const bool dropZero = options != nullptr && options->dropZeroPairs != 0;
    // Both passes use this one test; if they differed, the second could write more pairs than the
    // first made room for.
    auto kept = [&](int32_t v) { return v != kNoKerningValue && !(dropZero && v == 0); };
    const size_t count = std::min(partnerIds.size(), pairValues.size());
    int32_t n = 0;
    for (size_t i = 0; i < count; ++i) n += kept(pairValues[i]) ? 1 : 0;
    // Leaves before the block is created, so a call that keeps nothing leaves the list as it was.
    if (n == 0) return;
    if (*values == nullptr) *values = new KERNVALUES(masters, true);
    partners->Grow(n);
    (*values)->Grow(n);
    // The write pointers are taken after Grow, which may move the data. They start just past the
    // current entries: with 4 masters and 3 pairs, the first new value goes to slot 12.
    int32_t* partner = partners->data + partners->count;
    int16_t* v = (*values)->data + static_cast<size_t>((*values)->count) * static_cast<size_t>(masters);
    for (size_t i = 0; i < count; ++i) {
      if (!kept(pairValues[i])) continue;
      *partner++ = partnerIds[i];
      v[0] = static_cast<int16_t>(std::clamp<int32_t>(pairValues[i], INT16_MIN, INT16_MAX));
      if (masters > 1) std::fill(v + 1, v + masters, int16_t{0});
      v += masters;
    }
    // The counts go up only once the new entries are written, and by the same n, which keeps the
    // lists parallel.
    partners->count += n;
    (*values)->count += n;
  }
  // With a single master there are no others, so the answer is true.
  bool OthersZero(const int16_t* v, int32_t master) const {
    for (int32_t m = 0; m < masters; ++m) {
      if (m != master && v[m] != 0) return false;
    }
    return true;
  }
  void RemoveEmpty() const {
    if (*values == nullptr) return;
    // Runs from the back because RemoveAt moves the later pairs down; going forward would step
    // over the pair that follows a removed one. The dropZeroPairs option plays no part here.
    for (int32_t i = partners->count - 1; i >= 0; --i) {
      const int16_t* v = ValuesOf(i);
      bool empty = true;
      for (int32_t m = 0; m < masters && empty; ++m) empty = v[m] == 0;
      if (empty) RemoveAt(i);
    }
  }
  void ClearMaster(int32_t master) const {
    // With one master its values are all the pairs hold, so the whole list goes, whatever master
    // number was passed. With more masters the pairs stay, even those left all zero, until
    // RemoveEmpty is called.
    if (masters == 1) {
      Clear();
      return;
    }
    if (*values == nullptr || master < 0 || master >= masters) return;
    for (int32_t i = 0; i < (*values)->count; ++i) ValuesOf(i)[master] = 0;
  }
  // Returns kNoKerningValue for a partner without a pair, so a caller can tell that from a stored
  // 0, which Get alone cannot show. Scaling is applied after the master or blend is chosen: -50 at
  // an xScale of 0.5 gives -25.
  int32_t ForView(const VIEW_CONTEXT& view, int32_t partner) const {
    int32_t pair = Find(partner);
    if (pair < 0) return kNoKerningValue;
    int32_t value = Get(pair, view.master, view.weights);
    if (view.scaling != nullptr) value = RoundToInt(value * view.scaling->xScale);
    return value;
  }
};

// Readers and writers share this view, hence the const_cast; the const methods of GLYPH must call
// only the reading methods on it. A list number other than 0 selects the second list.
GLYPH::PairList GLYPH::Pairs(int list) const {
  auto* self = const_cast<GLYPH*>(this);
  if (list == 0) return PairList{&self->firstPairs, &self->firstValues, masters};
  return PairList{&self->secondPairs, &self->secondValues, masters};
}

int32_t GLYPH::FindKerningPair(int32_t partner) const { return Pairs(0).Find(partner); }
int32_t GLYPH::GetKerningValue(int32_t pair, int32_t master, const MM_WEIGHTS* weights) const {
  return Pairs(0).Get(pair, master, weights);
}
void GLYPH::SetKerningPair(const PAIR_REQUEST& request) { Pairs(0).Set(request); }
void GLYPH::RemovePair(int32_t partner) {
  int32_t pair = Pairs(0).Find(partner);
  if (pair >= 0) Pairs(0).RemoveAt(pair);
}
void GLYPH::RemoveEmptyPairs() { Pairs(0).RemoveEmpty(); }
void GLYPH::ClearMasterValues(int32_t master) { Pairs(0).ClearMaster(master); }
// A list emptied pair by pair has count 0 and keeps its values block, since Clear is not reached.
void GLYPH::ClearFirstPairs() {
  if (firstPairs.count > 0) Pairs(0).Clear();
}
int32_t GLYPH::GetKerningForView(const VIEW_CONTEXT& view, int32_t partner) const {
  return Pairs(0).ForView(view, partner);
}

int32_t GLYPH::FindPair2(int32_t partner) const { return Pairs(1).Find(partner); }
int32_t GLYPH::GetPairValue2(int32_t pair, int32_t master, const MM_WEIGHTS* weights) const {
  return Pairs(1).Get(pair, master, weights);
}
void GLYPH::SetPairValue2(const PAIR_REQUEST& request) { Pairs(1).Set(request); }
void GLYPH::RemovePair2(int32_t partner) {
  int32_t pair = Pairs(1).Find(partner);
  if (pair >= 0) Pairs(1).RemoveAt(pair);
}
void GLYPH::RemoveEmptyPairs2() { Pairs(1).RemoveEmpty(); }
void GLYPH::ClearMasterValues2(int32_t master) { Pairs(1).ClearMaster(master); }
void GLYPH::ClearSecondPairs() {
  if (secondPairs.count > 0) Pairs(1).Clear();
}
int32_t GLYPH::GetPairValue2ForView(const VIEW_CONTEXT& view, int32_t partner) const {
  return Pairs(1).ForView(view, partner);
}

namespace {

// The number of slots must be a power of two, as the mask keeps only the low bits. With 16 slots,
// partners 2 and 18 both start at slot 2, and probing then separates them.
uint32_t SlotOf(int32_t partner, size_t slots) {
  return static_cast<uint32_t>((static_cast<uint32_t>(partner) * 0x9E3779B1u) & (slots - 1));
}

}  // namespace

// Slots hold pair numbers and the partner is read from the list, so the list must be the one the
// table was built from. The search ends at the partner or at a free slot, whose -1 is also the
// answer for not found. It relies on there being a free slot, which the half-full limit ensures.
int32_t PAIR_INDEX::Lookup(const Table& table, const ITEMARRAY<int32_t>& partners, int32_t partner) {
  const size_t mask = table.slots.size() - 1;
  for (size_t at = SlotOf(partner, table.slots.size());; at = (at + 1) & mask) {
    const int32_t pair = table.slots[at];
    if (pair < 0 || partners.data[pair] == partner) return pair;
  }
}

// Files a pair whose partner has no slot yet; the table stays at most half full.
void PAIR_INDEX::Add(Table& table, const ITEMARRAY<int32_t>& partners, int32_t pair) {
  // The new pair is already in the list, so a rebuild files it too. With 16 slots and 8 used, the
  // ninth gives 18 > 16, and Rebuild goes to 32 slots.
  if (2 * static_cast<size_t>(table.used + 1) > table.slots.size()) {
    Rebuild(table, partners);
    return;
  }
  const size_t mask = table.slots.size() - 1;
  size_t at = SlotOf(partners.data[pair], table.slots.size());
  while (table.slots[at] >= 0) at = (at + 1) & mask;
  table.slots[at] = pair;
  ++table.used;
}

// Sizes the table from the pair count: 7 pairs need 16 slots, 8 need 18 and so get 32. Partners
// met twice are not counted in used.
void PAIR_INDEX::Rebuild(Table& table, const ITEMARRAY<int32_t>& partners) {
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(partners.count) + 2) size *= 2;
  table.slots.assign(size, -1);
  table.used = 0;
  for (int32_t pair = 0; pair < partners.count; ++pair) {
    const size_t mask = size - 1;
    size_t at = SlotOf(partners.data[pair], size);
    // A partner met again (a renumbering can give a list two) keeps its first pair.
    while (table.slots[at] >= 0 && partners.data[table.slots[at]] != partners.data[pair]) at = (at + 1) & mask;
    if (table.slots[at] >= 0) continue;
    table.slots[at] = pair;
    ++table.used;
  }
}

// Returns the glyph's table, building it on first use, or null when the list has no values block.
// An existing table is not compared with the list, so pairs added, removed or renumbered directly
// on the glyph leave it out of date.
PAIR_INDEX::Table* PAIR_INDEX::Of(GLYPH* glyph) {
  const GLYPH::PairList pairs = glyph->Pairs(list_);
  if (*pairs.values == nullptr) {
    // The remembered pointer must go along with the table it belongs to, or the next call could
    // return an erased one.
    if (lastGlyph_ == glyph) lastGlyph_ = nullptr;
    tables_.erase(glyph);
    return nullptr;
  }
  if (lastGlyph_ == glyph) return lastTable_;
  auto [at, added] = tables_.try_emplace(glyph);
  if (added) Rebuild(at->second, *pairs.partners);
  lastGlyph_ = glyph;
  lastTable_ = &at->second;
  return lastTable_;
}

int32_t PAIR_INDEX::Find(GLYPH* glyph, int32_t partner) {
  const Table* table = Of(glyph);
  return table == nullptr ? -1 : Lookup(*table, *glyph->Pairs(list_).partners, partner);
}

void PAIR_INDEX::Set(GLYPH* glyph, const PAIR_REQUEST& request) {
  Table* table = Of(glyph);
  const GLYPH::PairList pairs = glyph->Pairs(list_);
  const int32_t pair = table == nullptr ? -1 : Lookup(*table, *pairs.partners, request.partner);
  switch (pairs.SetAt(pair, request)) {
    case GLYPH::PairList::Change::kInPlace:
      break;
    case GLYPH::PairList::Change::kAppended:
      // A list that had no pair block gets its table on the next use.
      if (table != nullptr) Add(*table, *pairs.partners, pairs.partners->count - 1);
      break;
    // Only a pair found through the table can be removed, so table is not null here.
    case GLYPH::PairList::Change::kRemoved:
      // The pairs after it moved down by one.
      Rebuild(*table, *pairs.partners);
      break;
  }
}

void PAIR_INDEX::SetAscending(GLYPH* glyph, std::span<const int32_t> partners, std::span<const int32_t> values) {
  const GLYPH::PairList pairs = glyph->Pairs(list_);
  // The bulk path needs a list without a block, where no partner can be present yet, and at least
  // one master, because AppendNew writes slot 0 of each pair. Otherwise each pair goes through
  // Set; surplus entries in the longer span are ignored.
  if (*pairs.values == nullptr && pairs.masters >= 1) {
    pairs.AppendNew(partners, values);
    // The glyph's table is built from its list on the next use.
    if (lastGlyph_ == glyph) lastGlyph_ = nullptr;
    tables_.erase(glyph);
    return;
  }
  for (size_t i = 0; i < partners.size() && i < values.size(); ++i) {
    PAIR_REQUEST request;
    request.partner = partners[i];
    request.value = values[i];
    Set(glyph, request);
  }
}

void PAIR_INDEX::Remove(GLYPH* glyph, int32_t partner) {
  Table* table = Of(glyph);
  if (table == nullptr) return;
  const GLYPH::PairList pairs = glyph->Pairs(list_);
  const int32_t pair = Lookup(*table, *pairs.partners, partner);
  if (pair < 0) return;
  pairs.RemoveAt(pair);
  // Stored pair numbers after the removed one are now too high by one. Rebuilding also brings
  // forward a second pair with the same partner, if the list has one.
  Rebuild(*table, *pairs.partners);
}

// Hands f a reference to each index, so the renumbering methods below rewrite in place. Order and
// kerning values stay put, and pairs that end up with the same partner are not merged.
template <typename F>
void GLYPH::ForEachGlyphIndex(F&& f) {
  for (ITEMARRAY<int32_t>* list : {&firstPairs, &secondPairs}) {
    for (int32_t i = 0; i < list->count; ++i) f(list->data[i]);
  }
  if (components == nullptr) return;
  for (int32_t i = 0; i < components->count; ++i) f(components->data[i].glyph);
}

void GLYPH::SwapGlyphIndexes(int32_t a, int32_t b) {
  // Both directions are decided in one step per index. Moving a to b and then b to a would turn
  // both into a.
  ForEachGlyphIndex([a, b](int32_t& g) { g = g == a ? b : (g == b ? a : g); });
}

// Indexes outside the map keep their value, and whatever the map holds is stored unchecked.
void GLYPH::RemapPairGlyphs(const int32_t* map, int32_t count) {
  if (map == nullptr) return;
  ForEachGlyphIndex([map, count](int32_t& g) {
    if (g >= 0 && g < count) g = map[g];
  });
}

// With first 5 and delta 1, the indexes 4, 5, 6 become 4, 6, 7.
void GLYPH::ShiftGlyphIndexes(int32_t first, int32_t delta) {
  ForEachGlyphIndex([first, delta](int32_t& g) {
    if (g >= first) g += delta;
  });
}

// If the list already has a pair for the target index, it then holds two, and lookups see the
// earlier one.
void GLYPH::MoveGlyphIndex(int32_t from, int32_t to) {
  ForEachGlyphIndex([from, to](int32_t& g) {
    if (g == from) g = to;
  });
}

// Looks at direct components only, not at the components of those glyphs.
int GLYPH::UsesComponentGlyph(int32_t g) const {
  if (components == nullptr) return 0;
  for (int32_t i = 0; i < components->count; ++i) {
    if (components->data[i].glyph == g) return 1;
  }
  return 0;
}

// Adjusts the offsets of each component that refers to this glyph. A negative master covers all
// masters of this glyph, up to 16; otherwise only that one changes, and deltas is still indexed by
// master number, so it must reach that far.
void GLYPH::CompensateComponentUsers(int32_t master, const SHORTPOINT* deltas, GLYPH* const* glyphs,
                                     int32_t glyphCount, ITEMARRAY<int32_t>* changed) {
  if (glyphs == nullptr) return;
  for (int32_t g = 0; g < glyphCount; ++g) {
    GLYPH* user = glyphs[g];
    if (user == nullptr || user->components == nullptr) continue;
    bool touched = false;
    for (int32_t i = 0; i < user->components->count; ++i) {
      COMPONENT& c = user->components->data[i];
      // The range test comes first because the index is then used to read glyphs. Users are
      // matched by pointer, so this glyph must itself be in the array to be found.
      if (c.glyph < 0 || c.glyph >= glyphCount || glyphs[c.glyph] != this) continue;
      int32_t from = master < 0 ? 0 : master;
      int32_t to = master < 0 ? masters : master + 1;
      for (int32_t m = from; m < to && m < 16; ++m) c.offsets[m] = c.offsets[m].Difference(deltas[m]);
      touched = true;
    }
    // A user with several matching components is marked and listed once, after all its offsets are
    // done.
    if (!touched) continue;
    user->SetModified(1);
    if (changed != nullptr) changed->Append(&g, 1);
  }
}

}  // namespace fontlib
