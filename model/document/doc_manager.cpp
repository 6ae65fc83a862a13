/*
 * Carries changes to a font's objects through to whoever must know of them, and keeps the
 * blackboards and command stacks that editing runs on. Messages arrive at thin methods that unpack
 * their arguments and call the DM and BL functions, which work on 32-bit slots inside the manager
 * or library instance. A change notice may first update the two component maps and run the
 * equivalence rules; it then puts the changed object, and in turn the objects built from it, on
 * the font blackboard. The maps are built on first use by walking the font's characters, and must
 * be released when the font changes. The application object, the notice and the rules are shared
 * by all managers and have to be set from outside.
 */
#include "model/document/doc_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/document/characters.h"
#include "model/document/font_document.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

// The manager's fields after the class word, in pointer-sized slots: the DocMan part
// (document, own command stack, views), then the font's.
constexpr int32_t kDocumentOffset = 4;
constexpr int32_t kOwnStackOffset = 8;   // the base manager's stack and views, kept by its messages
constexpr int32_t kViewsOffset = 12;
constexpr int32_t kFontBBOffset = 16;
constexpr int32_t kCharBBsOffset = 20;
// Both maps stay null until DMGetCompRefs builds them, and they are set and dropped together; one
// without the other would break the paired adding and removing below.
constexpr int32_t kUsedByOffset = 24;
constexpr int32_t kUsesOffset = 28;
// Held without a count, like the document, so freeing the manager does not release it.
constexpr int32_t kFontOffset = 32;
constexpr int32_t kXformOffset = 36;
// Only the first byte of this slot is read or written.
constexpr int32_t kFlagOffset = 40;
constexpr int32_t kManagerSize = 44;

// The library's fields: blackboard class, blackboards by key, use counts by key.
constexpr int32_t kLibClassOffset = 4;
// The two dictionaries share their keys: a board is entered together with its count and removed
// together with it.
constexpr int32_t kLibBoardsOffset = 8;
constexpr int32_t kLibCountsOffset = 12;
constexpr int32_t kLibrarySize = 16;

struct ManagerState {
  // Not retained here, so whoever sets it must keep it alive for as long as it is set.
  ObjRef app = kNullObject;
  void (*performed)() = nullptr;
  EquivalenceRules rules;
  // The fact names, interned once and held: facts are compared by identity.
  ObjRef dict_changed = kNullObject, cmd_stack = kNullObject, refs_changed = kNullObject, font = kNullObject;
};

ManagerState& State() {
  static ManagerState state;
  return state;
}

ObjRef Field(ObjRef obj, int32_t offset) { return static_cast<ObjRef>(LoadInstanceI32(obj, offset)); }
void SetField(ObjRef obj, int32_t offset, ObjRef v) { StoreInstanceI32(obj, offset, static_cast<int32_t>(v)); }
// The new value is retained and stored before the old one is released, so putting the same object
// back cannot free it, and the slot does not point to a released object at any time.
void ReplaceField(ObjRef obj, int32_t offset, ObjRef v) {
  const ObjRef old = Field(obj, offset);
  SetField(obj, offset, Retain(v));
  Release(old);
}

// The name is made on the first request and the same object is returned from then on, which is
// what lets callers compare facts with ==.
ObjRef Fact(ObjRef& held, const char* text) {
  if (held == kNullObject) held = MakeName(text);
  return held;
}

// A manager whose maps could not be built (a character made of itself) has none: nothing is
// known to be used by anything then.
bool Known(ObjRef dict, ObjRef key) {
  return dict != kNullObject && Send(dict, kMsgMDictKnown, key) != 0;
}
// Has no check of its own: ask Known first, which also covers a map that is null.
ObjRef Get(ObjRef dict, ObjRef key) { return static_cast<ObjRef>(Send(dict, kMsgMDictGet, key)); }

ObjRef App() { return State().app; }

// When PendingService returns, the result is still null, so callers test it before sending
// anything.
ObjRef RequireApp(const char* what) {
  if (App() == kNullObject) PendingService(what, "application shell blackboards (app/)");
  return App();
}

ObjRef StackOf(ObjRef blackboard) {
  return blackboard != kNullObject && Known(blackboard, FactCmdStack()) ? Get(blackboard, FactCmdStack()) : kNullObject;
}

// A board that already has a stack keeps it, so attaching a second time does not lose its
// commands. The undo depth is read from the preferences only when the stack is made; a later
// change of the preference does not reach existing stacks.
void GiveCommandStack(ObjRef blackboard) {
  if (Known(blackboard, FactCmdStack())) return;
  const auto stack = static_cast<ObjRef>(SendToClass(kClassCommandStack, kMsgNewCommandStack, GetPref(kPrefUndoDepth)));
  Send(blackboard, kMsgMDictPut, FactCmdStack(), stack);
}

