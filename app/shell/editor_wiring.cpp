#include "app/shell/editor_wiring.h"

#include <string>

#include "app/documents/app_commands.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/documents_context.h"
#include "app/documents/edit_commands.h"
#include "app/documents/file_commands.h"
#include "app/documents/main_menu.h"
#include "app/fontio/font_rw.h"
#include "app/outline/outline_registration.h"
#include "app/shell/open_files.h"

namespace app::shell {

void AttachEditorClassMethods() {
  documents::RegisterDocumentCommandClasses();
  documents::InstallDocumentMethods();
  documents::InstallDocumentWindowMethods();
  documents::InstallDocumentViewMethods();
  documents::InstallFileCommandMethods();
  documents::InstallEditCommandMethods();
  documents::InstallMainMenuMethods();
  documents::InstallApplicationDocumentMethods();
  fontio::RegisterFontRWMethods();
  RegisterOutlineClasses();
}

void ConnectEditorServices() {
  // Font files other than the editor's documents go through the reader chain.
  documents::SetFontFileReader(&fontio::OpenFontIntoDocument);
  // The files named on the command line, handed over or dropped open as documents.
  SetDocumentOpener([](const std::string& path) { documents::AppOpenFile(path); });
}

}  // namespace app::shell
