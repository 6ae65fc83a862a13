// The rows of the licence editor's list panes: a permission's conditions, its bundles and
// its seven site entries, each in the default language and in further languages, loaded from
// the editor's document and written back to it when the editor saves. They are the data
// sources of the panes' tables: a table asks them for its cells (a cell's text, its colour by
// request 5, the placeholder of an empty cell by request 6) and hands them the edited texts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/metrics/table_view.h"
#include "epar/document.h"

namespace licence {

using app::metrics::TableDataSource;
using app::metrics::TableItemData;

class EPARLocaleDataSource : public TableDataSource {
 public:
  EPARLocaleDataSource(std::uint32_t sectionId, std::uint16_t language)
      : currentLanguage_(language), defaultLanguage_(language), sectionId_(sectionId) {}

  // The text of a row in the current language when it is not the default one and the row has
  // a translation there; false otherwise.
  bool GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) override;
  // Stores the text as the row's translation in the current language (not the default one).
  bool SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) override;
  virtual void setDefaultLanguage(std::uint16_t language) { defaultLanguage_ = language; }
  virtual void setLanguage(std::uint16_t language);
  virtual void removeLanguage(std::uint16_t language);
  virtual bool hasLanguage(std::uint16_t language) const;
  virtual std::int32_t languageCount() const { return std::int32_t(translations_.size()) + 1; }
  virtual void insertRow(std::int32_t position);
  virtual void removeRow(std::int32_t row);
  virtual void commit(epar::Document& document) = 0;
  virtual void setAllowed(bool) {}
  virtual bool hasDuplicates() const { return hasDuplicates_; }

  // Index 0 the default language, index i the i-th language added.
  bool languageAt(std::int32_t index, std::uint16_t& language) const;
  void copyTranslationsTo(epar::Section& section, std::int32_t row) const;
  void loadTranslationsFrom(const epar::Section& section, std::int32_t row);

  std::uint16_t currentLanguage() const { return currentLanguage_; }
  std::uint16_t defaultLanguage() const { return defaultLanguage_; }
  std::uint32_t sectionId() const { return sectionId_; }

  // Called after an edit was stored, so that what shows the rows can follow (duplicates).
  void setEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }

 protected:
  bool InDefaultLanguage() const { return currentLanguage_ == defaultLanguage_; }
  void TellEdited() const {
    if (edited_) edited_();
  }

  std::uint16_t currentLanguage_;
  std::uint16_t defaultLanguage_;
  std::map<std::uint16_t, std::vector<std::string>> translations_;
  std::vector<std::uint16_t> languages_;
  std::uint32_t sectionId_;
  bool hasDuplicates_ = false;
  std::function<void()> edited_;
};

// The conditions of a permission: rows written as "allowed with conditions" or "disallowed
// with conditions".
class EPARDataSource : public EPARLocaleDataSource {
 public:
  EPARDataSource(std::uint32_t sectionId, std::uint16_t language, std::string placeholder)
      : EPARLocaleDataSource(sectionId, language), placeholder_(std::move(placeholder)) {}

  std::int32_t NumberOfRows() override { return std::int32_t(rows_.size()); }
  bool GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) override;
  bool SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) override;
  void insertRow(std::int32_t position) override;
  void removeRow(std::int32_t row) override;
  void commit(epar::Document& document) override;
  void setAllowed(bool allowed) override { allowed_ = allowed; }
  virtual void checkDuplicates();
  virtual bool isAllowed() const { return allowed_; }

  void load(const epar::Document& document);

 protected:
  // Whether another row has exactly this row's text (empty rows included).
  bool HasTwin(std::int32_t row) const;
  // The rows to write: not empty, not the placeholder, each text once.
  std::vector<std::int32_t> RowsToWrite() const;
  // The cell of a row in range: its duplicate colour, the placeholder, or its text.
  bool RowCell(std::int32_t row, std::int32_t column, TableItemData& item);
  // Rows from the document's sections of the id; with `allOrNoneEmpties` an "ALL" or "NONE"
  // section leaves no rows.
  void LoadRows(const epar::Document& document, bool allOrNoneEmpties);
  // Replaces the document's sections of the id by the rows, with that value1.
  void WriteRows(epar::Document& document, std::uint16_t value1) const;

  std::vector<std::string> rows_;
  std::string placeholder_;
  bool allowed_ = true;
};

// Bundle names: every column answers, and every bundle is written as allowed with conditions.
class EPARBundleDataSource : public EPARDataSource {
 public:
  using EPARDataSource::EPARDataSource;
  bool GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) override;
  bool SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) override;
  void commit(epar::Document& document) override;
  void setAllowed(bool) override {}
  void load(const epar::Document& document);
};

struct SiteRow {
  std::uint16_t code;
  std::string label;
  std::string placeholder;
};
// The seven site rows with their catalogue texts.
const std::vector<SiteRow>& StandardSiteRows();

// The site entries: seven fixed rows of a label (column 0) and a text (column 1).
class EPARSiteDataSource : public EPARLocaleDataSource {
 public:
  EPARSiteDataSource(std::uint32_t sectionId, std::uint16_t language, std::vector<SiteRow> siteRows)
      : EPARLocaleDataSource(sectionId, language), siteRows_(std::move(siteRows)), rows_(siteRows_.size()) {}

  std::int32_t NumberOfRows() override { return std::int32_t(rows_.size()); }
  bool GetItemData(std::int32_t row, std::int32_t column, TableItemData& item) override;
  bool SetItemData(std::int32_t row, std::int32_t column, const TableItemData& item) override;
  void commit(epar::Document& document) override;
  void load(const epar::Document& document);

 private:
  std::vector<SiteRow> siteRows_;
  std::vector<std::string> rows_;
};

std::unique_ptr<EPARDataSource> NewEPARDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                  std::uint16_t language, std::string placeholder);
std::unique_ptr<EPARBundleDataSource> NewEPARBundleDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                              std::uint16_t language, std::string placeholder);
std::unique_ptr<EPARSiteDataSource> NewEPARSiteDataSource(const epar::Document& document, std::uint32_t sectionId,
                                                          std::uint16_t language, std::vector<SiteRow> siteRows);

}  // namespace licence
