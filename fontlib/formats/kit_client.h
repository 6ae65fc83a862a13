// The client of the font development kit: the kit is the command-line compiler of the
// system's font development tools, found on PATH or in its package's program folder and run
// with an argument vector (never through a shell). Its output lines become the generation's
// problems log in the four level forms; the client's own failures join them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fontlib {

enum KitLevel : int32_t { kKitNote = 0, kKitWarning = 1, kKitError = 2, kKitFatal = 3 };

// A kit message as the problems log holds it: "[NOTE] text\n" ... "[FATAL] text\n", the
// text alone with a line feed for other levels; a null text gives nothing.
std::string FeatureCompilerMessage(int32_t level, const char* text);
// The kit's output lines re-prefixed to the problems log's level forms (a line without a
// level counts as an error).
std::string KitLogFromOutput(const std::string& output);
// A message of the client itself on the standard error stream: "<library> [NOTE] text\n" ...
std::string ClientMessage(const char* libraryName, int32_t level, const char* text);

// The data of a PFB file's segments in order, each split into reads of at most `buffer`
// bytes (the lengths of those reads go to `pieces` when given); none for a damaged file.
std::optional<std::vector<uint8_t>> ReadPfbSegments(std::span<const uint8_t> file, size_t buffer,
                                                    std::vector<size_t>* pieces = nullptr);

// The path an include statement names in one search folder: the folder and the name joined
// by "/" as they are. Names that leave the folder (absolute, "..", empty) give none.
std::optional<std::string> IncludePath(const std::string& folder, const std::string& name);
// The user's feature text with its include statements replaced by the files they name,
// looked up under `folder` and canonicalised there; a file outside it, missing or nested
// deeper than 50 files is a client failure (false, the message in *failure).
bool InlineIncludes(const std::string& text, const std::string& folder, std::string* out, std::string* failure);

// One line of a PathNames file with every "$NAME" (up to the next "/") replaced by the
// environment's value; none when a named variable is not set.
std::optional<std::string> ExpandPathNameLine(const std::string& line);
// The expanded line of the PathNames files (under $HOME/lib, then $FONTTOOLSPATH/etc/share)
// whose last path component is `name`. Not consulted by the generators unless asked.
std::optional<std::string> FindPathName(const std::string& name);

// The kit program: makeotfexe on PATH, else in the package's program folder; none missing.
std::optional<std::string> FindKit();
// Where the generators look for the kit (FindKit unless replaced; null restores it).
using KitLocator = std::optional<std::string> (*)();
void SetKitLocator(KitLocator locator);
std::optional<std::string> LocateKit();

// Runs `program` with `args` (no shell), its standard output and error going to the file
// `capture`; the exit status, or -1 when it could not be started or died by a signal.
int32_t RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& capture);

}  // namespace fontlib
