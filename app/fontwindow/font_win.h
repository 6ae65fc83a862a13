// The font window (`FontWin`): the document window that shows one open document, a "FONTWIN"
// child of the MDI client. Along its top runs the toolbar (label mode, selection counter
// or the selected glyph's information items, the plus button, the search field); below it the glyph grid
// fills the window, with a vertical scroll bar along its right edge. The window snaps its
// size to whole cells, keeps its title from the font and its file, and opens glyph windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace fontwindow {

// Builds the font window of a document (the documents' window maker); the document is
// retained by the window. Raises -108 when no window can be made.
ObjRef NewFontWin(ObjRef document);

ObjRef FontWinDoc(ObjRef window);
ObjRef FontWinGrid(ObjRef window);
ObjRef FontWinToolbar(ObjRef window);
// The search field (`MSearchField`), or null.
ObjRef FontWinSearchField(ObjRef window);
void FontWinFocusSearchField(ObjRef window);
// Runs a search of the kind (the search field's menu entry in the high 16 bits) for the text.
void FontWinSearch(ObjRef window, int32_t kind, std::string_view text);
// The grid of the font window showing the font (the last one in the window list), or null.
ObjRef FindFontWindow(ObjRef font);
// The font window that shows a document: the window itself, or that of a document or a font;
// null when none is open.
ObjRef GetFontWindowOf(ObjRef object);
// Appends "/" and the glyph's name to the search text of the font's window, so that its grid
// marks and selects the glyph; nothing without a window.
void MarkGlyphInFontWindow(ObjRef font, const char* glyphName);
// The codes selected in the grid of the font's window, in code order; none without a window.
std::vector<int32_t> FontWindowSelection(ObjRef font);
// The title by the title mode (preference 64), the font's name and the document's file.
std::string FontWinTitle(ObjRef window);
// What `FontWinOf` brings up to date: the title, the cell count with the window's size
// (`count_existing`: at least the highest existing code), and the glyph images.
struct FontWinRefresh {
  bool title = false;
  bool size = false;
  bool invalidate = false;
  bool count_existing = false;
};
// The font window of a font window, a document or a font, refreshed as asked and repainted;
// null when the object has none.
ObjRef FontWinOf(ObjRef object, const FontWinRefresh& how);
// The document's font window after the document was trimmed (`changed`: glyphs were removed).
void RefreshFontWindowAfterTrim(ObjRef document, bool changed);
// Brings the toolbar up to date with the grid's selection and paints it.
void SetInfoViewStuff(ObjRef window);

// Told of the font of every font window about to close (after the user chose to close it), so
// that what other fonts keep of it can be dropped.
void SetFontWindowClosingHook(void (*closing)(ObjRef font));

void InstallFontWinMethods();
void ResetFontWindows();

}  // namespace fontwindow
