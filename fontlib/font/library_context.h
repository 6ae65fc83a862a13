// The font library's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the four library folders, the name table and whether the library was
// started, and the registry of encoding files. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "fontlib/font/encoding.h"
#include "fontlib/font/name_table.h"

namespace fontlib {

struct LIBRARY_CONTEXT {
  std::array<std::string, 4> folders;     // each empty or ending in "/"
  std::unique_ptr<NAMETABLE> nameTable;   // between InitLibrary and ShutdownLibrary
  bool initialised = false;
  ENCODINGFILES encodingFiles;            // see LibraryEncodingFiles
};

LIBRARY_CONTEXT& LibraryContext();

// Shuts the library down (name table, options) and empties the folders and the registry of
// encoding files.
void ResetLibraryContext();

}  // namespace fontlib
