#include "fontlib/font/library_context.h"

namespace fontlib {

LIBRARY_CONTEXT& LibraryContext() {
  static LIBRARY_CONTEXT context;
  return context;
}

void ResetLibraryContext() {
  ShutdownLibrary();
  LIBRARY_CONTEXT& context = LibraryContext();
  for (std::string& folder : context.folders) folder.clear();
  context.encodingFiles = ENCODINGFILES();
  context.codePages.clear();
  context.aliases = nullptr;
}

}  // namespace fontlib
