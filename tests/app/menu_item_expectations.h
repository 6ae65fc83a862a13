// What the checks that choose every item of the menu bar expect of the items, by command
// number: shared by the headless run and the run by X input.
#pragma once

#include <cstdint>
#include <set>

namespace menu_expectations {

// Items not chosen (their states are read): the roads that end the program, close or replace
// the windows under test, open another document or more outline windows, and Cut and Clear,
// which would leave the glyph empty for the items after them (each has tests of its own).
inline const std::set<uint16_t> kLeftOut = {110, 30, 10, 20, 60, 991, 640, 590, 140, 170};
// Items whose work shows only later, elsewhere or in the glyph itself: the clipboard (Copy,
// Copy widths and Copy component fill it, Paste takes what is there), Undo and Redo,
// Duplicate and Clone (the copies lie on what was selected), the
// selection (Select all, the glyph and point steps of the grid and the view), the palettes,
// the zoom, the window arrangement, Save all of a document saved already, Clear menu of an
// empty recent list, and commands that found nothing to change in the glyph as the font has
// it (Correct path direction, Decompose of a glyph without components, Remove overlap of one
// without overlaps, the grid alignments, Equalize sidebearings, Reset basepoint,
// the Points items, Autohint of a glyph with hints), the order of the selected contours
// (Arrange, in the outline window), and their direction (Clockwise and Counterclockwise, which
// show it in their check marks only).
inline const std::set<uint16_t> kQuietWork = {41,  990, 120, 130, 150, 160, 180, 190, 200, 210, 220, 230, 270,
                                              271, 280, 295, 410, 430, 440, 450, 460, 465, 470, 480, 490, 500,
                                              510, 522, 576, 580, 620, 630, 690, 700, 790, 800, 810, 820, 830,
                                              840, 920, 940, 945, 946, 950};
// Items that flip their check mark (Preview, Show points and the three snaps), which the
// headless run reads back.
inline const std::set<uint16_t> kToggles = {250, 260, 310, 320, 330};

}  // namespace menu_expectations
