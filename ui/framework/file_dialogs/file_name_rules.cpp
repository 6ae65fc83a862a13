/*
 * Builds filter lists and edits file names as plain strings, keeping no state between calls.
 * Catalogue and string list texts pass through FilterFromText, which makes the zero-separated form
 * the dialogs want. The extension functions take such a list apart again with ParseFilterList, so
 * they see the same entries in the same order as the dialog. The results are passed back as new
 * strings, except for the entry number and the name that two of the functions change in place.
 */
#include "ui/framework/file_dialogs/file_name_rules.h"

#include <algorithm>
#include <vector>

#include "bytes/utf.h"
#include "ui/platform/services/resource_access.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/commdlg_names.h"

namespace ui::framework {
namespace {

constexpr std::size_t kCatalogFilterBytes = 4096;

// Only A to Z are folded; other bytes, such as those of accented letters, must match exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// "*.afm" gives "afm", "*.*" gives "*", and a pattern without "*." gives an empty text. Callers
// have to treat "*" as no real extension.
std::string ExtensionOfPattern(std::string_view pattern) {
  const std::size_t star = pattern.find("*.");
  return star == std::string_view::npos ? std::string() : std::string(pattern.substr(star + 2));
}

}  // namespace

std::string FilterFromText(std::string_view text) {
  if (text.empty()) return {};
  std::string filter(text);
  std::replace(filter.begin(), filter.end(), text.back(), '\0');
  return filter;
}

std::string LocalizableText(std::string_view key) {
  // Without the catalogue, as without an entry, the key is the text.
  std::u16string text;
  if (!ui::platform::LookupCatalogText(text, u"Localizable", bytes::Utf8ToUtf16(key))) return std::string(key);
  return bytes::Utf16ToUtf8(text);
}

std::optional<std::string> FileFilterFromCatalog(std::string_view key) {
  std::string text = LocalizableText(key);
  if (text.size() > kCatalogFilterBytes - 1) text.resize(kCatalogFilterBytes - 1);
  if (text.empty()) return std::nullopt;
  return FilterFromText(text);
}

std::optional<std::string> FileFilterFromStrList(int id) {
  std::string text;
  if (!ui::platform::GetIndexedString(text, id, 1) || text.empty()) return std::nullopt;
  return FilterFromText(text);
}

std::string ExtensionOfFilterEntry(std::string_view filter, int entry) {
  const auto entries = winapi::commdlg::ParseFilterList(std::string(filter));
  // Entry numbers start at 1 as in the dialog record, so 0 and numbers past the end give an empty
  // extension instead of reading outside the list.
  if (entry < 1 || entry > static_cast<int>(entries.size())) return {};
  const auto& patterns = entries[static_cast<std::size_t>(entry - 1)].patterns;
  return patterns.empty() ? std::string() : ExtensionOfPattern(patterns.front());
}

std::string ExtensionOfName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "Font.bdf" gives "bdf"; ".bdf" and "Font." both give an empty text.
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

std::string CutAtLastDot(std::string_view name) {
  // A dot at the very start counts here, unlike in ExtensionOfName, so ".keq" is cut to an empty
  // name.
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ApplyChosenExtension(std::string_view path, std::string_view filter, int* entry) {
  const auto entries = winapi::commdlg::ParseFilterList(std::string(filter));
  // The extension is looked for only after the last '/', so a dot in a folder name before it is
  // not taken for the start of one.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::string current = ExtensionOfName(name);
  if (!current.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (const std::string& pattern : entries[i].patterns) {
        const std::string extension = ExtensionOfPattern(pattern);
        // "*" stands for any extension, so an "All files" entry must not count as a match and take
        // over the choice. The first entry that matches wins, even when a later one lists the same
        // extension.
        if (extension != "*" && SameIgnoringCase(extension, current)) {
          *entry = static_cast<int>(i + 1);
          return std::string(path);
        }
      }
    }
  }
  const std::string chosen = ExtensionOfFilterEntry(filter, *entry);
  // An entry such as "*.*" has no extension to give, so the path stays as typed.
  if (chosen.empty() || chosen == "*") return std::string(path);
  // The extra 1 is the dot. For "a/Font.txt" and the chosen "afm", 10 - 3 - 1 = 6 characters stay,
  // "a/Font", and the result is "a/Font.afm".
  const std::size_t base = current.empty() ? path.size() : path.size() - current.size() - 1;
  return std::string(path.substr(0, base)) + "." + chosen;
}

int ReplaceSizeInFileName(std::string& name, std::string_view oldSize, std::string_view newSize,
                          std::size_t capacity) {
  // The old size is added on the right instead of subtracted on the left, since an unsigned
  // subtraction could wrap around.
  if (name.size() + newSize.size() > capacity + oldSize.size()) return -1;
  const std::size_t dot = name.rfind('.');
  const bool hasDot = dot != std::string::npos && dot != 0;
  const std::string extension = hasDot ? name.substr(dot + 1) : std::string();
  std::string stem = hasDot ? name.substr(0, dot) : name;
  // The old size is removed only when it ends the stem; if the user has changed the name since,
  // the new size is simply added. The length test comes first so that the subtraction cannot wrap.
  if (!oldSize.empty() && stem.size() >= oldSize.size() && stem.rfind(oldSize) == stem.size() - oldSize.size()) {
    stem.resize(stem.size() - oldSize.size());
  }
  const std::size_t used = stem.size() + extension.size() + 1;
  // The room is counted again because the old size may not have been there to remove. The new text
  // is cut to what is left, and to nothing when the name already fills the capacity.
  stem += newSize.substr(0, capacity > used ? capacity - used : 0);
  name = hasDot ? stem + "." + extension : stem;
  return 1;
}

std::size_t FindLastIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty() || part.size() > text.size()) return std::string_view::npos;
  // The decrement in the condition lets the unsigned index reach 0 and stop. With a text of 5 and
  // a part of 2 the starts tried are 3, 2, 1 and 0.
  for (std::size_t at = text.size() - part.size() + 1; at-- > 0;) {
    if (SameIgnoringCase(text.substr(at, part.size()), part)) return at;
  }
  return std::string_view::npos;
}

}  // namespace ui::framework
