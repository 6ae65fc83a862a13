// The encodings of the encoding files: the font library reads every encoding file of its
// standard folders and of the program's own data folder ("Encoding" below it), and hands them
// over group by group to the document model's table of encodings when the encoding lists are
// loaded. The program ships the well-known 8-bit encodings there (Adobe Standard, ISO Latin 1,
// Macintosh, Windows; data/), found by their numbers; 8-bit text is turned into Unicode
// through Windows, and a TrueType font read with a Windows encoding takes its codes.
// The same files become the library's list of known encodings, by which the Type 1 reader
// recognises a font's own encoding array.
#pragma once

namespace app::shell {

// Installs the hand-over; it runs once, when the encoding lists are loaded.
void InstallLibraryEncodings();
void RemoveLibraryEncodings();

}  // namespace app::shell
