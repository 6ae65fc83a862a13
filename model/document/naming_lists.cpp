/*
 * Flattens the rows compiled in from the naming table definitions into numbered text items, the
 * form in which list resources are read. Build makes one list per table, and NamingListItems
 * builds all four on its first call and then serves pointers into them. The loader in the naming
 * tables code parses these items back in sequence, so the item order here and there must change
 * together.
 */
#include "model/document/naming_lists.h"

#include <array>
#include <string>
#include <vector>

#include "model/document/naming_tables.h"

namespace {

struct DefRow {
  NamingTableKind table;
  uint32_t flags;
  const char *name, *short_name, *abbreviation;
  int32_t first, second;
  uint32_t monospaced;
};

#define NAMING_ROW(table, flags, name, short_name, abbreviation, first, second, mono) \
  {NamingTableKind::k##table, flags, name, short_name, abbreviation, first, second, mono},
#define NAMING_SEPARATOR(table) {NamingTableKind::k##table, kRowSeparator, "%-%", "", "", 0, 0, 0},
const DefRow kRows[] = {
#include "model/document/naming_tables.def"
};
#undef NAMING_ROW
#undef NAMING_SEPARATOR

// The items point into the strings of texts, so texts must not change once items is filled.
struct BuiltList {
  std::vector<std::string> texts;
  std::vector<const char*> items;
};

BuiltList Build(NamingTableKind kind) {
  BuiltList list;
  // An empty item would read like the end of a list, so an empty word is written as "-".
  auto word = [](const char* w) { return *w == '\0' ? std::string("-") : std::string(w); };
  int32_t count = 0;
  list.texts.emplace_back();
  for (const DefRow& row : kRows) {
    if (row.table != kind) continue;
    // Separators count as rows too. A width table with one separator and one word row starts with
    // "2" and has 9 items: the count, 1 for the separator and 7 for the word row.
    ++count;
    if (row.flags & kRowSeparator) {
      list.texts.emplace_back("%-%");
      continue;
    }
    list.texts.push_back(std::to_string(row.flags));
    list.texts.push_back(row.name);
    list.texts.push_back(word(row.short_name));
    list.texts.push_back(word(row.abbreviation));
    list.texts.push_back(std::to_string(row.first));
    list.texts.push_back(std::to_string(row.second));
    if (kind == NamingTableKind::kWidth) list.texts.emplace_back(row.monospaced ? "1" : "0");
  }
  list.texts[0] = std::to_string(count);
  // Done last, because a growing vector moves its strings and would leave earlier pointers
  // dangling.
  for (const std::string& text : list.texts) list.items.push_back(text.c_str());
  return list;
}

}  // namespace

bool NamingListItems(std::string_view list_name, const char* const** items, int32_t* count) {
  static const std::array<BuiltList, 4> lists = {Build(NamingTableKind::kWeight), Build(NamingTableKind::kWidth),
                                                 Build(NamingTableKind::kSlope), Build(NamingTableKind::kOptical)};
  // The index doubles as the table kind, so the order of the Build calls above must follow the
  // enumeration's values.
  for (int i = 0; i < 4; ++i) {
    if (list_name != NamingTableList(static_cast<NamingTableKind>(i))) continue;
    *items = lists[i].items.data();
    *count = static_cast<int32_t>(lists[i].items.size());
    return true;
  }
  return false;
}
