// The editor's two clipboards. The internal clipboard is one program-wide list of the copied
// objects themselves, and what a paste normally takes. The system clipboard (the window
// layer's) is written on request, as EPS under "Encapsulated PostScript" and "Adobe
// Illustrator" or as Unicode text, and is read only when another program has put a picture on
// it since the editor's last copy into the internal clipboard (the external-picture flag).
//
// What needs the document model (the EPS writer, a copied element's text, the imports of a
// bitmap or EPS as a new character, the font's ascent and descent) comes through
// `ClipboardServices`, installed by the application; without one the operation that needs it
// raises what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Clipboard kinds (a flags word).
inline constexpr uint16_t kClipInternal = 0x01;
inline constexpr uint16_t kClipSystem = 0x02;
inline constexpr uint16_t kClipBitmap = 0x04;
inline constexpr uint16_t kClipEps = 0x08;
inline constexpr uint16_t kClipText = 0x10;

struct ClipboardServices {
  // The EPS bytes of the characters of the list (the picture generator's measuring pass and
  // the EPS generator, with the export request of size 1000).
  std::function<std::string(ObjRef characters)> writeEps;
  // The text of a copied element's character (UTF-8); false when it makes none.
  std::function<bool(ObjRef element, std::string& text)> elementText;
  // A new character made from the system clipboard's bitmap, or from its EPS; null: none.
  std::function<ObjRef(ObjRef view)> importBitmap;
  std::function<ObjRef(ObjRef view)> importEps;
};
void SetClipboardServices(ClipboardServices services);

// The internal clipboard (made on first need; a list of class MListExt).
ObjRef InternalClipboard();

void ExportToClipboard(uint16_t kinds, ObjRef object);
void ClipboardClear(uint16_t kinds);
void ClipboardPut(uint16_t kinds, ObjRef object);
// The kind delivered; `out` is the internal clipboard (null on a failure, which goes on).
uint16_t ImportFromClipboard(uint16_t first, uint16_t second, ObjRef* out, ObjRef view);
bool ClipboardHasData(uint16_t kinds);
bool SystemClipboardHasPicture();
// The first of the picture formats (metafile, bitmap and their display forms) on the system
// clipboard; 0 when none is.
UINT PictureFormatAvailable();
void NoteClipboardChange();
bool InternalClipboardCurrent(uint16_t kinds);
void ClearExternalPicture();
UINT ExternalPictureFormat();  // 0 while the flag is clear
bool FindEPSClipboardFormats(UINT* eps, UINT* illustrator);
// The bytes of the EPS another program put on the system clipboard; empty when it has none.
std::string SystemClipboardEps();

// The frame of a pasted picture (left 0, bottom its height) fitted to the font: with the menu
// key alone (modifiers 2) and a view it keeps its size on the screen; with the menu key and
// Shift (3) its height becomes the ascent; otherwise ascent + descent, from −descent up.
void ScalePastedFrame(ObjRef view, uint16_t modifiers, Fixed ascent, Fixed descent, Rect* frame);

void ResetClipboards();

}  // namespace ui::framework
