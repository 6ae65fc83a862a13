// The shape tools: one drag draws a line, a rectangle with rounded corners, an ellipse or a
// quarter-ellipse arc into the glyph being edited, as one undoable "Add basic shape" command.
// Shift squares the rectangle and ellipse (the larger drag distance wins) and snaps the line
// and arc to the axes or a diagonal; Alt draws from the centre, except for the arc, where it
// flips the arc instead; the Space bar opens or closes the arc and Caps Lock makes it concave.
// The corner radius and the stored arc kind are preferences the setup dialogs edit.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

inline constexpr int kPrefCornerRadius = 49;  // 16.16 em units
inline constexpr int kPrefArcType = 56;
inline constexpr int16_t kAddShapeCommandNumber = 1003;

// The palette's display id of an arc type (its low three bits).
int32_t ArcTypeDisplayID(uint32_t type);
// The type after `type`: the next one (modulo 8) shown with another display id, so the
// palette steps convex, open, flipped convex, flipped open, concave, flipped concave.
uint32_t NextArcType(uint32_t type);
// Arc Tool Setup's radio items and the types they stand for (concave types 5 and 7 show as
// 4 and 6).
int16_t ArcRadioItemFromType(uint32_t type);
uint32_t ArcTypeFromRadioItem(int16_t item);

// The stored preferences (0 when there is no store).
uint32_t StoredArcType();
void StoreArcType(uint32_t type);
Fixed StoredCornerRadius();
void StoreCornerRadius(Fixed radius);

// The corner radius in use while the rectangle tool is at work, and the one its setup dialog
// edits: `store` false loads both from the preference, true stores the working one into it.
void RCRectRadiusSync(bool store);
Fixed RCRectWorkingRadius();
Fixed RCRectDialogRadius();
void SetRCRectRadii(Fixed working, Fixed dialog);

// Attaches the methods of ShapeTool, LineTool, RCRectTool, OvalTool and ArcTool.
void InstallShapeToolMethods();

}  // namespace app::tools
