// The chart as an on-screen keyboard: a click on a key types it into the
// window that has the keyboard focus, as pressing it would (SendInput with
// the key's scan code and virtual key, so that the hook composes it), and the
// chart never takes the activation or the focus from that window.
#pragma once

#include <windows.h>

#include <cstdint>

// At set-up: the buttons take their clicks themselves (a button's own
// procedure would take the focus on a click, activating the chart).
void SetUpChartClicks(HWND window);

// Shows the chart (restored when it was minimised) in front of the other
// windows, but not active: the program being typed into keeps the keyboard.
void ShowChartInFront(HWND window);

// WM_MOUSEACTIVATE of the keyboard window: raised, but never activated, by a
// click.
LRESULT ChartMouseActivate(HWND window);

// Types the key of a scan code, with Shift when shift is true, into the
// foreground window under its own keyboard layout. False (and nothing sent)
// when the foreground window is one of the manager's own, which keys typed
// on the chart would only click.
bool TypeChartKey(uint32_t scan_code, bool shift);

// The menu bar and the system menu are the chart's own: while one is open
// the chart is in front, so that a click elsewhere closes it, and when it
// closes the window that had the foreground has it again.
void OnChartMenuLoop(HWND window, bool entering);
// The message by which the window hands the foreground back once the menu's
// command has been handled.
inline constexpr UINT kGiveBackForegroundMessage = WM_APP + 102;
void GiveBackForeground(HWND window);

// Whether the left mouse button has been let go, for a window in the
// background, to which the mouse's messages come only while the mouse is
// over it: the button is read as it is now, and counts as let go once it
// has been seen up for a while (the state read may lag the last press).
class LetGoWatch {
 public:
  bool LetGo();

 private:
  DWORD up_since_ = 0;
  bool seen_up_ = false;
};

// A Shift button while Shift is latched: drawn pressed.
bool ChartButtonLatched(int button_id);
