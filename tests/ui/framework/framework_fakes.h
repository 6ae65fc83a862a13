// Stand-ins for the framework classes that later parts build (windows, menus): methods
// attached to their classes for the length of a test, recording what they were sent.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework::testing {

struct FakeWindow {
  HWND hwnd = nullptr;
  ObjRef firstResponder = kNullObject;
  bool hideOnDeactivate = false;
  bool visible = true;
};

// What the fakes were sent, in order ("BecomeKey 12", "MenuUpdate", ...).
std::vector<std::string>& Calls();
std::map<ObjRef, FakeWindow>& Windows();

// Objects a test made, freed when it ends.
ObjRef Keep(ObjRef obj);
void FreeKept();

// Attaches the fake window and menu methods (and removes them again).
void InstallFakes();
void RemoveFakes();

// A fake framework window object.
ObjRef NewFakeWindow(HWND hwnd = nullptr, ObjRef firstResponder = kNullObject);
// A fake menu bar whose element 400 (base position 0) covers identifiers 400..429, element
// 510 (base 3) 510..512; every other identifier is its own element at position 0.
ObjRef NewFakeMenu();

// A responder class for tests: class MView, with an action message of its own recorded in
// Performed() as (receiver, argument, short argument).
inline constexpr MessageId kTestAction = 301;  // a message of MView's own range
struct Performed {
  ObjRef receiver;
  int32_t argument;
  int32_t shortArgument;
};
std::vector<Performed>& PerformedActions();
void ImplementTestAction(bool on);

}  // namespace ui::framework::testing
