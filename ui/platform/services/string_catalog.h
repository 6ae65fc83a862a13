// The string catalogue: user texts looked up by their English key in key/value tables that
// are ".strings" resources of type "strings", and line lists that are resources of type
// "list". A table or list is read on first use and kept; one that is missing or unreadable is
// tried again on every lookup. The default table is "Localizable".
//
// Catalogue texts are the only templates the program formats: `FormatCatalogText` fills
// "%@" and "%s" with arguments, and caller text is only ever an argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui::platform {

class StringCatalog {
 public:
  static StringCatalog& Instance();

  // The value of `key` in `table` (empty: "Localizable"), or the key itself when the table
  // has no such key; false (out untouched) when the table cannot be read.
  bool Find(std::u16string_view table, std::u16string_view key, std::u16string& out);
  // Only an entry that is there; null for a missing key or table.
  std::optional<std::u16string> Entry(std::u16string_view table, std::u16string_view key);
  // Line n (from 1) of the list; false outside 1..count or when the list cannot be read.
  bool ListItem(std::string_view list, int n, std::string& out);
};

bool LookupCatalogText(std::u16string& out, std::u16string_view table, std::u16string_view key);
bool LookupListItem(std::string& out, std::string_view list, int n);
// What Find gives, as a new text; null when it fails.
std::optional<std::u16string> CatalogTextDup(std::u16string_view table, std::u16string_view key);
// `out` is emptied, then receives what Find gives.
void CatalogTextToBuffer(std::u16string& out, std::u16string_view table, std::u16string_view key);
// The same in UTF-8, with a UTF-8 table name and key: how most of the program takes its texts.
void CatalogTextNarrow(std::string& out, std::string_view table, std::string_view key);
std::string CatalogText(std::string_view table, std::string_view key);
// `out` is emptied, then receives line n of the list.
void ListItemText(std::string& out, std::string_view list, int16_t n);

// Replaces each "%@" and "%s" of a template by the next argument (nothing once they run out)
// and "%%" by "%"; every other character, "%" included, stands as it is.
std::string SubstituteArguments(std::string_view format, std::initializer_list<std::string_view> args);
std::string SubstituteArguments(std::string_view format, std::span<const std::string_view> args);
// The catalogue text of `key` with its placeholders filled.
std::string FormatCatalogText(std::string_view table, std::string_view key,
                              std::initializer_list<std::string_view> args);

// Lets the runtime's alerts take their texts from the catalogue.
void InstallCatalogueLookup();

}  // namespace ui::platform
