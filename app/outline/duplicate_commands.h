// Duplicate and Clone of the outline view: the selected points, components and images of the
// edited glyph copied in place as one undoable command. Duplicate moves the copies by the
// document manager's remembered transformation (the moves made since, which the selection
// tool adds to it), so that repeating it repeats the step; Clone starts that transformation
// afresh and leaves the copies where they are. The copies stay selected for the next move.
#pragma once

class OutlineView;

// Answers whether anything was selected to copy.
bool OutlineDuplicateSelection(OutlineView& view, bool clone);

void InstallDuplicateCommandMethods();
