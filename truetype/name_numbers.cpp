#include "truetype/name_numbers.h"

#include "truetype/truetype_context.h"

namespace truetype {

const fontlib::ITEMARRAY<NAME_NUMBERS_RECORD>& NameNumbersRecords() { return TrueType().nameNumbers; }

bool AppendNameNumbersRecord(const NAME_NUMBERS_RECORD& record) {
  try {
    TrueType().nameNumbers.Append(&record, 1);
  } catch (const fontlib::LibraryError&) {
    return false;
  }
  return true;
}

}  // namespace truetype
