// The one road by which documents reach the running program: the names on its own command
// line and the command lines handed over by later starts both end here, as full paths of
// files that exist. Each arrival is recorded and goes to the installed opener (the
// documents); a file that cannot be opened is reported on its own and the next one is
// opened all the same. Without an opener the arrivals wait in the record and each is
// announced on the program's message stream.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace app::shell {

// Takes the documents to open, in order.
void OpenFiles(const std::vector<std::string>& paths);

// Every document that arrived so far, oldest first.
const std::vector<std::string>& ArrivedFiles();

// Where arrivals without an opener are announced (null: nowhere), and who opens arrivals (an
// empty opener leaves them waiting).
void SetOpenFilesStream(std::FILE* out);
void SetDocumentOpener(std::function<void(const std::string& path)> opener);

void ResetOpenFiles();

}  // namespace app::shell
