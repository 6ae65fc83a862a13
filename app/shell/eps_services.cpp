#include "app/shell/eps_services.h"

#include <memory>
#include <string>

#include "app/documents/clipboard_road.h"
#include "app/documents/document_prompts.h"
#include "app/documents/document_view.h"
#include "app/documents/generate_command.h"
#include "generate/default_kern_pairs.h"
#include "generate/eps_generator.h"
#include "generate/generation_driver.h"
#include "generate/glyph_picture.h"
#include "generate/mac_font_file.h"
#include "generate/nfnt_output.h"
#include "generate/opentype_class.h"
#include "generate/pict_generator.h"
#include "generate/ps_font_generator_class.h"
#include "generate/truetype_class.h"
#include "generate/eps_read.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/eps/eps_executive.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "ui/framework/services/clipboard.h"
#include "ui/framework/work/progress_window.h"

namespace app::shell {
namespace {

// The clipboard's EPS of glyphs is set at 1000 points a line.
constexpr Fixed kClipboardLineHeight = 1000 << 16;
// 1.05 in 16.16: the width of a glyph made from artwork.
constexpr Fixed kWidthOfAscent = 68812;

// The progress window of the export: a bar that only moves.
constexpr int16_t kEpsProgressDialog = 146;

void GenerateGraphic(ObjRef font, ui::framework::GraphicExportRequest& request) {
  generate::EPSExportOptions options;
  options.selection = request.characters;
  if (request.size > 0) options.line_height = request.size;
  options.text = request.text;
  options.text_length = request.textLength;
  ui::framework::ProgressOpen(kEpsProgressDialog, ui::framework::kProgressMarqueeMode, 0, 0, 0,
                              false, false);
  ui::framework::ProgressSetText("Exporting EPS...");
  WithCleanupOnFailure([&] { generate::EPSGenerateFont(font, request.file, &options); },
                       [] { ui::framework::ProgressClose(); });
  ui::framework::ProgressClose();
  request.result = 1;
}

std::string ClipboardPage(ObjRef characters) {
  const ObjRef first = MListSize(characters) > 0 ? MListAt(characters, 0) : kNullObject;
  const ObjRef font = first != kNullObject ? CharFont(first) : kNullObject;
  if (font == kNullObject) return {};
  generate::EPSExportOptions options;
  options.selection = characters;
  options.line_height = kClipboardLineHeight;
  return generate::EPSPageBytes(font, &options);
}

// A new character holding the artwork of the system clipboard's EPS, fitted to the ascent
// of the current font; none when the clipboard holds no EPS.
ObjRef PastedArtwork(ObjRef) {
  const std::string eps = ui::framework::SystemClipboardEps();
  if (eps.empty()) return kNullObject;
  const ObjRef font = documents::CurrentFont();
  const Fixed ascent = font != kNullObject && TagKnown(font, kTagAscent) ? TagReal(font, kTagAscent) : 750 << 16;
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(eps.size());
  memory->Write(n, eps.data());
  memory->SetPosition(0);
  ObjRef style = kNullObject;
  const ObjRef path = generate::EPSReadOutline(memory, ascent, &style);
  ObjRef character = kNullObject;
  WithCleanupOnFailure(
      [&] {
        character = NewChar(kClassOutlineCharacter, 0, kNullObject);
        PutObject(character, kTagPath, kTagHandOver, path);
        PutObject(character, kTagStyle, kTagHandOver, style);
        PutReal(character, kTagWidth, 0, FixedMultiply(ascent, kWidthOfAscent));
      },
      [&] {
        if (character != kNullObject) SendFree(character);
        SendFree(path);
        SendFree(style);
      });
  return character;
}

}  // namespace

void InstallEpsServices() {
  RegisterEPSClasses();
  generate::InstallEPSGeneratorMethods();
  generate::InstallPSFontGeneratorMethods();
  generate::InstallTrueTypeMethods();
  generate::InstallGenerateFontsCommand();
  generate::InstallOpenTypeMethods();
  generate::InstallMacFontFileMethods();
  generate::InstallNFNTMethods();
  generate::InstallPICTGeneratorMethods();
  // Glyph pictures are drawn by the scan converter and written as one-bit PICT pictures.
  generate::SetGlyphPictureRenderer(&generate::RenderGlyphPicture);
  generate::LoadKernPairList();
  generate::InstallEPSReadMethods();
  documents::SetGraphicGenerator(&GenerateGraphic);
  documents::SetClipboardEps(&ClipboardPage, &PastedArtwork);
}

void ReleaseEpsServices() {
  generate::SetGlyphPictureRenderer({});
  documents::SetGraphicGenerator({});
  documents::SetClipboardEps({}, {});
  documents::SetGenerateFontsRunner({});
}

}  // namespace app::shell
