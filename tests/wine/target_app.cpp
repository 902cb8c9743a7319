// varnex-target: a plain application for end-to-end tests. Its window
// "Varnex target" takes the keyboard focus and records every WM_CHAR that
// reaches it; tests read the record back from other processes:
//   - child window "text": WM_GETTEXT gives the text an edit control would
//     show (backspace erases a unit, Enter is "\n", other control
//     characters and the character 0 are dropped);
//   - child window "log": WM_GETTEXT gives every WM_CHAR as "wwww:llllllll",
//     space separated (character and second parameter in hex);
//   - WM_SETTEXT to either readout empties that record, whatever the text
//     (long runs keep the process small);
//   - the registered message "VarnexTargetCount", sent with wParam 0, 1 or 2,
//     returns how many F12 key-downs, left-button presses and WM_CHARs the
//     window has received (F12 is a marker key that tests press to know that
//     everything before it has been retrieved); with wParam 3 the number of
//     WM_CHARs that reached the window of the second thread (below);
//   - the registered message "VarnexTargetSleep", posted with wParam N, makes
//     the thread sleep N ms: a busy application, with input piling up;
//   - the registered message "VarnexTargetFocus", sent with wParam 0, takes
//     the focus away (GetFocus() is then null in this thread); with wParam 1
//     it starts a second GUI thread, attaches it to this thread's input and
//     gives the focus to that thread's window (GetFocus() then names a window
//     of another thread); with wParam 2 the focus comes back to the window
//     and the second thread, if any, is detached from its input again.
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
UINT sleep_message = 0;
UINT focus_message = 0;
HWND other_window = nullptr;
LONG other_characters = 0;
bool focus_moved = false;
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
  if (message == WM_SETTEXT) {
    (window == log_window ? log_text : text).clear();
    return TRUE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The second thread's window only counts the characters that reach it.
LRESULT CALLBACK OtherProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) {
    InterlockedIncrement(&other_characters);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

struct OtherThreadStart {
  HANDLE ready;
  DWORD main_thread;
};

DWORD WINAPI OtherThread(LPVOID param) {
  auto* start = static_cast<OtherThreadStart*>(param);
  other_window = CreateWindowExW(0, L"VarnexTargetOther", L"other thread", WS_POPUP | WS_VISIBLE, 0,
                                 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  AttachThreadInput(GetCurrentThreadId(), start->main_thread, TRUE);
  SetEvent(start->ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

void StartOtherThread() {
  OtherThreadStart start{CreateEventW(nullptr, TRUE, FALSE, nullptr), GetCurrentThreadId()};
  HANDLE thread = CreateThread(nullptr, 0, OtherThread, &start, 0, nullptr);
  WaitForSingleObject(start.ready, 5000);
  CloseHandle(start.ready);
  CloseHandle(thread);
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
      default:
        return InterlockedCompareExchange(&other_characters, 0, 0);
    }
  }
  if (message == sleep_message && sleep_message != 0) {
    Sleep(static_cast<DWORD>(wparam));
    return 0;
  }
  if (message == focus_message && focus_message != 0) {
    focus_moved = wparam != 2;
    if (wparam == 0) {
      SetFocus(nullptr);
    } else if (wparam == 1) {
      if (other_window == nullptr) {
        StartOtherThread();
      } else {
        AttachThreadInput(GetWindowThreadProcessId(other_window, nullptr), GetCurrentThreadId(),
                          TRUE);
      }
      SetFocus(other_window);
    } else {
      SetFocus(window);
      if (other_window != nullptr) {
        AttachThreadInput(GetWindowThreadProcessId(other_window, nullptr), GetCurrentThreadId(),
                          FALSE);
      }
    }
    return reinterpret_cast<LRESULT>(GetFocus());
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
      if (LOWORD(wparam) != WA_INACTIVE && !focus_moved) SetFocus(window);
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
  sleep_message = RegisterWindowMessageW(L"VarnexTargetSleep");
  focus_message = RegisterWindowMessageW(L"VarnexTargetFocus");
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
  WNDCLASSW other_class{};
  other_class.lpfnWndProc = OtherProc;
  other_class.hInstance = instance;
  other_class.lpszClassName = L"VarnexTargetOther";
  if (!RegisterClassW(&target_class) || !RegisterClassW(&readout_class) ||
      !RegisterClassW(&other_class)) {
    return 1;
  }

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
