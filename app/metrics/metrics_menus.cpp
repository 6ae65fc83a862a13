#include "app/metrics/metrics_menus.h"

#include <algorithm>

#include "app/documents/document_view.h"
#include "app/documents/main_menu.h"
#include "app/metrics/metric_edits.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"

namespace fw = ui::framework;
namespace docs = app::documents;

namespace app::metrics {
namespace {

// Never offered in a metrics window: the outline and point commands, the glyph information,
// the artwork and TrueType imports, another metrics window and the palettes.
constexpr uint16_t kNeverOffered[] = {660, 680, 220, 230, 190, 250, 271, 272, 295, 300, 310, 320, 790, 800, 810,
                                      820, 360, 410, 400, 215, 200, 430, 610, 630, 620, 470, 520, 522, 500, 490,
                                      460, 480, 510, 340, 380, 260, 420, 390, 830, 840, 850, 860, 880, 890, 900};
// Always offered: artwork export, opening the glyph's windows, fit, magnification, snapping,
// and the edit commands of the table's cell.
constexpr uint16_t kAlwaysOffered[] = {770, 590, 600, 690, 700, 330, 140, 150, 180, 160, 170};
// Offered when a column is selected.
constexpr uint16_t kOnTheSelectedGlyph[] = {576, 580, 465, 590, 600, 270, 280};
constexpr uint16_t kKerningPairSteps[] = {274, 290};
constexpr uint16_t kItemAutohint = 920;

// The command numbers of the metrics window's edits: Set Metrics, width, vertical width,
// equalize, sidebearing, kerning typed or dragged, kerning nudged, the glyph moved.
constexpr int16_t kMetricEditNumbers[] = {570, 575, 577, 580, 1005, 1021, 0, 1022};

void Enable(ObjRef menu, bool on, uint16_t item) { Send(menu, kMsgMMenuSetEnable, int32_t(item), on); }

void NameUndoItem(ObjRef menu, ObjRef command, uint16_t item) {
  if (!IsMetricEditCommand(command)) command = kNullObject;
  docs::MenuSetUndoRedo(menu, command, item);
  Enable(menu, command != kNullObject, item);
}

// A glyph keeps its automatic hints unless its hint set is fixed.
bool KeepsAutomaticHints(ObjRef glyph) {
  const ObjRef hints = TagKnown(glyph, kTagHints) ? TagObject(glyph, kTagHints) : kNullObject;
  return hints == kNullObject || (GetCharHintFlags(hints) & kHintSetFixed) == 0;
}

}  // namespace

bool IsMetricEditCommand(ObjRef command) {
  if (command == kNullObject) return false;
  const int16_t number = app::undo::CmdGetNumber(command);
  return std::find(std::begin(kMetricEditNumbers), std::end(kMetricEditNumbers), number) != std::end(kMetricEditNumbers);
}

void UpdateMetricsMenus(const MetricsMenuState& state, bool becoming_key) {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject) return;
  if (becoming_key) {
    for (uint16_t item : kNeverOffered) Enable(menu, false, item);
    for (uint16_t item : kAlwaysOffered) Enable(menu, true, item);
  }
  const ObjRef document = state.font != kNullObject && TagKnown(state.font, kTagDocument)
                              ? TagObject(state.font, kTagDocument)
                              : kNullObject;
  Enable(menu, state.font != kNullObject, docs::kItemExportBDF);
  const bool selected = state.selected_glyph != kNullObject;
  for (uint16_t item : kOnTheSelectedGlyph) Enable(menu, selected, item);
  docs::UpdateDocMenuItems(menu, document);
  const ObjRef pairs = state.font != kNullObject ? KerningDictionaryOf(state.font, state.vertical) : kNullObject;
  const bool has_pairs = pairs != kNullObject && DictGetCount(pairs) > 0;
  for (uint16_t item : kKerningPairSteps) Enable(menu, has_pairs, item);
  const ObjRef manager = state.manager;
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetUndoCmd(manager) : kNullObject, docs::kItemUndo);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetRedoCmd(manager) : kNullObject, docs::kItemRedo);
  Enable(menu, selected, kItemAutohint);
  Send(menu, kMsgMMenuSetValue, int32_t(kItemAutohint), int32_t(selected && KeepsAutomaticHints(state.selected_glyph)));
  Send(menu, kMsgMMenuUpdate);
}

}  // namespace app::metrics