// Also the transform that DMGetSetXForm goes back to when it is asked to set none.
ObjRef NewDefaultDocXform() {
  XformRecord t{};
  XformSetTranslate(t, 0x50000, -0x50000);
  return NewXformObject(t);
}

// ---- Component maps

struct Maps {
  ObjRef used_by;
  ObjRef uses;
};

// The list for a key is made when its first item arrives. An item is entered once however often it
// is reported: a character that uses the same component twice gives one entry in each map, so a
// single removal later clears it.
void AddToList(ObjRef map, ObjRef key, ObjRef item) {
  ObjRef list = Known(map, key) ? Get(map, key) : kNullObject;
  if (list == kNullObject) {
    list = static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew));
    Send(map, kMsgMDictPut, key, list);
  }
  if (MListIndex(list, item) == -1) MListInsLast(list, item);
}

void RemoveFromList(ObjRef map, ObjRef key, ObjRef item) {
  if (!Known(map, key)) return;
  const ObjRef list = Get(map, key);
  MListDelItem(list, item);
  // Deleted items can remain as holes, so the live count is the size less the holes: size 3 with 3
  // holes leaves 0 and the key goes. A key in the map therefore means that at least one item is
  // live.
  if (MListSize(list) - MListHoleCount(list) <= 0) Send(map, kMsgMDictRemove, key);
}

// Has the shape ForAllComps calls, with the Maps passed through `data`. Each pair is entered in
// both directions: if A uses B, B's list in `used_by` gets A and A's list in `uses` gets B. A
// component without a character is skipped.
void CompRefsAdd(ObjRef referenced, void* data, ObjRef user) {
  if (referenced == kNullObject || user == kNullObject) return;
  const auto* maps = static_cast<const Maps*>(data);
  AddToList(maps->used_by, referenced, user);
  AddToList(maps->uses, user, referenced);
}

// The exact reverse of CompRefsAdd; both directions must go, or a later notice would still reach a
// character that no longer uses the component.
void CompRefsRemove(ObjRef referenced, const Maps& maps, ObjRef user) {
  RemoveFromList(maps.used_by, referenced, user);
  RemoveFromList(maps.uses, user, referenced);
}

// The live items of a list, retained for the caller.
std::vector<ObjRef> Snapshot(ObjRef list) {
  // A copy is needed because the callers send messages or edit the maps while they walk, which may
  // change the very list the items came from. Holes read as null and are left out.
  std::vector<ObjRef> items;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    if (const ObjRef item = MListAt(list, i)) items.push_back(Retain(item));
  }
  return items;
}

// Gives back the counts Snapshot took when the scope ends. It refers to the vector rather than
// copying it, so the vector must be declared first.
struct ReleaseEach {
  std::vector<ObjRef>& items;
  ~ReleaseEach() {
    for (ObjRef item : items) Release(item);
  }
};

// The objects a change notice has reached. Most notices reach one object, which is kept
// apart: only objects using it, through their components, make a list.
class Reached {
 public:
  // `any_` decides whether `first_` means anything, so an empty set does not claim to hold the
  // null object.
  bool Has(ObjRef object) const {
    return (any_ && object == first_) ||
           std::find(more_.begin(), more_.end(), object) != more_.end();
  }
  // Does not look for duplicates; ask Has first.
  void Add(ObjRef object) {
    if (any_) {
      more_.push_back(object);
    } else {
      first_ = object;
      any_ = true;
    }
  }

 private:
  bool any_ = false;
  ObjRef first_ = kNullObject;
  std::vector<ObjRef> more_;
};

// Goes depth first up the users with the same key and the same `visited`. If B uses A and C uses
// B, a change of A puts A, then B, then C on the font blackboard. With a circle, as when A also
// uses C, the walk ends on coming back to A.
void PostChanged(ObjRef manager, ObjRef object, ObjRef key, Reached& visited) {
  // A component that (through a damaged document) uses itself is told once.
  if (visited.Has(object)) return;
  visited.Add(object);
  // Because the key is passed on unchanged, a changed path also sends this message to every
  // character reached through its components, each before its own fact is put.
  if (key != kNullObject && key == GetTagNameObject(kTagPath)) Send(object, kMsgDictChanged, key);
  Send(Field(manager, kFontBBOffset), kMsgMDictPut, FactDictChanged(), object);
  // This may build the maps on the first notice. If they could not be built the result is null,
  // Known answers false, and only the object itself is told.
  const ObjRef used_by = DMGetCompRefs(manager);
  if (!Known(used_by, object)) return;
  std::vector<ObjRef> users = Snapshot(Get(used_by, object));
  ReleaseEach release{users};
  for (ObjRef user : users) PostChanged(manager, user, key, visited);
}

