#include "app/documents/menu_command_road.h"

#include <string>

#include "app/documents/command_texts.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/application.h"
#include "ui/framework/menus/menu.h"

namespace app::documents {
namespace {

// The item's text as a sentence takes it: no mnemonic mark and no trailing ellipsis; empty
// for a command that has no item of its own.
std::string PlainCommandName(uint16_t number) {
  std::string name;
  for (char c : CommandName(number)) {
    if (c != '&') name.push_back(c);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? name : "\"" + name + "\"";
}

}  // namespace

void ReportWaitingCommand(uint16_t number, const PendingServiceNote& missing) {
  std::string name = PlainCommandName(number);
  if (missing.service.empty()) {
    if (name.empty()) name = "this command";
    ShowAlert(kAlertError, {}, "Could not complete %@, because a part of Quillamander it needs is not built yet.", "",
              {name});
    return;
  }
  const std::string explanation = "It needs " + missing.service + ", which comes with " + missing.provider + ".";
  // A command without an item of its own (reached by a shortcut or a toolbar) is named by the
  // service it waits for.
  if (name.empty()) name = missing.service;
  ShowAlert(kAlertError, {}, "%@ is not available yet.", explanation, {name});
}

void RunMenuCommand(ObjRef menu, uint32_t code) {
  ClearLastPendingService();
  TryWithFrame([&] { ui::framework::ExecuteMenuChoice(menu, code); },
               [&](int16_t failure, int32_t extra) {
                 if (failure != kErrPendingService) Failure(failure, extra);
                 ReportWaitingCommand(static_cast<uint16_t>(code), LastPendingService());
                 ClearLastPendingService();
               });
}

void InstallMenuCommandRoad() { ui::framework::SetMenuExecuteService(RunMenuCommand); }

}  // namespace app::documents
