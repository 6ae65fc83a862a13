#include "generate/output_files.h"

#include <filesystem>

#include "bytes/safe_replace.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream_objects.h"

namespace generate {
namespace {

// The document's file object.
constexpr uint16_t kTagDocumentFile = 21;
// Failure of a file that cannot be written (an I/O error).
constexpr int16_t kErrIO = -36;

// The folder of the font's document file, or the current folder.
std::string DocumentFolder(ObjRef font) {
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const ObjRef file = document != kNullObject ? TagObjectIfKnown(document, kTagDocumentFile) : kNullObject;
  const FileRef f = file != kNullObject ? FileOfObject(file) : nullptr;
  if (f == nullptr) return ".";
  return std::filesystem::path(MFileGetPathname(*f)).parent_path().string();
}

}  // namespace

std::string OutputFileName(ObjRef font, int32_t kind) {
  const char* name = TagDictGetCString(font, kTagName);
  return FontNameForMode(name != nullptr ? name : "", kPlatformRunning, kind, nullptr, nullptr);
}

std::string OutputFilePath(ObjRef font, const FileRef& file, int32_t kind) {
  if (file != nullptr) return MFileGetPathname(*file);
  return (std::filesystem::path(DocumentFolder(font)) / SafeFileComponent(OutputFileName(font, kind))).string();
}

void ReplaceOutputFile(const std::string& path, std::span<const uint8_t> bytes) {
  int error = 0;
  if (!bytes::ReplaceFile(path, bytes, &error)) Failure(kErrIO, error);
}

}  // namespace generate
