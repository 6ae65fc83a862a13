#include "geometry/edit/point_label.h"

#include <cstdio>

#include "runtime/numeric/em_units.h"

namespace {

std::string Format(const char* format, auto... values) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

void PointLabelText(Fixed x, Fixed y, int kind, int16_t index, bool show_number,
                    bool show_coordinates, std::string& text) {
  if (!show_number && !show_coordinates) {
    text.clear();
    return;
  }
  const double dx = FixedToDouble(FontToInternalUnits(x));
  const double dy = FixedToDouble(FontToInternalUnits(y));
  if (!show_number) {
    text = Format("(%.1lf,%.1lf)", dx, dy);
    return;
  }
  static constexpr const char* kLetters[] = {nullptr, "a", "b"};
  if (kind < kPointLabelOnCurve || kind > kPointLabelSecondControl) return;
  if (kind == kPointLabelOnCurve) {
    const int number = index + 1;
    text = show_coordinates ? Format("%d: (%.1lf,%.1lf)", number, dx, dy) : Format("%d", number);
    return;
  }
  text = show_coordinates ? Format("%s: (%.1lf,%.1lf)", kLetters[kind], dx, dy)
                          : std::string(kLetters[kind]);
}
