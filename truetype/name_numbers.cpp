#include "truetype/name_numbers.h"

namespace truetype {
namespace {

fontlib::ITEMARRAY<NAME_NUMBERS_RECORD> gNameNumbersRecords;

}  // namespace

fontlib::ITEMARRAY<NAME_NUMBERS_RECORD>& NameNumbersRecords() { return gNameNumbersRecords; }

}  // namespace truetype
