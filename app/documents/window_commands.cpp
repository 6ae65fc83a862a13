#include "app/documents/window_commands.h"

#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/views/view.h"

namespace app::documents {
namespace {

// The selection, or a new list of its first glyphs when it holds more than the limit.
ObjRef FirstGlyphs(ObjRef selection) {
  if (selection == kNullObject || MListSize(selection) <= kMetricsWindowGlyphLimit) return selection;
  const ObjRef first = NewMList(kClassMList, 0);
  for (int32_t i = 0; i < kMetricsWindowGlyphLimit; ++i) MListInsLast(first, MListAt(selection, i));
  return first;
}

intptr_t NewMetricsMethod(uint32_t self, MessageArgs) {
  DoNewMetrics(self);
  return 0;
}

}  // namespace

void DoNewMetrics(ObjRef view) {
  const ObjRef window = ui::framework::ViewWindow(view);
  if (window != kNullObject && IsKindOf(window, kClassMetricsWin)) return;
  if (LookupMethod(kClassMetricsWin, kMsgNewMetricsWin) == nullptr) {
    PendingService("the metrics window (NewMetricsWin)", "metrics and kerning (app/metrics)");
  }
  BusyCursorScope busy;
  const ObjRef font_window = window != kNullObject ? WinGetTopParent(window, kClassFontWin) : kNullObject;
  const ObjRef selection = Retain(CurrentSelection());
  const ObjRef glyphs = Retain(FirstGlyphs(selection));
  WithCleanupOnFailure(
      [&] {
        const ObjRef metrics = ObjRef(SendToClass(kClassMetricsWin, kMsgNewMetricsWin, font_window, glyphs));
        if (metrics != kNullObject) Send(metrics, kMsgMWinOrderFront);
      },
      [&] {
        Release(glyphs);
        Release(selection);
      });
  Release(glyphs);
  Release(selection);
}

void InstallWindowCommandMethods() { DefineMethod(kClassQKView, kMsgDoNewMetrics, NewMetricsMethod); }

}  // namespace app::documents
