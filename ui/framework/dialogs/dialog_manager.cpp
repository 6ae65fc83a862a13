// The record stack, item records, hits, validation, and the lifecycle of a dialog.
#include "ui/framework/dialogs/dialog_manager.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/failure.h"
#include "ui/framework/app/application.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/work/alerts.h"
#include "winapi/controls/date_time_picker.h"
#include "winapi/dialog.h"
#include "winapi/user.h"

namespace ui::framework {

// Keeps the open dialogs as a stack of records in one static state and carries each from begin to
// teardown. BeginDialog pushes a cleared record, items are stored in it, and a run step blocks in
// the modal dialog. The record stays on the stack afterwards, so that its values can be read until
// TearDownDialog pops it. Lookups search from the top record down, while stores write to the top
// one. FindDialogItem hands out a copy, so the item setters find a record, change the copy and
// store it again.
extern const char16_t kValueIsBad[] = u"The value is bad.";
extern const char16_t kValueOutOfBounds[] = u"The value was out of bounds.";

namespace {

constexpr std::size_t kItemGrowth = 20;
constexpr UINT_PTR kDialogTimerId = 100;

// The array is fixed, so a record's address stays the same while other dialogs nest over it. The
// current record is records[depth - 1].
struct ManagerState {
  DialogRecord records[kDialogStackDepth];
  int depth = 0;
  DialogHook opening = nullptr;
  DialogHook closed = nullptr;
  DialogHook menuPreparation = nullptr;
};

ManagerState& State() {
  static ManagerState state;
  return state;
}

// Items 1 and 2 never match a record. A radio group also answers for the numbers after its own, as
// many as third16 - second: with number 10, second 20 and third16 23 it matches 10 to 13. A caller
// can therefore get a record whose number differs from the one it asked for.
bool Matches(const DialogItem& record, int16_t item) {
  if (item == 1 || item == 2) return false;
  if (record.number == item) return true;
  return record.kind == kItemRadioGroup && item > record.number &&
         item <= record.number + (record.third16 - record.second);
}

DialogItem UnknownItem(int16_t item) {
  DialogItem unknown;
  unknown.number = item;
  return unknown;
}

}  // namespace

DialogRecord* CurrentDialogRecord() {
  ManagerState& s = State();
  return s.depth == 0 ? nullptr : &s.records[s.depth - 1];
}

int DialogStackDepth() { return State().depth; }

void SetDialogHooks(DialogHook opening, DialogHook closed) {
  State().opening = opening;
  State().closed = closed;
}

void SetDialogMenuPreparation(DialogHook prepare) { State().menuPreparation = prepare; }

void BeginDialog(int16_t defaultItem, int16_t cancelItem, uint8_t option1, uint8_t option2) {
  ManagerState& s = State();
  if (s.depth == kDialogStackDepth) Failure(kErrNotEnoughMemory, 0);
  // Stops here too should Failure return, since the push below would write past the array.
  if (s.depth == kDialogStackDepth) return;
  // The hook runs before the push, so it still sees the outer dialog as current.
  if (s.opening != nullptr) s.opening();
  // The date picker and the header are common controls that are registered before use.
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  DialogRecord& r = s.records[s.depth++];
  r = DialogRecord{};
  r.state = kDialogBeginning;
  r.defaultItem = defaultItem;
  r.cancelItem = cancelItem;
  r.options[0] = option1;
  r.options[1] = option2;
  r.state = kDialogBegun;
}

bool DialogIsOpen() { return CurrentDialogRecord() != nullptr; }

namespace {

int16_t RunDialog(int32_t resourceId, ValidateProc validate, HWND owner) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return -1;
  r->state = kDialogRunning;
  r->validate = validate;
  // The resource number also travels as the init parameter; InitDialog keeps it in the record and
  // skips its setup when it is 0.
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(resourceId)), owner, DialogProc,
                                         static_cast<LPARAM>(resourceId));
  // Looked up again because code run by the dialog may have torn the record down. Otherwise the
  // record stays for the caller to read and close.
  if (DialogRecord* after = CurrentDialogRecord()) after->state = kDialogEnded;
  // Items that end a dialog are numbered 1 to 127: the low byte, sign-extended.
  return static_cast<int16_t>(static_cast<int8_t>(result & 0xFF));
}

}  // namespace

