#include "generate/multigon_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/numeric/xform.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace generate {
namespace {

namespace fw = ui::framework;

// Items of the setup dialog.
constexpr int16_t kPreviewItem = 4, kSidesLabel = 12, kDepthSlider = 15;
constexpr int16_t kStarItems[] = {13, 14, 15, 16, 17, 19, 21};

constexpr size_t kPolygonAt = 0, kCountAt = 2, kAutoAt = 4, kDepthAt = 8;

template <typename T>
T Load(std::span<const uint8_t, kMultigonRecordSize> bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <typename T>
void Store(std::span<uint8_t, kMultigonRecordSize> bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

int RoundAway(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

MultigonSettings ReadMultigonSettings(std::span<const uint8_t, kMultigonRecordSize> bytes) {
  MultigonSettings s;
  s.polygon = Load<int16_t>(bytes, kPolygonAt);
  s.count = Load<int16_t>(bytes, kCountAt);
  s.auto_depth = bytes[kAutoAt];
  s.depth = Load<Fixed>(bytes, kDepthAt);
  return s;
}

void WriteMultigonSettings(const MultigonSettings& s, std::span<uint8_t, kMultigonRecordSize> bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  Store(bytes, kPolygonAt, s.polygon);
  Store(bytes, kCountAt, s.count);
  bytes[kAutoAt] = s.auto_depth;
  Store(bytes, kDepthAt, s.depth);
}

void DefaultMultigonSettings(MultigonSettings& record) { record = MultigonSettings{}; }

MultigonWorking& MultigonValues() {
  static MultigonWorking values;  // main thread only, as the tool runs there
  return values;
}

void ExchangeMultigonSettings(MultigonSettings& record, bool to_record) {
  MultigonWorking& w = MultigonValues();
  if (to_record) {
    record.polygon = w.star ? 0 : 1;
    record.count = w.count;
    record.auto_depth = w.auto_depth ? 1 : 0;
    record.depth = w.depth;
  } else {
    w.star = record.polygon == 0;
    w.count = record.count;
    w.auto_depth = record.auto_depth != 0;
    w.depth = record.depth;
  }
}

Fixed MultigonStarDepth(bool automatic, Fixed depth, int16_t count) {
  if (!automatic) return std::clamp<Fixed>(depth, 0, kFixedOne);
  const int n = std::max<int>(count, 5);
  const double step = 2 * std::numbers::pi / n;
  return DoubleToFixed(std::cos(step) / std::cos(step / 2));
}

void UpdateMultigonStarDepth() {
  MultigonWorking& w = MultigonValues();
  w.depth = MultigonStarDepth(w.auto_depth, w.depth, w.count);
  fw::SetDialogItemValue(kDepthSlider, RoundAway(FixedToDouble(w.depth) * 100));
}

void ShowMultigonStarItems(bool star) {
  for (int16_t item : kStarItems) fw::ShowDialogItem(item, star);
  fw::ShowDialogItem(kSidesLabel, !star);
}

std::vector<std::array<int, 2>> MultigonPreviewPoints(int width, int height, const MultigonWorking& values) {
  const double cx = width / 2.0, cy = height / 2.0;
  const int outer = static_cast<int>(width / 2.3);
  const int inner = RoundAway(outer * FixedToDouble(values.depth));
  const int n = std::max<int>(values.count, 1) * (values.star ? 2 : 1);
  const double step = 360.0 / n;
  double angle = values.star || n % 2 == 1 ? 0 : step / 2;
  std::vector<std::array<int, 2>> points;
  for (int i = 0; i <= n; ++i, angle += step) {
    const int radius = values.star && i % 2 == 1 ? inner : outer;
    const double rad = angle * std::numbers::pi / 180;
    points.push_back({RoundAway(cx + radius * std::sin(rad)), RoundAway(cy - radius * std::cos(rad))});
  }
  return points;
}

void DrawMultigonPreview(HWND item) {
  HWND dialog = item != nullptr ? GetParent(item) : GetForegroundWindow();
  HWND preview = item != nullptr ? item : GetDlgItem(dialog, kPreviewItem);
  if (preview == nullptr) return;
  RECT area{};
  GetClientRect(preview, &area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  HDC screen = GetDC(preview);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  // The background: white, inset by a pixel, with a frame in the dialog's light face colour.
  HPEN frame = CreatePen(PS_SOLID, 2, RGB(236, 233, 216));
  HGDIOBJ old_pen = SelectObject(dc, frame);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const auto points = MultigonPreviewPoints(width, height, MultigonValues());
  MoveToEx(dc, points.front()[0], points.front()[1], nullptr);
  for (size_t i = 1; i < points.size(); ++i) LineTo(dc, points[i][0], points[i][1]);
  BitBlt(screen, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_bitmap);
  DeleteObject(frame);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(preview, screen);
}

XformRecord MultigonTransform(Fixed x, Fixed y, Fixed scale, Fixed angle) {
  XformRecord placed{}, scaled{}, rotated{};
  XformSetTranslate(placed, x, y);
  XformSetScale(scaled, scale, scale);
  XformConcat(scaled, placed);
  XformSetRotate(rotated, angle);
  XformConcat(rotated, placed);
  return placed;
}

}  // namespace generate
