// The main frame: its window procedure, where menu commands, accelerators, dropped files,
// the clipboard-viewer chain, command lines handed over by later starts and the worker
// threads' posted commands enter the framework; the making of the frame window with its MDI
// client (`QKMainWindow`'s `_MWinMakeWindow`); and the registration of every window class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "winapi/user.h"

namespace ui::framework {

class ClipboardViewer;
class InstanceListener;
class StopSignalWatch;

// The window message of a command posted by a worker thread.
inline constexpr UINT kPostedCommandMessage = 0x8001;
// The window message of a request to quit that came from outside (a signal).
inline constexpr UINT kStopRequestMessage = 0x8002;
// The first identifier of the MDI window list's items.
inline constexpr UINT kFirstMdiChildId = 1500;
// The MDI child style a font window is made with.
inline constexpr DWORD kDocumentWindowStyle = 0x46CF0000;

// Registers the framework's window classes; true when every counted registration succeeded.
bool RegisterWindowClasses(HINSTANCE instance);

LRESULT CALLBACK MainFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The outer size of a new font window in pixels.
void DefaultFontWindowSize(int* width, int* height);
// Grows the frame so that one font window fits beside the MDI client's scroll bars.
void MakeRoomForFontWindow(HWND frame);

// WM_COPYDATA: opens the command line handed over, when the record holds a text terminated
// within its byte count; failures go to the application's report. True when it was taken.
bool ReceiveCommandLine(const COPYDATASTRUCT* data);
// The files of one drop, opened in order through the drop queue.
void HandleDroppedFiles(HWND frame, const std::vector<std::string>& paths);
// Whether the drop being opened held exactly one file (true outside a drop).
bool SingleFileDrop();
ClipboardViewer& FrameClipboardViewer();

// The frame serves later starts of the program: the listener is polled from a timer of the
// frame; a visit raises the frame, a command line arrives as WM_COPYDATA.
void ServeInstanceHandOver(HWND frame, std::unique_ptr<InstanceListener> listener);
// One poll of the listener (what the timer does).
void PollInstanceHandOver();

// SIGTERM, SIGINT and SIGHUP quit the program through the frame, as File ▸ Exit does (see
// stop_signals.h). WatchStopSignals listens from before any window exists, so that a signal
// sent while the program starts is kept rather than lost; ServeStopSignals names the frame
// that answers (starting the watch if need be) and posts it a request kept till then.
// EndStopSignals (or the frame state's reset) gives the signals back their previous handlers.
void WatchStopSignals();
void ServeStopSignals(HWND frame);
void EndStopSignals();

void ResetMainFrameState();
void InstallMainFrameMethods();

}  // namespace ui::framework
