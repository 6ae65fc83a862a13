#include "generate/inf_write.h"

#include <span>

#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "generate/template_fields.h"
#include "runtime/io/memory_streams.h"

namespace generate {

std::string INFText(ObjRef font) {
  HeapStream text;
  WriteFontTemplate(text, font, "INFStrings");
  const auto bytes = text.Bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string WriteINFFile(ObjRef font) {
  PreparePSGeneration(font, 1000, 0);
  const std::string path = OutputFilePath(font, nullptr, kInfFileKind);
  const std::string text = INFText(font);
  ReplaceOutputFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return path;
}

}  // namespace generate
