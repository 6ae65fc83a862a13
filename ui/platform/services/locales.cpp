/*
 * Fills a registry of languages from a tab-separated text file and answers lookups by position,
 * identifier or name. Load splits a line into fields, appends a valid language to the vector and
 * records its index in both maps, so the three lookups end in the same owned objects. The free
 * functions share one registry, kept in the platform state and built on first use, and turn a
 * missing language into 0 or null.
 */
#include "ui/platform/services/locales.h"

#include <cstdio>
#include <cstdlib>

#include "ui/platform/services/platform_state.h"

namespace ui::platform::Locales {
namespace {

constexpr int kLineBytes = 1024;  // a line holds at most 1,023 bytes

// The fields of a line up to its end: separated by tabs, ended by a line feed or by the
// carriage return of a CR LF line end (files edited on other systems keep those).
std::vector<std::string> FieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Runs one step past the last character, so that a line without a line end still yields its last
  // field. An empty line gives one empty field, which is why Load may read fields[0] unchecked.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool lineEnd = i < line.size() && (line[i] == '\n' || line[i] == '\r');
    if (i == line.size() || line[i] == '\t' || lineEnd) {
      fields.emplace_back(line.substr(start, i - start));
      // Stopping at the CR keeps the LF after it from adding a field: "409", tab, "English", CR LF
      // gives two fields.
      if (lineEnd) break;
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

bool Storage::Load(const char* path) {
  if (!path) return false;
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  languages_.reserve(256);
  char line[kLineBytes];
  while (std::fgets(line, sizeof line, file)) {
    const std::vector<std::string> fields = FieldsOf(line);
    // Base 16 turns "409" into 1033. Text without hexadecimal digits gives 0, which IsValid
    // rejects below.
    const std::uint32_t id = std::uint32_t(std::strtoul(fields[0].c_str(), nullptr, 16));
    auto language = std::make_unique<Language>(id, fields.size() > 1 ? fields[1].c_str() : nullptr,
                                               fields.size() > 2 ? fields[2].c_str() : nullptr);
    if (!language->IsValid()) continue;
    const std::size_t index = languages_.size();
    // A repeated identifier or name redirects its map entry to the newer language; the older one
    // stays in the vector and still counts.
    byId_[id] = index;
    byName_[language->Name()] = index;
    languages_.push_back(std::move(language));
  }
  std::fclose(file);
  return true;
}

const Language* Storage::LanguageAt(std::size_t index) const {
  return index < languages_.size() ? languages_[index].get() : nullptr;
}

const Language* Storage::LanguageById(std::uint32_t id) const {
  const auto found = byId_.find(id);
  return found != byId_.end() ? languages_[found->second].get() : nullptr;
}

const Language* Storage::LanguageByName(std::string_view name) const {
  const auto found = byName_.find(name);
  return found != byName_.end() ? languages_[found->second].get() : nullptr;
}

}  // namespace ui::platform::Locales

namespace ui::platform {

Locales::Storage& LocalesStorageInstance() {
  auto& storage = State().locales;
  if (!storage) storage = std::make_unique<Locales::Storage>();
  return *storage;
}

std::int32_t LoadLocales(const char* path) { return LocalesStorageInstance().Load(path) ? 0 : -1; }

std::size_t LocaleCount() { return LocalesStorageInstance().Count(); }

std::uint32_t LocaleIdAt(std::size_t index) {
  const Locales::Language* language = LocalesStorageInstance().LanguageAt(index);
  return language ? language->Id() : 0;
}

std::uint32_t LocaleIdByName(std::string_view name) {
  const Locales::Language* language = LocalesStorageInstance().LanguageByName(name);
  return language ? language->Id() : 0;
}

const char* LocaleNameById(std::uint32_t id) {
  const Locales::Language* language = LocalesStorageInstance().LanguageById(id);
  // The text belongs to the registry. Loading more files leaves it in place, but resetting the
  // platform state frees it.
  return language ? language->Name().c_str() : nullptr;
}

const char* LocaleSecondNameById(std::uint32_t id) {
  const Locales::Language* language = LocalesStorageInstance().LanguageById(id);
  return language ? language->SecondName().c_str() : nullptr;
}

std::uint32_t CurrentLocaleId() { return LocalesStorageInstance().CurrentId(); }

}  // namespace ui::platform