// Null or an object that is not an integer counts as 0, so in a dictionary keyed by numbers such a
// key means entry 0.
int32_t IntegerOf(ObjRef number) {
  return number != kNullObject && IsKindOf(number, kClassXInteger) ? XIntegerValue(number) : 0;
}

// Shared edges count as inside, so two equal rectangles contain each other.
bool Contains(const Rect& a, const Rect& b) {
  return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

// Works out the font and its document, then hands on two kinds of change: an outline character's
// width or path to the metrics rule, and a kerning pair to the kerning rule. Without a font or a
// document nothing is done.
void RunEquivalenceRules(ObjRef manager, ObjRef object, ObjRef key) {
  const bool outline = IsKindOf(object, kClassOutlineCharacter);
  ObjRef font = kNullObject;
  if (outline || IsKindOf(object, kClassBitmapCharacter)) {
    font = CharFont(object);
  } else if (App() != kNullObject) {
    // A kerning object is not asked for its font; the font is the one the application currently
    // holds as its Font fact.
    ObjRef value = kNullObject;
    if (Send(App(), kMsgAAPeekFact, FactFont(), &value) != 0) font = value;
  }
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  if (document == kNullObject) return;
  const EquivalenceRules& rules = State().rules;
  const ObjRef metrics = TagObject(document, 43);
  if (outline && metrics != kNullObject && IsKindOf(metrics, kClassMList) && MListSize(metrics) > 0) {
    bool changed = key == GetTagNameObject(kTagWidth);
    if (!changed && key == GetTagNameObject(kTagPath)) {
      // Both start as zeros, so a character without a path is compared as an empty box at the
      // origin.
      Rect stored{}, now{};
      TagDictGetRect(object, kTagBbox, stored);
      if (const ObjRef path = TagObject(object, kTagPath)) PathGetBBox(path, now);
      // A path change counts only when neither box encloses the other. With equal heights, a
      // stored box from 0 to 10 and a new one from 2 to 12 pass; a new one from 1 to 9 does not.
      // The stored box must still be the one from before the edit: once it has been brought up to
      // date the two are equal and nothing is handed on.
      changed = !Contains(stored, now) && !Contains(now, stored);
    }
    if (changed) {
      if (rules.metrics == nullptr) {
        PendingService("MetEquPropagate", "metrics windows (app/metrics)");
        return;
      }
      rules.metrics(metrics, font, manager, TagLong(object, kTagCharNum));
    }
  }
  if (IsKindOf(object, kClassKerning)) {
    if (rules.kerning == nullptr) {
      PendingService("KernEquPropagate", "metrics windows (app/metrics)");
      return;
    }
    // The key packs two 16-bit numbers, the first in the high half: 0x00410042 is handed on as
    // 0x41 and 0x42. The value is read back from the dictionary, so the change must already have
    // been made.
    const auto pair = static_cast<uint32_t>(IntegerOf(key));
    const auto value = static_cast<int32_t>(Send(object, kMsgLLDictGet, pair));
    rules.kerning(TagObject(document, 33), TagObject(document, 34), font, manager, object, static_cast<uint16_t>(pair >> 16),
                  static_cast<uint16_t>(pair & 0xFFFF), value, TagLong(document, kTagFlags) & 1);
  }
}

// ---- Messages

intptr_t FreeMethod(uint32_t self, MessageArgs) {
  // Only the counted slots are released. The document and font slots are left out because the
  // manager holds no count on them, and releasing them here would take away someone else's.
  for (int32_t offset :
       {kCharBBsOffset, kFontBBOffset, kUsedByOffset, kUsesOffset, kXformOffset, kOwnStackOffset, kViewsOffset}) {
    ReplaceField(self, offset, kNullObject);
  }
  ObjectFree(self);
  return 0;
}

// The receiver is the class itself, so a subclass that inherits this method gets a manager of its
// own kind.
intptr_t NewMethod(uint32_t cls, MessageArgs a) { return NewQlmDocMan(static_cast<ClassId>(cls), a.Obj(0)); }
intptr_t PerformMethod(uint32_t self, MessageArgs a) {
  DMPerformCommand(self, a.Obj(0));
  return 0;
}
intptr_t GetCmdStackMethod(uint32_t self, MessageArgs) { return DMGetCmdStack(self); }
intptr_t DictGetMethod(uint32_t self, MessageArgs a) { return DMDictGet(self, a.Obj(0), a.Obj(1), a.Ptr<ObjRef>(2)) ? 1 : 0; }
intptr_t DictPutMethod(uint32_t self, MessageArgs a) { return DMDictPut(self, a.Obj(0), a.Obj(1), a.Obj(2)); }
intptr_t DictRemoveMethod(uint32_t self, MessageArgs a) { return DMDictRemove(self, a.Obj(0), a.Obj(1)) ? 1 : 0; }
// Accepted and answered with 0; the manager keeps nothing that would need redrawing.
intptr_t InvalRectMethod(uint32_t, MessageArgs) { return 0; }
intptr_t AttachCharMethod(uint32_t self, MessageArgs a) { return DMAttachCharBB(self, a.Int(0)); }
intptr_t AttachFontMethod(uint32_t self, MessageArgs) { return DMAttachFontBB(self); }
intptr_t RedoCmdMethod(uint32_t self, MessageArgs) { return DMCmdStkGetRedoCmd(self); }
intptr_t UndoCmdMethod(uint32_t self, MessageArgs) { return DMCmdStkGetUndoCmd(self); }
intptr_t DetachCharMethod(uint32_t self, MessageArgs a) {
  DMDetachCharBB(self, a.Int(0));
  return 0;
}
// Nothing to give back: attaching the font's board takes no count, and the board lasts as long as
// the manager's slot holds it.
intptr_t DetachFontMethod(uint32_t, MessageArgs) { return 0; }
intptr_t PushMethod(uint32_t self, MessageArgs a) {
  DMCharBBsPush(self, a.Int(0));
  return 0;
}
intptr_t PopMethod(uint32_t self, MessageArgs) {
  DMCharBBsPop(self);
  return 0;
}
// Passes arguments 2 to 4 to the board of the character in argument 0. The board is looked up
// without being created or counted, so a request for a character that has none is dropped.
intptr_t RequestAddMethod(uint32_t self, MessageArgs a) {
  const ObjRef bb = BLGetBB(Field(self, kCharBBsOffset), a.Int(0));
  if (bb != kNullObject) Send(bb, kMsgBBRequestAdd, a.Long(2), a.Long(3), a.Long(4));
  return 0;
}
intptr_t RequestRemoveMethod(uint32_t self, MessageArgs a) {
  const ObjRef bb = BLGetBB(Field(self, kCharBBsOffset), a.Int(0));
  if (bb != kNullObject) Send(bb, kMsgBBRequestRemove, a.Long(2), a.Long(3));
  return 0;
}
intptr_t DictChangedMethod(uint32_t self, MessageArgs a) {
  DMDictChanged(self, a.Obj(0), a.Obj(1), a.Int(2));
  return 0;
}
intptr_t XformMethod(uint32_t self, MessageArgs a) {
  DMGetSetXForm(self, a.Ptr<XformRecord>(0), a.Ptr<uint8_t>(1), a.Bool(2));
  return 0;
}
intptr_t ReleaseRefsMethod(uint32_t self, MessageArgs) {
  DMReleaseRefs(self);
  return 0;
}

// ---- BBLib

ObjRef LibBoards(ObjRef library) { return Field(library, kLibBoardsOffset); }
ObjRef LibCounts(ObjRef library) { return Field(library, kLibCountsOffset); }

// Argument 0 is the class of the boards the library will make, not the class of the library.
intptr_t LibNewMethod(uint32_t, MessageArgs a) { return NewBBLib(static_cast<ClassId>(a.Int(0))); }
intptr_t LibCheckOutMethod(uint32_t self, MessageArgs a) { return BLCheckOut(self, a.Int(0)); }
intptr_t LibCheckInMethod(uint32_t self, MessageArgs a) {
  BLCheckIn(self, a.Int(0));
  return 0;
}
intptr_t LibGetMethod(uint32_t self, MessageArgs a) { return BLGetBB(self, a.Int(0)); }
intptr_t LibFreeMethod(uint32_t self, MessageArgs) {
  ReplaceField(self, kLibBoardsOffset, kNullObject);
  ReplaceField(self, kLibCountsOffset, kNullObject);
  ObjectFree(self);
  return 0;
}

}  // namespace

