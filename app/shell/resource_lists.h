// The program's own resources as the document model's text lists: LIST resources answer the
// model's list reads before its built-in lists, and "enc" resources give the texts of the
// encodings the "ZTEncodings" group list names.
#pragma once

namespace app::shell {

// Installs both sources (before the encoding lists are loaded).
void InstallResourceLists();
void RemoveResourceLists();

}  // namespace app::shell
