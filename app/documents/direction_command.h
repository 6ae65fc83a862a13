// Correct path direction of the document views: every selected glyph's contours put into
// nesting order and turned to suit their depth, one undoable step per glyph under the command
// "Correct path direction"; with the menu key held everything comes out turned round.
#pragma once

namespace app::documents {

void InstallDirectionCommandMethods();

}  // namespace app::documents
