/*
 * Rows refer to glyphs by position in a name list sorted by text, not by character code, so
 * ordering rows by two integers orders them by glyph name. A second list, sorted by character,
 * turns codes into positions. That fixes the order of a load: fill the names, sort them, set the
 * rows, then sort the rows. LoadKerningPairs follows it when copying a font's dictionary, and
 * StoreKerningPairs maps positions back to characters before rewriting that dictionary.
 */
#include "app/metrics/kerning_pairs_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/fontwindow/font_names.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

const std::string kNoName;

bool InRange(int32_t i, size_t size) { return i >= 0 && static_cast<size_t>(i) < size; }

}  // namespace

// The item has to arrive as kItemText; the offset column then switches it to kItemNumber. An item
// reused after that column needs its kind set back, or the next call returns false.
bool KerningPairsSource::GetItemData(int32_t row, int32_t column, TableItemData& item) {
  if (!InRange(row, rows_.size()) || item.kind != kItemText) return false;
  const Row& r = rows_[static_cast<size_t>(row)];
  switch (column) {
    case 0: item.text = NameAt(r.first); return true;
    case 1: item.text = NameAt(r.second); return true;
    case 2: item.kind = kItemNumber, item.number = r.offset; return true;
    default: return false;
  }
}

bool KerningPairsSource::SetItemData(int32_t row, int32_t, const TableItemData&) {
  return InRange(row, rows_.size());
}

// Looks at the first glyph's name alone and compares bytes, so case counts. A name shorter than
// the prefix yields a shorter substring and simply fails to match.
int32_t KerningPairsSource::FindRow(int32_t start, std::string_view prefix) {
  for (int32_t i = std::max(start, 0); i < NumberOfRows(); ++i) {
    if (std::string_view(NameAt(rows_[static_cast<size_t>(i)].first)).substr(0, prefix.size()) == prefix) return i;
  }
  return -1;
}

void KerningPairsSource::RemoveAllRows() {
  names_.clear();
  index_.clear();
  rows_.clear();
}

void KerningPairsSource::SetNameCount(int32_t n) {
  names_.resize(static_cast<size_t>(std::max(n, 0)));
  index_.resize(names_.size());
}

void KerningPairsSource::SetNameText(int32_t position, std::string text) {
  if (InRange(position, names_.size())) names_[static_cast<size_t>(position)].text = std::move(text);
}

void KerningPairsSource::SetNameCharacter(int32_t position, int32_t character) {
  if (InRange(position, names_.size())) names_[static_cast<size_t>(position)].character = character;
}

// Sorting renumbers the names, and rows already set keep their old positions, so this has to run
// before SetRowFirst and SetRowSecond. With (66, "B") and (65, "A") the names become A at 0 and B
// at 1, and the index (65, 0), (66, 1).
void KerningPairsSource::SortNames() {
  std::stable_sort(names_.begin(), names_.end(), [](const Name& a, const Name& b) { return a.text < b.text; });
  index_.resize(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) index_[i] = {names_[i].character, static_cast<int32_t>(i)};
  // Stable, so a character listed twice keeps its entries in position order and the lookup finds
  // the lower position.
  std::stable_sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

const std::string& KerningPairsSource::NameAt(int32_t position) const {
  return InRange(position, names_.size()) ? names_[static_cast<size_t>(position)].text : kNoName;
}

int32_t KerningPairsSource::CharacterAt(int32_t position) const {
  return InRange(position, names_.size()) ? names_[static_cast<size_t>(position)].character : -1;
}

int32_t KerningPairsSource::PositionOfCharacter(int32_t character) const {
  const auto found = std::lower_bound(index_.begin(), index_.end(), character,
                                      [](const auto& entry, int32_t c) { return entry.first < c; });
  return found != index_.end() && found->first == character ? found->second : -1;
}

void KerningPairsSource::SetRowCount(int32_t n) { rows_.resize(static_cast<size_t>(std::max(n, 0))); }
// Takes a character but stores its name position, -1 when the character has no entry.
void KerningPairsSource::SetRowFirst(int32_t row, int32_t character) {
  if (InRange(row, rows_.size())) rows_[static_cast<size_t>(row)].first = PositionOfCharacter(character);
}
void KerningPairsSource::SetRowSecond(int32_t row, int32_t character) {
  if (InRange(row, rows_.size())) rows_[static_cast<size_t>(row)].second = PositionOfCharacter(character);
}
void KerningPairsSource::SetRowOffset(int32_t row, double offset) {
  if (InRange(row, rows_.size())) rows_[static_cast<size_t>(row)].offset = offset;
}

// Positions stand for sorted names, so no strings are compared here. Rows with the same pair keep
// their relative order.
void KerningPairsSource::SortRows() {
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

int32_t KerningPairsSource::FirstOf(int32_t row) const {
  return InRange(row, rows_.size()) ? rows_[static_cast<size_t>(row)].first : -1;
}
int32_t KerningPairsSource::SecondOf(int32_t row) const {
  return InRange(row, rows_.size()) ? rows_[static_cast<size_t>(row)].second : -1;
}
double KerningPairsSource::OffsetOf(int32_t row) const {
  return InRange(row, rows_.size()) ? rows_[static_cast<size_t>(row)].offset : 0;
}
int32_t KerningPairsSource::CharacterOfFirst(int32_t row) const { return CharacterAt(FirstOf(row)); }
int32_t KerningPairsSource::CharacterOfSecond(int32_t row) const { return CharacterAt(SecondOf(row)); }

// Because a negative argument matches anything, rows whose stored position is -1 cannot be
// searched for by that value.
int32_t KerningPairsSource::FindPair(int32_t first, int32_t second, int32_t start) const {
  for (int32_t i = std::max(start, 0); i < RowCount(); ++i) {
    const Row& r = rows_[static_cast<size_t>(i)];
    if ((first < 0 || r.first == first) && (second < 0 || r.second == second)) return i;
  }
  return -1;
}

int32_t KerningPairsSource::CountPairs(int32_t first, int32_t second) const {
  int32_t count = 0;
  for (int32_t row = FindPair(first, second, 0); row >= 0; row = FindPair(first, second, row + 1)) ++count;
  return count;
}

void KerningPairsSource::RemoveRow(int32_t row) {
  if (InRange(row, rows_.size())) rows_.erase(rows_.begin() + row);
}

// Expects name positions, unlike SetRowFirst, and rows that are already sorted. Into (1,2), (1,4),
// (3,1) the pair (1,2) goes at index 1, after its equal.
int32_t KerningPairsSource::InsertRow(int32_t first, int32_t second, double offset) {
  const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) {
    return r.first != first ? r.first > first : r.second > second;
  });
  // Taken before the insertion, which may reallocate and invalidate the iterator.
  const auto index = static_cast<int32_t>(at - rows_.begin());
  rows_.insert(at, Row{first, second, offset});
  return index;
}

