// The program's LIST resources as the document model reads them: items are the non-empty
// lines of a list, numbered from 1; a list is found by its name with every blank turned into
// "_"; an item past the end, or of a list that does not exist, reads as the empty text.
//
// The encoding lists are built in (the "Unicode" list is generated at build time from the
// installed Unicode data and glyph list). A source installed with SetListTextSource is asked
// first, so that the resource layer can supply further lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ListTextSource {
  // The number of items of the list, or -1 when the source does not have it.
  int32_t (*count)(std::string_view list_name) = nullptr;
  std::string (*item)(std::string_view list_name, int32_t item) = nullptr;
};
void SetListTextSource(const ListTextSource* source);

std::string ListItemText(std::string_view list_name, int32_t item);
int32_t ListItemCount(std::string_view list_name);
// The name a list is found by.
std::string ListResourceName(std::string_view name);
