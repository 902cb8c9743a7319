// While the chart is shown, a key pressed on the physical keyboard lights on
// it for a moment, so that a learner sees where the key is. A low-level
// keyboard hook of the manager's own watches for them; it exists only while
// the chart is visible, only looks, and passes every key on at once.
#pragma once

#include <windows.h>

// Installs the watch when the chart is visible (and not minimised) and
// removes it otherwise; called whenever the window is shown, hidden or
// placed.
void FollowChartVisibility(HWND window);
// At the window's end.
void StopKeyLight();

// Posted by the watch with the button of a key that went down (wParam).
inline constexpr UINT kKeyLightMessage = WM_APP + 101;
void LightKey(HWND window, int button_id);
// WM_TIMER of the keyboard window with kKeyLightTimer: lights that are due
// go out.
inline constexpr UINT_PTR kKeyLightTimer = 7;
void DimKeys(HWND window);

bool KeyLit(int button_id);
// Whether the watch is installed (the tests and the diagnostics ask).
bool KeyLightWatching();
