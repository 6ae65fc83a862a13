// The Multiple Master setup file: a text file that names the font, its axes with their design
// maps, the master documents, style records and named instances, optionally followed by a line
// holding "FLAGS" that switches both matching options on. Empty lines and lines starting with
// "%" are skipped; a line ends at a carriage return or a line feed. The Multiple Master dialog
// writes the same syntax to the log (WriteMMSetupLogBlock) so that a log block can start a
// setup file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "generate/mm_setup.h"
#include "runtime/core/object.h"

namespace generate {

inline constexpr int16_t kErrMMSetupFile = 12010;
// The longest line the reader takes (its line buffer).
inline constexpr size_t kMMSetupLineLimit = 270;

struct MMSetupRead {
  MMSetup setup;
  bool matching_options = false;  // the FLAGS line was there
  std::string log;                // lines for the generation log, each ending with "\n"
  int16_t error = 0;              // 0, or 12010 after the log line that names the problem
};

// Parses a setup file's bytes. Counts beyond the record's room (axes 1 to 4, masters 2 to 16,
// map points, styles, instances), lines longer than the line limit, design maps that cannot
// normalise, a prefix without its final "_" and unreadable coordinates stop the reading with
// error 12010 and a log line that names the line.
MMSetupRead ParseMMSetup(std::span<const uint8_t> file);

// Whether a master file name of a setup file names a file of the setup file's own folder: one
// path component, neither "." nor "..".
bool IsPlainMasterFileName(std::string_view name);

// Opens a master's file the way the application opens files; answers its font.
using MasterFileOpener = std::function<ObjRef(const std::string& path)>;

// Reads the setup file at `path`, opens its masters (a master already open in a window is
// taken from there; a name without ".qlm" that names no file gets it), makes the Multiple
// Master object and attaches it to every master's document; `matching_options` receives the
// options line's verdict. The setup is echoed to the generation log between its banners.
// Raises 12010 for a file the parser refuses, or the opener's failure; nothing is attached then.
ObjRef ReadMMSetupFile(const std::string& path, bool& matching_options, const MasterFileOpener& open);

// The setup block the dialog writes to the log: the banner, the setup in the file's syntax,
// the closing banner.
std::string MMSetupLogOpening();
std::string MMSetupLogBody(const MMSetup& setup);
std::string MMSetupLogClosing();

}  // namespace generate
