// The recently opened files: full paths, most recent first, at most ten; the same file is
// listed once (compared by the file it names, so two spellings of one path are one entry).
// The Open recent submenu (element 991) shows them; a file that no longer exists is dropped
// when the submenu is rebuilt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace app::documents {

inline constexpr std::size_t kRecentFilesMax = 10;
// Bytes of one slot of the remembered list (preference 60), terminator included.
inline constexpr std::size_t kRecentSlotBytes = 260;

class RecentFiles {
 public:
  const std::vector<std::string>& Paths() const { return paths_; }
  // Puts the file at the top, removing an earlier entry for the same file and anything past
  // the tenth.
  void Append(const std::string& path);
  void Clear() { paths_.clear(); }
  // Drops the entries whose files no longer exist.
  void DropMissing();
  // The list from the remembered slots (empty slots skipped) and back. Slots are zero-ended
  // texts of 260 bytes; a slot without a terminator is cut at its last byte.
  void ReadSlots(const char* slots, std::size_t count);
  void WriteSlots(char* slots, std::size_t count) const;

 private:
  std::vector<std::string> paths_;
};

// The application's list (from the run's start to its end).
RecentFiles& TheRecentFiles();

// Rebuilds the Open recent submenu of the menu bar from the list, dropping missing files;
// nothing without a menu bar.
void UpdateRecentFilesMenu(ObjRef menu);
// The path of the Open recent item chosen (the menu value of 991); empty when the value is
// past the list or the file is gone.
std::string ChosenRecentFile(ObjRef menu);

void ResetRecentFiles();

}  // namespace app::documents
