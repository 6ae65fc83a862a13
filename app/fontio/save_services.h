// What saving a document asks of the libraries above this one: the save dialog, the font
// window's title and glyph cells, and the recent files. The documents library installs the
// dialog and the recent files, the shell the font window's refresh; until then a save without
// a file asks the file objects' save prompt, and nothing is refreshed or remembered.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace fontio {

// What a refresh of the document's font window brings up to date: the title, the cell count
// with the window's size (`count_existing`: at least the highest existing code), the glyph
// images.
struct WindowRefresh {
  bool title = false;
  bool size = false;
  bool invalidate = false;
  bool count_existing = false;
};

struct SaveServices {
  // The save dialog for the document's database file: the chosen path, empty on Cancel.
  std::function<std::string(ObjRef document)> choose_file;
  // Puts the saved file at the top of the recent files and rebuilds their menu.
  std::function<void(const std::string& path)> add_recent;
};
using WindowRefresher = std::function<void(ObjRef document, const WindowRefresh& how)>;

void SetSaveServices(SaveServices services);
const SaveServices& CurrentSaveServices();
void SetSaveWindowRefresher(WindowRefresher refresher);
// Refreshes the document's font window as asked; nothing without a refresher.
void RefreshDocumentWindow(ObjRef document, const WindowRefresh& how);

}  // namespace fontio
