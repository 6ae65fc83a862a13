// The supported locales as a text list of language names with their identifiers.
#include "ui/framework/dialogs/system_locales.h"

#include <gtest/gtest.h>

#include <string>

namespace ui::framework {
namespace {

// Parses locale strings to numeric identifiers, then fills one text list with language names and
// finds entries by identifier.
TEST(SystemLocales, LanguageNamesWithTheirIdentifiers) {
  struct Case {
    const char* locale;
    uint32_t id;
  } cases[] = {{"00000409", 0x0409}, {"00000c0a", 0x0C0A}, {"0000041f", 0x041F}, {"0409", 0}, {nullptr, 0}};
  // Eight hex digits give the identifier, so "00000c0a" yields 0x0C0A; the four-digit "0409" and
  // null give 0.
  for (const Case& c : cases) EXPECT_EQ(LocaleIdentifierOf(c.locale), c.id) << (c.locale ? c.locale : "null");

  TextList* list = ListNew(nullptr);
  ASSERT_NE(list, nullptr);
  AddLocaleName(list, 0x7777);  // unknown: no node
  EXPECT_EQ(ListCount(list), 0);
  // The list is still empty here, so the count after this call comes from the system's locales
  // alone.
  ListSystemLocales(list);
  EXPECT_GT(ListCount(list), 20);
  const TextListNode* english = ListFindValue(list, 0x0409);
  ASSERT_NE(english, nullptr);
  EXPECT_STREQ(english->text, "English (United States)");
  const TextListNode* norwegian = ListFindValue(list, 0x0414);
  ASSERT_NE(norwegian, nullptr);
  EXPECT_STREQ(norwegian->text, "Norwegian, Bokm\xC3\xA5l (Norway)") << "UTF-8";
  ListFree(list);
}

}  // namespace
}  // namespace ui::framework
