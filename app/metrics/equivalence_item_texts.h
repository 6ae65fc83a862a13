// The texts the equivalence assistants keep beside the classes of the current font's
// document: the member text typed for a metric class (MetEquString) or for either side of a
// kerning row (KernEqu1StringsList, KernEqu2StringsList), entry i beside class i.
#pragma once

#include <string>

#include "runtime/core/object.h"

namespace app::metrics {

// The text kept for the class; empty when the class is in none of the document's lists or
// has no text.
std::string MetricEquItemText(ObjRef item);
// Keeps the text for the class, adding empty texts before it as needed; nothing for a class
// the document does not hold.
void MetricEquSetItemText(ObjRef item, const std::string& text);
// The glyph text as the current font's glyph-text parser reads it: the source texts of the
// glyphs it names, one after another (spaces and what names no glyph dropped).
std::string NormaliseEquivalenceText(const std::string& text);

// Gives the texts to the class model (MEItemSimplify).
void InstallEquivalenceItemTexts();

}  // namespace app::metrics
