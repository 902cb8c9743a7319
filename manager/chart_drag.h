// Moving and resizing the chart by its caption and its frame without
// activating it. The system's own move loop activates the window it moves
// (and a window that may not be activated follows the drag only when it
// ends), which would take the keyboard focus from the program being typed
// into; so the chart follows the mouse itself.
#pragma once

#include <windows.h>

// WM_NCLBUTTONDOWN of the keyboard window: for the caption and the frame,
// follows the mouse until its button is let go and returns true; false for
// anything else (the menu bar, the boxes of the caption), which the system
// handles.
bool DragChart(HWND window, WPARAM hit, LPARAM screen_point);
