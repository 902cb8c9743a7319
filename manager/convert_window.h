// The Convert window (Keyboard > Convert...): a text, the direction (EWTS to
// Tibetan, Tibetan to EWTS, Tibetan to the keys of a keyboard type), the
// result as the text is typed, and Copy. A window of its own, which takes
// the keyboard as any window does; one at a time.
#pragma once

#include <windows.h>

// Opens it, or brings the open one to the front.
void OpenConvertWindow();
// The open one, or null.
HWND ConvertWindow();
// For the message loop: its keyboard navigation (Tab, the access keys);
// true when the message was its.
bool ConvertWindowMessage(MSG* message);