ObjRef FactDictChanged() { return Fact(State().dict_changed, "DictChanged"); }
ObjRef FactCmdStack() { return Fact(State().cmd_stack, "CmdStack"); }
ObjRef FactRefsChanged() { return Fact(State().refs_changed, "RefsChanged"); }
ObjRef FactFont() { return Fact(State().font, "Font"); }

void ResetDocManagerState() {
  // Assigning a fresh state afterwards also clears the application, the notice and the equivalence
  // rules, so all of these must be set again before further use.
  ManagerState& s = State();
  for (ObjRef* fact : {&s.dict_changed, &s.cmd_stack, &s.refs_changed, &s.font}) ReleaseAndClear(fact);
  s = ManagerState{};
}

ObjRef NewQlmDocMan(ClassId cls, ObjRef document) {
  // The parts are made before the manager, so a failure while making one leaves no half-filled
  // manager behind.
  const ObjRef boards = NewBBLib(kClassBlackBoard);
  const auto font_board = static_cast<ObjRef>(SendToClass(kClassBlackBoard, kMsgNew));
  const ObjRef xform = NewDefaultDocXform();
  const ObjRef manager = Instantiate(cls, 0);
  SetHandleSize(manager, kManagerSize);
  // Everything after the class word becomes null or 0; DMGetCompRefs relies on this to see that
  // the maps are not built yet.
  std::memset(HandleData(manager) + kDocumentOffset, 0, kManagerSize - kDocumentOffset);
  // The document owns its manager; the manager's way back is not counted.
  SetField(manager, kDocumentOffset, document);
  // Read once, here; when the document later gets another font, DMSetFont has to be called.
  if (document != kNullObject) SetField(manager, kFontOffset, TagObject(document, kTagFont));
  SetField(manager, kCharBBsOffset, Retain(boards));
  SetField(manager, kFontBBOffset, Retain(font_board));
  SetField(manager, kXformOffset, Retain(xform));
  return manager;
}

