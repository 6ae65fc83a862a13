/*
 * Parses the weight, width, slope and optical naming tables from their list resources and finds
 * rows in them by number or by name. Load fills a shared cache the first time a table is wanted,
 * and NamingTableOf is the way the lookups reach it, so no separate loading call is needed
 * beforehand. Lookups give a row index, or -1 when the table or the row is missing, and NamingRow
 * turns an index into the row. ReleaseNamingTables empties the cache, and the next lookup loads
 * again.
 */
#include "model/document/naming_tables.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/document/list_text.h"
#include "model/document/name_text.h"

namespace {

struct NamingContext {
  std::array<NamingTable, 4> tables;
  std::array<bool, 4> loaded{};
};
NamingContext g_naming;

// Text that does not start with a number reads as 0, so a missing list yields a row count of 0,
// which Load refuses.
int32_t Number(const std::string& item) { return static_cast<int32_t>(std::strtol(item.c_str(), nullptr, 10)); }

// Undoes the "-" that stands for an empty word, and keeps at most 63 characters of any other.
std::string Word(const std::string& item) { return item == "-" ? std::string() : item.substr(0, 63); }

// Reads the table's rows from its LIST resource, item by item.
bool Load(NamingTableKind kind) {
  const size_t index = static_cast<size_t>(kind);
  if (g_naming.loaded[index]) return true;
  const char* list = NamingTableList(kind);
  const int32_t count = Number(ListItemText(list, 1));
  // Each row takes at least one item, so a count beyond the items is refused before allocating.
  if (count <= 0 || count > ListItemCount(list)) return false;
  NamingTable table;
  table.rows.resize(static_cast<size_t>(count));
  int32_t item = 2;
  // Each call moves on by one item, so the reads below must stay in item order. A separator uses
  // one item, a word row six, and a width row seven.
  auto next = [&] { return ListItemText(list, item++); };
  for (StyleNameRow& row : table.rows) {
    const std::string first_item = next();
    if (first_item == "%-%") {
      row.flags = kRowSeparator;
      row.name = "%-%";
      continue;
    }
    row.flags = static_cast<uint32_t>(Number(first_item));
    row.name = Word(next());
    row.short_name = Word(next());
    row.abbreviation = Word(next());
    row.first = Number(next());
    row.second = Number(next());
    // Anything not beginning with "0" counts as monospaced, including an empty item, whose first
    // character is the terminator.
    if (kind == NamingTableKind::kWidth) row.monospaced = next().c_str()[0] != '0' ? 1 : 0;
    if (kind == NamingTableKind::kOptical) {
      // In the optical table -1 means no limit on that side. Widening it here lets the size lookup
      // use plain comparisons: a row of -1 to 80 matches every size from 0 to 79.
      if (row.first == -1) row.first = INT32_MIN;
      if (row.second == -1) row.second = INT32_MAX;
    }
  }
  for (size_t i = 0; i < table.rows.size(); ++i) {
    // If several rows carry the default flag, the last one wins.
    if (table.rows[i].flags & kRowDefault) table.default_row = static_cast<int32_t>(i);
  }
  // The table is stored only when complete. A refused load leaves the loaded mark unset, so the
  // next request tries again.
  g_naming.tables[index] = std::move(table);
  g_naming.loaded[index] = true;
  return true;
}

// The first matching row with the preferred flag, else the first matching row, else -1.
template <typename Match>
int32_t RowByNumber(NamingTableKind kind, int32_t value, Match match) {
  const NamingTable* table = NamingTableOf(kind);
  // Negative values never match, so a caller may pass on a -1 that means unknown.
  if (table == nullptr || value < 0) return -1;
  int32_t first = -1;
  for (size_t i = 0; i < table->rows.size(); ++i) {
    const StyleNameRow& row = table->rows[i];
    if ((row.flags & kRowSeparator) || !match(row)) continue;
    if (row.flags & kRowPreferred) return static_cast<int32_t>(i);
    // Remembers the earliest match but keeps looking, since a later row with the preferred flag
    // takes precedence. With matches at rows 2 and 5 and only 5 preferred, the result is 5.
    if (first < 0) first = static_cast<int32_t>(i);
  }
  return first;
}

bool RowHasWord(const StyleNameRow& row, const char* text) {
  return row.name == text || row.short_name == text || row.abbreviation == text;
}

int32_t RowByName(NamingTableKind kind, const char* text) {
  const NamingTable* table = NamingTableOf(kind);
  if (table == nullptr || text == nullptr) return -1;
  std::string stripped = text;
  // Popup texts show neutral rows in parentheses, so an optical name may come back as "(All)" and
  // must also match the row named "All". The text as given is compared as well.
  const bool has_stripped = kind == NamingTableKind::kOptical && StripParentheses(stripped);
  for (size_t i = 0; i < table->rows.size(); ++i) {
    const StyleNameRow& row = table->rows[i];
    const bool match = RowHasWord(row, text) || (has_stripped && RowHasWord(row, stripped.c_str()));
    // Table order decides between rows sharing a word; the preferred flag plays no part in a
    // lookup by name.
    if (match && !(row.flags & kRowSeparator)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool PopupText(NamingTableKind kind, std::string* out) {
  const NamingTable* table = NamingTableOf(kind);
  if (table == nullptr) return false;
  out->clear();
  // Separators are written too, as "%-%", so each line's position equals its row index. An empty
  // line ends the text.
  for (const StyleNameRow& row : table->rows) {
    if (row.flags & (kRowNeutral | kRowNeutralFallback)) {
      *out += "(" + row.name + ")\n";
    } else {
      *out += row.name + "\n";
    }
  }
  *out += "\n";
  return true;
}

}  // namespace

const char* NamingTableList(NamingTableKind kind) {
  // Indexed by the table kind, so the order must follow the enumeration. The built-in lists are
  // found by these same names.
  static const char* const kLists[] = {"FontInfoWeightTable", "FontInfoWidthTable", "FontInfoSlopeTable",
                                       "FontInfoOpticalTable"};
  return kLists[static_cast<size_t>(kind)];
}

const NamingTable* NamingTableOf(NamingTableKind kind) {
  // The pointer leads into the shared cache and is valid until ReleaseNamingTables; it must not be
  // kept across that call.
  return Load(kind) ? &g_naming.tables[static_cast<size_t>(kind)] : nullptr;
}

const StyleNameRow* NamingRow(NamingTableKind kind, int32_t row) {
  const NamingTable* table = NamingTableOf(kind);
  // Out-of-range rows give null, so the -1 of a failed lookup can be passed straight in.
  if (table == nullptr || row < 0 || static_cast<size_t>(row) >= table->rows.size()) return nullptr;
  return &table->rows[static_cast<size_t>(row)];
}

bool LoadWeightTable() { return Load(NamingTableKind::kWeight); }
bool LoadWidthTable() { return Load(NamingTableKind::kWidth); }
bool LoadSlopeTable() { return Load(NamingTableKind::kSlope); }
bool LoadOpticalTable() { return Load(NamingTableKind::kOptical); }

// Replaces the rows and the loaded marks together, so no table stays marked as loaded without its
// rows.
void ReleaseNamingTables() { g_naming = NamingContext(); }

int32_t WeightRowOfClass(int32_t value) {
  return RowByNumber(NamingTableKind::kWeight, value, [&](const StyleNameRow& r) { return r.first == value; });
}
int32_t WeightRowOfSecond(int32_t value) {
  return RowByNumber(NamingTableKind::kWeight, value, [&](const StyleNameRow& r) { return r.second == value; });
}
int32_t WidthRowOfClass(int32_t value, uint32_t monospaced) {
  // Rows with the same width number can differ in spacing, so both must match. Loaded rows hold 0
  // or 1 here, and any other argument finds nothing.
  return RowByNumber(NamingTableKind::kWidth, value,
                     [&](const StyleNameRow& r) { return r.first == value && r.monospaced == monospaced; });
}
int32_t WidthRowOfSecond(int32_t value, uint32_t monospaced) {
  return RowByNumber(NamingTableKind::kWidth, value,
                     [&](const StyleNameRow& r) { return r.second == value && r.monospaced == monospaced; });
}
int32_t SlopeRowOfKind(int32_t value) {
  return RowByNumber(NamingTableKind::kSlope, value, [&](const StyleNameRow& r) { return r.first == value; });
}
int32_t SlopeRowOfSecond(int32_t value) {
  return RowByNumber(NamingTableKind::kSlope, value, [&](const StyleNameRow& r) { return r.second == value; });
}
// The neutral row (All) spans every size and is preferred; it names no size, so it is left out
// here, or every size would find it.
int32_t OpticalRowOfSize(int32_t size) {
  // The upper bound is exclusive, so adjoining rows do not overlap: with rows 80 to 140 and 140 to
  // 200, size 140 falls in the second.
  return RowByNumber(NamingTableKind::kOptical, size, [&](const StyleNameRow& r) {
    return !(r.flags & (kRowNeutral | kRowNeutralFallback)) && r.first <= size && size < r.second;
  });
}

int32_t WeightRowOfName(const char* text) { return RowByName(NamingTableKind::kWeight, text); }
int32_t WidthRowOfName(const char* text) { return RowByName(NamingTableKind::kWidth, text); }
int32_t SlopeRowOfName(const char* text) { return RowByName(NamingTableKind::kSlope, text); }
int32_t OpticalRowOfName(const char* text) { return RowByName(NamingTableKind::kOptical, text); }

int32_t WidthClassOfName(const char* text) {
  // An unknown name gives row -1, for which NamingRow returns null, and so the result is -1 as
  // well.
  const StyleNameRow* row = NamingRow(NamingTableKind::kWidth, WidthRowOfName(text));
  return row == nullptr ? -1 : row->first;
}

bool WeightPopupText(std::string* out) { return PopupText(NamingTableKind::kWeight, out); }
bool WidthPopupText(std::string* out) { return PopupText(NamingTableKind::kWidth, out); }
bool SlopePopupText(std::string* out) { return PopupText(NamingTableKind::kSlope, out); }
bool OpticalPopupText(std::string* out) { return PopupText(NamingTableKind::kOptical, out); }
