#include "app/licence/epar_data_sources.h"

#include <algorithm>
#include <set>

#include "bytes/utf.h"
#include "ui/platform/services/string_catalog.h"

namespace licence {

namespace {

constexpr std::uint16_t kPrimaryLanguage = 1033;
constexpr std::uint16_t kAllValue = 1, kNoneValue = 2, kAllowedCond = 3, kDisallowedCond = 4;
using app::metrics::kItemPlaceholder;
using app::metrics::kItemText;
using app::metrics::kItemTextColor;

std::string PrimaryText(const epar::Section& section) {
  epar::SmartPtr<epar::UString> text = section.string(kPrimaryLanguage);
  const char* utf8 = text ? text->utf8() : nullptr;
  return utf8 != nullptr ? utf8 : "";
}

// The answer of an ordinary request: a text cell holding the text (empty for an empty cell).
bool TextAnswer(TableItemData& item, const std::string& text) {
  item.kind = kItemText;
  item.text = text;
  return true;
}

epar::SmartPtr<epar::Section> NewRowSection(std::uint32_t id, std::uint16_t value1, const std::string& text) {
  epar::SmartPtr<epar::Section> s = epar::Section::newSection(id);
  s->setValue1(value1);
  s->setString(kPrimaryLanguage, epar::UString::newUString(text.c_str(), false));
  return s;
}

std::string Word(std::string_view key) {
  std::u16string found;
  if (ui::platform::LookupCatalogText(found, u"Localizable", bytes::Utf8ToUtf16(key)) && !found.empty())
    return bytes::Utf16ToUtf8(found);
  return std::string(key);
}

}  // namespace

// ---- languages ----

void EPARLocaleDataSource::setLanguage(std::uint16_t language) {
  if (language != defaultLanguage_ && !translations_.count(language) && NumberOfRows() > 0) {
    translations_[language] = std::vector<std::string>(std::size_t(NumberOfRows()));
    languages_.push_back(language);
  }
  currentLanguage_ = language;
}

void EPARLocaleDataSource::removeLanguage(std::uint16_t language) {
  if (language == defaultLanguage_) return;
  translations_.erase(language);
  languages_.erase(std::remove(languages_.begin(), languages_.end(), language), languages_.end());
}

bool EPARLocaleDataSource::hasLanguage(std::uint16_t language) const {
  return language == defaultLanguage_ || translations_.count(language) != 0;
}

bool EPARLocaleDataSource::languageAt(std::int32_t index, std::uint16_t& language) const {
  if (index == 0) {
    language = defaultLanguage_;
    return true;
  }
  if (index < 1 || std::size_t(index) > languages_.size()) return false;
  language = languages_[std::size_t(index - 1)];
  return true;
}

bool EPARLocaleDataSource::GetItemData(std::int32_t row, std::int32_t, TableItemData& item) {
  if (translations_.empty() || InDefaultLanguage()) return false;
  const auto it = translations_.find(currentLanguage_);
  if (it == translations_.end() || row < 0 || std::size_t(row) >= it->second.size() || it->second[std::size_t(row)].empty())
    return false;
  return TextAnswer(item, it->second[std::size_t(row)]);
}

bool EPARLocaleDataSource::SetItemData(std::int32_t row, std::int32_t, const TableItemData& item) {
  if (translations_.empty() || InDefaultLanguage()) return false;
  const auto it = translations_.find(currentLanguage_);
  if (it == translations_.end() || row < 0 || std::size_t(row) >= it->second.size()) return false;
  it->second[std::size_t(row)] = item.text;
  return true;
}

void EPARLocaleDataSource::insertRow(std::int32_t position) {
  for (auto& [language, texts] : translations_) {
    const std::size_t at = position < 0 ? texts.size() : std::min(std::size_t(position), texts.size());
    texts.insert(texts.begin() + std::ptrdiff_t(at), std::string());
  }
}

void EPARLocaleDataSource::removeRow(std::int32_t row) {
  for (auto& [language, texts] : translations_)
    if (row >= 0 && texts.size() > std::size_t(row)) texts.erase(texts.begin() + row);
}

void EPARLocaleDataSource::copyTranslationsTo(epar::Section& section, std::int32_t row) const {
  for (const auto& [language, texts] : translations_) {
    if (row < 0 || std::size_t(row) >= texts.size() || texts[std::size_t(row)].empty()) continue;
    section.setString(language, epar::UString::newUString(texts[std::size_t(row)].c_str(), false));
  }
}

void EPARLocaleDataSource::loadTranslationsFrom(const epar::Section& section, std::int32_t row) {
  for (const auto& [language, text] : section.stringMap()) {
    const char* utf8 = text ? text->utf8() : nullptr;
    if (language == defaultLanguage_ || utf8 == nullptr || *utf8 == '\0') continue;
    if (!translations_.count(language)) setLanguage(language);
    auto it = translations_.find(language);
    if (it != translations_.end() && row >= 0 && std::size_t(row) < it->second.size()) it->second[std::size_t(row)] = utf8;
  }
  setLanguage(defaultLanguage_);
}

// ---- conditions ----

bool EPARDataSource::HasTwin(std::int32_t row) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (std::int32_t(i) != row && rows_[i] == rows_[std::size_t(row)]) return true;
  return false;
}

