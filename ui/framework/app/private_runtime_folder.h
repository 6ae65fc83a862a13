// The user's private runtime folder, where the program keeps the files through which its
// instances meet (the hand-over lock and the instance socket): $XDG_RUNTIME_DIR, or a folder
// of mode 0700 under /tmp that the user owns.
#pragma once

#include <string>

namespace ui::framework {

// The folder's path (it may not exist yet).
std::string PrivateRuntimeFolder();
// Makes the folder when it is missing (mode 0700) and checks that only the user can enter it:
// false when it is a link, belongs to someone else or others may read or write it.
bool EnsurePrivateRuntimeFolder();
// The same check without making the folder: whatever sits in a folder that is not private
// may belong to another user.
bool RuntimeFolderIsPrivate();

}  // namespace ui::framework
