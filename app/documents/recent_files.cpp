#include "app/documents/recent_files.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "app/documents/main_menu.h"
#include "runtime/core/message_numbers.h"

namespace app::documents {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Two paths name the same file when both exist and share device and inode, or when they are
// spelt alike.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void RecentFiles::Append(const std::string& path) {
  if (path.empty()) return;
  paths_.erase(std::remove_if(paths_.begin(), paths_.end(), [&](const std::string& p) { return SameFile(p, path); }),
               paths_.end());
  paths_.insert(paths_.begin(), path);
  if (paths_.size() > kRecentFilesMax) paths_.resize(kRecentFilesMax);
}

void RecentFiles::DropMissing() {
  paths_.erase(std::remove_if(paths_.begin(), paths_.end(), [](const std::string& p) { return !Exists(p); }),
               paths_.end());
}

void RecentFiles::ReadSlots(const char* slots, std::size_t count) {
  paths_.clear();
  for (std::size_t i = 0; i < count && i < kRecentFilesMax; ++i) {
    const char* slot = slots + i * kRecentSlotBytes;
    const std::string path(slot, strnlen(slot, kRecentSlotBytes - 1));
    if (!path.empty()) paths_.push_back(path);
  }
}

void RecentFiles::WriteSlots(char* slots, std::size_t count) const {
  std::memset(slots, 0, count * kRecentSlotBytes);
  for (std::size_t i = 0; i < count && i < paths_.size(); ++i) {
    if (paths_[i].size() < kRecentSlotBytes) std::memcpy(slots + i * kRecentSlotBytes, paths_[i].data(), paths_[i].size());
  }
}

RecentFiles& TheRecentFiles() {
  static RecentFiles files;
  return files;
}

void UpdateRecentFilesMenu(ObjRef menu) {
  RecentFiles& files = TheRecentFiles();
  files.DropMissing();
  if (menu == kNullObject) return;
  Send(menu, kMsgMMenuDeleteAll, int32_t(kItemRecentFiles));
  const auto& paths = files.Paths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string text = paths[i].substr(0, kRecentSlotBytes - 1);
    Send(menu, kMsgMMenuInsertItem, int32_t(kItemRecentFiles), int32_t(i), text.c_str(), 1);
  }
  Send(menu, kMsgMMenuSetValue, int32_t(kItemRecentFiles), 0xFFFF);
}

std::string ChosenRecentFile(ObjRef menu) {
  const auto position = std::size_t(Send(menu, kMsgMMenuGetValue, int32_t(kItemRecentFiles)));
  const auto& paths = TheRecentFiles().Paths();
  if (position >= paths.size() || !Exists(paths[position])) return {};
  return paths[position];
}

void ResetRecentFiles() { TheRecentFiles().Clear(); }

}  // namespace app::documents
