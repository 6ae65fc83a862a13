// The stream area's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the line-end mode of text output, whether documents are written
// packed, the progress service that long transfers report to, the class and tag maps of the
// document pass in progress, and the file dialogs installed for the file prompts.
// Main thread only.
#pragma once

#include "runtime/io/mfile.h"
#include "runtime/io/object_stream.h"

class ProgressService;

struct IoContext {
  int line_end_mode = 0;                 // see SetLineEndMode
  bool db_compression = true;            // see SetDBCompression
  ProgressService* progress = nullptr;   // not owned; null reports nowhere
  ObjectStreamPass object_pass;          // of the document read or written now
  FilePromptHandlers file_prompts;       // the dialogs behind MFilePromptOpen/Save/SaveDir
};

IoContext& Io();

// Returns every field to its start value and frees the document filter's stream object.
void ResetIoContext();
