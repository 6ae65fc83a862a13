// The dialog manager's hands on the controls of item kinds that need more than a text or a
// check mark: owner drawing (list boxes, combos, pictures), measuring, deleting and comparing
// entries, custom-drawn column headers, check lists over a dictionary, tab pages shown one at
// a time, the sub-dialogs of panes and pages, and small accessors of the current record. Every
// operation works on the current dialog and does nothing when it or the item is missing.
#pragma once

#include <cstdint>

#include "ui/framework/dialogs/dialog_types.h"
#include "winapi/controls/header.h"
#include "winapi/owner_draw.h"

namespace ui::framework {

// Message handlers of DialogProc.
void DialogItemDraw(const DRAWITEMSTRUCT* draw);
void DialogItemMeasure(MEASUREITEMSTRUCT* measure);
void DialogItemDelete(const DELETEITEMSTRUCT* deleted);
int DialogItemCompare(const COMPAREITEMSTRUCT* compare);
LRESULT DialogItemCustomDraw(int16_t item, NMCUSTOMDRAW* draw);
LRESULT CheckListNotify(const NMHDR* header);
void CALLBACK DialogTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
LRESULT CALLBACK PaneSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drawing.
void ListBoxItemDraw(const DRAWITEMSTRUCT* draw);
void PictureItemDraw(const DRAWITEMSTRUCT* draw);
LRESULT HeaderCustomDraw(const DialogItem& record, NMCUSTOMDRAW* draw);
void HeaderColumnDraw(HWND header, HDC dc, int column, HBRUSH fill, HBRUSH frame, int32_t alignment);

// Item operations.
void ListBoxSetSelection(int16_t item, int index);
int GetListBoxSelection(int16_t item);
void SetListBoxItemHeight(int16_t item, int16_t height);
void SetDialogItemEntryList(int16_t item, const TextListNode* list);
TextListNode* DialogItemEntryList(int16_t item);
void HeaderSetColumnWidth(int16_t item, int column, int width);
void HeaderInsertColumn(int16_t item, int position, const char* text, int width);
// A report view shows its entries in columns: a list view made without one gets one as wide
// as the list.
void EnsureListColumn(HWND list);
void CheckListInit(int16_t item);
void CheckListSetCheck(int16_t item, int index, bool checked);
void CheckListRead(int16_t item);
void ShowTabPage(int16_t item, int page, bool show);
void TabLayoutPages(HWND tab, const DialogItem& record);
void TabInsertPage(HWND tab, int index, const char* title);
HWND PaneWindow(int16_t item);
// Gives the buttons first..last the images of consecutive bitmap resources from `firstBitmap`
// (23-pixel images, centred), each freeing the image list it had; with 0 the image lists are
// only freed. Answers last + 1.
int16_t SetButtonImages(int16_t first, int16_t last, uint16_t firstBitmap);

// The current record.
uint16_t DialogCommandId();
uint16_t DialogCommandCode();
void SetDialogAccelerators(HACCEL table);
void ResizeDialogClient(int width, int height);
// A modeless child of the current dialog made from a template by number (`name` null) or name.
HWND CreateSubDialog(int32_t number, const char16_t* name);
int AddSubDialog(HWND window);
HWND SubDialogAt(int16_t index);

}  // namespace ui::framework
