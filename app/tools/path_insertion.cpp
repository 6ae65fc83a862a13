/*
 * Adds new contours to a clone of the first edited character's outline and puts that clone in
 * place through an undo command, so the outline itself stays unedited until the command is
 * performed. Both entry points share one sequence of clone, add, deselect and perform, and differ
 * only in the adding step. Each passes two callbacks over the same captured variables: the adding
 * one nulls a variable once its object is given up, and the failure one releases whatever is still
 * set.
 */
#include "app/tools/path_insertion.h"

#include "app/tools/edited_characters.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/edit/selection_queries.h"
#include "model/edit/whole_path_commands.h"
#include "model/paths/point_types.h"
#include "model/paths/comp_path.h"
#include "model/paths/contour_joining.h"
#include "model/paths/engine_adapters.h"
#include "model/tag_numbers.h"
#include "geometry/engine/bez_path.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace app::tools {

namespace {

// Puts what `add` adds to a clone of the first edited character's outline in place of the
// outline, as one undoable command; `drop` gives up what `add` did not take when it fails.
template <class Add, class Drop>
void ChangeOutlineAsCommand(ObjRef manager, int16_t command_number, Add&& add, Drop&& drop) {
  ObjRef clone = kNullObject, command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        const ObjRef character = FirstEditedCharacter();
        // Raised inside the guarded body, so `drop` still gives up the caller's objects although
        // no clone exists yet.
        if (character == kNullObject) Failure(kErrNone, 0);
        clone = Retain(static_cast<ObjRef>(Send(TagObject(character, kTagPath), kMsgClone)));
        add(clone);
        // Comes after `add` so that the points just added are deselected too.
        PathDeselectAll(clone);
        command = app::undo::NewCommand(kClassTDictCmd, manager, command_number);
        app::undo::TDCPutObj(command, character, kTagPath, 0, clone);
        app::undo::TDCDictChanged(command, character, kTagPath);
        app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        drop();
        if (clone != kNullObject) Release(clone);
        if (command != kNullObject) SendFree(command);
      });
  // Balances the Retain of the clone on the success path; after a failure the cleanup above has
  // done it.
  Release(clone);
}

}  // namespace

void AddPathAsCommand(ObjRef manager, ObjRef path, int16_t command_number) {
  ChangeOutlineAsCommand(
      manager, command_number,
      [&](ObjRef clone) {
        CharAddPath(clone, path);
        Release(path);
        path = kNullObject;
      },
      [&] {
        if (path != kNullObject) Release(path);
      });
}

void AddStrokeAsCommand(ObjRef manager, ObjRef path, BezPath* outline, Fixed join_within, int16_t command_number) {
  ChangeOutlineAsCommand(
      manager, command_number,
      [&](ObjRef clone) {
        if (outline != nullptr) {
          EngineToPath(outline, CompPathList(clone), false);
          BezPathFree(outline);
          // Cleared right after the free: if a later step such as the cleanup or the joining
          // fails, the failure callback must not free it a second time.
          outline = nullptr;
          Release(path);
          path = kNullObject;
          CharCleanupPaths(clone, kNullObject);
        } else {
          CharAddPath(clone, path);
          Release(path);
          path = kNullObject;
        }
        // Runs on both branches and only once the new contours are in the clone, since the joining
        // has to see their ends next to those of the existing open contours.
        JoinOpenContours(clone, join_within, false, false);
      },
      [&] {
        if (outline != nullptr) BezPathFree(outline);
        if (path != kNullObject) Release(path);
      });
}

}  // namespace app::tools
