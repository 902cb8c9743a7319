// Handles that belong to the whole program rather than to one window: set
// once at start-up, read by the keyboard window, the notification icon and
// the About box.
#pragma once

#include <windows.h>

// The program's instance, whose resources every window and menu is loaded from.
extern HINSTANCE Instance;
// The identifier of the message registered under the name "Varnex".
extern UINT KbdStateMessage;
// The identifier of the message registered under the name "VarnelShowKeyboard",
// which a second start of the program posts to the running keyboard window to
// bring it to the front.
extern UINT ShowKeyboardMessage;
inline constexpr const wchar_t* kShowKeyboardMessageName = L"VarnelShowKeyboard";
