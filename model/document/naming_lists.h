// The built-in LIST resources of the four naming tables, made from naming_tables.def: item 1
// is the number of rows; a separator is the one item "%-%"; a word row is its flags, name,
// short name, abbreviation ("-" for an empty word), first and second number, and in the width
// table a monospaced item "1" or "0".
#pragma once

#include <cstdint>
#include <string_view>

// The items of the named list (already in resource-name form), or false.
bool NamingListItems(std::string_view list_name, const char* const** items, int32_t* count);
