#include "app/tools/button_pictures.h"

#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/controls/button.h"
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
    fw::SetButtonImageList(button, nullptr, BUTTON_IMAGELIST_ALIGN_CENTER);
    ImageList_Destroy(list);
  }
}

void HearItemsClosing(std::initializer_list<int> items) {
  for (const int item : items) {
    fw::DialogItem record;
    if (!fw::FindDialogItem(static_cast<int16_t>(item), &record)) continue;
    record.flags |= fw::kItemCloseEvent;
    fw::StoreDialogItem(record);
  }
}

}  // namespace app::tools
