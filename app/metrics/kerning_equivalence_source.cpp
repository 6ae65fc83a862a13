#include "app/metrics/kerning_equivalence_source.h"

#include <algorithm>

#include "app/metrics/equivalence_tables.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"

namespace app::metrics {
namespace {

constexpr uint16_t kTagKernEqu1 = 33, kTagKernEqu2 = 34, kTagKernEqu1Texts = 118, kTagKernEqu2Texts = 119;

bool InRange(int32_t row, size_t size) { return row >= 0 && static_cast<size_t>(row) < size; }

ObjRef DocumentOf(ObjRef font) { return font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject; }

ObjRef ListOf(ObjRef document, uint16_t tag) {
  const ObjRef list = TagObjectIfKnown(document, tag);
  return list != kNullObject && IsKindOf(list, kClassMList) ? list : kNullObject;
}

// The class's text rebuilt from its glyphs' characters.
std::string TextOfClass(ObjRef item, const GlyphCodeText& code_text) {
  struct Walk {
    const GlyphCodeText* code_text;
    std::string text;
  } walk{&code_text, {}};
  MEEachEquChar(
      item,
      [](uint16_t start, uint16_t end, void* data, ObjRef) {
        auto& w = *static_cast<Walk*>(data);
        for (uint32_t c = start; c <= end; ++c) w.text += (*w.code_text)(int32_t(c));
      },
      &walk);
  return walk.text;
}

void PutEntry(ObjRef list, int32_t index, ObjRef value) {
  if (index < MListSize(list)) {
    MListSetEntry(list, index, value);
  } else {
    MListInsLast(list, value);
  }
}

void PutText(ObjRef list, int32_t index, const std::string& text) {
  if (const ObjRef kept = MListAt(list, index)) return MStrSet(kept, text);
  PutEntry(list, index, NewMString(kClassMString, text));
}

}  // namespace

bool KerningEquivalenceSource::GetItemData(int32_t row, int32_t column, TableItemData& item) {
  if (!InRange(row, rows.size()) || column < 0 || column > 3) return false;
  const KernEquRow& r = rows[static_cast<size_t>(row)];
  const bool first = column < 2;
  if (column == 1 || column == 3) {
    if (item.kind == kItemTextColor) return false;
    item.kind = kItemCheckBox;
    item.check_state = ((first ? r.first_flags : r.second_flags) & kKernEquLinkAll) != 0 ? 1 : 0;
    return true;
  }
  if (item.kind == kItemPlaceholder) return item.text = placeholders_[static_cast<size_t>(column)], true;
  if (item.kind != kItemText) return false;
  item.text = first ? r.first : r.second;
  return true;
}

bool KerningEquivalenceSource::SetItemData(int32_t row, int32_t column, const TableItemData& item) {
  if (!InRange(row, rows.size()) || column < 0 || column > 3) return false;
  KernEquRow& r = rows[static_cast<size_t>(row)];
  const bool first = column < 2;
  if (column == 1 || column == 3) {
    int32_t& flags = first ? r.first_flags : r.second_flags;
    flags = item.check_state != 0 ? (flags | kKernEquLinkAll) : (flags & ~kKernEquLinkAll);
  } else {
    (first ? r.first : r.second) = item.text;
  }
  return true;
}

void KerningEquivalenceSource::SetPlaceholder(int32_t column, std::string text) {
  if (InRange(column, placeholders_.size())) placeholders_[static_cast<size_t>(column)] = std::move(text);
}

void KerningEquivalenceSource::RemoveRow(int32_t row) {
  if (InRange(row, rows.size())) rows.erase(rows.begin() + row);
}

int32_t KerningEquivalenceSource::InsertRowAt(int32_t position, const KernEquRow& row) {
  const int32_t after = std::clamp(position, -1, NumberOfRows() - 1);
  rows.insert(rows.begin() + (after + 1), row);
  return after + 1;
}

void LoadKerningEquivalences(ObjRef font, KerningEquivalenceSource& source) {
  const ObjRef document = DocumentOf(font);
  if (document == kNullObject) return;
  const ObjRef firsts = ListOf(document, kTagKernEqu1), seconds = ListOf(document, kTagKernEqu2);
  if (firsts == kNullObject || seconds == kNullObject) return;
  const int32_t count = MListSize(firsts);
  const ObjRef first_texts = ListOf(document, kTagKernEqu1Texts), second_texts = ListOf(document, kTagKernEqu2Texts);
  if (MListSize(seconds) != count || (first_texts != kNullObject && MListSize(first_texts) != count) ||
      (second_texts != kNullObject && MListSize(second_texts) != count)) {
    return;
  }
  const GlyphCodeText code_text = FontGlyphCodeText(font);
  const auto side_text = [&](ObjRef texts, ObjRef item, int32_t i) {
    if (texts != kNullObject) {
      const ObjRef text = MListAt(texts, i);
      return text != kNullObject ? std::string(MStrView(text)) : std::string();
    }
    return item != kNullObject ? TextOfClass(item, code_text) : std::string();
  };
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef a = MListAt(firsts, i), b = MListAt(seconds, i);
    KernEquRow row;
    if (a != kNullObject) MEGetSetData(a, nullptr, nullptr, &row.first_flags, true);
    if (b != kNullObject) MEGetSetData(b, nullptr, nullptr, &row.second_flags, true);
    row.first = side_text(first_texts, a, i);
    row.second = side_text(second_texts, b, i);
    source.rows.push_back(std::move(row));
  }
}

void StoreKerningEquivalences(ObjRef font, const KerningEquivalenceSource& source) {
  const ObjRef document = DocumentOf(font);
  if (document == kNullObject) return;
  const ObjRef firsts = ListOf(document, kTagKernEqu1), seconds = ListOf(document, kTagKernEqu2);
  if (firsts == kNullObject || seconds == kNullObject) return;
  ObjRef texts[2] = {ListOf(document, kTagKernEqu1Texts), ListOf(document, kTagKernEqu2Texts)};
  for (const uint16_t tag : {kTagKernEqu1Texts, kTagKernEqu2Texts}) {
    ObjRef& list = texts[tag == kTagKernEqu1Texts ? 0 : 1];
    if (list != kNullObject) continue;
    list = NewMList(kClassMList, kClassMString);
    PutObject(document, tag, kTagHandOver, list);
  }
  const int32_t usable = KernEquTableForEach(
      font, source.rows,
      [&](int32_t i, ObjRef first, ObjRef second, const std::string& first_text, const std::string& second_text) {
        PutEntry(firsts, i, first);
        PutEntry(seconds, i, second);
        PutText(texts[0], i, ClassGlyphText(font, first_text));
        PutText(texts[1], i, ClassGlyphText(font, second_text));
        return true;
      },
      true);
  for (const ObjRef list : {firsts, seconds, texts[0], texts[1]}) {
    for (int32_t i = MListSize(list) - 1; i >= usable; --i) MListDelIndex(list, i);
  }
}

}  // namespace app::metrics
