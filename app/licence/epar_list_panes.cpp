#include "app/licence/epar_list_panes.h"

#include <cstdio>
#include <utility>

#include "app/metrics/win_table_view.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/listview.h"
#include "winapi/user.h"

namespace licence {

namespace {

namespace fw = ui::framework;
using app::metrics::TableColumn;
using app::metrics::WinTableView;

// Items of a list pane, counted from its first item.
enum : std::int16_t { kTable = 1, kAdd = 2, kRemove = 3, kLanguage = 4, kDropLanguage = 5, kDuplicates = 6 };
constexpr std::uint16_t kDefaultLanguage = epar::kPrimaryLanguage;

std::array<std::unique_ptr<EPARLocaleDataSource>, kListPanes.size()>& Sources() {
  static std::array<std::unique_ptr<EPARLocaleDataSource>, kListPanes.size()> sources;
  return sources;
}

// The handles under which the panes' sources are registered for their list-table items (0: none).
std::array<std::int32_t, kListPanes.size()>& Handles() {
  static std::array<std::int32_t, kListPanes.size()> handles{};
  return handles;
}

std::vector<LocaleChoice>& Locales() {
  static std::vector<LocaleChoice> locales;
  return locales;
}

std::string LocalizedHeading(const char* key) {
  std::string text;
  ui::platform::CatalogTextNarrow(text, "Localizable", key);
  return text.empty() ? std::string(key) : text;
}

std::int16_t Item(const ListPane& pane, std::int16_t offset) { return std::int16_t(pane.first + offset); }

int PaneOf(std::int16_t item) {
  for (std::size_t i = 0; i < kListPanes.size(); ++i) {
    if (item >= kListPanes[i].first && item <= kListPanes[i].first + kDuplicates) return int(i);
  }
  return -1;
}

// The column a row is typed into: the sites' text, every other pane's only column.
std::int32_t TypedColumn(const ListPane& pane) { return pane.rows == RowKind::kSites ? 1 : 0; }

TableColumn Column(std::int32_t tag, std::int32_t width, bool readOnly, const std::string& title) {
  TableColumn column;
  column.Init(tag, app::metrics::kItemText, width, readOnly ? 1 : 0);
  std::snprintf(column.title, sizeof column.title, "%s", title.c_str());
  return column;
}

// One text column filling the list; the sites have a read-only label column before it.
std::vector<TableColumn> Columns(const ListPane& pane) {
  constexpr std::int32_t kRest = -1, kLabelWidth = 80;
  switch (pane.rows) {
    case RowKind::kSites:
      return {Column(1, kLabelWidth, true, LocalizedHeading("ID")),
              Column(2, kRest, false, LocalizedHeading("Name"))};
    case RowKind::kBundles:
      return {Column(1, kRest, false, LocalizedHeading("Name"))};
    default:
      return {Column(1, kRest, false, LocalizedHeading("Condition"))};
  }
}

WinTableView* Table(const ListPane& pane) { return WinTableView::OfList(fw::DialogItemWindow(Item(pane, kTable))); }

std::unique_ptr<EPARLocaleDataSource> NewSource(const epar::Document& document, const ListPane& pane) {
  const std::string placeholder =
      pane.placeholder != nullptr ? LocalizedHeading(pane.placeholder) : std::string();
  switch (pane.rows) {
    case RowKind::kSites: return NewEPARSiteDataSource(document, pane.id, kDefaultLanguage, StandardSiteRows());
    case RowKind::kBundles: return NewEPARBundleDataSource(document, pane.id, kDefaultLanguage, placeholder);
    default: return NewEPARDataSource(document, pane.id, kDefaultLanguage, placeholder);
  }
}

std::string LanguageName(std::uint16_t language) {
  for (const LocaleChoice& locale : Locales()) {
    if (locale.language == language) return locale.name;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%04X", unsigned(language));
  return name;
}

std::uint16_t ChosenLanguage(const ListPane& pane) {
  const std::int16_t entry = fw::GetPopupSelection(Item(pane, kLanguage));
  return std::uint16_t(fw::GetPopupEntryValue(Item(pane, kLanguage), entry));
}

// The popup: the languages the source holds (the default first), an empty entry, then every
// locale offered.
void FillLanguagePopup(const ListPane& pane, EPARLocaleDataSource& source) {
  const std::int16_t popup = Item(pane, kLanguage);
  while (fw::GetPopupCount(popup) > 0) fw::DeletePopupEntry(popup, 1);
  for (std::int32_t i = 0; i < source.languageCount(); ++i) {
    std::uint16_t language = 0;
    if (source.languageAt(i, language)) fw::InsertPopupEntry(popup, LanguageName(language).c_str(), -1, language);
  }
  fw::InsertPopupEntry(popup, " ", -1, 0);
  for (const LocaleChoice& locale : Locales()) fw::InsertPopupEntry(popup, locale.name.c_str(), -1, locale.language);
  fw::SetPopupSelection(popup, 1);
  source.setLanguage(kDefaultLanguage);
}

void ShowDuplicates(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  if (pane.duplicates != nullptr) fw::ShowDialogItem(Item(pane, kDuplicates), Sources()[index]->hasDuplicates());
}

// The rows changed in number or all at once (another language): the table takes them again.
void RedrawTable(std::size_t index) {
  if (WinTableView* table = Table(kListPanes[index])) table->ReloadData();
  ShowDuplicates(index);
}

// A cell's text was stored: another row may have become (or stopped being) its twin, so every
// row is painted again.
void CellEdited(std::size_t index) {
  if (WinTableView* table = Table(kListPanes[index])) InvalidateRect(table->List(), nullptr, FALSE);
  ShowDuplicates(index);
}

std::int32_t SelectedRow(const ListPane& pane) { return fw::ListTableSelection(Item(pane, kTable)); }

// What may be used of the pane's items for its permission, language and selection.
void RefreshPane(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  EPARLocaleDataSource& source = *Sources()[index];
  const std::int16_t permission = ListPanePermission(index);
  const bool inUse = ListPaneInUse(permission);
  if (inUse) source.setAllowed(permission == kPermissionAllowed);
  const bool defaultLanguage = ChosenLanguage(pane) == kDefaultLanguage;
  fw::EnableDialogItem(Item(pane, kTable), inUse);
  fw::EnableDialogItem(Item(pane, kAdd), inUse && defaultLanguage);
  fw::EnableDialogItem(Item(pane, kRemove), inUse && defaultLanguage && SelectedRow(pane) >= 0);
  fw::EnableDialogItem(Item(pane, kLanguage), inUse && source.NumberOfRows() > 0);
  fw::EnableDialogItem(Item(pane, kDropLanguage), inUse && !defaultLanguage);
}

void ChooseLanguage(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  EPARLocaleDataSource& source = *Sources()[index];
  const std::int16_t popup = Item(pane, kLanguage);
  const std::int16_t held = std::int16_t(source.languageCount());
  std::int16_t entry = fw::GetPopupSelection(popup);
  const std::uint16_t language = ChosenLanguage(pane);
  if (language == 0) {
    entry = 1;  // the empty entry chooses nothing: back to the default language
  } else if (entry > held) {
    if (!source.hasLanguage(language)) {
      fw::InsertPopupEntry(popup, LanguageName(language).c_str(), held, language);
      entry = std::int16_t(held + 1);
    } else {
      for (std::int16_t e = 1; e <= held; ++e) {
        if (fw::GetPopupEntryValue(popup, e) == language) entry = e;
      }
    }
  }
  fw::SetPopupSelection(popup, entry);
  source.setLanguage(std::uint16_t(fw::GetPopupEntryValue(popup, entry)));
  RedrawTable(index);
}

void DropLanguage(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  EPARLocaleDataSource& source = *Sources()[index];
  const std::int16_t popup = Item(pane, kLanguage);
  const std::uint16_t language = ChosenLanguage(pane);
  if (language == kDefaultLanguage || language == 0 || !source.hasLanguage(language)) return;
  const std::int16_t entry = fw::GetPopupSelection(popup);
  source.removeLanguage(language);
  fw::DeletePopupEntry(popup, entry);
  const std::int16_t before = std::int16_t(entry > 1 ? entry - 1 : 1);
  fw::SetPopupSelection(popup, before);
  source.setLanguage(std::uint16_t(fw::GetPopupEntryValue(popup, before)));
  RedrawTable(index);
}

void AddRow(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  EPARLocaleDataSource& source = *Sources()[index];
  const std::int32_t selected = SelectedRow(pane);
  const std::int32_t at = selected >= 0 ? selected + 1 : source.NumberOfRows();
  source.insertRow(selected >= 0 ? at : -1);
  RedrawTable(index);
  WinTableView* table = Table(pane);
  if (table == nullptr) return;
  table->SelectRow(at);
  // The new row's cell is typed into at once.
  table->EditCell(at, TypedColumn(pane));
}

void RemoveRow(std::size_t index) {
  const std::int32_t selected = SelectedRow(kListPanes[index]);
  if (selected < 0) return;
  Sources()[index]->removeRow(selected);
  RedrawTable(index);
}

// The list's notices reach the table first (its pending notifications); then a change of the
// chosen row re-evaluates Remove at once, whoever made it, and a double click on a row types
// into its cell.
bool TableNotify(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  fw::WinTableViewNotifyFilter(dialog, message, wParam, lParam, result);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const int found = PaneOf(std::int16_t(wParam));
  if (header == nullptr || found < 0 || Sources()[std::size_t(found)] == nullptr) return false;
  const std::size_t index = std::size_t(found);
  const ListPane& pane = kListPanes[index];
  if (header->code == LVN_ITEMCHANGED) RefreshPane(index);
  const std::int32_t row = header->code == NM_DBLCLK ? reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem : -1;
  WinTableView* table = Table(pane);
  if (table != nullptr && row >= 0 && row < Sources()[index]->NumberOfRows() && ListPaneInUse(ListPanePermission(index)))
    table->EditCell(row, TypedColumn(pane));
  return false;
}

void DefinePermission(const ListPane& pane, std::int16_t permission) {
  if (HasCheckBox(pane)) {
    fw::DefineCheckBox(pane.first, ListPaneInUse(permission));
    return;
  }
  static const std::string entries = [] {
    std::string joined;
    for (std::int16_t n = 1;; ++n) {
      std::string line;
      ui::platform::ListItemText(line, "EulaPermissions", n);
      if (line.empty()) break;
      joined += (joined.empty() ? "" : "|") + line;
    }
    return joined;
  }();
  fw::DefinePopupFromObject(pane.first, nullptr, permission, entries.c_str());
}

void SetUpPane(std::size_t index, std::int16_t permission) {
  const ListPane& pane = kListPanes[index];
  if (HasCheckBox(pane)) {
    fw::SetCheckBox(pane.first, ListPaneInUse(permission) ? 1 : 0);
  } else {
    fw::SetPopupSelection(pane.first, permission);
  }
  FillLanguagePopup(pane, *Sources()[index]);
  RedrawTable(index);
  RefreshPane(index);
}

// Makes the pane's source and registers it for the pane's table with the pane's columns; the
// source it replaces (and its registration) goes only after the table has left it.
void MakeSource(std::size_t index, const epar::Document& document) {
  const ListPane& pane = kListPanes[index];
  std::unique_ptr<EPARLocaleDataSource> source = NewSource(document, pane);
  source->setEditedHandler([index] { CellEdited(index); });
  const std::int32_t handle = app::metrics::RegisterTableSource(source.get(), Columns(pane));
  if (Handles()[index] != 0) {
    // A cell being typed into belongs to the rows that go.
    WinTableView* table = Table(pane);
    if (table != nullptr && table->EditedRow() >= 0) table->EndEditing();
    fw::SetListTableSource(Item(pane, kTable), handle);
  }
  std::swap(Sources()[index], source);
  if (Handles()[index] != 0) app::metrics::UnregisterTableSource(Handles()[index]);
  Handles()[index] = handle;
}

}  // namespace

void SetLocaleChoices(std::vector<LocaleChoice> locales) { Locales() = std::move(locales); }

void DefineListPanes(const epar::Document& document, const EditorForm& form) {
  for (std::size_t i = 0; i < kListPanes.size(); ++i) {
    const ListPane& pane = kListPanes[i];
    MakeSource(i, document);
    DefinePermission(pane, form.permissions[i]);
    fw::DefineListTable(Item(pane, kTable), 0, nullptr, Handles()[i]);
    fw::DialogItem table;
    if (fw::FindDialogItem(Item(pane, kTable), &table)) {
      table.notifyHandler = TableNotify;
      fw::StoreDialogItem(table);
    }
    fw::DefineButton(Item(pane, kAdd));
    fw::DefineButton(Item(pane, kRemove));
    fw::DefinePopupFromObject(Item(pane, kLanguage), nullptr, 1, nullptr);
    fw::DefineButton(Item(pane, kDropLanguage));
    if (pane.duplicates != nullptr) fw::DefineStaticItem(Item(pane, kDuplicates));
  }
}

void RefillListPanes(const epar::Document& document, const EditorForm& form) {
  for (std::size_t i = 0; i < kListPanes.size(); ++i) {
    MakeSource(i, document);
    SetUpPane(i, form.permissions[i]);
  }
}

void CommitListPaneEdit() {
  for (const ListPane& pane : kListPanes) {
    if (WinTableView* table = Table(pane)) table->CommitEditing();
  }
}

bool ListPaneItemEvent(std::int16_t event, std::int16_t item) {
  const int found = PaneOf(item);
  if (found < 0) return false;
  const std::size_t index = std::size_t(found);
  const ListPane& pane = kListPanes[index];
  const std::int16_t offset = std::int16_t(item - pane.first);
  // The table tells of its own changes (rows, selection) while it makes them: it is only
  // looked at again. Any other item first takes the text of a cell being typed into.
  if (offset == kTable) {
    if (event == fw::kEventHit && Sources()[index] != nullptr) {
      ShowDuplicates(index);
      RefreshPane(index);
    }
    return true;
  }
  if (event == fw::kEventHit) CommitListPaneEdit();
  if (Sources()[index] == nullptr) return false;
  if (event == fw::kEventOpened) {
    if (offset == 0) {
      if (pane.duplicates != nullptr) fw::SetDialogItemText(Item(pane, kDuplicates), pane.duplicates);
      fw::SetButtonIcon(Item(pane, kDropLanguage), u"delete");
      SetUpPane(index, ListPanePermission(index));
    }
    return true;
  }
  if (event != fw::kEventHit) return true;
  switch (offset) {
    case kAdd: AddRow(index); break;
    case kRemove: RemoveRow(index); break;
    case kLanguage: ChooseLanguage(index); break;
    case kDropLanguage: DropLanguage(index); break;
    default: break;
  }
  RefreshPane(index);
  return true;
}

std::int16_t ListPanePermission(std::size_t index) {
  const ListPane& pane = kListPanes[index];
  if (HasCheckBox(pane)) return fw::GetCheckBox(pane.first) == 1 ? kPermissionAllowed : kPermissionNotApplicable;
  const std::int16_t entry = fw::GetPopupSelection(pane.first);
  return entry >= kPermissionNotApplicable && entry <= kPermissionDisallowed ? entry : std::int16_t{kPermissionNotApplicable};
}

ListSources ListPaneSources() {
  ListSources sources{};
  for (std::size_t i = 0; i < kListPanes.size(); ++i) sources[i] = Sources()[i].get();
  return sources;
}

void ReleaseListPanes() {
  // The tables went with the dialog; their sources and registrations go now.
  for (std::size_t i = 0; i < kListPanes.size(); ++i) {
    if (Handles()[i] != 0) app::metrics::UnregisterTableSource(Handles()[i]);
    Handles()[i] = 0;
    Sources()[i].reset();
  }
}

}  // namespace licence
