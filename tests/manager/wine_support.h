// Helpers for the keyboard manager's tests under Wine, beside the shared
// driver of tests/wine: waiting while this thread's messages are pumped (the
// broadcasts to this process's windows need that), window texts, the running
// manager's window, the settings key and the notification icon.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Pumps this thread's messages until done() holds or timeout_ms pass.
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 5000);
// Pumps this thread's messages for a while.
void PumpFor(DWORD ms);

std::wstring WindowText(HWND window);
std::wstring DlgItemText(HWND dialog, int id);

// The first top-level window whose title starts with "Keyboard" and that
// belongs to process_id (any process when 0), or null.
HWND FindKeyboardWindow(DWORD process_id = 0);

// The settings key of HKEY_LOCAL_MACHINE (or of root).
void DeleteStoredSettings(HKEY root = HKEY_LOCAL_MACHINE);
void StoreSetting(const wchar_t* name, DWORD value, HKEY root = HKEY_LOCAL_MACHINE);
// A stored REG_DWORD setting, or -1 when missing or not a 4-byte REG_DWORD.
long long StoredSetting(const wchar_t* name, HKEY root = HKEY_LOCAL_MACHINE);
std::wstring StoredVersion(HKEY root = HKEY_LOCAL_MACHINE);

// True while the shell holds the notification icon (window, 10000).
bool TrayIconPresent(HWND window);
