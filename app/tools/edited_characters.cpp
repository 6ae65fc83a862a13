/*
 * Gives the editing tools their view of the selected characters and guards transforms before they
 * are carried out. The list is fetched afresh from the application fact on each call, so nothing
 * is cached here. RefuseBeyondEditArea tries the transform on copies and measures them with
 * BeyondEditArea. The last three functions share one manager message, whose final argument chooses
 * between reading the remembered transform and storing it.
 */
#include "app/tools/edited_characters.h"

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "model/document/styles.h"
#include "model/edit/edit_copy.h"
#include "model/edit/element_transform.h"
#include "model/edit/selection_info.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::tools {

ObjRef EditedCharacters() { return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kCharSelection)); }

ObjRef FirstEditedCharacter() {
  const ObjRef characters = EditedCharacters();
  return characters != kNullObject && MListSize(characters) > 0 ? MListAt(characters, 0) : kNullObject;
}

bool NothingSelected(ObjRef character) {
  return SelectionGetInfo(character, nullptr, kCountPoints | kCountComponents | kCountBitmaps) == 0;
}

// The area is taken by value, so normalising it does not touch the caller's rectangle. An edge
// exactly on the limit still counts as inside.
bool BeyondEditArea(Rect area, int32_t ems) {
  if (RectNormaliseEmpty(area)) return false;
  // The product is formed in 64 bits, so a large number of ems cannot overflow it.
  const int64_t limit = int64_t{ems} * GetFontUnitsPerEm();
  for (const int64_t v : {area.left, area.top, area.right, area.bottom}) {
    if (v < -limit || v > limit) return true;
  }
  return false;
}

void RefuseBeyondEditArea(const XformRecord& transform, int32_t kind, uint32_t code, int32_t ems) {
  const ObjRef characters = EditedCharacters();
  for (int32_t i = 0; characters != kNullObject && i < MListSize(characters); ++i) {
    const ObjRef c = MListAt(characters, i);
    if (c == kNullObject) continue;
    Rect bounds = kEmptyRect;
    const ObjRef copy = Retain(CharCloneForEdit(c));
    WithCleanupOnFailure(
        [&] {
          CharTransformElements(copy, kind, code, transform);
          CharGetBBox(copy, &bounds);
        },
        [&] { SendFree(copy); });
    // The copy is freed before the check below, because Failure leaves the function and would
    // otherwise leak it. The first character out of range ends the loop.
    SendFree(copy);
    if (BeyondEditArea(bounds, ems)) Failure(kErrTransformRange, 0);
  }
}

bool RememberedTransformActive(ObjRef manager, XformRecord* transform) {
  if (manager == kNullObject || !RespondsTo(manager, kMsgDMGetSetXForm)) return false;
  // Starting from 0 means a manager that leaves the flag alone counts as having no active
  // transform.
  uint8_t active = 0;
  Send(manager, kMsgDMGetSetXForm, transform, &active, int32_t(true));
  return active != 0;
}

void ForgetRememberedTransform(ObjRef manager) {
  if (manager == kNullObject || !RespondsTo(manager, kMsgDMGetSetXForm)) return;
  uint8_t inactive = 0;
  Send(manager, kMsgDMGetSetXForm, static_cast<XformRecord*>(nullptr), &inactive, int32_t(false));
}

void ApplyToRememberedTransform(ObjRef manager, const XformRecord& step) {
  XformRecord remembered{};
  if (!RememberedTransformActive(manager, &remembered)) return;
  // XformConcat leaves its result in its second argument, so that starts as the new step and is
  // what gets stored.
  XformRecord combined = step;
  XformConcat(remembered, combined);
  uint8_t active = 1;
  Send(manager, kMsgDMGetSetXForm, &combined, &active, int32_t(false));
}

}  // namespace app::tools
