// The outline view's registrations on the document's blackboards, made with the document
// manager: the glyph's blackboard attached while the view shows the glyph and pushed while the
// view is key (so that the commands of its tools and the Undo of its menu use the glyph's own
// command stack), and the key view's facts ("Font", "LayerList", "SelectedLayer") posted on
// the application's blackboards. Only glyphs of the manager's own font take part; the
// template and guides glyphs of other fonts are skipped.
#pragma once

// Installs these as the view's notification services (start-up; tests that want them).
void InstallBlackboardServices();
