// The on-screen keyboard window (dialog 143): a chart of what each key types
// in the current mode, layout and view, with the settings menu, following the
// hook library's KbdStateMessage broadcasts.
#pragma once

#include <windows.h>

#include <cstdint>

// view: 0 = Normal, nonzero = Shift.
void UpdateTitle(HWND window, int32_t view);
void UpdateKeyLabels(HWND window, int32_t view);
// Pass the setting to the hook library and set the menu checks.
void ApplyActivationKey(HMENU menu);
void ApplyKbdType(HMENU menu);
void ApplyTibetanDigits(HMENU menu);
// Title and labels in the Normal view, and the notification icon.
void RefreshKeyboardWindow(HWND window);

INT_PTR CALLBACK KeyboardWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
