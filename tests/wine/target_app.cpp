// varnex-target: a plain application for end-to-end tests. Its window
// "Varnex target" takes the keyboard focus and records every WM_CHAR that
// reaches it; tests read the record back from other processes:
//   - child window "text": WM_GETTEXT gives the text an edit control would
//     show (backspace erases a unit, Enter is "\n", other control
//     characters and the character 0 are dropped);
//   - child window "log": WM_GETTEXT gives every WM_CHAR as "wwww:llllllll",
//     space separated (character and second parameter in hex);
//   - the registered message "VarnexTargetCount", sent with wParam 0, 1 or 2,
//     returns how many F12 key-downs, left-button presses and WM_CHARs the
//     window has received (F12 is a marker key that tests press to know that
//     everything before it has been retrieved); with wParam 3 or 4 it returns
//     1 when this thread's GetAsyncKeyState reads Shift or Control as down.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring text;
std::wstring log_text;
LRESULT marker_keys = 0;
LRESULT left_presses = 0;
LRESULT characters = 0;
UINT count_message = 0;
HWND text_window = nullptr;
HWND log_window = nullptr;

void Record(WPARAM unit, LPARAM data) {
  ++characters;
  wchar_t entry[32];
  std::swprintf(entry, 32, L"%s%04x:%08lx", log_text.empty() ? L"" : L" ",
                static_cast<unsigned>(unit), static_cast<unsigned long>(data));
  log_text += entry;
  if (unit == 8) {
    if (!text.empty()) text.pop_back();
  } else if (unit == 13) {
    text.push_back(L'\n');
  } else if (unit >= 0x20) {
    text.push_back(static_cast<wchar_t>(unit));
  }
}

LRESULT AnswerText(const std::wstring& value, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(value.size());
  auto* buffer = reinterpret_cast<wchar_t*>(lparam);
  if (wparam == 0 || buffer == nullptr) return 0;
  const size_t copied = value.size() < wparam - 1 ? value.size() : wparam - 1;
  value.copy(buffer, copied);
  buffer[copied] = 0;
  return static_cast<LRESULT>(copied);
}

LRESULT CALLBACK ReadoutProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
    return AnswerText(window == log_window ? log_text : text, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == count_message && count_message != 0) {
    switch (wparam) {
      case 0:
        return marker_keys;
      case 1:
        return left_presses;
      case 2:
        return characters;
      case 3:
        return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0;
      default:
        return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 ? 1 : 0;
    }
  }
  switch (message) {
    case WM_CHAR:
      Record(wparam, lparam);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_F12) ++marker_keys;
      return 0;
    case WM_LBUTTONDOWN:
      ++left_presses;
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  count_message = RegisterWindowMessageW(L"VarnexTargetCount");
  WNDCLASSW target_class{};
  target_class.lpfnWndProc = TargetProc;
  target_class.hInstance = instance;
  target_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  target_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  target_class.lpszClassName = L"VarnexTarget";
  WNDCLASSW readout_class{};
  readout_class.lpfnWndProc = ReadoutProc;
  readout_class.hInstance = instance;
  readout_class.lpszClassName = L"VarnexTargetReadout";
  if (!RegisterClassW(&target_class) || !RegisterClassW(&readout_class)) return 1;

  HWND window = CreateWindowExW(0, L"VarnexTarget", L"Varnex target", WS_OVERLAPPEDWINDOW, 100, 100,
                                400, 300, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  // Hidden children: they answer WM_GETTEXT but never take clicks or focus.
  text_window = CreateWindowExW(0, L"VarnexTargetReadout", L"text", WS_CHILD, 0, 0, 1, 1, window,
                                nullptr, instance, nullptr);
  log_window = CreateWindowExW(0, L"VarnexTargetReadout", L"log", WS_CHILD, 0, 0, 1, 1, window,
                               nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
