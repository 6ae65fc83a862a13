// Other names under which neighbouring parts of the program call curve engine and helper
// services. Each is the service it names, nothing more.
#pragma once

#include <string>

#include "geometry/edit/point_label.h"
#include "geometry/edit/text_helpers.h"
#include "geometry/engine/bez_path.h"

// The fill rule of an overlap-removal operand: 1 for non-zero winding, else even-odd.
inline void BezPathSetMode(BezPath* path, uint8_t mode) {
  BezPathSetNonZero(path, mode);
}

inline void SetPathEngineInterruptCheck(BezAbortHook hook) {
  BezSetAbortHook(hook);
}

inline bool LineSegmentsCross(FixedPoint p0, FixedPoint p1, FixedPoint q0, FixedPoint q1,
                              FixedPoint* out) {
  return SegmentsIntersect(p0, p1, q0, q1, out);
}

inline bool AtLineEnd(const char* text, const char** cursor) {
  return IsLineEnd(text, cursor);
}

inline void FormatPointLabel(Fixed x, Fixed y, int kind, int16_t index, bool show_index,
                             bool show_coordinates, std::string& text) {
  PointLabelText(x, y, kind, index, show_index, show_coordinates, text);
}

inline void TrimTrailingBlanks(std::string& text) {
  TrimTrailingSpaces(text);
}
inline void TrimLeadingBlanks(std::string& text) {
  TrimLeadingSpaces(text);
}
