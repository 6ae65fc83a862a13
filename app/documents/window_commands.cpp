#include "app/documents/window_commands.h"

#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/views/view.h"

namespace app::documents {
namespace {

constexpr uint16_t kWarningOkCancel = 0x31;      // warning icon, OK and Cancel
constexpr uint16_t kInformationOkCancel = 0x11;  // information icon, two buttons

std::function<void(ObjRef)>& BitmapSizesDialog() {
  static std::function<void(ObjRef)> dialog;
  return dialog;
}

int32_t StrikeCount(ObjRef document) {
  const ObjRef strikes = document != kNullObject ? TagObject(document, kTagBitmapFonts) : kNullObject;
  return strikes != kNullObject ? MListSize(strikes) : 0;
}

// The selection, or a new list of its first glyphs when it holds more than the limit.
ObjRef FirstGlyphs(ObjRef selection) {
  if (selection == kNullObject || MListSize(selection) <= kMetricsWindowGlyphLimit) return selection;
  const ObjRef first = NewMList(kClassMList, 0);
  for (int32_t i = 0; i < kMetricsWindowGlyphLimit; ++i) MListInsLast(first, MListAt(selection, i));
  return first;
}

intptr_t NewBitmapMethod(uint32_t self, MessageArgs) {
  DoNewBitmap(self);
  return 0;
}

intptr_t NewMetricsMethod(uint32_t self, MessageArgs) {
  DoNewMetrics(self);
  return 0;
}

}  // namespace

bool ConfirmManyWindows(std::size_t count) {
  return count <= kWindowsWithoutAsking ||
         AnsweredFirstButton(ShowAlert(kWarningOkCancel, {"OK", "Cancel", {}},
                                       "Are you sure you want to open more than 10 windows?",
                                       "You are going to open too many windows. Click Continue to open these windows or "
                                       "click Cancel to avoid doing so.",
                                       {}));
}

void SetBitmapSizesDialog(std::function<void(ObjRef font)> dialog) { BitmapSizesDialog() = std::move(dialog); }

void DoNewBitmap(ObjRef view) {
  const ObjRef window = ui::framework::ViewWindow(view);
  const ObjRef font = CurrentFont();
  if (font == kNullObject || (window != kNullObject && IsKindOf(window, kClassBitmapWin))) return;
  const ObjRef font_window = window != kNullObject ? WinGetTopParent(window, kClassFontWin) : kNullObject;
  const ObjRef document = font_window != kNullObject ? DocumentOfWindow(font_window) : kNullObject;
  if (StrikeCount(document) == 0) {
    const int answer = ShowAlert(kInformationOkCancel, {"Create", "Cancel", {}}, "Font doesn't have bitmaps",
                                 "This font doesn't have any bitmaps yet. Would you like to create some bitmaps now?", {});
    if (!AnsweredFirstButton(answer)) return;
    // A dialog set here stands in for the document model's "Bitmap Information" dialog.
    if (BitmapSizesDialog()) BitmapSizesDialog()(font);
    else ::BitmapSizesDialog(font);
    if (StrikeCount(document) == 0) return;
  }
  const ObjRef selection = Retain(CurrentSelection());
  WithCleanupOnFailure(
      [&] {
        const int32_t count = selection != kNullObject ? MListSize(selection) : 0;
        if (count == 0 || !ConfirmManyWindows(static_cast<std::size_t>(count))) return;
        BusyCursorScope busy;
        for (int32_t i = 0; i < count; ++i) {
          Send(font_window, kMsgDoOpenBitmapChar, TagLong(MListAt(selection, i), kTagCharNum));
        }
      },
      [&] { Release(selection); });
  Release(selection);
}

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

void InstallWindowCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoNewBitmap, NewBitmapMethod);
  DefineMethod(kClassQKView, kMsgDoNewMetrics, NewMetricsMethod);
}

}  // namespace app::documents
