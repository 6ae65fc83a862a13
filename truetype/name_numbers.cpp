#include "truetype/name_numbers.h"

namespace truetype {
namespace {

fontlib::ITEMARRAY<NAME_NUMBERS_RECORD> gNameNumbersRecords;

}  // namespace

const fontlib::ITEMARRAY<NAME_NUMBERS_RECORD>& NameNumbersRecords() { return gNameNumbersRecords; }

bool AppendNameNumbersRecord(const NAME_NUMBERS_RECORD& record) {
  try {
    gNameNumbersRecords.Append(&record, 1);
  } catch (const fontlib::LibraryError&) {
    return false;
  }
  return true;
}

}  // namespace truetype
