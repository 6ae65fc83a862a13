// The export of one bitmap strike of the document's font as a BDF file: the sizes of the
// document's strikes offered in the save dialog, the font sent through the document sender
// with its bitmaps and the chosen strike written by the font library's BDF writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace fontio {

// The pixel sizes of the document's strikes in the order of its list, at most 127.
std::vector<int16_t> CollectBitmapSizes(ObjRef document);

// Writes the strike of `pixels` per em of the font at the path as the export does; the
// library's result, 0 when written. A failure raised on the way (the user's Cancel) passes on.
int32_t WriteBdfExport(ObjRef font, const std::string& path, int32_t pixels);

// The save dialog of the export given the default name and the sizes: the path chosen (empty
// on Cancel) and the size chosen. The platform's dialog unless another is installed (tests).
struct BdfExportChoice {
  std::string path;
  int32_t pixels = 0;
};
using BdfExportPrompt = std::function<BdfExportChoice(const std::string& defaultName, const std::vector<int16_t>& sizes)>;
void SetBdfExportPrompt(BdfExportPrompt prompt);

// The export command for the font: nothing without a font or when its document has no strike.
void ExportBDF(ObjRef font);

}  // namespace fontio