// Asks the application for the stack it holds now, whichever manager is given. The manager's own
// stack slot plays no part.
ObjRef DMGetCmdStack(ObjRef) {
  if (App() == kNullObject) return kNullObject;
  ObjRef value = kNullObject;
  return Send(App(), kMsgAAPeekFact, FactCmdStack(), &value) != 0 ? value : kNullObject;
}

// The command runs before it is pushed, so one that raises a failure does not reach the undo
// stack. The document is marked changed and the notice called only after the push, when the
// command can already be undone.
void DMPerformCommand(ObjRef manager, ObjRef command) {
  if (command == kNullObject) return;
  Send(command, kMsgDoIt);
  const ObjRef stack = DMGetCmdStack(manager);
  if (stack == kNullObject) {
    Failure(0, 0);
    return;
  }
  Send(stack, kMsgCmdStkPush, command);
  if (const ObjRef document = Field(manager, kDocumentOffset)) DocMakeDirty(document, true);
  if (State().performed != nullptr) State().performed();
}

ObjRef DMCmdStkGetUndoCmd(ObjRef manager) {
  const ObjRef stack = DMGetCmdStack(manager);
  return stack != kNullObject ? static_cast<ObjRef>(Send(stack, kMsgCmdStkGetUndoCmd)) : kNullObject;
}

ObjRef DMCmdStkGetRedoCmd(ObjRef manager) {
  const ObjRef stack = DMGetCmdStack(manager);
  return stack != kNullObject ? static_cast<ObjRef>(Send(stack, kMsgCmdStkGetRedoCmd)) : kNullObject;
}

ObjRef DMAttachFontBB(ObjRef manager) {
  const ObjRef board = Field(manager, kFontBBOffset);
  GiveCommandStack(board);
  return board;
}

// Takes one use of the board, making the board at the first one; DMDetachCharBB is the
// counterpart.
ObjRef DMAttachCharBB(ObjRef manager, int32_t key) {
  const ObjRef board = BLCheckOut(Field(manager, kCharBBsOffset), key);
  GiveCommandStack(board);
  return board;
}

// Gives the use back only when the board's stack has nothing to undo or redo. Otherwise the board
// stays in the library, and attaching the character again finds its commands still there. A board
// without a stack is checked in at once.
void DMDetachCharBB(ObjRef manager, int32_t key) {
  const ObjRef library = Field(manager, kCharBBsOffset);
  const ObjRef stack = StackOf(BLGetBB(library, key));
  bool redo = false, undo = false;
  if (stack != kNullObject) Send(stack, kMsgCmdStkStatus, &redo, &undo);
  if (!redo && !undo) BLCheckIn(library, key);
}

void DMCharBBsPush(ObjRef manager, int32_t key) {
  if (const ObjRef app = RequireApp("AAPushBB")) Send(app, kMsgAAPushBB, BLGetBB(Field(manager, kCharBBsOffset), key));
}

void DMCharBBsPop(ObjRef) {
  if (const ObjRef app = RequireApp("AAPopBB")) Send(app, kMsgAAPopBB);
}

// Empties the stack but leaves it and the board in place; after this, detaching is no longer held
// back by old commands.
void DMClearCharCmdStack(ObjRef manager, int32_t key) {
  const ObjRef stack = StackOf(BLGetBB(Field(manager, kCharBBsOffset), key));
  if (stack != kNullObject) Send(stack, kMsgCmdStkClear);
}