int16_t RunModalDialog(int32_t resourceId, ValidateProc validate) {
  if (State().menuPreparation != nullptr) State().menuPreparation();
  return RunDialog(resourceId, validate, MainFrameWindowHandle());
}

int16_t RunDialogOverForeground(int32_t resourceId, ValidateProc validate) {
  return RunDialog(resourceId, validate, GetForegroundWindow());
}

// The default item is accepted only if the items pass validation; the first one that fails keeps
// the dialog open. Any other item ends the dialog without validation.
void EndDialogWithItem(int16_t item) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return;
  if (item == r->defaultItem && !ForEachDialogItem(ValidateDialogItem, true)) return;
  r->endItem = item;
  if (r->window != nullptr) EndDialog(r->window, item);
  // A dialog with accelerators runs its own message loop inside WM_INITDIALOG, and the quit
  // message ends that loop.
  if (r->accelerators != nullptr) PostQuitMessage(item);
}

// Frees the item data while the record is still current, because ForEachDialogItem walks the
// current record, and only then clears and pops it. The closed hook runs last and sees the outer
// dialog, if there is one.
void TearDownDialog() {
  ManagerState& s = State();
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return;
  r->state = kDialogTearingDown;
  // With no window in the record, EndDialogWithItem and StartDialogTimer leave the old window
  // alone during the teardown.
  r->window = nullptr;
  r->currentCommand = 0;
  ForEachDialogItem(FreeDialogItemData, false);
  *r = DialogRecord{};
  --s.depth;
  if (s.closed != nullptr) s.closed();
}

void CloseDialog() {
  if (DialogRecord* r = CurrentDialogRecord()) {
    r->state = kDialogEnded;
    TearDownDialog();
  }
}

void SetDialogSelectItem(int16_t item) {
  if (DialogRecord* r = CurrentDialogRecord()) r->selectItem = item;
}
void PutDialogSelectItem(int16_t item) { SetDialogSelectItem(item); }
int16_t DialogSelectItem() {
  const DialogRecord* r = CurrentDialogRecord();
  return r == nullptr ? 0 : r->selectItem;
}
void SetDialogStartFocus(int16_t item) {
  if (DialogRecord* r = CurrentDialogRecord()) r->startFocus = item;
}
int16_t DialogStartFocus() {
  const DialogRecord* r = CurrentDialogRecord();
  return r == nullptr ? 0 : r->startFocus;
}
void SetDialogDrawProc(DialogDrawProc proc) {
  if (DialogRecord* r = CurrentDialogRecord()) r->draw = proc;
}
void SetDialogHookProc(DialogTimerCallback proc) {
  if (DialogRecord* r = CurrentDialogRecord()) r->timer = proc;
}
// Takes seconds in 16.16 fixed point and rounds them to whole seconds, halves upwards: 0x18000 is
// 1.5, which gives 2 seconds or 2000 ms. Negative times count as 0. Nothing happens before
// InitDialog has set the window, and a second call replaces the running timer because the id is
// the same.
void StartDialogTimer(int32_t seconds16_16) {
  const DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || r->window == nullptr) return;
  const long seconds = std::lround(seconds16_16 / 65536.0);
  SetTimer(r->window, kDialogTimerId, static_cast<UINT>(std::max(0L, seconds) * 1000), DialogTimerProc);
}
void SetDialogSuppressCommands(bool suppress) {
  if (DialogRecord* r = CurrentDialogRecord()) r->suppressCommands = suppress ? 1 : 0;
}
void SetDialogSpareFlag() {
  if (DialogRecord* r = CurrentDialogRecord()) r->spareFlag = 1;
}
void SetDialogOption3(uint8_t option) {
  if (DialogRecord* r = CurrentDialogRecord()) r->options[2] = option;
}
// Reports that there is no pair, zeroing whichever outputs were given.
bool GetDialogPendingPair(int16_t* item, int16_t* value) {
  if (item != nullptr) *item = 0;
  if (value != nullptr) *value = 0;
  return false;
}

// Copies the first match, searching from the current dialog outwards. On a miss `out` still gets a
// default record with the asked number, which DialogItemKind relies on for unknown items.
bool FindDialogItem(int16_t item, DialogItem* out) {
  ManagerState& s = State();
  for (int level = s.depth - 1; level >= 0; --level) {
    for (const DialogItem& record : s.records[level].items) {
      if (Matches(record, item)) {
        if (out != nullptr) *out = record;
        return true;
      }
    }
  }
  if (out != nullptr) *out = UnknownItem(item);
  return false;
}

