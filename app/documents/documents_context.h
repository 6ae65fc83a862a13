// Start-up and the resettable state of the documents library.
#pragma once

namespace app::documents {

// Attaches the methods of the menu bar, document window and document view classes. Safe to
// call more than once; run before the class initialisers.
void RegisterDocumentCommandClasses();
// Forgets the recent files, the window tree, the window numbering and the interned fact names.
void ResetDocumentsContext();

}  // namespace app::documents
