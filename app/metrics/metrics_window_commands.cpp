// The menu commands and keys of the metrics window's glyph line: the next and previous glyph,
// the kerning pairs, equalizing, the kerning nudge, magnification, fit and snapping. The
// window's first responder is its glyph line's document view (a MetricsOutlineView): it takes
// the glyph line's own commands to the window and leaves the document's commands (saving, Set
// Metrics, Set width, exports…) to the document view it is, on the font's document manager and
// the selected glyph.
#include <cstdlib>

#include "app/documents/document_window.h"
#include "app/metrics/glyph_line_layout.h"
#include "app/metrics/line_edits.h"
#include "app/metrics/metrics_window.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace app::metrics {
namespace {

constexpr uint16_t kMagnifyMenu = 700, kSnapToGridItem = 330;
constexpr int16_t kNextKerningPair = 274, kPreviousKerningPair = 290;
constexpr char kMagnifyList[] = "MetricsMagnifyMenu";

// Replaces the window's line by `line` (a new MList released here) and selects `selected`.
void TakeLine(MetricsWindow& w, ObjRef line, int32_t selected) {
  if (line == kNullObject) return;
  WithCleanupOnFailure([&] { w.SetCharacters(line); }, [&] { Release(line); });
  Release(line);
  w.Select(selected);
}

bool MenuKeyHeld() { return (GetKeyState(VK_MENU) & 0x8000) != 0; }

template <void (*Body)(MetricsWindow&, MessageArgs)>
intptr_t OnWindow(uint32_t self, MessageArgs a) {
  if (MetricsWindow* w = MetricsWindow::FromObject(self)) Body(*w, a);
  return 0;
}

// The font window is drawn again after a glyph step (a glyph may have been made).
void RedrawFontWindow(MetricsWindow& w) {
  const ObjRef parent = app::documents::WinGetParent(w.Object());
  if (parent != kNullObject && RespondsTo(parent, kMsgWinInvalidate)) Send(parent, kMsgWinInvalidate);
}
void NextChar(MetricsWindow& w, MessageArgs) {
  w.StepSelectedGlyph(1);
  RedrawFontWindow(w);
}
void PrevChar(MetricsWindow& w, MessageArgs) {
  w.StepSelectedGlyph(-1);
  RedrawFontWindow(w);
}
void CenterChar(MetricsWindow& w, MessageArgs) { w.EqualizeSelected(MenuKeyHeld()); }
void FitInWindow(MetricsWindow& w, MessageArgs) {
  w.FitLine();
  w.ShowMagnification(false);
}
void MagnifyCommand(MetricsWindow& w, MessageArgs) {
  if (const ObjRef menu = fw::MenuBar()) w.Magnify(static_cast<int32_t>(Send(menu, kMsgMMenuGetValue, int32_t(kMagnifyMenu))));
}
// The menu bar has toggled the item's check mark already.
void SnapToGrid(MetricsWindow& w, MessageArgs) {
  if (const ObjRef menu = fw::MenuBar()) w.SetSnapToGrid(Send(menu, kMsgMMenuGetValue, int32_t(kSnapToGridItem)) != 0);
}

// The kerning-pair steps come as the standard message with their item's number.
intptr_t StandardMessage(uint32_t self, MessageArgs a) {
  MetricsWindow* w = MetricsWindow::FromObject(self);
  const int16_t number = static_cast<int16_t>(a.Int(1));
  if (w != nullptr && (number == kNextKerningPair || number == kPreviousKerningPair)) {
    w->StepKerningPair(number == kPreviousKerningPair);
    return 1;
  }
  return LookupMethod(kClassQKWindow, kMsgMRespStdMsg)(self, a);
}

}  // namespace

void MetricsWindow::StepSelectedGlyph(int32_t delta) {
  TakeLine(*this, LineWithSteppedGlyph(font_, characters_, selected_, delta), selected_);
}

void MetricsWindow::TypeSelectedGlyph(std::string_view text) {
  TakeLine(*this, LineWithTypedGlyph(font_, characters_, selected_, text), selected_);
}

void MetricsWindow::StepKerningPair(bool backward) {
  if (table_ != nullptr) table_->CommitEditing();
  const PairStep step = KerningPairStep(font_, characters_, selected_, backward, vertical_);
  TakeLine(*this, step.line, step.selected);
}

