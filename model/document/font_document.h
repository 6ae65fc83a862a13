// The font document (`QlmDoc`): a tag dictionary owning the outline font, its bitmap fonts,
// the background and guides characters, the metric and kerning equivalence lists, print
// settings and the document manager, with a dirty count and a saved flag kept outside the
// tags (never written). Also the re-encoding of a whole document to another encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "model/document/kerning.h"
#include "runtime/core/object.h"

// Modes of QlmDocGetBMFont.
inline constexpr int32_t kBMFontBefore = 1;
inline constexpr int32_t kBMFontExact = 2;
inline constexpr int32_t kBMFontAfter = 4;
inline constexpr int32_t kBMFontFirst = 8;

ObjRef NewDoc(ClassId cls, ObjRef font);
bool DocIsDirty(ObjRef document);
void DocMakeDirty(ObjRef document, bool dirty);
bool DocIsSaved(ObjRef document);
void DocMakeSaved(ObjRef document);
void DocSetDM(ObjRef document, ObjRef manager);
ObjRef QlmDocDM(ObjRef document);
ObjRef QlmDocGetBMFont(ObjRef document, uint16_t list_tag, int32_t size, bool create, int32_t mode);
void QlmDocReencode(ObjRef document, ObjRef code_map, uint16_t tag, int16_t slot);
void QlmDocReplaceFont(ObjRef document, ObjRef font);
// Kerning pairs that arrived for a font's two tables, both empty, and are not put yet; in
// arrival order, to be put as PutPairsAsArrived puts them.
struct ArrivedKerning {
  std::vector<KerningEntry> horizontal;
  std::vector<KerningEntry> vertical;
};
// Re-encodes the font and everything in its document that holds character numbers:
// characters and their components, bitmap fonts, the background, kerning pairs and the
// equivalence lists. With `arrived`, its pairs are moved as if they had been put into the
// font's (empty) tables first, and the vectors are left empty; when the font has the slot's
// encoding already, nothing moves and they are left as they are.
// With `composed`, the font was just received and the outline characters given components
// are among those listed (in any order): the others are known to refer to no character.
void DocReencodeAll(ObjRef font, int16_t slot, ArrivedKerning* arrived = nullptr,
                    const std::vector<ObjRef>* composed = nullptr);
void RenumberPathComponents(ObjRef path, ObjRef code_map);
// Moves every kerning pair of `from` to `to` under the code map's new codes; pairs whose
// characters the map does not know are dropped, and `from` is left empty. With `arrived`,
// `from` is empty and the pairs moved are those PutPairsAsArrived would have put into it.
void MoveKerning(ObjRef from, ObjRef to, ObjRef map, std::vector<KerningEntry>* arrived = nullptr);
// The application-wide index of the bitmap font QlmDocGetBMFont returned last.
int16_t LastBitmapFontIndex();

// The font windows' refresh after the document was trimmed (installed by the font window).
using FontWindowRefresher = void (*)(ObjRef document, bool changed);
void SetFontWindowRefresher(FontWindowRefresher refresher);

void InstallFontDocumentMethods();
