/*
 * Backs an editable table whose rows are metric classes, and moves those rows between memory and
 * the font document. Loading reads three document lists in step and converts offsets and codes
 * into what the table shows. While the table is open, reads and writes touch only the rows in
 * memory, with the check boxes and the unit packed into one flags word per row. Storing rewrites
 * the three lists under shared indices and cuts them to one length, which the next load relies on.
 */
#include "app/metrics/metrics_equivalence_source.h"

#include "app/metrics/equivalence_tables.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

constexpr uint16_t kTagMetEqu = 43, kTagMemberTexts = 120, kTagBaseTexts = 124;

// The check-box columns and their bits.
struct BitColumn {
  int32_t column, bit;
};
constexpr BitColumn kBitColumns[] = {{1, kMetEquLeft}, {2, kMetEquRight}, {3, kMetEquWidth},
                                     {7, kMetEquLinkBase}, {8, kMetEquLinkAll}};
constexpr int32_t kUnitColumn = 6;
constexpr int32_t kMetricBits = kMetEquLeft | kMetEquRight | kMetEquWidth;


// Null means the column is no check box, and both callers then go on to their switch. The pointer
// leads into the static table, so it stays valid.
const BitColumn* BitOf(int32_t column) {
  for (const BitColumn& b : kBitColumns) {
    if (b.column == column) return &b;
  }
  return nullptr;
}

// Ticking the third of left, right and width clears one of the others: left clears right,
// right clears width, width clears left.
int32_t KeepTwoMetrics(int32_t flags, int32_t ticked) {
  // The caller has already set the ticked bit, so a full set means this tick was the third. With
  // left and right on, ticking width gives all three, and left is cleared to leave right and
  // width.
  if ((flags & kMetricBits) != kMetricBits) return flags;
  switch (ticked) {
    case kMetEquLeft: return flags & ~kMetEquRight;
    case kMetEquRight: return flags & ~kMetEquWidth;
    case kMetEquWidth: return flags & ~kMetEquLeft;
    default: return flags;
  }
}

std::string TextAt(ObjRef list, int32_t index) {
  const ObjRef text = list != kNullObject ? MListAt(list, index) : kNullObject;
  return text != kNullObject ? std::string(MStrView(text)) : std::string();
}

}  // namespace

bool MetricsEquivalenceSource::GetItemData(int32_t row, int32_t column, TableItemData& item) {
  if (!IsIndex(row, rows.size())) return false;
  // The kind that comes in says what is asked for. Placeholders are answered first, because the
  // next test turns away every kind but text.
  if (column >= 0 && column < 9 && item.kind == kItemPlaceholder) {
    item.text = Placeholder(column);
    return true;
  }
  if (item.kind != kItemText) return false;
  const MetricEquRow& r = rows[static_cast<size_t>(row)];
  if (const BitColumn* b = BitOf(column)) {
    item.kind = kItemCheckBox;
    item.check_state = (r.flags & b->bit) != 0 ? 1 : 0;
    return true;
  }
  switch (column) {
    case 0: item.text = r.base; return true;
    case 4: item.text = r.members; return true;
    case 5: item.kind = kItemNumber, item.number = r.offset; return true;
    case kUnitColumn: item.kind = kItemChoice, item.choice = (r.flags & 1) == 0 ? 1 : 0; return true;
    default: return false;
  }
}

bool MetricsEquivalenceSource::SetItemData(int32_t row, int32_t column, const TableItemData& item) {
  if (!IsIndex(row, rows.size()) || column < 0 || column > 8) return false;
  MetricEquRow& r = rows[static_cast<size_t>(row)];
  if (const BitColumn* b = BitOf(column)) {
    r.flags = item.check_state != 0 ? KeepTwoMetrics(r.flags | b->bit, b->bit) : (r.flags & ~b->bit);
    return true;
  }
  switch (column) {
    case 0: r.base = item.text; break;
    case 4: r.members = item.text; break;
    case 5: r.offset = item.number; break;
    // The unit fills the low byte, so that byte is replaced as a whole and the bits above it stay
    // as they were.
    case kUnitColumn: r.flags = (r.flags & ~0xFF) | (item.choice != 0 ? kMetEquPercent : kMetEquUnits); break;
    default: break;
  }
  return true;
}

void LoadMetricEquivalences(ObjRef font, MetricsEquivalenceSource& source) {
  const ObjRef document = font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject;
  const ObjRef classes = document != kNullObject ? DocumentList(document, kTagMetEqu) : kNullObject;
  if (classes == kNullObject) return;
  const int32_t count = MListSize(classes);
  const ObjRef bases = DocumentList(document, kTagBaseTexts);
  // Bases are matched by index, so a list of another length gives no rows at all. A members list
  // of another length is only dropped, and the members are then read from the classes themselves.
  if (bases != kNullObject && MListSize(bases) != count) return;
  ObjRef members = DocumentList(document, kTagMemberTexts);
  if (members != kNullObject && MListSize(members) != count) members = kNullObject;
  const GlyphCodeText code_text = FontGlyphCodeText(font);
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef item = MListAt(classes, i);
    MetricEquRow row;
    // These defaults serve a null entry, which still gets a row so that the texts at index i stay
    // with row i.
    uint16_t base = 0xFFFF;
    Fixed offset = 0;
    if (item != kNullObject) MEGetSetData(item, &base, &offset, &row.flags, true);
    row.base = bases != kNullObject ? TextAt(bases, i) : code_text(base);
    // The division undoes 16.16 fixed point: an offset stored as 98304 outside units mode shows as
    // 1.5. Only units mode goes through the em conversion first.
    row.offset = ((row.flags & 0xFF) == kMetEquUnits ? FontToInternalUnits(offset) : offset) / 65536.0;
    if (members != kNullObject) {
      row.members = TextAt(members, i);
    } else if (item != kNullObject) {
      row.members = ClassMembersText(item, code_text);
    }
    source.rows.push_back(std::move(row));
  }
}

void StoreMetricEquivalences(ObjRef font, const MetricsEquivalenceSource& source) {
  const ObjRef document = font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject;
  if (document == kNullObject) return;
  const ObjRef classes = MadeDocumentList(document, kTagMetEqu, kClassMEItem);
  const ObjRef bases = MadeDocumentList(document, kTagBaseTexts, kClassMString);
  const ObjRef members = MadeDocumentList(document, kTagMemberTexts, kClassMString);
  const int32_t usable = MetricEquTableForEach(
      font, source.rows,
      [&](int32_t k, ObjRef item, const std::string& base_text, int32_t, double, int32_t, const std::string& member_text) {
        PutListEntry(classes, k, item);
        PutListText(bases, k, base_text);
        PutListText(members, k, member_text);
        return true;
      },
      true);
  for (const ObjRef list : {classes, bases, members}) {
    // Runs from the end so that a deletion does not shift an index still to come: with five
    // entries and three usable, 4 goes and then 3.
    for (int32_t i = MListSize(list) - 1; i >= usable; --i) MListDelIndex(list, i);
  }
}

}  // namespace app::metrics
