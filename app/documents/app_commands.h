// What the application object (the shell's) does with documents, as plain functions: its
// document messages (New, Open, Open recent, Clear menu, Save all, Close all, the files named
// on the command line or dropped) and autosave, and the recent files' remembered form.
// InstallApplicationDocumentMethods binds `QKApp`'s messages of these names to them.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/core/object.h"

namespace app::documents {

ObjRef AppNewDocument();
// A file named on the command line or dropped on the main window. A failure is reported
// once, in an alert that names the file and the reason, and then passes on as a silent
// abort (code 0), so that the caller goes on with its next file.
void AppOpenFile(const std::string& path);
// Open…: asks for a file (the open dialog of the platform services) and opens it.
void AppOpenFont();
// The Open recent item chosen in the menu bar; a file that is busy (-49) fails silently,
// any other failure is reported naming the file, as for AppOpenFile.
void AppOpenRecent(ObjRef menu);
void AppClearRecent(ObjRef menu);
// Saves every open document with unsaved changes to its own file.
void AppSaveAll();
void AppCloseAll();
void AppAutosaveAll();

// The recent files from and to the remembered slots (preference 60: ten slots of 260 bytes).
void RecentFilesFromPreference(const char* slots, std::size_t bytes);
void RecentFilesToPreference(char* slots, std::size_t bytes);

void InstallApplicationDocumentMethods();

}  // namespace app::documents
