#include "app/documents/grid_commands.h"

#include "app/documents/command_selection.h"
#include "app/documents/document_view.h"
#include "app/documents/edit_commands.h"
#include "model/edit/point_commands.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"

namespace app::documents {
namespace {

constexpr int kPrefGrid = 3;

// The grid of the preferences in stored units; Alt also rounds the handles on their own.
GridRecord Grid(ObjRef view) {
  CommandSelection record;
  CommandSelectionSetup(view, &record);
  GridRecord g;
  g.step = FixedToDouble(InternalToFontUnits(static_cast<Fixed>(GetPref(kPrefGrid))));
  g.flags = MenuModifierHeld() ? kGridSnapHandles : 0;
  g.all = record.whole_glyphs;
  return g;
}

void AlignPoints(ObjRef command, void* data, int32_t) { CharAlignToGrid(command, *static_cast<GridRecord*>(data)); }
void AlignWidth(ObjRef command, void* data, int32_t) { CharAlignWidthToGrid(command, static_cast<GridRecord*>(data)->step); }

template <CharEditRoutine kRoutine>
intptr_t GridMethod(uint32_t self, MessageArgs) {
  GridRecord grid = Grid(self);
  if (grid.step > 0) ViewDoCharCommand(self, kRoutine, 0, &grid, kAlignToGridNumber);
  return 0;
}

}  // namespace

void InstallGridCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoAlignToGrid, GridMethod<AlignPoints>);
  DefineMethod(kClassQKView, kMsgDoAlignWidthToGrid, GridMethod<AlignWidth>);
}

}  // namespace app::documents
