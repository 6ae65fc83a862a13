#include "app/fontio/generation_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"

namespace fontio {
namespace {

constexpr const char* kProductName = "Quillamander";
constexpr const char* kLogNameKey = "Quillamander.log";

struct LogState {
  std::FILE* stream = nullptr;
  std::string path;
  bool discard = true;
  // What the file was before this run first opened it, so that an unused log can be undone.
  bool knownBefore = false;
  bool existedBefore = false;
  long sizeBefore = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

// The user's data folder for the program, made when missing; the current folder when there
// is no data folder or it cannot be made.
std::string LogFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return ".";
  }
  const std::filesystem::path folder = base / kProductName;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error ? std::string(".") : folder.string();
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::string LogText(std::string_view key) {
  const std::string text = CatalogueText("Localizable", key);
  return text.empty() ? std::string(key) : text;
}

std::string LogFilePath() { return LogFolder() + "/" + LogText(kLogNameKey); }

bool LogFileIsOpen() { return State().stream != nullptr; }

void LogFileOpen() {
  LogState& s = State();
  if (s.stream != nullptr) return;
  s.path = LogFilePath();
  if (!s.knownBefore) {
    struct stat info {};
    s.existedBefore = ::stat(s.path.c_str(), &info) == 0;
    s.sizeBefore = s.existedBefore ? static_cast<long>(info.st_size) : 0;
    s.knownBefore = true;
  }
  // Two attempts, as a file being made by another program may briefly refuse.
  std::FILE* stream = nullptr;
  for (int attempt = 0; attempt < 2 && stream == nullptr; ++attempt) stream = std::fopen(s.path.c_str(), "ab");
  if (stream == nullptr) {
    Failure(errno == EACCES || errno == EPERM || errno == EROFS ? kErrFileAccessDenied : kErrNotEnoughMemory, 0);
    return;
  }
  s.stream = stream;
  std::fprintf(stream, "Opened log file on %s\n", NowText().c_str());
  std::fflush(stream);
}

void LogWrite(std::string_view text) {
  LogState& s = State();
  if (s.stream == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), s.stream);
  std::fflush(s.stream);
  s.discard = false;
}

void LogFileClose() {
  LogState& s = State();
  if (s.stream == nullptr) return;
  std::fclose(s.stream);
  s.stream = nullptr;
  if (!s.discard) return;
  if (!s.existedBefore) {
    std::remove(s.path.c_str());
  } else if (::truncate(s.path.c_str(), s.sizeBefore) != 0) {
    // The older lines stay; only this run's opening lines could not be taken away.
  }
}

void ResetGenerationLog() {
  LogState& s = State();
  if (s.stream != nullptr) std::fclose(s.stream);
  s = LogState{};
}

}  // namespace fontio
