// What the licence editor's panes show, as plain values: filled from a metadata document when
// the editor opens (or is cleared) and written back into it when the editor saves. The list
// panes' rows live in their data sources; the form keeps only each list pane's permission.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/licence/epar_data_sources.h"
#include "app/licence/epar_editor_panes.h"
#include "epar/document.h"

namespace licence {

struct UnitValue {
  std::int16_t choice = kUnitNotApplicable;
  std::uint32_t count = 1;  // shown while the choice is "Limited"
};
struct EmbeddingValue {
  bool on = false;
  std::int16_t choice = 1;
};
struct MeterValue {
  bool usesOn = false, downloadsOn = false, timeOn = false;
  std::uint32_t uses = 0, downloads = 0, time = 0;
  std::int16_t timeUnit = kHours;
};
struct EditorForm {
  std::array<UnitValue, kUnitRows.size()> units;
  std::array<EmbeddingValue, kEmbeddingRows.size()> embeddings;
  bool linkOn = false;
  std::array<std::int16_t, kLinkPopups.size()> link{1, 1, 1};
  MeterValue meter;
  // A popup's entry, or for a check-box pane "Allowed" (on) or "Not Applicable" (off).
  std::array<std::int16_t, kListPanes.size()> permissions{1, 1, 1, 1, 1, 1, 1};
  std::array<std::string, kUrlFields.size()> urls;
};

EditorForm ReadEditorForm(const epar::Document& document);

// The list panes' data sources, in the order of kListPanes (null: the pane's rows are none).
using ListSources = std::array<EPARLocaleDataSource*, kListPanes.size()>;
// Writes the form into the document; the data source of a list pane in use writes its rows.
void WriteEditorForm(const EditorForm& form, const ListSources& sources, epar::Document& document);

// Whether a list pane with this permission writes its rows.
inline bool ListPaneInUse(std::int16_t permission) {
  return permission == kPermissionAllowed || permission == kPermissionDisallowed;
}

}  // namespace licence
