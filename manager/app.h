// Handles that belong to the whole program rather than to one window: set
// once at start-up, read by the keyboard window, the notification icon and
// the About box.
#pragma once

#include <windows.h>

// The program's instance, whose resources every window and menu is loaded from.
extern HINSTANCE Instance;
// The identifier of the message registered under the name "Varnex".
extern UINT KbdStateMessage;
