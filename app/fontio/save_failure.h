// Why a save failed, as the failure reports name it: the codes of the system's file calls for
// what went wrong on disk, so that the alert says what failed rather than only that it did.
#pragma once

#include <cstdint>
#include <string>

namespace fontio {

inline constexpr int16_t kErrFolderNotFound = 3;
inline constexpr int16_t kErrDiskFull = 112;
inline constexpr int16_t kErrDanglingLink = 161;
inline constexpr int16_t kErrNameTooLong = 206;
inline constexpr int16_t kErrFileTooLarge = 223;
inline constexpr int16_t kErrFolderInTheWay = 267;
inline constexpr int16_t kErrLinkLoop = 1921;

// The failure code of a save to `path` that failed with `error` (an errno): 5 for no access,
// -202 when nothing more is known.
int16_t SaveFailureCode(int error, const std::string& path);
// Raises that failure; access is reported as the save's access failure (5, 0), every other
// as a failure to save the document.
void RaiseSaveFailure(int error, const std::string& path);

}  // namespace fontio
