// A feature file written for the document's font from its glyph names alone (a.smcp, f_f_i,
// a.cyrl and the like), and the command that exports one: save dialog, progress, the file
// replaced in one step, an alert naming the file when it could not be written.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/core/object.h"

namespace fontio {

// "standard.nam" in the program data's "Mapping" folder, or empty when there is none.
std::string GlyphNameMappingPath();

// Hands the document font's glyphs, one record per character (its glyph name in the font's
// encoding and its Unicode value, or -1), to the glyph-name feature generator.
class OpenTypeGenerator {
 public:
  explicit OpenTypeGenerator(ObjRef font);
  virtual ~OpenTypeGenerator();
  OpenTypeGenerator(const OpenTypeGenerator&) = delete;
  OpenTypeGenerator& operator=(const OpenTypeGenerator&) = delete;
  // True when the file was written with at least one feature; otherwise an existing file at
  // the path is left as it was.
  bool Generate(const std::string& path);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Writes the feature file of the font's glyph names; answers whether it was written.
bool GenerateFeatureFile(ObjRef font, const std::string& path);

// The save dialog of the export: the path chosen, or empty on Cancel. The platform's save
// dialog unless another is installed (tests).
using FeatureFilePrompt = std::function<std::string()>;
void SetFeatureFilePrompt(FeatureFilePrompt prompt);
// The export command for the font (nothing without one).
void ExportOpenTypeLayout(ObjRef font);

}  // namespace fontio
