// The program's log file: operations whose problems are too detailed for an alert (Multiple
// Master setup and output, blending, the stem-hint finder) append text lines to one file in
// the user's data folder ("Quillamander.log" under $XDG_DATA_HOME/Quillamander), and their
// alerts point the user to it. Lines accumulate across runs; each opening appends the line
// "Opened log file on <date and time>". Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace fontio {

// Opens the log once (does nothing while it is open): finds or makes the folder and the file
// and appends the opening line. A failure of the file layer is raised and the log stays
// closed.
void LogFileOpen();
// Closes the log. When no line was written in this run (the discard flag is still set),
// what this run added is taken away again: a file this run created is deleted, an older
// file is cut back to its size before this run's first opening.
void LogFileClose();
bool LogFileIsOpen();
// Appends text to the open log (nothing while it is closed) and clears the discard flag.
void LogWrite(std::string_view text);
// The catalogue text of a key of the "Localizable" table (the key itself when the catalogue
// has none), for formats that writers translate.
std::string LogText(std::string_view key);
// Where the log is kept.
std::string LogFilePath();
// Back to the start of a run: the log closed without discarding, the discard flag set.
void ResetGenerationLog();

}  // namespace fontio
