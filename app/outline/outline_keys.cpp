/*
 * Turns key presses in the outline view into point moves, deselection, tool changes and layer
 * changes. The special keys are tried first and work in either lock state. After them the lock
 * decides: open, the character picks a glyph to show; closed, it is tried as a tool key and then
 * as a layer key. Point moves go through the document manager as a command, while tool and layer
 * keys act at once on the application, the view or the layer.
 */
#include "app/outline/outline_keys.h"

#include <cstdlib>

#include "app/facts/app_facts.h"
#include "app/outline/outline_view.h"
#include "app/outline/point_menu.h"
#include "app/outline/view_commands.h"
#include "app/tools/select_tool.h"
#include "app/tools/selection_queries.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/layers.h"
#include "model/document/tag_access.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_queries.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/app/application.h"

namespace {

namespace fw = ui::framework;

// The tools of the digit keys 0 to 9.
constexpr ClassId kDigitTools[10] = {kClassConnectorTool, kClassRCRectTool, kClassNGonTool, kClassOvalTool,
                                     kClassLineTool,      kClassFreehandTool, kClassPenTool, kClassKnifeTool,
                                     kClassCurveTool,     kClassCornerTool};
// Layer keys in pairs: o/O the Outline layer, t/T Template, g/G Guides, h/H Hints, b/B a fifth.
constexpr char kLayerKeys[] = "oOtTgGhHbB";

// Runs once per triple of a path walk. The selection flag is read from the on-curve point alone,
// and both handles travel with it, so the curve keeps its shape around a moved point.
bool MoveSelectedTriple(TripleWalkRecord& r, void* data) {
  if (!(r.triple.on.flags & kPointSelected)) return false;
  const auto& d = *static_cast<const FixedPoint*>(data);
  for (PathPoint* p : {&r.triple.in, &r.triple.on, &r.triple.out}) {
    p->x += d.x;
    p->y += d.y;
  }
  r.changed = 1;
  return false;
}

ObjRef EditedPath(const OutlineView& view) {
  return view.EditedCharacter() != kNullObject ? TagObject(view.EditedCharacter(), kTagPath) : kNullObject;
}

// The application's tool becomes `tool`; the view follows (through "CurTool" when it is
// registered for it, directly otherwise).
void PickTool(OutlineView& view, ObjRef tool) {
  if (tool == kNullObject) return;
  if (const ObjRef app = app::facts::FactApplication()) Send(app, kMsgAAppSetTool, tool);
  if (view.CurrentTool() != tool) view.SetCurrentTool(tool);
}

void LayerKey(OutlineView& view, int layer, bool caps) {
  const ObjRef layers = view.LayerList();
  // The index comes from a fixed key table, so it can exceed the font's list: b gives layer 4,
  // which a list of four (0 to 3) does not have. The key then does nothing but still counts as
  // handled.
  if (layers == kNullObject || layer >= MListSize(layers)) return;
  if (!caps) {
    if (layer != view.SelectedLayer()) view.SelectLayer(layer);
    return;
  }
  // The flags change on the layer object itself, without a command, so the view is told directly
  // afterwards.
  SetLayerFlags(MListAt(layers, layer), kLayerShown, 2);
  view.LayerInfoChanged(layer);
}

// With the lock open a typed character shows its glyph in the same window (made when the
// font has none at its number).
bool SwitchToTypedGlyph(OutlineView& view, int32_t key) {
  const ObjRef font = view.Font();
  // Virtual keys carry 0x1000 and are refused here: 'A' (0x41) passes, an unhandled 0x1070 does
  // not.
  if (font == kNullObject || key <= 0 || key >= 0x1000) return false;
  const int32_t number = FontGetCharNumByUnicode(font, key);
  if (number < 0 || number >= TagLong(font, kTagMaxChars)) return false;
  OutlineSwitchToGlyph(view, FontGetChar(font, number, nullptr, true));
  return true;
}

}  // namespace

