#include "truetype/name_numbers.h"

#include "truetype/truetype_context.h"

namespace truetype {

fontlib::ITEMARRAY<NAME_NUMBERS_RECORD>& NameNumbersRecords() { return TrueType().nameNumbers; }

}  // namespace truetype
