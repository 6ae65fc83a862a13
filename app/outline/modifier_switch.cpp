/*
 * Decides which tool the held modifier bits call for and makes it the application's tool.
 * TemporaryToolSwitch only computes, from its arguments, the tools to set and the tool to
 * remember. OutlineModifiersChanged feeds it the view's current and saved tools, stores the answer
 * in the view and then sends the tools in order. The saved tool carries the state from one call to
 * the next.
 */
#include "app/outline/modifier_switch.h"

#include "app/facts/app_facts.h"
#include "app/outline/outline_view.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/message_numbers.h"

ToolSwitch TemporaryToolSwitch(uint32_t m, ObjRef current, ObjRef saved, const SwitchTools& tools) {
  const bool control = (m & kToolControl) != 0, space = (m & kToolSpace) != 0, alt = (m & kToolAlt) != 0;
  const bool magnifier = current != kNullObject && (current == tools.zoom_in || current == tools.zoom_out);
  ObjRef pick = kNullObject;
  if (control && space) {
    pick = alt ? tools.zoom_out : tools.zoom_in;
  } else if (control) {
    pick = tools.select;
  } else if (space) {
    pick = tools.hand;
  } else if (m != 0 && magnifier) {
    pick = alt ? tools.zoom_out : tools.zoom_in;
  }
  ToolSwitch out;
  out.saved = saved;
  if (pick != kNullObject) {
    // Filled only by the first switch: with a pen saved, going from the hand to a magnifier keeps
    // the pen, so release does not stop at the hand.
    if (out.saved == kNullObject) out.saved = current;
    if (pick == current) return out;
    // The zoom-out lens is reached through the zoom-in one.
    if (pick == tools.zoom_out && current != tools.zoom_in) out.set.push_back(tools.zoom_in);
    out.set.push_back(pick);
  } else if (saved != kNullObject) {
    // A pick that was already current was saved without being set, so here there is nothing to set
    // back.
    if (saved != current) out.set.push_back(saved);
    out.saved = kNullObject;
  }
  return out;
}

void OutlineModifiersChanged(OutlineView& view, uint32_t modifiers) {
  const SwitchTools tools{ToolInstance(kClassSelectTool), ToolInstance(kClassHandTool), ToolInstance(kClassMagnifyTool),
                          ToolInstance(kClassMagnifyTool, true)};
  const ToolSwitch s = TemporaryToolSwitch(modifiers, view.CurrentTool(), view.SavedTool(), tools);
  view.SetSavedTool(s.saved);
  const ObjRef app = app::facts::FactApplication();
  for (const ObjRef tool : s.set) {
    if (app != kNullObject) Send(app, kMsgAAppSetTool, tool);
  }
}