bool EPARDataSource::RowCell(std::int32_t row, std::int32_t column, TableItemData& item) {
  if (item.kind == kItemTextColor) {
    // A row with a twin is drawn red; any other keeps the table's colour.
    if (!HasTwin(row)) return false;
    item.red = 1, item.green = 0, item.blue = 0;
    return true;
  }
  if (item.kind == kItemPlaceholder) {
    item.text = placeholder_;
    return true;
  }
  if (!InDefaultLanguage() && EPARLocaleDataSource::GetItemData(row, column, item)) return true;
  return TextAnswer(item, rows_[std::size_t(row)]);
}

bool EPARDataSource::GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  return column != 0 || RowCell(row, column, item);
}

bool EPARDataSource::SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  if (column == 0) {
    if (InDefaultLanguage()) {
      rows_[std::size_t(row)] = item.text;
    } else {
      EPARLocaleDataSource::SetItemData(row, column, item);
    }
  }
  checkDuplicates();
  TellEdited();
  return true;
}

void EPARDataSource::insertRow(std::int32_t position) {
  const std::size_t at = position < 0 ? rows_.size() : std::min(std::size_t(position), rows_.size());
  rows_.insert(rows_.begin() + std::ptrdiff_t(at), std::string());
  EPARLocaleDataSource::insertRow(position);
}

void EPARDataSource::removeRow(std::int32_t row) {
  if (row < 0 || row >= NumberOfRows()) return;
  rows_.erase(rows_.begin() + row);
  checkDuplicates();
  EPARLocaleDataSource::removeRow(row);
}

void EPARDataSource::checkDuplicates() {
  hasDuplicates_ = false;
  for (std::size_t i = 0; i < rows_.size() && !hasDuplicates_; ++i)
    for (std::size_t j = i + 1; j < rows_.size(); ++j)
      if (!rows_[i].empty() && rows_[i] == rows_[j]) hasDuplicates_ = true;
}

std::vector<std::int32_t> EPARDataSource::RowsToWrite() const {
  std::vector<std::int32_t> out;
  std::set<std::string> written;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string& text = rows_[i];
    if (text.empty() || text == placeholder_ || !written.insert(text).second) continue;
    out.push_back(std::int32_t(i));
  }
  return out;
}

void EPARDataSource::WriteRows(epar::Document& document, std::uint16_t value1) const {
  document.removeSections(sectionId_);
  for (std::int32_t row : RowsToWrite()) {
    epar::SmartPtr<epar::Section> s = NewRowSection(sectionId_, value1, rows_[std::size_t(row)]);
    document.addSection(s);
    copyTranslationsTo(*s, row);
  }
}

void EPARDataSource::commit(epar::Document& document) {
  WriteRows(document, allowed_ ? kAllowedCond : kDisallowedCond);
}

void EPARDataSource::LoadRows(const epar::Document& document, bool allOrNoneEmpties) {
  const std::uint32_t count = document.sectionCount(sectionId_);
  rows_.assign(count, std::string());
  for (std::uint32_t k = 0; k < count; ++k) {
    epar::SmartPtr<epar::Section> s = document.section(sectionId_, k);
    if (allOrNoneEmpties && (s->value1() == kAllValue || s->value1() == kNoneValue)) {
      rows_.clear();
      break;
    }
    const std::string text = PrimaryText(*s);
    if (text.empty()) continue;
    rows_[k] = text;
    loadTranslationsFrom(*s, std::int32_t(k));
  }
  checkDuplicates();
}

