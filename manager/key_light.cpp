#include "manager/key_light.h"

#include "manager/chart_keys.h"
#include "manager/keyboard_text.h"
#include "manager/resource.h"

namespace {

constexpr DWORD kLitMs = 250;
constexpr UINT kDimCheckMs = 50;
// The chart's buttons from the first key button to the right Normal button.
constexpr int kFirstButton = kFirstKeyButton;
constexpr int kLastButton = IDC_NORMAL_RIGHT;
constexpr int kButtonCount = kLastButton - kFirstButton + 1;

HHOOK Watch = nullptr;
HWND Chart = nullptr;
// When each lit button goes out (GetTickCount), 0 while dark.
DWORD LitUntil[kButtonCount] = {};

bool InRange(int button_id) {
  return button_id >= kFirstButton && button_id <= kLastButton;
}

// Runs for every key of the desktop: it only posts, and always passes the
// key on.
LRESULT CALLBACK WatchKeys(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const int button = chart::ButtonOfScanCode(key->scanCode, (key->flags & LLKHF_EXTENDED) != 0);
    if (button != 0) PostMessageW(Chart, kKeyLightMessage, static_cast<WPARAM>(button), 0);
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void Redraw(HWND window, int button_id) {
  if (HWND button = GetDlgItem(window, button_id)) InvalidateRect(button, nullptr, FALSE);
}

void DarkenAll(HWND window) {
  for (int i = 0; i < kButtonCount; ++i) {
    if (LitUntil[i] == 0) continue;
    LitUntil[i] = 0;
    if (window != nullptr) Redraw(window, kFirstButton + i);
  }
  if (window != nullptr) KillTimer(window, kKeyLightTimer);
}

}  // namespace

void FollowChartVisibility(HWND window) {
  const bool shown = IsWindowVisible(window) && !IsIconic(window);
  if (shown && Watch == nullptr) {
    Chart = window;
    Watch = SetWindowsHookExW(WH_KEYBOARD_LL, WatchKeys, GetModuleHandleW(nullptr), 0);
  } else if (!shown && Watch != nullptr) {
    StopKeyLight();
  }
}

void StopKeyLight() {
  if (Watch != nullptr) UnhookWindowsHookEx(Watch);
  Watch = nullptr;
  DarkenAll(Chart);
  Chart = nullptr;
}

void LightKey(HWND window, int button_id) {
  if (!InRange(button_id) || Watch == nullptr) return;
  // Never 0, which means dark.
  LitUntil[button_id - kFirstButton] = (GetTickCount() + kLitMs) | 1;
  Redraw(window, button_id);
  SetTimer(window, kKeyLightTimer, kDimCheckMs, nullptr);
}

void DimKeys(HWND window) {
  const DWORD now = GetTickCount();
  bool any = false;
  for (int i = 0; i < kButtonCount; ++i) {
    if (LitUntil[i] == 0) continue;
    if (static_cast<LONG>(now - LitUntil[i]) >= 0) {
      LitUntil[i] = 0;
      Redraw(window, kFirstButton + i);
    } else {
      any = true;
    }
  }
  if (!any) KillTimer(window, kKeyLightTimer);
}

bool KeyLit(int button_id) {
  return InRange(button_id) && LitUntil[button_id - kFirstButton] != 0;
}

bool KeyLightWatching() {
  return Watch != nullptr;
}
