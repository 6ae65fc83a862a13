// Align points to grid and Align width to grid of the document views: every selected glyph's
// points (or its advance widths) rounded to the grid of the preferences, one undoable step
// per glyph under the command "Align points to grid".
#pragma once

namespace app::documents {

void InstallGridCommandMethods();

}  // namespace app::documents
