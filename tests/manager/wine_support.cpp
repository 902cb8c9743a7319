/*
 * Waits on conditions while the calling thread keeps dispatching its window messages, reads window
 * and dialog texts, and looks at state kept outside this process: top-level windows, registry
 * values under one fixed key and a shell notification icon. PumpUntil is the loop beneath PumpFor,
 * and the registry functions share kSettingsKey, with the root chosen by the caller. Failures are
 * folded into the return value or ignored.
 */
#include "tests/manager/wine_support.h"

#include <shellapi.h>

#include <cstring>

namespace {
constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\JOLA\\Orvenda\\";

void PumpOnce() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

BOOL CALLBACK MatchKeyboardWindow(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<std::pair<DWORD, HWND>*>(search);
  wchar_t title[255];
  const int length = GetWindowTextW(window, title, 255);
  // TRUE carries the enumeration on, so the first window that passes each test ends it with FALSE
  // below.
  if (length < 8 || std::wcsncmp(title, L"Keyboard", 8) != 0) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (wanted->first != 0 && owner != wanted->first) return TRUE;
  wanted->second = window;
  return FALSE;
}
}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (;;) {
    PumpOnce();
    if (done()) return true;
    // The deadline is tested after done(), which therefore runs at least once, even with a timeout
    // of 0.
    if (GetTickCount64() > end) return false;
    // Wakes on new input or after 20 ms, so a condition that changes without a message is still
    // noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

std::wstring WindowText(HWND window) {
  wchar_t text[512];
  const int length = GetWindowTextW(window, text, 512);
  return std::wstring(text, static_cast<size_t>(length > 0 ? length : 0));
}

std::wstring DlgItemText(HWND dialog, int id) {
  wchar_t text[512];
  const UINT length = GetDlgItemTextW(dialog, id, text, 512);
  return std::wstring(text, length);
}

HWND FindKeyboardWindow(DWORD process_id) {
  std::pair<DWORD, HWND> search(process_id, nullptr);
  EnumWindows(MatchKeyboardWindow, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

void DeleteStoredSettings(HKEY root) {
  RegDeleteTreeW(root, kSettingsKey);
}

void StoreSetting(const wchar_t* name, DWORD value, HKEY root) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

long long StoredSetting(const wchar_t* name, HKEY root) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(root, kSettingsKey, name, RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != 4) {
    return -1;
  }
  return value;
}

std::wstring StoredVersion(HKEY root) {
  wchar_t text[16] = {};
  DWORD size = sizeof(text);
  DWORD type = 0;
  if (RegGetValueW(root, kSettingsKey, L"Version", RRF_RT_ANY, &type, text, &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"<missing>";
  }
  // size is in bytes and includes the terminator: "1.0" takes 4 * 2 = 8, while "1.10" takes 10 and
  // gets the mark.
  return std::wstring(text) + (size == 8 ? L"" : L" <wrong size>");
}

bool TrayIconPresent(HWND window) {
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = window;
  data.uID = 10000;
  // With no flags the call changes nothing in the icon; its result alone tells whether the shell
  // knows it.
  data.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}
