#include "app/documents/documents_context.h"

#include "app/documents/app_facts.h"
#include "app/documents/main_menu.h"

namespace app::documents {

void RegisterDocumentCommandClasses() { InstallMainMenuMethods(); }

void ResetDocumentsContext() {
  ResetMainMenuState();
  ResetAppFacts();
}

}  // namespace app::documents