void MetricsWindow::NudgeKerning(int32_t step) {
  if (selected_ < 1 || selected_ >= MListSize(characters_)) return;  // no glyph before the first
  const EmUnitScope units = FontEmScope(font_);
  const ColumnMetrics column =
      ReadColumnMetrics(font_, MListAt(characters_, selected_), MListAt(characters_, selected_ - 1), vertical_);
  if (NudgeMetric(manager_, font_, column, MetricRow::kKerning, InternalToFontUnits(step * 65536), vertical_)) {
    MetricsChanged();
  }
}

void MetricsWindow::EqualizeSelected(bool move_width) {
  if (selected_ < 0 || selected_ >= MListSize(characters_)) return;
  if (EqualizeGlyph(manager_, MListAt(characters_, selected_), move_width)) MetricsChanged();
}

void MetricsWindow::Magnify(int32_t menu_value) {
  SetScale(MagnifyScale(menu_value, static_cast<Fixed>(scale_ * 65536)) / 65536.0);
  ShowMagnification(false);
}

void MetricsWindow::ShowMagnification(bool fill) const {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject) return;
  if (fill) {
    Send(menu, kMsgMMenuDeleteAll, int32_t(kMagnifyMenu));
    Send(menu, kMsgQKMenuInsStrMenu, int32_t(kMagnifyMenu), kMagnifyList);
  }
  Send(menu, kMsgMMenuSetValue, int32_t(kMagnifyMenu), MagnifyIndex(static_cast<Fixed>(scale_ * 65536)));
}

namespace {

// The glyph line's commands reach the window that holds the view.
intptr_t ToWindow(uint32_t self, MessageArgs a, MessageId message) {
  const ObjRef window = MetricsWindowOfLineView(self);
  return window != kNullObject ? Send(window, message, a.Int(0), a.Int(1)) : 0;
}
template <MessageId kMessage>
intptr_t Forward(uint32_t self, MessageArgs a) {
  return ToWindow(self, a, kMessage);
}
intptr_t Yes(uint32_t, MessageArgs) { return 1; }

}  // namespace

void InstallMetricsWindowCommands() {
  struct ViewRow {
    MessageId message;
    Method method;
  };
  static constexpr ViewRow kViewRows[] = {
      {kMsgMRespAcceptsFirstResponder, Yes},
      {kMsgMRespBecomeFirstResponder, Yes},
      {kMsgMRespResignFirstResponder, Yes},
      {kMsgDoUndo, Forward<kMsgDoUndo>},
      {kMsgDoRedo, Forward<kMsgDoRedo>},
      {kMsgDoNextChar, Forward<kMsgDoNextChar>},
      {kMsgDoPrevChar, Forward<kMsgDoPrevChar>},
      {kMsgDoCenterChar, Forward<kMsgDoCenterChar>},
      {kMsgDoFitInWindow, Forward<kMsgDoFitInWindow>},
      {kMsgDoMagnify, Forward<kMsgDoMagnify>},
      {kMsgDoSnapToGrid, Forward<kMsgDoSnapToGrid>},
      {kMsgDoKerningOnOff, Forward<kMsgDoKerningOnOff>},
      {kMsgDoVerticalModeOnOff, Forward<kMsgDoVerticalModeOnOff>},
      {kMsgMRespStdMsg, Forward<kMsgMRespStdMsg>},
  };
  for (const ViewRow& row : kViewRows) DefineMethod(kClassMetricsOutlineView, row.message, row.method);

  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgDoNextChar, OnWindow<NextChar>},       {kMsgDoPrevChar, OnWindow<PrevChar>},
      {kMsgDoCenterChar, OnWindow<CenterChar>},   {kMsgDoFitInWindow, OnWindow<FitInWindow>},
      {kMsgDoMagnify, OnWindow<MagnifyCommand>},  {kMsgDoSnapToGrid, OnWindow<SnapToGrid>},
      {kMsgMRespStdMsg, StandardMessage},
  };
  for (const Row& row : kRows) DefineMethod(kClassMetricsWin, row.message, row.method);
}

}  // namespace app::metrics
