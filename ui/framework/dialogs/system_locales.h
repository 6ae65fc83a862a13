// The supported locales as a text list (text_list.h): each locale's language name with its
// identifier as the value, in the order the window layer enumerates them. The font-licence
// metadata editor fills its language choices with it.
#pragma once

#include <cstdint>

#include "ui/framework/dialogs/text_list.h"

namespace ui::framework {

// `ListSystemLocales`: appends one node per supported locale that has a language name.
void ListSystemLocales(TextList* list);
// `AddLocaleName`: appends the locale's language name (at most 85 units, 170 bytes in UTF-8)
// with the identifier as its value; nothing when the name is empty.
void AddLocaleName(TextList* list, uint32_t identifier);
// The identifier in characters 5 to 8 of an enumerated locale ("00000409" → 0x0409).
uint32_t LocaleIdentifierOf(const char* locale);

}  // namespace ui::framework
