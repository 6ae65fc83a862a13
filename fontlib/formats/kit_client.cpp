#include "fontlib/formats/kit_client.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bytes/reader.h"
#include "bytes/whole_file.h"

extern char** environ;

namespace fontlib {
namespace {

constexpr const char* kLevelNames[] = {"NOTE", "WARNING", "ERROR", "FATAL"};
constexpr int kMostIncludeDepth = 50;
constexpr uint64_t kMostFeatureFile = 64u << 20;

bool IsLevel(int32_t level) { return level >= kKitNote && level <= kKitFatal; }

bool Executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// The quoted or bare file name after "include" at `at`, and where the statement ends.
bool ParseInclude(const std::string& text, size_t at, std::string* name, size_t* end) {
  size_t open = text.find('(', at);
  size_t close = open == std::string::npos ? open : text.find(')', open);
  if (close == std::string::npos) return false;
  std::string inner = text.substr(open + 1, close - open - 1);
  size_t first = inner.find_first_not_of(" \t");
  size_t last = inner.find_last_not_of(" \t");
  *name = first == std::string::npos ? "" : inner.substr(first, last - first + 1);
  *end = close + 1;
  if (*end < text.size() && text[*end] == ';') ++*end;
  return true;
}

bool Inline(const std::string& text, const std::filesystem::path& root, int depth, std::string* out,
            std::string* failure) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t hit = text.find("include", pos);
    size_t comment = text.find('#', pos);
    if (comment < hit) {
      size_t eol = text.find('\n', comment);
      eol = eol == std::string::npos ? text.size() : eol + 1;
      out->append(text, pos, eol - pos);
      pos = eol;
      continue;
    }
    if (hit == std::string::npos) {
      out->append(text, pos, std::string::npos);
      break;
    }
    size_t paren = text.find_first_not_of(" \t", hit + 7);
    bool word = (hit == 0 || !std::isalnum(static_cast<unsigned char>(text[hit - 1]))) &&
                paren != std::string::npos && text[paren] == '(';
    if (!word) {
      out->append(text, pos, hit + 7 - pos);
      pos = hit + 7;
      continue;
    }
    out->append(text, pos, hit - pos);
    std::string name;
    size_t end = 0;
    if (!ParseInclude(text, hit, &name, &end)) {
      *failure = "Unterminated include statement";
      return false;
    }
    auto path = IncludePath(root.string(), name);
    std::error_code ec;
    std::filesystem::path real = path ? std::filesystem::weakly_canonical(*path, ec) : std::filesystem::path();
    auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (!path || ec || rootEnd != root.end()) {
      *failure = "Include outside the feature file's folder refused: " + name;
      return false;
    }
    if (depth >= kMostIncludeDepth) {
      *failure = "Includes nested too deeply: " + name;
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(real.string(), &bytes, kMostFeatureFile)) {
      *failure = "Specifed feature file not found: " + real.string();
      return false;
    }
    if (!Inline(std::string(bytes.begin(), bytes.end()), root, depth + 1, out, failure)) return false;
    out->push_back('\n');
    pos = end;
  }
  return true;
}

}  // namespace

std::string FeatureCompilerMessage(int32_t level, const char* text) {
  if (text == nullptr) return {};
  if (!IsLevel(level)) return std::string(text) + "\n";
  return std::string("[") + kLevelNames[level] + "] " + text + "\n";
}

std::string KitLogFromOutput(const std::string& output) {
  static const char* const kLevels[] = {"[NOTE]", "[WARNING]", "[ERROR]", "[FATAL]"};
  std::string log;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    int32_t level = -1;
    size_t at = std::string::npos;
    for (int32_t k = 0; k < 4 && level < 0; ++k) {
      at = line.find(kLevels[k]);
      if (at != std::string::npos) level = k, at += std::char_traits<char>::length(kLevels[k]);
    }
    std::string text = level < 0 ? line : line.substr(line.find_first_not_of(' ', at) == std::string::npos
                                                           ? line.size()
                                                           : line.find_first_not_of(' ', at));
    log += FeatureCompilerMessage(level < 0 ? kKitError : level, text.c_str());
  }
  return log;
}

std::string ClientMessage(const char* libraryName, int32_t level, const char* text) {
  std::string line;
  if (IsLevel(level)) line = std::string(libraryName ? libraryName : "") + " [" + kLevelNames[level] + "] ";
  return line + (text ? text : "") + "\n";
}

std::optional<std::vector<uint8_t>> ReadPfbSegments(std::span<const uint8_t> file, size_t buffer,
                                                    std::vector<size_t>* pieces) {
  if (buffer == 0) return std::nullopt;
  bytes::Reader in(file);
  std::vector<uint8_t> out;
  while (in.remaining() > 0) {
    uint8_t mark = in.U8();
    uint8_t type = in.U8();
    if (!in.ok() || mark != 0x80) return std::nullopt;
    if (type == 3) break;
    if (type != 1 && type != 2) return std::nullopt;
    uint32_t length = in.U32LE();
    if (!in.ok() || length > in.remaining()) return std::nullopt;
    for (size_t left = length; left > 0;) {
      size_t n = std::min(left, buffer);
      const uint8_t* at = file.data() + in.pos();
      out.insert(out.end(), at, at + n);
      in.Skip(n);
      if (pieces) pieces->push_back(n);
      left -= n;
    }
  }
  return out;
}

std::optional<std::string> IncludePath(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return std::nullopt;
  }
  return folder + "/" + name;
}

bool InlineIncludes(const std::string& text, const std::string& folder, std::string* out, std::string* failure) {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) {
    *failure = "Feature file folder not found: " + folder;
    return false;
  }
  out->clear();
  return Inline(text, root, 0, out, failure);
}

std::optional<std::string> ExpandPathNameLine(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (line[i] != '$') {
      out += line[i++];
      continue;
    }
    size_t slash = line.find('/', i);
    std::string name = line.substr(i + 1, (slash == std::string::npos ? line.size() : slash) - i - 1);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    out += value;
    i = slash == std::string::npos ? line.size() : slash;
  }
  return out;
}

std::optional<std::string> FindPathName(const std::string& name) {
  const std::pair<const char*, const char*> files[] = {{"HOME", "/lib/PathNames"},
                                                       {"FONTTOOLSPATH", "/etc/share/PathNames"}};
  for (const auto& [variable, tail] : files) {
    const char* base = std::getenv(variable);
    if (base == nullptr) continue;
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(std::string(base) + tail, &bytes, 1u << 20)) continue;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 258) continue;
      size_t slash = line.rfind('/');
      if (line.substr(slash == std::string::npos ? 0 : slash + 1) == name) return ExpandPathNameLine(line);
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindKit() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && Executable(folder + "/makeotfexe")) return folder + "/makeotfexe";
  }
  const std::string packaged = "/usr/libexec/afdko/makeotfexe";
  if (Executable(packaged)) return packaged;
  return std::nullopt;
}

namespace {
KitLocator& Locator() {
  static KitLocator locator = FindKit;
  return locator;
}
}  // namespace

void SetKitLocator(KitLocator locator) { Locator() = locator != nullptr ? locator : FindKit; }
std::optional<std::string> LocateKit() { return Locator()(); }

int32_t RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& capture) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fontlib
