// The clipboard's text, read and written as Unicode text, and converted in
// place (the notification menu's items and the hotkeys).
#pragma once

#include <windows.h>

#include <string>

#include "manager/convert_text.h"

// False when the clipboard holds no text or could not be opened.
bool ReadClipboardText(HWND owner, std::u16string* text);
bool WriteClipboardText(HWND owner, const std::u16string& text);

enum class ClipboardOutcome { kConverted, kNoText, kUnavailable };

// Replaces the clipboard's text by its conversion; a clipboard without text
// (or one another program keeps open) is left as it is.
ClipboardOutcome ConvertClipboard(HWND owner, Conversion conversion);

// The same for the keyboard window, which must never wait (its thread also
// watches the keys while the chart is shown): a clipboard that another
// program keeps open is tried again a few times from a timer; a balloon from
// the notification icon says why nothing changed.
void ConvertClipboardOrSaySo(HWND window, Conversion conversion);
// WM_TIMER with kClipboardRetryTimer: the next try.
inline constexpr UINT_PTR kClipboardRetryTimer = 8;
void RetryClipboardConversion(HWND window);
