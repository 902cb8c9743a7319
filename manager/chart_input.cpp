#include "manager/chart_input.h"

#include "engine/keytable.h"
#include "manager/chart_keys.h"
#include "manager/keyboard_window.h"

namespace {

// The button class's own procedure, the same for every button.
WNDPROC ButtonClassProc = nullptr;
// The button under the held left mouse button, drawn pressed.
HWND PressedButton = nullptr;
LetGoWatch PressedButtonLetGo;
// What had the foreground when a menu of the chart opened.
HWND ForegroundBeforeMenu = nullptr;

// How often a held button looks whether the mouse button was let go
// elsewhere: a window in the background captures the mouse only over itself.
constexpr UINT_PTR kReleaseCheckTimer = 1;
constexpr UINT kReleaseCheckMs = 50;

bool OwnWindow(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return process_id == GetCurrentProcessId();
}

INPUT KeyInput(WORD virtual_key, WORD scan_code, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = scan_code;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return input;
}

// Whether the mouse message's point (client coordinates in lparam) lies on
// the button: where the mouse was when the button went up, not where it is
// now, which may already be the next key.
bool PointOver(HWND button, LPARAM lparam) {
  const POINT point = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  RECT client = {};
  GetClientRect(button, &client);
  return PtInRect(&client, point) != FALSE;
}

void ShowPressed(HWND button, bool pressed) {
  SendMessageW(button, BM_SETSTATE, pressed ? TRUE : FALSE, 0);
}

void EndPress(HWND button) {
  PressedButton = nullptr;
  KillTimer(button, kReleaseCheckTimer);
  if (GetCapture() == button) ReleaseCapture();
  ShowPressed(button, false);
}

void ClickChartButton(HWND window, int button_id) {
  const chart::ButtonAction action = chart::ActionOfButton(button_id);
  switch (action.role) {
    case chart::ButtonRole::kKey:
      if (TypeChartKey(action.scan_code, ShiftLatched()) && ShiftLatched()) {
        LatchShift(window, false);
      }
      break;
    case chart::ButtonRole::kShiftLatch:
      LatchShift(window, !ShiftLatched());
      break;
    case chart::ButtonRole::kNormal:
      LatchShift(window, false);
      break;
    case chart::ButtonRole::kNone:
      break;
  }
}

// A button of the chart: pressed by the mouse without taking the focus,
// clicked when the mouse button is let go over it. Keys are not its own: a
// button with the focus would click on Space.
LRESULT CALLBACK ChartButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (PressedButton != nullptr) EndPress(PressedButton);
      PressedButton = button;
      PressedButtonLetGo = LetGoWatch();
      SetCapture(button);
      SetTimer(button, kReleaseCheckTimer, kReleaseCheckMs, nullptr);
      ShowPressed(button, true);
      return 0;
    case WM_MOUSEMOVE:
      if (PressedButton == button) ShowPressed(button, PointOver(button, lparam));
      return 0;
    case WM_LBUTTONUP:
      if (PressedButton == button) {
        const bool over = PointOver(button, lparam);
        EndPress(button);
        if (over) ClickChartButton(GetParent(button), GetDlgCtrlID(button));
      }
      return 0;
    case WM_TIMER:
      // Let go elsewhere: no click.
      if (wparam == kReleaseCheckTimer && PressedButton == button && PressedButtonLetGo.LetGo()) {
        EndPress(button);
      }
      return 0;
    case WM_CAPTURECHANGED:
      return 0;  // a background window's capture ends by itself; the timer ends the press
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return 0;
    default:
      return CallWindowProcW(ButtonClassProc, button, message, wparam, lparam);
  }
}

}  // namespace

bool LetGoWatch::LetGo() {
  constexpr DWORD kUpForMs = 100;
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((GetAsyncKeyState(button) & 0x8000) != 0) {
    seen_up_ = false;
    return false;
  }
  const DWORD now = GetTickCount();
  if (!seen_up_) {
    seen_up_ = true;
    up_since_ = now;
  }
  return now - up_since_ >= kUpForMs;
}

void SetUpChartClicks(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChartButtonProc)));
    if (ButtonClassProc == nullptr) ButtonClassProc = previous;
  }
}

void ShowChartInFront(HWND window) {
  ShowWindow(window, SW_SHOWNOACTIVATE);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT ChartMouseActivate(HWND window) {
  // Brought up over the windows that covered it, as a click brings any
  // window; only the activation stays where it is.
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return MA_NOACTIVATE;
}

bool TypeChartKey(uint32_t scan_code, bool shift) {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr || OwnWindow(foreground)) return false;
  // The virtual key that the target's own keyboard layout gives the key.
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(foreground, nullptr));
  const auto virtual_key = static_cast<WORD>(MapVirtualKeyExW(scan_code, MAPVK_VSC_TO_VK, layout));
  if (virtual_key == 0) return false;
  const auto scan = static_cast<WORD>(scan_code);
  INPUT inputs[4];
  UINT count = 0;
  if (shift) inputs[count++] = KeyInput(VK_SHIFT, varnex::kScanLeftShift, true);
  inputs[count++] = KeyInput(virtual_key, scan, true);
  inputs[count++] = KeyInput(virtual_key, scan, false);
  if (shift) inputs[count++] = KeyInput(VK_SHIFT, varnex::kScanLeftShift, false);
  return SendInput(count, inputs, sizeof(INPUT)) == count;
}

void OnChartMenuLoop(HWND window, bool entering) {
  if (entering) {
    HWND foreground = GetForegroundWindow();
    ForegroundBeforeMenu = foreground != nullptr && !OwnWindow(foreground) ? foreground : nullptr;
    SetForegroundWindow(window);
    return;
  }
  // Posted: the menu's command, queued before it, is handled first.
  PostMessageW(window, kGiveBackForegroundMessage, 0, 0);
}

void GiveBackForeground(HWND window) {
  HWND foreground = GetForegroundWindow();
  // A box the command opened (About) keeps the foreground; when it closes,
  // its owner, the chart, has it and gives it back then.
  if (foreground != window && foreground != nullptr && OwnWindow(foreground)) return;
  HWND previous = ForegroundBeforeMenu;
  ForegroundBeforeMenu = nullptr;
  if (previous != nullptr && IsWindow(previous) && foreground == window) {
    SetForegroundWindow(previous);
  }
}

bool ChartButtonLatched(int button_id) {
  return ShiftLatched() && chart::ActionOfButton(button_id).role == chart::ButtonRole::kShiftLatch;
}
