#pragma once
// The library's global list of name-and-numbers records: a name of up to 79 bytes and two
// numbers, kept in the library's growable array for the whole run of the program.

#include <cstdint>

#include "fontlib/outline/item_array.h"

namespace truetype {

struct NAME_NUMBERS_RECORD {
  char name[80];
  int32_t first;
  int32_t second;
  // A new record has an empty name and both numbers 0xFFFF.
  NAME_NUMBERS_RECORD() : name{}, first(0xFFFF), second(0xFFFF) {}
};
static_assert(sizeof(NAME_NUMBERS_RECORD) == 88);

// The one list, built before the program proper starts and cleared at exit. Its default entry
// is all zero bytes (the array clears it when set up), and it grows four records at a time.
// The array raises when it cannot grow, and this library never throws: the list is seen
// read-only, and records are added through AppendNameNumbersRecord, which answers false when
// memory runs out (the list is then unchanged).
const fontlib::ITEMARRAY<NAME_NUMBERS_RECORD>& NameNumbersRecords();
bool AppendNameNumbersRecord(const NAME_NUMBERS_RECORD& record);

}  // namespace truetype
