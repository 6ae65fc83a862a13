#include "tests/model/edit/edit_classes.h"

#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/document.h"
#include "model/hints/hints.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

void RegisterEditRoadClasses() {
  XformInitIdentities();
  RegisterCollectionClasses();
  InternTagNames();
  RegisterDocumentClasses();
  RegisterHintClasses();
  app::undo::InstallCommandMethods();
  app::undo::InstallDictCommandMethods();
}
