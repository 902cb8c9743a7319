// The notification-area icon of the keyboard window, its right-click menu and
// the About box.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

// Callback message of the notification-area icon (WM_APP + 100).
inline constexpr UINT TrayIconMessage = WM_APP + 100;
inline constexpr UINT kTrayIconId = 10000;

// The shell's Shell_NotifyIconW; tests put a recorder in front of it.
using NotifyIconFunction = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);
extern NotifyIconFunction NotifyIcon;

// Adds, modifies or deletes (NIM_ADD, NIM_MODIFY, NIM_DELETE) the window's
// icon; icon and tip may be null. Returns Shell_NotifyIconW's result.
BOOL UpdateTrayIcon(HWND window, DWORD action, HICON icon, const wchar_t* tip);

// Shows a balloon from the icon, with a title and a text; returns
// Shell_NotifyIconW's result.
BOOL ShowTrayBalloon(HWND window, const wchar_t* title, const wchar_t* text);

// Opens the menu at the screen point x, y: "Tibetan input" (checked while it
// is on), the layouts of the window's Setup > Keyboard Layout menu as radio
// items, "Show keyboard" and "Close".
void ShowTrayMenu(HWND window, int x, int y);

// Handles a TrayIconMessage: left button restores the window, right button
// opens the menu, anything else refreshes the icon with current_icon and tip.
void HandleTrayMessage(HWND window, LPARAM mouse_message, HICON current_icon, const wchar_t* tip);

// Dialog procedure of the About box (dialog 121).
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
