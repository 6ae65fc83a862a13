// The dialog manager: a stack of six dialog records, the one dialog procedure for every dialog,
// pane and tab page it makes, the item records of the current dialog, item hits, validation
// with reveal pairs, and ending, running and tearing down a dialog.
//
// A caller begins a record, defines its items (item_kinds.h), runs a dialog resource modally,
// reads the values back and tears the record down. Every operation acts on the current record
// (the top of the stack); item numbers are 16-bit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ui/framework/dialogs/dialog_types.h"

namespace ui::framework {

// Validation messages, compared by identity (a null pointer is the no-message value).
using DialogMessage = const char16_t*;
extern const char16_t kValueIsBad[];           // "The value is bad."
extern const char16_t kValueOutOfBounds[];     // "The value was out of bounds."

// Lifecycle.
using DialogHook = void (*)();
void SetDialogHooks(DialogHook opening, DialogHook closed);
// A seventh nested dialog is refused with failure -108 before anything changes.
void BeginDialog(int16_t defaultItem, int16_t cancelItem, uint8_t option1, uint8_t option2);
bool DialogIsOpen();
int16_t RunModalDialog(int32_t resourceId, ValidateProc validate);
int16_t RunDialogOverForeground(int32_t resourceId, ValidateProc validate);
void EndDialogWithItem(int16_t item);
void TearDownDialog();
void CloseDialog();
// What the run step does to the menu bar before a modal dialog (enables Cut, Copy, Clear and
// Select all, then updates the bar); installed by the application. None: nothing is done.
void SetDialogMenuPreparation(DialogHook prepare);

// The current record, or null; and the record `depth` places below it (0 the current).
DialogRecord* CurrentDialogRecord();
int DialogStackDepth();

// Record settings of the current dialog.
void SetDialogSelectItem(int16_t item);
void PutDialogSelectItem(int16_t item);
int16_t DialogSelectItem();
void SetDialogStartFocus(int16_t item);
int16_t DialogStartFocus();
void SetDialogDrawProc(DialogDrawProc proc);
void SetDialogHookProc(DialogTimerCallback proc);
void StartDialogTimer(int32_t seconds16_16);
void SetDialogSuppressCommands(bool suppress);
void SetDialogSpareFlag();
void SetDialogOption3(uint8_t option);
bool GetDialogPendingPair(int16_t* item, int16_t* value);

// Item records.
bool FindDialogItem(int16_t item, DialogItem* out);
void StoreDialogItem(const DialogItem& record);
using DialogItemFunction = bool (*)(DialogItem& record);
bool ForEachDialogItem(DialogItemFunction proc, bool storeBack);
bool DialogItemExists(int16_t item);
int32_t DialogItemKind(int16_t item);
// Lists end at the first negative number.
void SetItemsProcedure(ItemProc proc, std::initializer_list<int> items);
void LinkItemsToGroup(int16_t item, std::initializer_list<int> linked);
void FocusLinkedItems(int16_t item);
// Pairs of (radio group or tab item, value) up to the first negative number, then the target
// items up to the next negative number.
void SetRevealPairs(std::initializer_list<int> pairsThenTargets);
void SetDependentItems(int16_t item, std::initializer_list<int> dependants);
void EnableDependentItems(int16_t item, bool enable);
void SetItemTextFilter(int16_t item, TextFilterProc filter);

// The procedure of every dialog, pane and tab page the manager makes.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DialogItemHit(int16_t item);
void NotifyItemHit(HWND control);
bool ValidateDialogItem(DialogItem& record);

// Entries with no effect that some dialogs call.
bool DialogAlwaysTrue();
void DialogNoOp();
void DialogNoOp3(int32_t a, int32_t b, int32_t c);
void TouchDialogItem(int16_t item);

// Tears every open record down and forgets the hooks and the table-view maker (tests).
void ResetDialogManager();

}  // namespace ui::framework
