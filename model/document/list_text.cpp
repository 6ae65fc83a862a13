/*
 * Answers the text and count of list items, from an installed source if it has the list and
 * otherwise from the built-in ones. Both public readers turn the name into its resource form
 * first, then ask the source, then Builtin, which tries the Unicode list, the naming tables and
 * the encoding lists in that order.
 */
#include "model/document/list_text.h"

#include <iterator>

#include "model/document/naming_lists.h"

namespace {

const char* const kUnicodeList[] = {
#include "encoding_unicode_list.inc"
};

struct TypedList {
  const char* name;
  // Slots without an initialiser are null, and the first null ends the list when it is counted.
  const char* items[40];
};

#define ENCODING_LIST(name, ...) {name, {__VA_ARGS__}},
const TypedList kTypedLists[] = {
#include "model/document/encoding_lists.def"
};
#undef ENCODING_LIST

// Only the pointer is kept, so the source must outlive its use here.
const ListTextSource* g_source = nullptr;

// The items of a built-in list, or none.
bool Builtin(std::string_view name, const char* const** items, int32_t* count) {
  if (name == "Unicode") {
    *items = kUnicodeList;
    *count = int32_t(std::size(kUnicodeList));
    return true;
  }
  if (NamingListItems(name, items, count)) return true;
  for (const TypedList& list : kTypedLists) {
    // The wanted name arrives with "_" for blanks, so the stored name is converted too before
    // comparing.
    if (name == ListResourceName(list.name)) {
      int32_t n = 0;
      while (n < int32_t(std::size(list.items)) && list.items[n] != nullptr) ++n;
      *items = list.items;
      *count = n;
      return true;
    }
  }
  return false;
}

}  // namespace

void SetListTextSource(const ListTextSource* source) { g_source = source; }

std::string ListResourceName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == ' ') c = '_';
  }
  return out;
}

int32_t ListItemCount(std::string_view list_name) {
  const std::string name = ListResourceName(list_name);
  if (g_source != nullptr && g_source->count != nullptr) {
    const int32_t n = g_source->count(name);
    // A count of 0 is an answer and hides a built-in list of the same name; only a negative count
    // falls through.
    if (n >= 0) return n;
  }
  const char* const* items = nullptr;
  int32_t count = 0;
  return Builtin(name, &items, &count) ? count : 0;
}

std::string ListItemText(std::string_view list_name, int32_t item) {
  const std::string name = ListResourceName(list_name);
  if (g_source != nullptr && g_source->count != nullptr && g_source->count(name) >= 0) {
    return item >= 1 && item <= g_source->count(name) ? g_source->item(name, item) : std::string();
  }
  const char* const* items = nullptr;
  int32_t count = 0;
  if (!Builtin(name, &items, &count) || item < 1 || item > count) return {};
  return items[item - 1];
}
