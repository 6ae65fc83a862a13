// Glyph pictures (class PICTGenerator): the glyphs of a request drawn as a PICT picture into a
// file (after the 512-byte file header) or as a bitmap for the clipboard.
//   GenerateFont (font, pointer to a GraphicExportRequest): with flags bit 0, writes the
//     picture file; otherwise only closes the progress window.
//   FontWrite (font, stream object or none, pointer to the request): draws the glyphs, for
//     the clipboard with flags bit 3 (the bitmap is left in the request's result).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace generate {

inline constexpr int16_t kPictWriteFile = 0x1, kPictClipboard = 0x8;
inline constexpr size_t kPictHeaderSize = 512;

// The file header: "GWRD", 72 (little-endian 32 bits) at offsets 140 and 148, zeros elsewhere.
std::array<uint8_t, kPictHeaderSize> PictFileHeader();

// The glyph picture renderer: draws the request's glyphs of the font into the stream, or
// without one makes the clipboard's bitmap and leaves it in the request. Installed by the
// application (RenderGlyphPicture); without one a picture raises failure -4 naming it.
using GlyphPictureRenderer = std::function<void(ObjRef font, MStream* stream, ui::framework::GraphicExportRequest& request)>;
void SetGlyphPictureRenderer(GlyphPictureRenderer renderer);

// What the renderer reads while it draws: the request and the font's kerning pairs.
struct PictureInputs {
  ui::framework::GraphicExportRequest* request = nullptr;
  ObjRef kern_pairs = kNullObject;
};
const PictureInputs& CurrentPictureInputs();

void PictFontWrite(ObjRef font, MStream* stream, ui::framework::GraphicExportRequest& request);
void PictGenerateFont(ObjRef font, ui::framework::GraphicExportRequest& request);

void InstallPICTGeneratorMethods();

}  // namespace generate
