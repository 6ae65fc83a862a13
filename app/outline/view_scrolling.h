// The outline view's answers to the framework's zoom and scroll messages, in glyph units
// (Y up, a rectangle's top holding its smaller y): its scale limits, a zoom about a centre, a
// scroll kept within the view's frame, its visible rectangle, and the idle mouse that keeps
// a drag scrolling while the pointer rests outside the view. The view tools and the
// framework's autoscroll reach the view through these.
#pragma once

void InstallOutlineViewScrollMethods();
