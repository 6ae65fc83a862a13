/*
 * Looks up texts by table and key and list items by number, and fills argument places in formats.
 * LoadTable and LoadList read a resource on first use and keep the result in the platform state,
 * so later calls are map lookups. The catalogue's methods work on those results, and the free
 * functions wrap them for UTF-16 or UTF-8 callers. For a missing key Find answers the key itself
 * and Entry answers null, so the choice between them decides what a caller sees.
 */
#include "ui/platform/services/string_catalog.h"

#include "runtime/core/alert.h"
#include "ui/platform/services/platform_state.h"
#include "ui/platform/services/resource_access.h"
#include "ui/platform/services/text_conversion.h"

namespace ui::platform {
namespace {

constexpr std::u16string_view kDefaultTable = u"Localizable";

const StringsTable* LoadTable(std::u16string_view name) {
  const std::u16string table(name.empty() ? kDefaultTable : name);
  auto& tables = State().tables;
  if (auto found = tables.find(table); found != tables.end()) return &found->second;
  std::optional<StringsTable> read = ParseStringsTable(LoadNamedResource(u"strings", table));
  // A failure is not remembered: the next call for this table searches the resources again.
  if (!read) return nullptr;
  // Elements of a map do not move when others are added, so the pointer holds until the platform
  // state is reset.
  return &tables.emplace(table, std::move(*read)).first->second;
}

const std::vector<std::string>* LoadList(std::string_view name) {
  auto& lists = State().lists;
  if (auto found = lists.find(std::string(name)); found != lists.end()) return &found->second;
  const std::span<const std::uint8_t> data = LoadNamedResource(u"list", Utf8ToWide(name));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (i == data.size() || data[i] == '\r' || data[i] == '\n') {
      // Empty lines are dropped, so item numbers count only lines with text: in "a", LF, LF, "b",
      // item 2 is "b".
      if (i > start) lines.emplace_back(reinterpret_cast<const char*>(data.data()) + start, i - start);
      start = i + 1;
    }
  }
  if (lines.empty()) return nullptr;
  return &lists.emplace(std::string(name), std::move(lines)).first->second;
}

}  // namespace

StringCatalog& StringCatalog::Instance() {
  static StringCatalog catalog;  // stateless: its tables live in the platform state
  return catalog;
}

bool StringCatalog::Find(std::u16string_view table, std::u16string_view key, std::u16string& out) {
  const StringsTable* entries = LoadTable(table);
  if (!entries) return false;
  const auto found = entries->find(std::u16string(key));
  out = found != entries->end() ? found->second : std::u16string(key);
  return true;
}

std::optional<std::u16string> StringCatalog::Entry(std::u16string_view table, std::u16string_view key) {
  const StringsTable* entries = LoadTable(table);
  if (!entries) return std::nullopt;
  const auto found = entries->find(std::u16string(key));
  if (found == entries->end()) return std::nullopt;
  return found->second;
}

bool StringCatalog::ListItem(std::string_view list, int n, std::string& out) {
  const std::vector<std::string>* lines = LoadList(list);
  // The test for n below 1 must come before the cast, which would turn a negative number into a
  // huge one.
  if (!lines || n < 1 || std::size_t(n) > lines->size()) return false;
  out = (*lines)[std::size_t(n) - 1];
  return true;
}

bool LookupCatalogText(std::u16string& out, std::u16string_view table, std::u16string_view key) {
  return StringCatalog::Instance().Find(table, key, out);
}

bool LookupListItem(std::string& out, std::string_view list, int n) {
  return StringCatalog::Instance().ListItem(list, n, out);
}

std::optional<std::u16string> CatalogTextDup(std::u16string_view table, std::u16string_view key) {
  std::u16string text;
  // Null means that the table is missing; a missing key still gives a text, the key itself.
  if (!LookupCatalogText(text, table, key)) return std::nullopt;
  return text;
}

void CatalogTextToBuffer(std::u16string& out, std::u16string_view table, std::u16string_view key) {
  // Find leaves its output untouched when the table is missing, so without this the caller's old
  // text would remain.
  out.clear();
  LookupCatalogText(out, table, key);
}

void CatalogTextNarrow(std::string& out, std::string_view table, std::string_view key) {
  std::u16string wide;
  CatalogTextToBuffer(wide, Utf8ToWide(table), Utf8ToWide(key));
  out = WideToUtf8(wide);
}

std::string CatalogText(std::string_view table, std::string_view key) {
  std::string out;
  CatalogTextNarrow(out, table, key);
  return out;
}

void ListItemText(std::string& out, std::string_view list, int16_t n) {
  out.clear();
  LookupListItem(out, list, n);
}

std::string SubstituteArguments(std::string_view format, std::initializer_list<std::string_view> args) {
  return SubstituteArguments(format, std::span<const std::string_view>(args.begin(), args.size()));
}

std::string SubstituteArguments(std::string_view format, std::span<const std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // The zero after the last character matches no case below, so a lone "%" at the end is copied
    // as it is.
    const char following = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c == '%' && (following == '@' || following == 's')) {
      // Arguments are used in order; a place without one is dropped and spare ones are ignored.
      // "%@ of %s, 100%%" with only "3" gives "3 of , 100%". Inserted text is not scanned again,
      // so a "%" inside an argument is kept.
      if (next != args.end()) out += *next++;
      ++i;
    } else if (c == '%' && following == '%') {
      out += '%';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string FormatCatalogText(std::string_view table, std::string_view key,
                              std::initializer_list<std::string_view> args) {
  // For a missing key the key itself serves as the format, and its argument places are still
  // filled; a missing table gives an empty text.
  return SubstituteArguments(CatalogText(table, key), args);
}

void InstallCatalogueLookup() {
  SetCatalogueLookup([](std::string_view table, std::string_view key) {
    const std::optional<std::u16string> entry =
        StringCatalog::Instance().Entry(Utf8ToWide(table), Utf8ToWide(key));
    return entry ? WideToUtf8(*entry) : std::string();
  });
}

}  // namespace ui::platform
