/*
 * Registers the outline dialogs as callbacks and opens none of them itself. One table carries the
 * four information dialogs and the test that tells whether a single hint is selected, the hinting
 * parameters dialog is set separately, and bitmap recalculation becomes a method. The commands can
 * reach these only after InstallOutlineDialogs has run.
 */
#include "app/outline/outline_dialogs.h"

#include "app/documents/element_info.h"
#include "app/documents/zone_commands.h"
#include "app/outline/composite_info_dialog.h"
#include "app/outline/glyph_info_dialog.h"
#include "app/outline/hint_info_dialog.h"
#include "app/outline/hinting_params_dialog.h"
#include "app/outline/recalc_bitmaps_dialog.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "app/outline/point_info_dialog.h"

namespace app::outline {
namespace {

// The view shows the glyph's hints and exactly one of them is selected.
bool OneHintSelected(ObjRef view) {
  OutlineWindow* window = OutlineViewObjectWindow(view);
  // Hints that are hidden do not count, even if one of them is still selected in the glyph.
  if (window == nullptr || !window->View().LayerShown(kLayerHints)) return false;
  // Asked first so that a view without this message simply answers false.
  if (!RespondsTo(view, kMsgViewGetChar)) return false;
  const ObjRef glyph = static_cast<ObjRef>(Send(view, kMsgViewGetChar));
  const ObjRef set = glyph != kNullObject ? TagObjectIfKnown(glyph, kTagHints) : kNullObject;
  return set != kNullObject && CharHintCountSelected(set) == 1;
}

// The comma runs the dialog and then yields the 0 that a method has to answer.
intptr_t RecalcBitmapsMethod(uint32_t self, MessageArgs) { return DoRecalcBitmaps(self), 0; }

}  // namespace

void InstallOutlineDialogs() {
  app::documents::ElementInfoDialogs dialogs;
  dialogs.point = PointInfoDialog;
  dialogs.composite = CompositeInfoDialog;
  dialogs.glyph = GlyphInfoDialog;
  dialogs.hint = RunHintInfoDialog;
  dialogs.one_hint_selected = OneHintSelected;
  app::documents::SetElementInfoDialogs(std::move(dialogs));
  app::documents::SetHintingParamsDialog(RunHintingParamsDialog);
  DefineMethod(kClassQKView, kMsgDoRecalcBitmaps, RecalcBitmapsMethod);
}

}  // namespace app::outline
