#include "app/documents/direction_command.h"

#include <cstdint>

#include "app/documents/document_view.h"
#include "model/paths/outline_direction.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"

namespace app::documents {
namespace {

constexpr int32_t kCorrectDirectionNumber = 430;

// The modifier keys when the command was given.
uint16_t Modifiers() {
  const ObjRef app = ui::framework::TheApp();
  if (app == kNullObject || !RespondsTo(app, kMsgMAppGetModifiers)) return 0;
  return static_cast<uint16_t>(Send(app, kMsgMAppGetModifiers));
}

void CorrectGlyph(ObjRef command, void* data, int32_t) {
  CharCorrectDirection(command, static_cast<const uint16_t*>(data));
}

intptr_t CorrectDirectionMethod(uint32_t self, MessageArgs) {
  uint16_t modifiers = Modifiers();
  ViewDoCharCommand(self, CorrectGlyph, 0, &modifiers, kCorrectDirectionNumber);
  return 0;
}

}  // namespace

void InstallDirectionCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoCorrectDirection, CorrectDirectionMethod);
}

}  // namespace app::documents
