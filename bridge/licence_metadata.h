// A font's licence metadata between files and the document font: the font keeps it under
// its "EPAR" tag as a dictionary of four dictionaries (section ids, first values, second
// values, and per section its texts by language as UTF-8 strings), saved with the document.
// Import and export answer the licence-metadata result code (0 done) so the caller can tell
// the user; neither ever fetches the remote copy a file's metadata may name.
#pragma once

#include <string>
#include <utility>

#include "epar/document.h"
#include "epar/object.h"
#include "runtime/core/object.h"

namespace bridge {

// Reads the metadata of a font file or ".epar" file into the font, replacing its entry; on
// failure the font keeps what it had.
int ImportEPAR(ObjRef font, const std::string& path);

// Writes the font's metadata into the font file at `path` (its other tables unchanged) or,
// for a path that is no font, as a ".epar" file. 0 without metadata (nothing written). The
// file is replaced only by a complete new one; an unreadable font is never overwritten.
int ExportEPAR(ObjRef font, const std::string& path);

// The licence metadata of the font file being opened, read from the file once, on first use:
// the warning decided before the read and the fonts made by it share the one document.
class OpenedFileLicence {
 public:
  explicit OpenedFileLicence(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  // The file's metadata, or none (null) when the file holds none that reads.
  const epar::SmartPtr<epar::Document>& Metadata();

 private:
  std::string path_;
  bool read_ = false;
  epar::SmartPtr<epar::Document> document_;
};

// After a font file was opened: when it is a TrueType or OpenType font (or a collection of
// them), each font read from it (a list of fonts, or one font) takes the file's metadata.
void ImportEparOfOpenedFonts(ObjRef fonts, OpenedFileLicence& licence);

// Replaces the font's "EPAR" entry by the document's sections (none: the entry goes).
void StoreFontEpar(const epar::SmartPtr<epar::Document>& document, ObjRef font);
// Adds the sections of the font's "EPAR" entry to the document.
void LoadFontEpar(const epar::SmartPtr<epar::Document>& document, ObjRef font);

// The same through the licence metadata's document handles (the document stays the caller's).
void StoreFontEparHandle(void* document, ObjRef font);
void LoadFontEparHandle(ObjRef font, void* document);

// The address of the remote copy the metadata names ("REMOTE_EPAR_URL"), empty when none.
std::string RemoteEparAddress(const epar::Document& document);

}  // namespace bridge