// Returns the used-by map, building both maps at the first call. The caller gets no count of its
// own, and the map is valid only until DMReleaseRefs.
ObjRef DMGetCompRefs(ObjRef manager) {
  if (const ObjRef used_by = Field(manager, kUsedByOffset)) return used_by;
  Maps maps{NewDict(kClassMDict, 0), NewDict(kClassMDict, 0)};
  const bool built = TryWithFrame(
      [&] {
        const ObjRef font = Field(manager, kFontOffset);
        const ObjRef chars = font != kNullObject ? TagObject(font, kTagChars) : kNullObject;
        // Leaving here still counts as built: the empty maps are kept and are not filled later
        // unless they are released first.
        if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) return;
        for (int32_t i = 0; i < DictGetCount(chars); ++i) {
          uint32_t number = 0, character = 0;
          DictElement(chars, i, &number, &character);
          if (character != kNullObject && IsKindOf(character, kClassOutlineCharacter)) {
            ForAllComps(character, CompRefsAdd, &maps);
          }
        }
      },
      [&](int16_t code, int32_t extra) {
        // The maps are not yet in the manager's slots, so they are freed here before the same
        // failure is passed on.
        SendFree(maps.used_by);
        SendFree(maps.uses);
        Failure(code, extra);
      });
  // Failure returns when no frame is pushed: the freed maps are not kept, and the manager
  // stays without maps.
  if (!built) return kNullObject;
  // Stored only after the whole walk has succeeded, so a partly filled map is not taken for a
  // complete one.
  SetField(manager, kUsedByOffset, Retain(maps.used_by));
  SetField(manager, kUsesOffset, Retain(maps.uses));
  return maps.used_by;
}

ObjRef DMUsesMap(ObjRef manager) {
  // Called for its effect: it fills both slots if needed. The result below is null when building
  // failed.
  DMGetCompRefs(manager);
  return Field(manager, kUsesOffset);
}

// The next request walks the whole font again, so this suits changes too wide to follow one
// character at a time.
void DMReleaseRefs(ObjRef manager) {
  ReplaceField(manager, kUsedByOffset, kNullObject);
  ReplaceField(manager, kUsesOffset, kNullObject);
}

// The maps describe the old font's characters, so they go before the new font is set; the next
// request then builds from the new one.
void DMSetFont(ObjRef manager, ObjRef font) {
  DMReleaseRefs(manager);
  SetField(manager, kFontOffset, font);
}

// Bit 2 of `flags` tells the object itself first, and bit 1 runs the equivalence rules; 3 does
// both, and 0 only posts the change. The component maps are brought up to date before the posting.
void DMDictChanged(ObjRef manager, ObjRef object, ObjRef key, int32_t flags) {
  if ((flags & 2) != 0) Send(object, kMsgDictChanged, key);
  Maps maps{DMGetCompRefs(manager), DMUsesMap(manager)};
  if (key != kNullObject && key == FactRefsChanged() && maps.used_by != kNullObject) {
    // The character's old components are known only from the map, since the character already
    // holds the new ones. If A used B and now uses C, B's list loses A, then C's list gains it.
    // The copy matters because each removal shortens the list being walked.
    std::vector<ObjRef> used = Known(maps.uses, object) ? Snapshot(Get(maps.uses, object)) : std::vector<ObjRef>{};
    ReleaseEach release{used};
    for (ObjRef referenced : used) CompRefsRemove(referenced, maps, object);
    ForAllComps(object, CompRefsAdd, &maps);
  }
  if ((flags & 1) != 0) RunEquivalenceRules(manager, object, key);
  DMPostDictChanged(manager, object, key);
}

void DMPostDictChanged(ObjRef manager, ObjRef object, ObjRef key) {
  // A new set for every notice: it stops repeats within one change, while the next change reaches
  // the same objects again.
  Reached visited;
  PostChanged(manager, object, key, visited);
}