void EPARDataSource::load(const epar::Document& document) { LoadRows(document, true); }

// ---- bundles ----

bool EPARBundleDataSource::GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  return RowCell(row, column, item);
}

bool EPARBundleDataSource::SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  if (!EPARLocaleDataSource::SetItemData(row, column, item)) rows_[std::size_t(row)] = item.text;
  checkDuplicates();
  TellEdited();
  return true;
}

void EPARBundleDataSource::commit(epar::Document& document) { WriteRows(document, kAllowedCond); }

void EPARBundleDataSource::load(const epar::Document& document) { LoadRows(document, false); }

// ---- site ----

const std::vector<SiteRow>& StandardSiteRows() {
  static const std::vector<SiteRow> rows = [] {
    const std::pair<std::uint16_t, std::pair<const char*, const char*>> table[] = {
        {18, {"Address:", "Type address here"}},   {20, {"Country:", "Type country here"}},
        {22, {"Organization:", "Type organization here"}}, {19, {"Backup:", "Type backup here"}},
        {21, {"LAN:", "Type LAN here"}},           {23, {"WAN:", "Type WAN here"}},
        {24, {"WWW:", "Type WWW here"}},
    };
    std::vector<SiteRow> out;
    for (const auto& [code, texts] : table) out.push_back({code, Word(texts.first), Word(texts.second)});
    return out;
  }();
  return rows;
}

bool EPARSiteDataSource::GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  // Site texts have no colour of their own, and only the text column has placeholders.
  if (item.kind == kItemTextColor) return false;
  if (item.kind == kItemPlaceholder) {
    if (column != 1) return false;
    item.text = siteRows_[std::size_t(row)].placeholder;
    return true;
  }
  if (column == 0) return TextAnswer(item, siteRows_[std::size_t(row)].label);
  if (column == 1) {
    if (!InDefaultLanguage() && EPARLocaleDataSource::GetItemData(row, column, item)) return true;
    return TextAnswer(item, rows_[std::size_t(row)]);
  }
  return true;
}

bool EPARSiteDataSource::SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) {
  if (row < 0 || row >= NumberOfRows()) return false;
  if (column == 1 && !EPARLocaleDataSource::SetItemData(row, column, item)) rows_[std::size_t(row)] = item.text;
  TellEdited();
  return true;
}

void EPARSiteDataSource::commit(epar::Document& document) {
  document.removeSections(sectionId_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].empty() || rows_[i] == siteRows_[i].placeholder) continue;
    epar::SmartPtr<epar::Section> s = NewRowSection(sectionId_, siteRows_[i].code, rows_[i]);
    document.addSection(s);
    copyTranslationsTo(*s, std::int32_t(i));
  }
}

void EPARSiteDataSource::load(const epar::Document& document) {
  rows_.assign(siteRows_.size(), std::string());
  for (std::size_t i = 0; i < siteRows_.size(); ++i) {
    epar::SmartPtr<epar::Section> s = document.findSection(sectionId_, siteRows_[i].code, nullptr);
    if (!s) continue;
    const std::string text = PrimaryText(*s);
    if (text.empty()) continue;
    rows_[i] = text;
    loadTranslationsFrom(*s, std::int32_t(i));
  }
}

std::unique_ptr<EPARDataSource> NewEPARDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                  std::uint16_t language, std::string placeholder) {
  auto source = std::make_unique<EPARDataSource>(sectionId, language, std::move(placeholder));
  source->load(document);
  return source;
}

std::unique_ptr<EPARBundleDataSource> NewEPARBundleDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                              std::uint16_t language, std::string placeholder) {
  auto source = std::make_unique<EPARBundleDataSource>(sectionId, language, std::move(placeholder));
  source->load(document);
  return source;
}

std::unique_ptr<EPARSiteDataSource> NewEPARSiteDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                          std::uint16_t language, std::vector<SiteRow> siteRows) {
  auto source = std::make_unique<EPARSiteDataSource>(sectionId, language, std::move(siteRows));
  source->load(document);
  return source;
}

}  // namespace licence
