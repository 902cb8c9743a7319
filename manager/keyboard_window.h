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
// Title and labels in the view of the Shift latch, and the notification icon.
void RefreshKeyboardWindow(HWND window);

// Shift clicked on the chart (or its Shift button's command) latches Shift
// for the next key clicked; the title and labels show the shifted view
// meanwhile. A second click, a Normal button or the shifted key releases it.
bool ShiftLatched();
void LatchShift(HWND window, bool latched);

// The init parameter of the dialog (CreateDialogParamW) that starts it hidden,
// with only the notification icon shown.
inline constexpr LPARAM kStartInTray = 1;

// The window procedure. WM_CLOSE (from Exit, the icon's Close, another
// program such as the installer) ends the program; the close box, the system
// menu's Close and Alt+F4 only hide the chart.
INT_PTR CALLBACK KeyboardWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
