#include "generate/output_files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "bytes/safe_replace.h"
#include "generate/generate_options.h"
#include "generate/generation_run.h"
#include "model/document/output_names.h"
#include "model/document/style_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"

namespace generate {
namespace {

// The document's file object.
constexpr uint16_t kTagDocumentFile = 21;
// Failure of a file that cannot be written (an I/O error).
constexpr int16_t kErrIO = -36;
// Failure of a folder this user may not write into.
constexpr int16_t kErrNoAccess = 5;
constexpr int32_t kTypeType3 = 1, kTypeType3Absolute = 23, kTypeBitmapStrike = 25;

// The folder of the font's document file, or the current folder.
std::string DocumentFolder(ObjRef font) {
  const std::string path = DocumentFilePath(font);
  if (path.empty()) return ".";
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::string DocumentFilePath(ObjRef font) {
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const ObjRef file = document != kNullObject ? TagObjectIfKnown(document, kTagDocumentFile) : kNullObject;
  const FileRef f = file != kNullObject ? FileOfObject(file) : nullptr;
  return f != nullptr ? MFileGetPathname(*f) : std::string();
}

std::string OutputFileName(ObjRef font, int32_t kind) {
  const char* name = TagDictGetCString(font, kTagName);
  return FontNameForMode(name != nullptr ? name : "", kPlatformRunning, kind, nullptr, nullptr);
}

std::string MakeOutputFileName(ObjRef font, const char* name, int32_t type, int32_t number) {
  const GenerateFontsOptions stored = StoredGenerateOptions();
  if (type == kTypeType3 && stored.type3_absolute != 0) type = kTypeType3Absolute;
  const std::string& chosen = CurrentGenerationRun().output_folder;
  const std::string folder = chosen.empty() ? DocumentFolder(font) : chosen;
  const int32_t mode = LineEndModeOfPlatform(stored.platform);
  SelectLineEndMode(mode);
  std::string base = name != nullptr ? std::string(name) : FontGetPostScriptName(font);
  if (name == nullptr) base.erase(0, std::min(base.size(), base.find_first_not_of('.')));
  const std::string safe = SafeFileComponent(base);
  std::string file = FontNameForMode(safe, mode, type, nullptr, nullptr);
  // A type the platform names without an extension.
  if (file.empty()) file = FitFileName(safe, "", mode != kPlatformWindows);
  if (type == kTypeBitmapStrike && mode == kPlatformUnix) file = std::to_string(number) + "." + file;
  if (type == kTypeBitmapStrike && mode == kPlatformWindows) file += "." + std::to_string(number);
  file = SafeFileComponent(file);
  if (stored.overwrite == 0) file = UniqueFileName(file, folder);
  if (access(folder.c_str(), W_OK) != 0) Failure(kErrNoAccess, 0);
  return (std::filesystem::path(folder) / file).string();
}

std::string OutputFilePath(ObjRef font, const FileRef& file, int32_t kind) {
  if (file != nullptr) return MFileGetPathname(*file);
  if (GenerationRunning()) return MakeOutputFileName(font, nullptr, kind, 0);
  return (std::filesystem::path(DocumentFolder(font)) / SafeFileComponent(OutputFileName(font, kind))).string();
}

void CloseStreamAndReleaseFile(bool& open, StreamRef& stream, FileRef& file) {
  if (open && stream != nullptr) stream->Close();
  stream.reset();
  file.reset();
  open = false;
}

void ReplaceOutputFile(const std::string& path, std::span<const uint8_t> bytes) {
  int error = 0;
  if (!bytes::ReplaceFile(path, bytes, &error)) Failure(kErrIO, error);
}

}  // namespace generate
