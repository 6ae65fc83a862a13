// The one road by which documents reach the running program: the names on its own command
// line and the command lines handed over by later starts both end here, as full paths of
// files that exist. Until the document windows can open them, the paths are queued in
// arrival order and each arrival is announced on the program's message stream.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace app::shell {

// Takes the documents to open, in order.
void OpenFiles(const std::vector<std::string>& paths);

// The documents queued so far, oldest first.
const std::vector<std::string>& QueuedFiles();

// Where arrivals are announced (null: nowhere), and who opens them instead of the queue
// (an empty opener queues).
void SetOpenFilesStream(std::FILE* out);
void SetDocumentOpener(std::function<void(const std::string& path)> opener);

void ResetOpenFiles();

}  // namespace app::shell
