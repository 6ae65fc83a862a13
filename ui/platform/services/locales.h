// A registry of languages (Windows locale identifiers with names) that the licence metadata
// editor tags its texts with. It can be filled from a text file, one language a line:
// identifier in hexadecimal, name and second name, separated by tabs. The current language
// is English (United States), 1033.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::platform::Locales {

inline constexpr std::uint32_t kEnglishUnitedStates = 1033;

class Language {
 public:
  Language() = default;
  Language(std::uint32_t id, const char* name, const char* secondName)
      : id_(id), name_(name ? name : ""), secondName_(secondName ? secondName : "") {}
  virtual ~Language() = default;

  std::uint32_t Id() const { return id_; }
  const std::string& Name() const { return name_; }
  const std::string& SecondName() const { return secondName_; }
  bool IsValid() const { return id_ != 0 && !name_.empty(); }

 private:
  std::uint32_t id_ = 0;
  std::string name_;
  std::string secondName_;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Reads a language file; false when it cannot be opened. Lines without an identifier or a
  // name are dropped; a later line with the same identifier or name takes its map entry.
  bool Load(const char* path);
  const Language* LanguageAt(std::size_t index) const;
  const Language* LanguageById(std::uint32_t id) const;
  const Language* LanguageByName(std::string_view name) const;
  std::size_t Count() const { return languages_.size(); }
  std::uint32_t CurrentId() const { return current_; }

 private:
  std::vector<std::unique_ptr<Language>> languages_;
  std::map<std::uint32_t, std::size_t> byId_;
  std::map<std::string, std::size_t, std::less<>> byName_;
  std::uint32_t current_ = kEnglishUnitedStates;
};

}  // namespace ui::platform::Locales

namespace ui::platform {

Locales::Storage& LocalesStorageInstance();
// 0 when the file was read, -1 when it could not be opened.
std::int32_t LoadLocales(const char* path);
std::size_t LocaleCount();
std::uint32_t LocaleIdAt(std::size_t index);
std::uint32_t LocaleIdByName(std::string_view name);
// Null when there is no such language.
const char* LocaleNameById(std::uint32_t id);
const char* LocaleSecondNameById(std::uint32_t id);
std::uint32_t CurrentLocaleId();

}  // namespace ui::platform
