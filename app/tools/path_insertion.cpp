#include "app/tools/path_insertion.h"

#include "app/tools/edited_characters.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/edit/selection_queries.h"
#include "model/edit/whole_path_commands.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace app::tools {

void AddPathAsCommand(ObjRef manager, ObjRef path, int16_t command_number) {
  ObjRef clone = kNullObject, command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        const ObjRef character = FirstEditedCharacter();
        if (character == kNullObject) Failure(kErrNone, 0);
        clone = Retain(static_cast<ObjRef>(Send(TagObject(character, kTagPath), kMsgClone)));
        CharAddPath(clone, path);
        Release(path);
        path = kNullObject;
        PathDeselectAll(clone);
        command = app::undo::NewCommand(kClassTDictCmd, manager, command_number);
        app::undo::TDCPutObj(command, character, kTagPath, 0, clone);
        app::undo::TDCDictChanged(command, character, kTagPath);
        app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        if (path != kNullObject) Release(path);
        if (clone != kNullObject) Release(clone);
        if (command != kNullObject) SendFree(command);
      });
  Release(clone);
}

}  // namespace app::tools
