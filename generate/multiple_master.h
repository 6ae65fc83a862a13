// The Multiple Master object (class multmast): the master fonts of one Multiple Master font,
// in master order, with the setup record that describes the design space. It is attached to
// the document of every master under the document tag MultiMaster; each entry keeps it alive,
// and the PostScript writer finds it there through the font it is asked to write.
#pragma once

#include <cstdint>
#include <string>

#include "generate/mm_setup.h"
#include "runtime/core/object.h"

namespace generate {

inline constexpr uint16_t kTagMultiMaster = 45;
// Options of the object: insert points to force a match, correct path directions first.
inline constexpr int32_t kMMInsertPoints = 1;
inline constexpr int32_t kMMCorrectDirections = 2;

// A new object holding `masters` (retained), a copy of `setup` and `options`; its master count
// is the list's size. The class-level message NewMultiMaster does the same.
ObjRef NewMultiMaster(ObjRef masters, const MMSetup& setup, int32_t options);

// Queries; a null object is no Multiple Master font.
int16_t MMMasterCount(ObjRef mm);
bool IsMultiMaster(ObjRef mm);
ObjRef MMMasterFonts(ObjRef mm);
// The font name, or "" for a null object or one without masters.
std::string MMCopyFontName(ObjRef mm);
int16_t MMAxisCount(ObjRef mm);
int32_t MMOptions(ObjRef mm);
// The setup record as stored; generation rewrites its computed values through MMSetSetup.
MMSetup MMGetSetup(ObjRef mm);
void MMSetSetup(ObjRef mm, const MMSetup& setup);

// Characters that could not be written during the current generation.
void MMCountFailure(ObjRef mm);
// Whether any character failed since the last call; resets the count.
bool MMTakeFailedFlag(ObjRef mm);

// The object attached to the document of `font`, or null.
ObjRef MultiMasterOfFont(ObjRef font);
// Stores `mm` under tag MultiMaster of every master's document (each entry keeps it alive).
void AttachMultiMaster(ObjRef mm);
// Clears the MultiMaster entry of every master's document; the object goes with the last.
void DetachMultiMaster(ObjRef mm);

void InstallMultiMasterMethods();

}  // namespace generate
