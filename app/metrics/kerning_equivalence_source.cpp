/*
 * Serves the rows of two glyph classes to a four-column table and moves them between the table and
 * the font document. Loading turns each pair of class entries into a row, and storing writes the
 * usable rows back and cuts off the entries left over. Both directions depend on the class lists
 * and their text lists staying parallel, one index for each row.
 */
#include "app/metrics/kerning_equivalence_source.h"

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

ObjRef DocumentOf(ObjRef font) { return font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject; }

}  // namespace

bool KerningEquivalenceSource::GetItemData(int32_t row, int32_t column, TableItemData& item) {
  if (!IsIndex(row, rows.size()) || column < 0 || column > 3) return false;
  const KernEquRow& r = rows[static_cast<size_t>(row)];
  // Columns 0 and 1 belong to the first class, 2 and 3 to the second; within each pair the even
  // column is the text and the odd one the check box.
  const bool first = column < 2;
  if (column == 1 || column == 3) {
    // A check box has no text colour to give, so that request is declined before the item is
    // turned into a check box.
    if (item.kind == kItemTextColor) return false;
    item.kind = kItemCheckBox;
    item.check_state = ((first ? r.first_flags : r.second_flags) & kKernEquLinkAll) != 0 ? 1 : 0;
    return true;
  }
  if (item.kind == kItemPlaceholder) return item.text = Placeholder(column), true;
  if (item.kind != kItemText) return false;
  item.text = first ? r.first : r.second;
  return true;
}

bool KerningEquivalenceSource::SetItemData(int32_t row, int32_t column, const TableItemData& item) {
  if (!IsIndex(row, rows.size()) || column < 0 || column > 3) return false;
  KernEquRow& r = rows[static_cast<size_t>(row)];
  const bool first = column < 2;
  if (column == 1 || column == 3) {
    int32_t& flags = first ? r.first_flags : r.second_flags;
    // Only the "Link all" bit changes; other flags loaded with the class survive a click.
    flags = item.check_state != 0 ? (flags | kKernEquLinkAll) : (flags & ~kKernEquLinkAll);
  } else {
    (first ? r.first : r.second) = item.text;
  }
  return true;
}

void LoadKerningEquivalences(ObjRef font, KerningEquivalenceSource& source) {
  const ObjRef document = DocumentOf(font);
  if (document == kNullObject) return;
  const ObjRef firsts = DocumentList(document, kTagKernEqu1), seconds = DocumentList(document, kTagKernEqu2);
  if (firsts == kNullObject || seconds == kNullObject) return;
  const int32_t count = MListSize(firsts);
  const ObjRef first_texts = DocumentList(document, kTagKernEqu1Texts), second_texts = DocumentList(document, kTagKernEqu2Texts);
  // Lists of unequal length cannot be matched by index, so nothing is loaded: three first classes
  // with only two second ones leave the source as it was. A text list may be absent altogether.
  if (MListSize(seconds) != count || (first_texts != kNullObject && MListSize(first_texts) != count) ||
      (second_texts != kNullObject && MListSize(second_texts) != count)) {
    return;
  }
  const GlyphCodeText code_text = FontGlyphCodeText(font);
  // Where a text list exists, its entry counts even when null, which gives an empty text. Only
  // without the list is the text rebuilt from the class members.
  const auto side_text = [&](ObjRef texts, ObjRef item, int32_t i) {
    if (texts != kNullObject) {
      const ObjRef text = MListAt(texts, i);
      return text != kNullObject ? std::string(MStrView(text)) : std::string();
    }
    return item != kNullObject ? ClassMembersText(item, code_text) : std::string();
  };
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef a = MListAt(firsts, i), b = MListAt(seconds, i);
    KernEquRow row;
    // A null class leaves the flags as the new row has them, and the row is still added, so that
    // row numbers keep matching list indexes.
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
  const ObjRef firsts = DocumentList(document, kTagKernEqu1), seconds = DocumentList(document, kTagKernEqu2);
  if (firsts == kNullObject || seconds == kNullObject) return;
  const ObjRef texts[2] = {MadeDocumentList(document, kTagKernEqu1Texts, kClassMString),
                           MadeDocumentList(document, kTagKernEqu2Texts, kClassMString)};
  // The returned count decides what the trimming below keeps, entries 0 to usable - 1, so `i` has
  // to number the usable rows without gaps.
  const int32_t usable = KernEquTableForEach(
      font, source.rows,
      [&](int32_t i, ObjRef first, ObjRef second, const std::string& first_text, const std::string& second_text) {
        PutListEntry(firsts, i, first);
        PutListEntry(seconds, i, second);
        PutListText(texts[0], i, ClassGlyphText(font, first_text));
        PutListText(texts[1], i, ClassGlyphText(font, second_text));
        return true;
      },
      true);
  for (const ObjRef list : {firsts, seconds, texts[0], texts[1]}) {
    // Deleting from the end keeps the remaining indexes valid. Lists of five entries with three
    // usable rows lose entry 4, then 3; with no usable row they end up empty.
    for (int32_t i = MListSize(list) - 1; i >= usable; --i) MListDelIndex(list, i);
  }
}

}  // namespace app::metrics
