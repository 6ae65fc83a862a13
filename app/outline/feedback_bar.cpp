/*
 * Keeps the numbers and icons of the outline window's feedback bar and paints those that are in
 * use. The Show methods store their values, pick a set of field bits and pass them to Display,
 * which notes what needs repainting. Paint then erases hidden fields and draws visible ones
 * through painter callbacks, taking the text from FieldText. Field numbers index the layout table,
 * the element values and the bits of the masks alike, so the three must stay in step.
 */
#include "app/outline/feedback_bar.h"

#include <cmath>

#include "runtime/core/alert.h"
#include "runtime/io/em_unit_text.h"

namespace {

constexpr uint32_t Bits(std::initializer_list<int> fields) {
  uint32_t b = 0;
  for (int f : fields) b |= 1u << f;
  return b;
}
// Both ends count: Range(2, 4) sets bits 2, 3 and 4, which is 0x1C.
constexpr uint32_t Range(int first, int last) {
  uint32_t b = 0;
  for (int f = first; f <= last; ++f) b |= 1u << f;
  return b;
}

constexpr int kPointerIcon = 0, kCentreIcon = 8;
constexpr int kPointerField = 2;

struct LayoutRow {
  int left, top, right, bottom, kind, icon;
};
constexpr LayoutRow kLayout[kFeedbackFieldCount] = {
#define FIELD(index, left, top, right, bottom, kind, icon) {left, top, right, bottom, kind, icon},
#include "app/outline/feedback_layout.def"
#undef FIELD
};

const std::array<FeedbackField, kFeedbackFieldCount>& Fields() {
  static const auto fields = [] {
    std::array<FeedbackField, kFeedbackFieldCount> f{};
    for (int i = 0; i < kFeedbackFieldCount; ++i) {
      const LayoutRow& r = kLayout[i];
      Rect frame{r.left, r.top, r.right, r.bottom};
      // Fields 16 to 29 are centred on the icon sixteen places earlier, and only their width is
      // taken from their own left and right: an icon from 10 to 30 and a width of 40 give 0 to 40.
      if (i >= 16 && i <= 29) {
        const LayoutRow& icon = kLayout[i - 16];
        const int width = r.right - r.left;
        frame.left = (icon.left + icon.right) / 2 - width / 2;
        frame.right = frame.left + width;
      }
      f[i] = {frame, static_cast<FieldKind>(r.kind)};
    }
    return f;
  }();
  return fields;
}

// These fields depend on the selected point, so they stay blank unless exactly one is selected.
bool OneSelectedOnly(int field) { return field >= 19 && field <= 21; }

std::string PointText(FixedPoint p) {
  std::string comma = CatalogueText("Localizable", ",");
  if (comma.empty()) comma = ",";
  // The number format is shared state, so it is put back once both coordinates are formatted.
  SetNumberFormat("%1.1f");
  std::string out = FormatInInternalUnits(p.x) + comma + FormatInInternalUnits(p.y);
  RestoreDefaultNumberFormat();
  return out;
}

FixedPoint Minus(FixedPoint a, FixedPoint b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

const FeedbackField& FeedbackFieldAt(int index) { return Fields()[index]; }

std::string_view FeedbackHelpKey(int index) {
  switch (index) {
    case 2: return "Displays the cursor location, with respect to the origin.";
    case 3: return "Displays the location of the selected point, with respect to the origin.";
    case 4: return "Displays the distance between the selected point and the cursor.";
    case 5: return "Displays the distance between the selected point and the basepoint.";
    case 6: return "Displays the distance between the basepoint and the cursor.";
    case 7: return "Displays the number of control points in this glyph.";
    case 8: return "Displays the number of selected control points.";
    default: return "";
  }
}

std::string_view FeedbackHelpAt(int x, int y) {
  // The first match wins. Field 0 has no help text, so a hit there answers the same empty string
  // as a miss.
  for (int field : {2, 3, 4, 5, 6, 7, 8, 0}) {
    Rect r = Fields()[field].frame;
    r.top -= 13;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return FeedbackHelpKey(field);
  }
  return "";
}

std::string FormatFeedbackNumber(Fixed value) {
  SetNumberFormat("%1.1f");
  std::string out = FormatFixedG(value);
  RestoreDefaultNumberFormat();
  return out;
}

FeedbackBar::FeedbackBar() {
  // The first sixteen elements are icon numbers taken from the layout; the later ones hold the
  // values that the Show methods set.
  for (int i = 0; i < 16; ++i) elements_[i] = kLayout[i].icon;
  elements_[kPointerField] = kPointerIcon;
}

void FeedbackBar::StoreSelectionInfo(int selected, int points, Fixed x, Fixed y, Fixed base_x, Fixed base_y) {
  selected_count_ = static_cast<uint16_t>(selected);
  point_count_ = static_cast<uint16_t>(points);
  selected_ = {x, y};
  base_ = {base_x, base_y};
}

void FeedbackBar::Display(uint32_t fields, Fixed x, Fixed y, bool keep_position_on_no_point) {
  // Fields shown until now are included so that those dropping out get erased: going from fields 2
  // and 9 to 2 and 10 repaints 2, 9 and 10.
  repaint_ = visible_ | fields;
  visible_ = fields;
  // With the flag set, kNoPoint in x keeps the last position; y is not looked at.
  if (!(keep_position_on_no_point && x == kNoPoint)) position_ = {x, y};
  if (shown_) Repaint();
}

void FeedbackBar::ShowCenterAngle(Fixed cx, Fixed cy, Fixed x, Fixed y, Fixed angle) {
  centre_ = {cx, cy};
  elements_[26] = angle;
  elements_[kPointerField] = kCentreIcon;
  Display(Bits({2, 10, 11, 18, 26, 27}), x, y, false);
}

void FeedbackBar::ShowCenterScale(Fixed cx, Fixed cy, Fixed x, Fixed y, Fixed h, Fixed v, bool centre_mark) {
  centre_ = {cx, cy};
  elements_[28] = h;
  elements_[29] = v;
  elements_[kPointerField] = centre_mark ? kCentreIcon : kPointerIcon;
  Display(Bits({2, 11, 12, 13, 18, 27, 28, 29}), x, y, false);
}

void FeedbackBar::ShowDoubleAngle(Fixed x, Fixed y, Fixed first, Fixed second) {
  // The order is crossed: the first value goes to field 17 and the second to 16.
  elements_[17] = first;
  elements_[16] = second;
  Display(Bits({2, 14, 15, 16, 17, 18}), x, y, false);
}

void FeedbackBar::ShowNothing() { ShowPosition(kNoPoint, kNoPoint); }

void FeedbackBar::ShowPosition(Fixed x, Fixed y) {
  elements_[kPointerField] = kPointerIcon;
  Display(Range(2, 8) | Range(18, 24), x, y, true);
}

void FeedbackBar::ShowPositionDist(Fixed x, Fixed y, Fixed x0, Fixed y0) {
  Fixed length = FixedLength(x - x0, y - y0);
  // The sign tells the direction: from (0, 0), the point (3, 4) gives 5, and (-3, 4) or (3, -4)
  // gives -5.
  if (x < x0 || y < y0) length = -length;
  elements_[25] = length;
  elements_[kPointerField] = kPointerIcon;
  Display(Range(2, 6) | Bits({9, 25}) | Range(18, 22), x, y, true);
}

void FeedbackBar::ShowPositionDistAngle(Fixed x, Fixed y, Fixed x0, Fixed y0) {
  // The length stays unsigned here, as the angle carries the direction.
  elements_[25] = FixedLength(x - x0, y - y0);
  elements_[26] = FixedAtan2Deg(x - x0, y - y0);
  elements_[kPointerField] = kPointerIcon;
  Display(Range(2, 6) | Bits({9, 10, 25, 26}) | Range(18, 22), x, y, true);
}

void FeedbackBar::ShowPositionSize(Fixed x, Fixed y, Fixed width, Fixed height) {
  elements_[16] = width;
  elements_[17] = height;
  Display(Bits({0, 1, 2, 16, 17, 18}), x, y, false);
}

std::string FeedbackBar::FieldText(int index) const {
  if (!(visible_ & (1u << index))) return {};
  if (OneSelectedOnly(index) && selected_count_ != 1) return {};
  switch (index) {
    // These values go through the unit formatting, while 26, 28 and 29 below are printed as the
    // plain numbers they are.
    case 16: case 17: case 25: {
      SetNumberFormat("%1.1f");
      std::string out = FormatInInternalUnits(elements_[index]);
      RestoreDefaultNumberFormat();
      return out;
    }
    case 18: return PointText(position_);
    case 19: return PointText(selected_);
    case 20: return PointText(Minus(position_, selected_));
    case 21: return PointText(Minus(selected_, base_));
    case 22: return PointText(Minus(position_, base_));
    case 23: return std::to_string(point_count_);
    case 24: return std::to_string(selected_count_);
    case 26: case 28: case 29: return FormatFeedbackNumber(elements_[index]);
    case 27: return PointText(centre_);
    default: return {};
  }
}

void FeedbackBar::Repaint() { Paint(false); }

void FeedbackBar::Paint(bool full) {
  if (!shown_) return;
  ++paint_count_;
  // A full paint takes in bits 0 to 30 whatever is pending; a partial one handles only what
  // Display noted.
  const uint32_t fields = full ? (visible_ | 0x7FFFFFFFu) : repaint_;
  if (painter_.erase && full) painter_.erase({0, 0, 2048, kFeedbackBarHeight});
  // Erase pass first: fields that share a place with a visible one do not wipe it out.
  for (int i = 0; i < kFeedbackFieldCount; ++i) {
    if (!(fields & (1u << i))) continue;
    const bool visible = visible_ & (1u << i);
    if ((!visible || (OneSelectedOnly(i) && selected_count_ != 1)) && painter_.erase) painter_.erase(Fields()[i].frame);
  }
  for (int i = 0; i < kFeedbackFieldCount; ++i) {
    if (!(fields & (1u << i)) || !(visible_ & (1u << i))) continue;
    if (OneSelectedOnly(i) && selected_count_ != 1) continue;
    const FeedbackField& f = Fields()[i];
    switch (f.kind) {
      case FieldKind::kIcon:
        if (painter_.icon) painter_.icon(f.frame, elements_[i]);
        break;
      case FieldKind::kGrayLine:
        if (painter_.gray_line) painter_.gray_line(f.frame);
        break;
      default:
        // Erasing first removes the previous text, which may have been longer.
        if (painter_.erase) painter_.erase(f.frame);
        if (painter_.text) painter_.text(f.frame, FieldText(i));
        break;
    }
  }
  // Nothing is pending now, so another Repaint draws nothing until Display is called again.
  repaint_ = 0;
}