// Multiplying before dividing keeps the combination exact. A distance of 1.0 (65536) gives 655360
// with Shift, 6553 with Caps Lock, a little under a tenth, and 65536 again with both.
Fixed NudgeStep(Fixed distance, uint32_t modifiers) {
  Fixed step = distance;
  if (modifiers & fw::kModShift) step *= 10;
  if (modifiers & fw::kModCapsLock) step /= 10;
  return step;
}

bool NudgeSelection(OutlineView& view, FixedPoint offset) {
  const ObjRef path = EditedPath(view);
  // Checked before a command is made, so a nudge without a selection leaves no empty step in the
  // history.
  if (path == kNullObject || PathCountSelected(path, nullptr) == 0) return false;
  const ObjRef manager = view.Notifications().DocumentManager();
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, kMoveCommandNumber);
  WithCleanupOnFailure(
      [&] {
        // The move is made on a clone, which the command then carries as the glyph's new path. The
        // path in use is not altered by the walk, and a failure on the way frees the command.
        const ObjRef moved = static_cast<ObjRef>(Send(path, kMsgClone));
        PathTripleForAll(moved, MoveSelectedTriple, &offset);
        app::undo::TDCPutObj(command, view.EditedCharacter(), kTagPath, 0, moved);
        app::undo::TDCDictChanged(command, view.EditedCharacter(), app::undo::kWholeDictionaryTag);
        DMPerformCommand(manager, command);
      },
      [&] { Send(command, kMsgFree); });
  view.SetStateBits(kViewRedraw | kViewSelectionChanged);
  view.ShowSelectionInfo();
  // The bar shows the moved point as a drag would.
  view.Notifications().PostTrack("TrackMoved", ToolInstance(kClassSelectTool));
  return true;
}

bool OutlineViewKeyDown(OutlineView& view, int32_t key) {
  const uint32_t modifiers = CurrentModifiers();
  // The step is in font units, the units of the path's coordinates; y grows upwards, so Up adds it
  // and Down subtracts it.
  const Fixed s = NudgeStep(InternalToFontUnits(static_cast<Fixed>(GetPref(kPrefNudgeDistance))), modifiers);
  switch (key) {
    case kKeyLeft: NudgeSelection(view, {-s, 0}); return true;
    case kKeyRight: NudgeSelection(view, {s, 0}); return true;
    case kKeyUp: NudgeSelection(view, {0, s}); return true;
    case kKeyDown: NudgeSelection(view, {0, -s}); return true;
    case kKeyTab:
      if (const ObjRef path = EditedPath(view)) {
        PathDeselectAll(path);
        view.SetStateBits(kViewRedraw | kViewSelectionChanged);
      }
      return true;
    case kKeyLineFeed:
    case kKeyReturn: view.ToggleLock(); return true;
    case kKeySpace: return true;
    case kKeyBackspace:
    case kKeyDelete: OutlineDeleteSelection(view, true, kClearCommandNumber); return true;
    default: break;
  }
  // Nothing below runs while the lock is open, so digits and layer letters then choose glyphs. The
  // answer is false when the font has no place for the character.
  if (view.State() & kViewLockOpen) return SwitchToTypedGlyph(view, key);
  const uint32_t others = modifiers & ~static_cast<uint32_t>(fw::kModCapsLock);
  // Caps Lock counts as a modifier here, unlike for the layer keys, where it chooses between
  // selecting a layer and changing its visibility.
  if (modifiers == 0 && key >= '0' && key <= '9') {
    PickTool(view, ToolInstance(kDigitTools[key - '0']));
    return true;
  }
  if (modifiers == 0 && key == '`') {
    PickTool(view, ToolInstance(kClassSelectTool));
    return true;
  }
  if (others == 0) {
    for (int i = 0; kLayerKeys[i] != '\0'; ++i) {
      // Both cases are in the table, as Caps Lock can change the letter's case. Halving the index
      // gives the layer: 't' at 2 and 'T' at 3 both give 1.
      if ((key & 0xFF) == static_cast<unsigned char>(kLayerKeys[i])) {
        LayerKey(view, i / 2, (modifiers & fw::kModCapsLock) != 0);
        return true;
      }
    }
  }
  return false;
}
