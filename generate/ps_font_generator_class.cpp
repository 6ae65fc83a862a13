#include "generate/ps_font_generator_class.h"

#include "generate/generation_context.h"
#include "generate/library_type1.h"
#include "generate/mm_font_output.h"
#include "generate/multiple_master.h"
#include "generate/ps_font_generator.h"
#include "generate/type3_font_writer.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"

namespace generate {
namespace {

constexpr uint32_t kType1Family = 0x80;
constexpr uint32_t kFormatMask = 0x8387;

int16_t UserEm(ObjRef font) { return static_cast<int16_t>((TagReal(font, kTagEm) + 0x8000) >> 16); }

void WriteBytes(MStream& stream, const std::vector<uint8_t>& bytes) {
  int32_t n = static_cast<int32_t>(bytes.size());
  MStreamWrite(stream, &n, bytes.data());
  if (n != static_cast<int32_t>(bytes.size())) Failure(kErrShortWrite, 0);
}

intptr_t PsGenerateFontMethod(uint32_t, MessageArgs a) {
  const ObjRef font = a.Obj(0);
  const auto* request = a.Ptr<const GenerateFontRequest>(1);
  const uint32_t flags = request != nullptr ? request->flags : 0;
  if ((flags & kType1Family) == 0) {
    GenerateType3FontFile(font, flags, "");
    return 0;
  }
  switch (flags & kFormatMask) {
    case 0x81: GenerateType1FontFile(font, (flags & ~kFormatMask) | kPSFormatPfb, ""); break;
    case kPSFormatPfb:
    case kPSFormatPfa: GenerateType1FontThroughLibrary(font, flags, ""); break;
    default: GenerateMultipleMasterFontFile(font, flags, ""); break;
  }
  return 0;
}

intptr_t PsFontWriteMethod(uint32_t, MessageArgs a) {
  const ObjRef font = a.Obj(0);
  const StreamRef stream = AsStream(a.Obj(1));
  const auto* options = a.Ptr<const uint32_t>(2);
  const uint32_t word = options != nullptr ? *options : 0;
  if ((word & 0x8000) != 0) {
    PreparePSGeneration(font, UserEm(font), 0);
    WriteBytes(*stream, WriteType3FontProgram(font, word));
    return 0;
  }
  uint32_t format = word & kFormatMask;
  if (format == 0x81) format = kPSFormatPfb;
  if (format != kPSFormatPfb && format != kPSFormatPfa) {
    WriteBytes(*stream, WriteMultipleMasterFontProgram(font, word));
    return 0;
  }
  const uint32_t type1 = (word & ~kFormatMask) | format;
  PreparePSGeneration(font, 1000, type1);
  WriteBytes(*stream, WriteType1FontProgram(font, type1));
  return 0;
}

}  // namespace

void InstallPSFontGeneratorMethods() {
  DefineMethod(kClassPSFontGenerator, kMsgGenerateFont, PsGenerateFontMethod);
  DefineMethod(kClassPSFontGenerator, kMsgFontWrite, PsFontWriteMethod);
  InstallMultiMasterMethods();
  InstallMultiMasterOutput();
}

}  // namespace generate
