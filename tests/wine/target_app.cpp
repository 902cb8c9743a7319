// varnex-target: a plain application for end-to-end tests. Its window
// "Varnex target" takes the keyboard focus and records every WM_CHAR that
// reaches it; it is also an editor that keeps its text by one of the rules
// real editors follow, chosen by its one argument (each rule under a window
// class of its own, none that the hook library could know):
//   (none) or char-erasing  the plain Edit control's: WM_CHAR 8 erases a
//        unit, WM_CHAR 13 is a line break, other characters below U+0020
//        are dropped; key-downs do nothing (class VarnexTarget);
//   key-erasing  RichEdit's, Chromium's, WPF's, Qt's, Swing's: the Backspace
//        and Enter key-downs erase and break the line, every WM_CHAR below
//        U+0020 is dropped (class VarnexKeyErasingEditor);
//   scintilla  Scintilla's: the Backspace and Enter key-downs act and mark
//        the key-down consumed, any other key-down clears the mark; a WM_CHAR
//        is inserted when it is no control character or the last key-down
//        was not consumed; a control character is inserted as its visible
//        stand-in U+2400 + c (U+2421 for 0x7F) (class VarnexScintillaEditor).
// Tests read the record back from other processes:
//   - child window "text": WM_GETTEXT gives the editor's text, a line break
//     as "\n";
//   - child window "log": WM_GETTEXT gives every WM_CHAR as "wwww:llllllll",
//     space separated (character and second parameter in hex);
//   - WM_SETTEXT to either readout empties that record, whatever the text
//     (long runs keep the process small);
//   - the registered message "VarnexTargetCount", sent with wParam 0, 1 or 2,
//     returns how many marker key-downs (the unassigned virtual key 0x97),
//     left-button presses and WM_CHARs the window has received (tests press
//     the marker to know that everything before it has been retrieved); with wParam 3 the number of
//     WM_CHARs that reached the window of the second thread (below); with
//     wParam 4 how often the command File > Open of its menu bar ran;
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
// The marker key of tests/wine/driver.h.
constexpr WPARAM kMarkerVirtualKey = 0x97;
}  // namespace

namespace {

enum class EditorRule { CharErasing, KeyErasing, Scintilla };

EditorRule rule = EditorRule::CharErasing;
bool last_key_down_consumed = false;  // the Scintilla rule's mark
std::wstring text;
std::wstring log_text;
LRESULT marker_keys = 0;
LRESULT left_presses = 0;
LRESULT characters = 0;
LRESULT open_commands = 0;
constexpr UINT kOpenCommand = 101;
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
  const bool control = unit < 0x20 || unit == 0x7F;
  switch (rule) {
    case EditorRule::CharErasing:
      if (unit == 8) {
        if (!text.empty()) text.pop_back();
      } else if (unit == 13) {
        text.push_back(L'\n');
      } else if (!control) {
        text.push_back(static_cast<wchar_t>(unit));
      }
      break;
    case EditorRule::KeyErasing:
      if (!control) text.push_back(static_cast<wchar_t>(unit));
      break;
    case EditorRule::Scintilla:
      if (!control) {
        text.push_back(static_cast<wchar_t>(unit));
      } else if (!last_key_down_consumed) {
        text.push_back(static_cast<wchar_t>(unit == 0x7F ? 0x2421 : 0x2400 + unit));
      }
      break;
  }
}

// The key-downs of the editor rules that act on them.
void EditKeyDown(WPARAM virtual_key) {
  if (rule == EditorRule::CharErasing) return;
  const bool bound = virtual_key == VK_BACK || virtual_key == VK_RETURN;
  if (virtual_key == VK_BACK && !text.empty()) text.pop_back();
  if (virtual_key == VK_RETURN) text.push_back(L'\n');
  last_key_down_consumed = bound;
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
      case 4:
        return open_commands;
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
      if (wparam == kMarkerVirtualKey) ++marker_keys;
      EditKeyDown(wparam);
      return 0;
    case WM_LBUTTONDOWN:
      ++left_presses;
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kOpenCommand) ++open_commands;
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

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  const wchar_t* class_name = L"VarnexTarget";
  if (lstrcmpW(arguments, L"key-erasing") == 0) {
    rule = EditorRule::KeyErasing;
    class_name = L"VarnexKeyErasingEditor";
  } else if (lstrcmpW(arguments, L"scintilla") == 0) {
    rule = EditorRule::Scintilla;
    class_name = L"VarnexScintillaEditor";
  } else if (arguments[0] != 0 && lstrcmpW(arguments, L"char-erasing") != 0) {
    return 2;
  }
  count_message = RegisterWindowMessageW(L"VarnexTargetCount");
  sleep_message = RegisterWindowMessageW(L"VarnexTargetSleep");
  focus_message = RegisterWindowMessageW(L"VarnexTargetFocus");
  WNDCLASSW target_class{};
  target_class.lpfnWndProc = TargetProc;
  target_class.hInstance = instance;
  target_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  target_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  target_class.lpszClassName = class_name;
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

  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kOpenCommand, L"&Open");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  HWND window = CreateWindowExW(0, class_name, L"Varnex target", WS_OVERLAPPEDWINDOW, 100, 100, 400,
                                300, nullptr, bar, instance, nullptr);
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