// The pointer leads into the item vector, so it may dangle once StoreDialogItem appends to that
// record or the dialog is torn down.
DialogItem* FindStoredItem(int16_t item) {
  ManagerState& s = State();
  for (int level = s.depth - 1; level >= 0; --level) {
    for (DialogItem& record : s.records[level].items) {
      if (Matches(record, item)) return &record;
    }
  }
  return nullptr;
}

// Replaces the record with exactly this number, without the radio range of Matches, or appends it.
// A record found in an outer dialog is thus written into the current one, and the outer record
// keeps its old contents.
void StoreDialogItem(const DialogItem& record) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return;
  for (DialogItem& stored : r->items) {
    if (stored.number == record.number) {
      stored = record;
      return;
    }
  }
  if (r->items.size() == r->items.capacity()) r->items.reserve(r->items.size() + kItemGrowth);
  r->items.push_back(record);
}

// Works by index and on a copy, since proc may add items and so move the vector's storage. With
// storeBack the copy is written back even when proc fails, and it replaces whatever proc itself
// stored for that item. False means that proc failed and the remaining items were skipped; an
// empty or missing record gives true.
bool ForEachDialogItem(DialogItemFunction proc, bool storeBack) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || r->items.empty()) return true;
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    DialogItem copy = r->items[i];
    const bool ok = proc(copy);
    // The procedure may have changed the stack (a nested dialog) or the items; store only
    // into the record and index that are still there.
    if (storeBack && CurrentDialogRecord() == r && i < r->items.size()) r->items[i] = copy;
    if (!ok) return false;
    if (CurrentDialogRecord() != r) return true;
  }
  return true;
}

bool DialogItemExists(int16_t item) { return FindDialogItem(item, nullptr); }

int32_t DialogItemKind(int16_t item) {
  DialogItem record;
  FindDialogItem(item, &record);
  return record.kind;
}

// Unknown numbers are skipped. The number of a button inside a radio group sets the procedure of
// the whole group.
void SetItemsProcedure(ItemProc proc, std::initializer_list<int> items) {
  for (int item : items) {
    if (item < 0) break;
    DialogItem record;
    if (!FindDialogItem(static_cast<int16_t>(item), &record)) continue;
    record.procedure = proc;
    record.flags |= kItemOpenEvent | kItemProcedureSet;
    StoreDialogItem(record);
  }
}

// Adds to the links of earlier calls; numbers beyond kMaxLinks are dropped.
void LinkItemsToGroup(int16_t item, std::initializer_list<int> linked) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  for (int number : linked) {
    if (number < 0) break;
    if (record.linkCount < kMaxLinks) record.links[record.linkCount++] = static_cast<int16_t>(number);
  }
  StoreDialogItem(record);
}

// For a radio group, first - second picks a single link: first 22 and second 20 give links[2].
// When that index is out of range or the link is 0, all links are focused in turn, as for the
// other kinds.
void FocusLinkedItems(int16_t item) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  if (record.kind == kItemRadioGroup) {
    const int index = record.first - record.second;
    if (index >= 0 && index < record.linkCount && record.links[index] != 0) {
      FocusAndSelectItem(record.links[index]);
      return;
    }
  }
  for (int i = 0; i < record.linkCount; ++i) FocusAndSelectItem(record.links[i]);
}

// With {10, 2, 11, 1, -1, 30, 31, -1}, items 30 and 31 each get the pairs (10, 2) and (11, 1) in
// place of their earlier ones. Only the item position is tested for the end of the pairs, so a
// value may be negative.
void SetRevealPairs(std::initializer_list<int> pairsThenTargets) {
  int16_t items[kMaxRevealPairs] = {}, values[kMaxRevealPairs] = {};
  int16_t count = 0;
  auto it = pairsThenTargets.begin();
  const auto end = pairsThenTargets.end();
  while (it != end && *it >= 0) {
    const int pairItem = *it++;
    if (it == end) break;
    const int pairValue = *it++;
    // Pairs over the limit are still consumed, so that the targets are read from the right place.
    if (count < kMaxRevealPairs) {
      items[count] = static_cast<int16_t>(pairItem);
      values[count] = static_cast<int16_t>(pairValue);
      ++count;
    }
  }
  if (it != end) ++it;  // the negative number after the pairs
  for (; it != end && *it >= 0; ++it) {
    DialogItem record;
    if (!FindDialogItem(static_cast<int16_t>(*it), &record)) continue;
    record.revealCount = count;
    std::copy(items, items + count, record.revealItems);
    std::copy(values, values + count, record.revealValues);
    StoreDialogItem(record);
  }
}

