// The name rules of the file dialogs: filter lists made from texts whose last character is the
// separator, the extension of a filter entry, a chosen path given the extension of the chosen
// entry, and a point size put into a bitmap font's file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::framework {

// A filter list (description and pattern pairs separated by zeros, ending in a zero) from a
// text whose last character is its separator: every occurrence of it becomes a zero. Empty
// for an empty text.
std::string FilterFromText(std::string_view text);
// The "Localizable" catalogue text of a key; the key itself when the catalogue has no entry.
std::string LocalizableText(std::string_view key);
// The filter of the "Localizable" catalogue text of the key (the key itself without an entry),
// cut to 4095 bytes; none when the text is empty.
std::optional<std::string> FileFilterFromCatalog(std::string_view key);
// The filter of the first string of STR list `id`; none when the list has none.
std::optional<std::string> FileFilterFromStrList(int id);

// The extension of entry `entry` (from 1) of a filter list: the text after "*." of its first
// pattern; empty when there is no such entry or pattern.
std::string ExtensionOfFilterEntry(std::string_view filter, int entry);
// The extension of a file name: the text after its last "." unless that "." starts the name.
std::string ExtensionOfName(std::string_view name);
// The name cut before its last "." (unchanged when it has none or is empty).
std::string CutAtLastDot(std::string_view name);

// Gives a chosen path the extension of the chosen filter entry: a path whose extension is the
// extension of some entry (in any case) keeps it, and that entry becomes the chosen one;
// otherwise its extension, or the end of its name, is replaced by the chosen entry's
// extension. `entry` is from 1.
std::string ApplyChosenExtension(std::string_view path, std::string_view filter, int* entry);

// Puts a size text at the end of a file name before its extension, replacing the size text
// written last when the name still ends with it: Font.bdf becomes Font12.bdf, then, with the
// old text 12, Font24.bdf. -1 (name unchanged) when the result would exceed the capacity,
// else 1.
int ReplaceSizeInFileName(std::string& name, std::string_view oldSize, std::string_view newSize,
                          std::size_t capacity);

// The last occurrence of `part` in `text`, letters in any case; npos when none.
std::size_t FindLastIgnoringCase(std::string_view text, std::string_view part);

}  // namespace ui::framework
