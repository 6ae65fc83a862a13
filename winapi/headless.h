// The test interface of the window layer: input injection, running the queue until it is idle,
// the clock, resetting, and pictures of windows. It drives whichever back end runs; tests
// install the headless one first (UseHeadless), so that the clock is virtual and no display
// is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winapi/backend/headless_backend.h"
#include "winapi/backend/input_router.h"
#include "winapi/user.h"

namespace winapi::headless {

using Button = winapi::input::Button;

// Installs a fresh headless back end and resets the layer's state.
void UseHeadless();
// Every window is dropped without messages, every class unregistered, every queue emptied and
// the input state cleared.
void Reset();
void SetScreenSize(int width, int height);

// The sounds played so far (the headless back end is silent).
winapi::backend::SoundRecord Sounds();

// The virtual clock (GetTickCount's milliseconds).
std::uint64_t Now();
void AdvanceClock(std::uint32_t milliseconds);

// Input, as the user makes it; positions in client pixels of a window or on the screen.
void MoveMouse(HWND hwnd, int x, int y);
void MoveMouseTo(POINT screen);
void PressButton(Button button = Button::Left);
void ReleaseButton(Button button = Button::Left);
void Click(HWND hwnd, int x, int y, Button button = Button::Left);
void Wheel(int delta, bool horizontal = false);
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void PressKey(int virtualKey);
// Files dropped at a client point of a window, as a file manager drops them: WM_DROPFILES is
// posted to the window there that accepts files (or its nearest accepting ancestor). Returns
// that window, null when none accepts.
HWND DropFiles(HWND hwnd, int x, int y, const std::vector<std::string>& paths);

// Modal loops (dialogs, message boxes) call the idle handler when the queue runs dry, so that a
// test can feed the next step of its input; false, or no handler, means nothing more will come
// and the loop ends as a user would end it (a dialog is cancelled). RunIdleHandler is what the
// loops call.
void SetIdleHandler(std::function<bool()> handler);
bool RunIdleHandler();

// Retrieves, translates and dispatches the calling thread's messages until none is left
// (posted, input, paint and due timers). A WM_QUIT stays queued and ends the run. Returns the
// number of messages dispatched.
int RunUntilIdle();
// Advances the clock step by step over the given time, running the queue after each step.
void RunFor(std::uint32_t milliseconds, std::uint32_t step = 10);

// What the screen shows of the window state: the children of a window (null: the top-level
// windows) from the top of the z-order down, the window holding the mouse capture, and the
// cursor shown.
std::vector<HWND> ZOrder(HWND parent);
HWND Capture();
HCURSOR Cursor();

// The colour of a client pixel of a window, as the screen would show it; CLR_INVALID outside.
COLORREF PixelAt(HWND hwnd, int x, int y);
// Writes the window's client area as a PNG file.
bool SavePng(HWND hwnd, const std::string& path);
// The same for the whole window, frame, caption and menu bar included: pixels in window
// coordinates (0, 0 is the window rectangle's top-left corner).
COLORREF WindowPixelAt(HWND hwnd, int x, int y);
bool SaveWindowPng(HWND hwnd, const std::string& path);

}  // namespace winapi::headless