// Adds to the dependants of earlier calls, up to kMaxDependants, where SetRevealPairs replaces its
// list.
void SetDependentItems(int16_t item, std::initializer_list<int> dependants) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  for (int number : dependants) {
    if (number < 0) break;
    if (record.dependantCount < kMaxDependants) record.dependants[record.dependantCount++] = static_cast<int16_t>(number);
  }
  StoreDialogItem(record);
}

void EnableDependentItems(int16_t item, bool enable) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  for (int i = 0; i < record.dependantCount; ++i) EnableDialogItem(record.dependants[i], enable);
}

void SetItemTextFilter(int16_t item, TextFilterProc filter) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  record.textFilter = filter;
  StoreDialogItem(record);
}

// The default item first needs the consent of the dialog's validate procedure, if it has one;
// EndDialogWithItem then validates the items. For other items DialogItemKindHit can stop the hit
// by returning false, while a number without a record goes straight on to NotifyItemHit.
void DialogItemHit(int16_t item) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return;
  if (item == r->defaultItem) {
    if (r->validate == nullptr || r->validate(r)) {
      EndDialogWithItem(r->defaultItem);
    } else {
      BringDialogToTop();
    }
    return;
  }
  if (item == r->cancelItem) {
    EndDialogWithItem(r->cancelItem);
    return;
  }
  DialogItem record;
  if (FindDialogItem(item, &record) && !DialogItemKindHit(record, item)) return;
  NotifyItemHit(DialogItemWindow(item));
}

// Compares windows and not just ids, so a different control with the same id is not taken for the
// item. A radio group with second 20 and third16 23 owns the ids 21 to 23, and its procedure
// receives the button's id, not the group's number.
void NotifyItemHit(HWND control) {
  const DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || control == nullptr) return;
  const int16_t id = static_cast<int16_t>(GetDlgCtrlID(control));
  for (const DialogItem& record : r->items) {
    bool chosen = DialogItemWindow(record.number) == control;
    if (!chosen && record.kind == kItemRadioGroup) chosen = id > record.second && id <= record.third16 && FindControlWindow(id) == control;
    if (!chosen) continue;
    if (record.procedure != nullptr && (record.flags & kItemHoldsValue)) record.procedure(kEventHit, id);
    return;
  }
}

bool ValidateDialogItem(DialogItem& record) {
  const DialogMessage message = ReadDialogItemControl(record);
  if (message == nullptr) return true;
  // The test compares addresses, so it works only when the reader returns this very array and not
  // an equal text.
  if (message == kValueOutOfBounds) WriteDialogItemControl(record);
  // The radio groups and tabs of the reveal pairs are switched before the focus moves, so that a
  // failing item on another page can be shown first.
  for (int i = 0; i < record.revealCount; ++i) {
    DialogItem pair;
    if (!FindDialogItem(record.revealItems[i], &pair)) continue;
    if (pair.kind == kItemRadioGroup) {
      SetRadioGroup(pair.number, record.revealValues[i]);
    } else if (pair.kind == kItemTab) {
      SelectDialogTab(pair.number, record.revealValues[i]);
    } else {
      continue;
    }
    if (pair.procedure != nullptr) pair.procedure(kEventRevealed, pair.number);
  }
  FocusAndSelectItem(record.number);
  ReportValueError(message);
  return false;
}

bool DialogAlwaysTrue() { return true; }
void DialogNoOp() {}
void DialogNoOp3(int32_t, int32_t, int32_t) {}
void TouchDialogItem(int16_t) {}

void ResetDialogManager() {
  ManagerState& s = State();
  // Cleared first, so that tearing down the open dialogs does not call the closed hook.
  s.opening = s.closed = s.menuPreparation = nullptr;
  while (s.depth > 0) TearDownDialog();
  s = ManagerState{};
  SetTableViewMaker(nullptr);
}

}  // namespace ui::framework
