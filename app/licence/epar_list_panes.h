// The seven list panes of the licence editor: their permission control, their rows' data
// sources, the table of rows, Add and Remove, the language of the rows shown and its removal.
// Each table is the pane's list-table item: the editor's window table over the pane's list,
// asking the pane's data source for its cells and typing into them in place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/licence/epar_editor_form.h"
#include "epar/document.h"

namespace licence {

// Makes each pane's data source from the document and defines its items; the permissions
// come from the form.
void DefineListPanes(const epar::Document& document, const EditorForm& form);
// After "Clear all fields": new data sources from the document, the controls set again.
void RefillListPanes(const epar::Document& document, const EditorForm& form);
// The item procedure of the list panes' items (false: not one of theirs).
bool ListPaneItemEvent(std::int16_t event, std::int16_t item);
// Takes the text of a row cell being typed into (before saving, or when a list pane item is used).
void CommitListPaneEdit();
// The permission each pane's control shows, and the data sources for saving.
std::int16_t ListPanePermission(std::size_t pane);
ListSources ListPaneSources();
// Drops the data sources (the dialog is closing).
void ReleaseListPanes();

// The languages offered by the panes' language popups: (language id, display name).
struct LocaleChoice {
  std::uint16_t language;
  std::string name;
};
void SetLocaleChoices(std::vector<LocaleChoice> locales);

}  // namespace licence
