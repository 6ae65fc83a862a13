// The process-wide state of the window framework's application layer, in one object so that
// `ResetFrameworkState` (ui/framework/framework_context.h) starts every test clean. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "ui/framework/app/hand_over_lock.h"
#include "ui/framework/windows/placement_record.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Services of parts that are built later (docs/pending-services.md); each raises a failure
// naming what is missing until its owner installs it.
struct FrameworkServices {
  // Handles a chosen menu item or accelerator: (menu bar, command code).
  std::function<void(ObjRef menu, uint32_t code)> menuExecute;
  // Autosaves the document of every open font window.
  std::function<void()> autosaveAllFontWindows;
  // Posts an application fact with a null value (the shell's blackboard).
  std::function<void(std::string_view name)> postFact;
  // Reads and stores the remembered window placements.
  PlacementRecordService placementRecords;
};

struct ModalRun;  // app/modal_run.cpp

struct FrameworkState {
  ObjRef app = kNullObject;
  ObjRef keyWindow = kNullObject;   // not retained
  ObjRef mainWindow = kNullObject;  // not retained
  ObjRef menuBar = kNullObject;
  ObjRef windowList = kNullObject;  // every framework window, made at start-up
  ObjRef mainFrame = kNullObject;   // the main frame window object
  uint16_t lastModifiers = 0;       // as last reported by MAppIdle
  UINT_PTR autosaveTimer = 0;
  std::optional<std::string> commandLine;
  std::unique_ptr<HandOverLock> handOver;
  ObjRef cursorDictionary = kNullObject;  // MName -> MCursor
  ObjRef busyCursor = kNullObject;
  int32_t lastCascadeSpan = 0;      // the span the document-window cascade used last
  ObjRef mouseOver = kNullObject;   // the view that last got an enter report; not retained
  ObjRef modalWindow = kNullObject; // not retained
  ModalRun* modalRun = nullptr;     // the innermost modal run under way
  bool resizing = false;            // while MWinHasResized runs
  // A document window shown with its frame paint held back (windows/held_frame_paint.h):
  // while it shows, and whether a held-back paint still waits.
  HWND heldFrame = nullptr;
  bool holdingFrame = false;
  bool heldFrameWaits = false;
  FrameworkServices services;
};

FrameworkState& FrameworkGlobals();

}  // namespace ui::framework
