// The notification-area icon of the keyboard window, its right-click menu and
// the About box.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

// Callback message of the notification-area icon (WM_APP + 100).
inline constexpr UINT TrayIconMessage = WM_APP + 100;
inline constexpr UINT kTrayIconId = 10000;
inline constexpr const wchar_t* kTrayTip = L"Tibetan Unicode Keyboard Input";

// The shell's Shell_NotifyIconW; tests put a recorder in front of it.
using NotifyIconFunction = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);
extern NotifyIconFunction NotifyIcon;

// Adds, modifies or deletes (NIM_ADD, NIM_MODIFY, NIM_DELETE) the window's
// icon; icon and tip may be null. Returns Shell_NotifyIconW's result.
BOOL UpdateTrayIcon(HWND window, DWORD action, HICON icon, const wchar_t* tip);

// Opens the one-item "Close" menu at the screen point x, y.
void ShowTrayMenu(HWND window, int x, int y);

// Handles a TrayIconMessage: left button restores the window, right button
// opens the menu, anything else refreshes the icon with current_icon.
void HandleTrayMessage(HWND window, LPARAM mouse_message, HICON current_icon);

// Dialog procedure of the About box (dialog 121).
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
