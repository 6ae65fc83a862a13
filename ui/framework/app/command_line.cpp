#include "ui/framework/app/command_line.h"

#include <filesystem>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"

namespace ui::framework {
namespace {

// How long a start waits for another start's hand-over before it goes on without the lock.
constexpr int kHandOverWaitMs = 5000;

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end;
    std::size_t next;
    if (text[i] == '"') {
      ++i;
      end = std::min(text.find('"', i), text.size());
      next = end + 1;
    } else {
      end = std::min(text.find_first_of(" \t", i), text.size());
      next = end;
    }
    if (end > i) names.emplace_back(text.substr(i, end - i));
    i = next;
  }
  return names;
}

std::optional<std::string> ExpandLongPath(const std::string& name) {
  std::error_code error;
  if (name.empty() || !std::filesystem::exists(name, error)) return std::nullopt;
  const std::filesystem::path full = std::filesystem::absolute(name, error);
  if (error) return std::nullopt;
  return full.lexically_normal().string();
}

void OpenPathInApp(const std::string& path) {
  const FileRef file = NewMFile(path, nullptr);
  if (!file || !TheApp()) return;
  Send(TheApp(), kMsgMAppOpenFile, file.get());
}

void OpenCommandLineFiles(std::string_view text) {
  for (const std::string& name : SplitCommandLine(text)) {
    OpenPathInApp(ExpandLongPath(name).value_or(name));
  }
}

intptr_t AppSetCmdLine(uint32_t, MessageArgs args) {
  const char* text = args.Ptr<const char>(0);
  if (!text || !*text) return 0;
  FrameworkState& g = FrameworkGlobals();
  g.commandLine = std::string(text);
  // Held while this start opens its own documents, so that a second start hands its
  // command line over only afterwards.
  g.handOver = HandOverLock::Acquire(kHandOverWaitMs);
  return 0;
}

intptr_t AppExecuteCmdLine(uint32_t self, MessageArgs) {
  FrameworkState& g = FrameworkGlobals();
  if (!g.commandLine) return 0;
  TryWithFrame([&] { OpenCommandLineFiles(*g.commandLine); },
               [&](int16_t code, int32_t extra) {
                 TryWithFrame([&] { Send(self, kMsgMAppNotify, code, extra); }, [](int16_t, int32_t) {});
               });
  g.handOver.reset();
  g.commandLine.reset();
  return 0;
}

}  // namespace ui::framework
