/*
 * Puts pictures on dialog buttons and takes them off again, reaching each button through its item
 * number in the current dialog. It also paints the frame of a preview and asks for the close event
 * on chosen items. Items without a window or a record are passed over.
 */
#include "app/tools/button_pictures.h"

#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/controls/button.h"
#include "winapi/gdi.h"
#include "winapi/image_list.h"

namespace app::tools {
namespace fw = ui::framework;

void LoadButtonPicture(int16_t item, uint16_t bitmap, int width) {
  if (HWND button = fw::DialogItemWindow(item)) {
    fw::LoadButtonImageList(button, bitmap, width, 1, BUTTON_IMAGELIST_ALIGN_CENTER);
  }
}

void FreeButtonPicture(int16_t item) {
  HWND button = fw::DialogItemWindow(item);
  if (button == nullptr) return;
  if (HIMAGELIST list = fw::GetButtonImageList(button)) {
    // The button lets go of the list before it is destroyed, so it never holds a dead handle.
    fw::SetButtonImageList(button, nullptr, BUTTON_IMAGELIST_ALIGN_CENTER);
    ImageList_Destroy(list);
  }
}

namespace {
constexpr uint16_t kCapPictures = 313, kJoinPictures = 316, kGreyedOffset = 6;
constexpr int kCapJoinWidth = 16;
}  // namespace

void ShowCapJoinPictures(int16_t first_cap, int16_t first_join, bool active) {
  // Added to either picture number: the third join button shows 316 + 2 = 318 when active and 318
  // + 6 = 324 when greyed.
  const uint16_t greyed = active ? 0 : kGreyedOffset;
  // The present lists are freed before new ones are loaded, so this can be called again each time
  // the stroke is switched.
  FreeCapJoinPictures(first_cap, first_join);
  for (int16_t i = 0; i < 3; ++i) {
    LoadButtonPicture(static_cast<int16_t>(first_cap + i), static_cast<uint16_t>(kCapPictures + i + greyed), kCapJoinWidth);
    LoadButtonPicture(static_cast<int16_t>(first_join + i), static_cast<uint16_t>(kJoinPictures + i + greyed),
                      kCapJoinWidth);
  }
}

void FreeCapJoinPictures(int16_t first_cap, int16_t first_join) {
  for (int16_t i = 0; i < 3; ++i) {
    FreeButtonPicture(static_cast<int16_t>(first_cap + i));
    FreeButtonPicture(static_cast<int16_t>(first_join + i));
  }
}

void PaintPreviewFrame(HDC dc, const RECT& area, const std::function<void()>& draw) {
  const int saved = SaveDC(dc);
  HPEN frame = CreatePen(PS_SOLID, 2, RGB(236, 233, 216));
  SelectObject(dc, frame);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  draw();
  // Must come before DeleteObject: restoring takes the pen out of the context, and GDI does not
  // delete a pen that is still selected.
  RestoreDC(dc, saved);
  DeleteObject(frame);
}

void HearItemsClosing(std::initializer_list<int> items) {
  for (const int item : items) {
    fw::DialogItem record;
    if (!fw::FindDialogItem(static_cast<int16_t>(item), &record)) continue;
    record.flags |= fw::kItemCloseEvent;
    // `record` is a local variable, so the added flag counts only once it is stored back.
    fw::StoreDialogItem(record);
  }
}

}  // namespace app::tools
