// The hotkeys that convert the clipboard's text (RegisterHotKey, so that
// they work in any program): EWTS to Tibetan and Tibetan to EWTS, as the
// settings say, and the Setup menu's dialog that changes or clears them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "manager/convert_text.h"

// Registers the hotkeys of the settings for the window (the ones it had are
// given up first). A hotkey that another program holds is not registered,
// and a balloon from the notification icon says which.
void RegisterClipboardHotkeys(HWND window);
void UnregisterClipboardHotkeys(HWND window);

// The conversion of a WM_HOTKEY's identifier; false for none of these.
bool ConversionOfHotkey(WPARAM id, Conversion* conversion);

// "Ctrl+Shift+F7" for a hotkey as the settings hold it; "none" for 0.
std::wstring HotkeyName(int32_t hotkey);

// Setup > Clipboard Hotkeys: the dialog; with OK the settings take its
// hotkeys and they are registered anew.
void ChooseClipboardHotkeys(HWND window);
