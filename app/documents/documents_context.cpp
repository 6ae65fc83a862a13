/*
 * Gathers the install and the reset functions of the documents library into two calls, one for
 * start-up and one for returning to a fresh state. It keeps no state itself; a new part with its
 * own methods or state must be added to both.
 */
#include "app/documents/documents_context.h"

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/edit_commands.h"
#include "app/documents/file_commands.h"
#include "app/documents/recent_files.h"
#include "app/documents/main_menu.h"

namespace app::documents {

void RegisterDocumentCommandClasses() {
  InstallMainMenuMethods();
  InstallDocumentWindowMethods();
  InstallDocumentViewMethods();
  InstallEditCommandMethods();
  InstallFileCommandMethods();
  InstallDocumentMethods();
}

void ResetDocumentsContext() {
  ResetDocumentWindows();
  ResetDocumentViews();
  ResetEditCommands();
  ResetFileCommands();
  ResetDocuments();
  ResetRecentFiles();
  ResetMainMenuState();
}

}  // namespace app::documents
