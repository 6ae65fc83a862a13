// The font library's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the four library folders, the name table and whether the library was
// started, the registry of encoding files, and the code pages and the aliases list the host
// registered. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/name_table.h"

namespace fontlib {

class ALIASES;

struct LIBRARY_CONTEXT {
  std::array<std::string, 4> folders;     // each empty or ending in "/"
  std::unique_ptr<NAMETABLE> nameTable;   // between InitLibrary and ShutdownLibrary
  bool initialised = false;
  ENCODINGFILES encodingFiles;            // see LibraryEncodingFiles
  std::vector<std::unique_ptr<CODEPAGE>> codePages;  // see AddEncoding
  const ALIASES* aliases = nullptr;  // the host's aliases list, not owned; see SetLibraryAliases
};

LIBRARY_CONTEXT& LibraryContext();

// Shuts the library down (name table, options) and empties the folders, the registry of
// encoding files and the registered code pages.
void ResetLibraryContext();

}  // namespace fontlib