// The kind of dictionary is told by the messages it answers, tried in this order. `value` is
// written only when the key is found, so a caller's default survives a miss.
bool DMDictGet(ObjRef, ObjRef dict, ObjRef key, ObjRef* value) {
  bool found = false;
  ObjRef v = kNullObject;
  if (RespondsTo(dict, kMsgTagDictGet)) {
    // A tag dictionary is keyed by number: the low 16 bits of the key are the tag, so 0x0001002B
    // asks for tag 0x2B.
    const auto tag = static_cast<uint16_t>(key & 0xFFFF);
    found = TagKnown(dict, tag);
    if (found) v = static_cast<ObjRef>(Send(dict, kMsgTagDictGet, tag));
  } else if (RespondsTo(dict, kMsgMDictPut)) {
    found = Known(dict, key);
    if (found) v = Get(dict, key);
  } else if (RespondsTo(dict, kMsgLLDictGet)) {
    found = Send(dict, kMsgLLDictKnown, IntegerOf(key)) != 0;
    // This dictionary holds plain numbers, so the key is unwrapped and the value wrapped in a new
    // integer object; the caller deals in objects whatever the kind.
    if (found) v = NewXInteger(static_cast<int32_t>(Send(dict, kMsgLLDictGet, IntegerOf(key))));
  } else if (RespondsTo(dict, kMsgOLDictGet)) {
    found = Send(dict, kMsgOLDictKnown, key) != 0;
    if (found) v = NewXInteger(static_cast<int32_t>(Send(dict, kMsgOLDictGet, key)));
  } else if (RespondsTo(dict, kMsgLODictGet)) {
    found = Send(dict, kMsgLODictKnown, IntegerOf(key)) != 0;
    if (found) v = static_cast<ObjRef>(Send(dict, kMsgLODictGet, IntegerOf(key)));
  }
  if (found && value != nullptr) *value = v;
  return found;
}

// Numbers are unwrapped wherever the dictionary stores them plain, so a value that is not an
// integer is stored as 0. A dictionary that answers none of these messages is left alone and gives
// 0.
intptr_t DMDictPut(ObjRef, ObjRef dict, ObjRef key, ObjRef value) {
  if (RespondsTo(dict, kMsgMDictPut)) return Send(dict, kMsgMDictPut, key, value);
  if (RespondsTo(dict, kMsgLLDictPut)) return Send(dict, kMsgLLDictPut, IntegerOf(key), IntegerOf(value));
  if (RespondsTo(dict, kMsgOLDictPut)) return Send(dict, kMsgOLDictPut, key, IntegerOf(value));
  if (RespondsTo(dict, kMsgLODictPut)) return Send(dict, kMsgLODictPut, IntegerOf(key), value);
  return 0;
}

bool DMDictRemove(ObjRef, ObjRef dict, ObjRef key) {
  // Asks before removing, so the result says whether the key was there and no removal is sent for
  // a missing one. The key's type is left open because some kinds take an object and others a
  // number.
  auto remove = [&](MessageId known, MessageId removal, auto k) {
    const bool present = Send(dict, known, k) != 0;
    if (present) Send(dict, removal, k);
    return present;
  };
  if (RespondsTo(dict, kMsgMDictRemove)) return remove(kMsgMDictKnown, kMsgMDictRemove, key);
  if (RespondsTo(dict, kMsgLLDictRemove)) return remove(kMsgLLDictKnown, kMsgLLDictRemove, IntegerOf(key));
  if (RespondsTo(dict, kMsgOLDictRemove)) return remove(kMsgOLDictKnown, kMsgOLDictRemove, key);
  if (RespondsTo(dict, kMsgLODictRemove)) return remove(kMsgLODictKnown, kMsgLODictRemove, IntegerOf(key));
  return false;
}

void DMGetSetXForm(ObjRef manager, XformRecord* transform, uint8_t* flag, bool get) {
  if (get) {
    // XformObjectMatrix gives the inverse as well; it is not passed on.
    XformRecord inverse{};
    if (transform != nullptr) XformObjectMatrix(Field(manager, kXformOffset), transform, &inverse);
    if (flag != nullptr) *flag = HandleData(manager)[kFlagOffset];
    return;
  }
  // Null means different things in the two directions: when getting, that part is skipped; when
  // setting, a null transform brings back the default, while a null flag leaves the flag as it
  // was.
  ReplaceField(manager, kXformOffset, transform != nullptr ? NewXformObject(*transform) : NewDefaultDocXform());
  if (flag != nullptr) HandleData(manager)[kFlagOffset] = *flag;
}

ObjRef DMFontBlackboard(ObjRef manager) { return Field(manager, kFontBBOffset); }

void SetApplicationObject(ObjRef app) { State().app = app; }
// Null turns the notice off.
void SetCommandPerformedNotice(void (*notice)()) { State().performed = notice; }
// The rules are copied. A rule left null is allowed: a change that needs it then ends in
// PendingService.
void SetEquivalenceRules(const EquivalenceRules& rules) { State().rules = rules; }

ObjRef NewBBLib(ClassId blackboard_class) {
  const ObjRef library = Instantiate(kClassBBLib, 0);
  SetHandleSize(library, kLibrarySize);
  std::memset(HandleData(library) + kLibClassOffset, 0, kLibrarySize - kLibClassOffset);
  StoreInstanceI32(library, kLibClassOffset, blackboard_class);
  SetField(library, kLibBoardsOffset, Retain(NewDict(kClassLODict, 0)));
  SetField(library, kLibCountsOffset, Retain(NewDict(kClassLLDict, 0)));
  return library;
}