ObjRef KerningPairsDictionary(ObjRef font, bool vertical) {
  const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
  return font != kNullObject && TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
}

// An early return leaves the source as it was, old rows included, so a caller wanting an empty
// table clears it first.
void LoadKerningPairs(ObjRef font, KerningPairsSource& source, bool vertical) {
  const ObjRef dictionary = KerningPairsDictionary(font, vertical);
  const ObjRef chars = font != kNullObject ? TagObjectIfKnown(font, kTagChars) : kNullObject;
  if (dictionary == kNullObject || chars == kNullObject) return;
  std::vector<KerningEntry> pairs;
  // The callback captures nothing and reaches the vector through the data pointer. The pairs are
  // gathered first because they are walked twice, for names and for rows.
  PairForAll(
      dictionary,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(left, right), amount});
      },
      &pairs, false);
  // Named glyphs of the font, then every glyph of a pair that has no name yet.
  const fontwindow::FontNameProvider names(font);
  std::vector<std::pair<int32_t, std::string>> named;
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    if (character == kNullObject) continue;
    const std::string_view name = names.NameAt(static_cast<int32_t>(number));
    if (name.empty()) continue;
    named.emplace_back(static_cast<int32_t>(number), std::string(name));
    seen.push_back(static_cast<int32_t>(number));
  }
  std::sort(seen.begin(), seen.end());
  for (const KerningEntry& pair : pairs) {
    for (const int32_t code : {int32_t(PairKeyLeft(pair.key)), int32_t(PairKeyRight(pair.key))}) {
      const auto at = std::lower_bound(seen.begin(), seen.end(), code);
      // Named glyphs and codes already added are passed over, so an unnamed 300 used in five pairs
      // yields one "#300" entry.
      if (at != seen.end() && *at == code) continue;
      seen.insert(at, code);
      named.emplace_back(code, "#" + std::to_string(code));
    }
  }
  source.SetNameCount(static_cast<int32_t>(named.size()) + 1);
  source.SetNameCharacter(0, 0);
  source.SetNameText(0, "");
  for (size_t i = 0; i < named.size(); ++i) {
    source.SetNameCharacter(static_cast<int32_t>(i + 1), named[i].first);
    source.SetNameText(static_cast<int32_t>(i + 1), std::move(named[i].second));
  }
  // The row setters below translate characters through the index, so it has to be built by now.
  source.SortNames();
  source.SetRowCount(static_cast<int32_t>(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto row = static_cast<int32_t>(i);
    source.SetRowFirst(row, PairKeyLeft(pairs[i].key));
    source.SetRowSecond(row, PairKeyRight(pairs[i].key));
    // Fixed carries 16 fraction bits; dividing by 65536 turns a converted amount of 163840 into
    // 2.5.
    source.SetRowOffset(row, FontToInternalUnits(pairs[i].amount) / 65536.0);
  }
  source.SortRows();
}

void StoreKerningPairs(ObjRef font, const KerningPairsSource& source, bool vertical) {
  if (font == kNullObject) return;
  ObjRef dictionary = KerningPairsDictionary(font, vertical);
  if (dictionary == kNullObject) {
    dictionary = NewKerning();
    PutObject(font, vertical ? kTagVertKernPairs : kTagKernPairs, kTagHandOver, dictionary);
  }
  // Rows removed from the source leave the font through this step; the loop below just puts pairs.
  Send(dictionary, kMsgDictRemoveAll);
  for (int32_t row = 0; row < source.RowCount(); ++row) {
    const int32_t first = source.CharacterOfFirst(row), second = source.CharacterOfSecond(row);
    if (first < 0 || second < 0) continue;
    // Reverses the load's scaling: 2.5 becomes 163840 before the conversion to stored units.
    const auto offset = static_cast<Fixed>(std::lround(source.OffsetOf(row) * 65536.0));
    PutPair(dictionary, first, second, InternalToFontUnits(offset));
  }
  facts::PostAppFact(facts::FactName(facts::Fact::kDictChanged), dictionary);
}

}  // namespace app::metrics