// The first check-out of a key makes the board with count 1, and later ones return the same board
// and raise the count. Two check-outs give 2; one check-in leaves 1 and the board stays, and the
// second removes it.
ObjRef BLCheckOut(ObjRef library, int32_t key) {
  const ObjRef boards = LibBoards(library);
  if (Send(boards, kMsgLODictKnown, key) != 0) {
    Send(LibCounts(library), kMsgLLDictPut, key, Send(LibCounts(library), kMsgLLDictGet, key) + 1);
    return static_cast<ObjRef>(Send(boards, kMsgLODictGet, key));
  }
  const auto board = static_cast<ObjRef>(
      SendToClass(static_cast<ClassId>(LoadInstanceI32(library, kLibClassOffset)), kMsgNew));
  Send(boards, kMsgLODictPut, key, board);
  Send(LibCounts(library), kMsgLLDictPut, key, 1);
  return board;
}

void BLCheckIn(ObjRef library, int32_t key) {
  // A key that is not checked out is ignored, so the count cannot fall below zero.
  if (Send(LibBoards(library), kMsgLODictKnown, key) == 0) return;
  const auto count = static_cast<int32_t>(Send(LibCounts(library), kMsgLLDictGet, key)) - 1;
  if (count > 0) {
    Send(LibCounts(library), kMsgLLDictPut, key, count);
    return;
  }
  // Count and board go together, so the next check-out of the key starts with a new board and a
  // count of 1.
  Send(LibCounts(library), kMsgLLDictRemove, key);
  Send(LibBoards(library), kMsgLODictRemove, key);
}

// Only looks: it neither makes a board nor changes the count, and gives null for a key that is not
// checked out.
ObjRef BLGetBB(ObjRef library, int32_t key) {
  const ObjRef boards = LibBoards(library);
  return Send(boards, kMsgLODictKnown, key) != 0 ? static_cast<ObjRef>(Send(boards, kMsgLODictGet, key)) : kNullObject;
}

void InstallDocManagerMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  // A new message needs its method above and a row here; without the row the class does not get
  // the method from this table.
  static constexpr Row kRows[] = {
      {kClassQlmDocMan, kMsgFree, FreeMethod},
      {kClassQlmDocMan, kMsgNewDocMan, NewMethod},
      {kClassQlmDocMan, kMsgDMPerformCommand, PerformMethod},
      {kClassQlmDocMan, kMsgDMGetCmdStack, GetCmdStackMethod},
      {kClassQlmDocMan, kMsgDMDictGet, DictGetMethod},
      {kClassQlmDocMan, kMsgDMDictPut, DictPutMethod},
      {kClassQlmDocMan, kMsgDMDictRemove, DictRemoveMethod},
      {kClassQlmDocMan, kMsgDMInvalRect, InvalRectMethod},
      {kClassQlmDocMan, kMsgDMAttachCharBB, AttachCharMethod},
      {kClassQlmDocMan, kMsgDMAttachFontBB, AttachFontMethod},
      {kClassQlmDocMan, kMsgDMCmdStkGetRedoCmd, RedoCmdMethod},
      {kClassQlmDocMan, kMsgDMCmdStkGetUndoCmd, UndoCmdMethod},
      {kClassQlmDocMan, kMsgDMDetachCharBB, DetachCharMethod},
      {kClassQlmDocMan, kMsgDMDetachFontBB, DetachFontMethod},
      {kClassQlmDocMan, kMsgDMCharBBsPush, PushMethod},
      {kClassQlmDocMan, kMsgDMCharBBsPop, PopMethod},
      {kClassQlmDocMan, kMsgDMCharBBsRequestAdd, RequestAddMethod},
      {kClassQlmDocMan, kMsgDMCharBBsRequestRemove, RequestRemoveMethod},
      {kClassQlmDocMan, kMsgDMDictChanged, DictChangedMethod},
      {kClassQlmDocMan, kMsgDMGetSetXForm, XformMethod},
      {kClassQlmDocMan, kMsgDMReleaseRefs, ReleaseRefsMethod},
      {kClassBBLib, kMsgFree, LibFreeMethod},
      {kClassBBLib, kMsgNewBBLib, LibNewMethod},
      {kClassBBLib, kMsgBLCheckOut, LibCheckOutMethod},
      {kClassBBLib, kMsgBLCheckIn, LibCheckInMethod},
      {kClassBBLib, kMsgBLGetBB, LibGetMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
