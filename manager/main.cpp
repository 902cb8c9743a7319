// Varnel.exe, the keyboard manager: runs once per desktop, installs the
// hook library's system-wide hook, shows the keyboard window and turns the
// message loop until that window closes.
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>

#include "hooklib/varnex.h"
#include "manager/app.h"
#include "manager/convert_window.h"
#include "manager/helper_link.h"
#include "manager/keyboard_text.h"
#include "manager/keyboard_window.h"
#include "manager/resource.h"
#include "manager/settings.h"

namespace {

// One manager per session. The window check alone is racy: the keyboard
// window appears only after the hook is installed and the settings loaded,
// so two starts at once would both pass it. The mutex is owned by the
// running manager until it ends; the system frees it if the manager dies.
constexpr const wchar_t* kSingleInstanceName = L"Local\\VarnelKeyboardManager";

// False while another manager owns the mutex; otherwise *mutex is the
// owned one. When the name is taken by an object of another kind there is
// no mutex (null) and the window check alone decides.
bool TakeSingleInstance(HANDLE* mutex) {
  *mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceName);
  if (*mutex == nullptr || WaitForSingleObject(*mutex, 0) != WAIT_TIMEOUT) return true;
  CloseHandle(*mutex);
  *mutex = nullptr;
  return false;
}

void ReleaseSingleInstance(HANDLE mutex) {
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A running manager is known by its window title, which starts "Keyboard".
BOOL CALLBACK FindKeyboardWindow(HWND window, LPARAM found) {
  wchar_t title[255];
  const int length = GetWindowTextW(window, title, 255);
  if (length > 0 &&
      StartsWithKeyboard(reinterpret_cast<const uint16_t*>(title), static_cast<size_t>(length))) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

// True when the command line holds /tray (or -tray, in any case): start with
// the chart hidden, as the sign-in shortcut does.
bool StartInTray() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  bool tray = false;
  for (int i = 1; i < count; ++i) {
    if (lstrcmpiW(arguments[i], L"/tray") == 0 || lstrcmpiW(arguments[i], L"-tray") == 0) {
      tray = true;
    }
  }
  LocalFree(arguments);
  return tray;
}

// Asks the running manager to bring its chart to the front. Its window is
// known by its title; other programs' windows of such a title ignore the
// message, which is registered under a name of this program's own.
BOOL CALLBACK AskToShowKeyboard(HWND window, LPARAM) {
  wchar_t title[255];
  const int length = GetWindowTextW(window, title, 255);
  wchar_t window_class[16] = {};
  GetClassNameW(window, window_class, 16);
  // The keyboard window is a dialog.
  if (length > 0 && lstrcmpW(window_class, L"#32770") == 0 &&
      StartsWithKeyboard(reinterpret_cast<const uint16_t*>(title), static_cast<size_t>(length))) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    // This process was started by the user and may pass the foreground on.
    AllowSetForegroundWindow(process_id);
    PostMessageW(window, RegisterWindowMessageW(kShowKeyboardMessageName), 0, 0);
  }
  return TRUE;
}

// Start-up up to the end of the message loop; 0 when it stops early.
int RunManager(HINSTANCE instance, bool start_in_tray) {
  bool found = false;
  if (!EnumWindows(FindKeyboardWindow, reinterpret_cast<LPARAM>(&found)) || found) return 0;

  // Buttons drawn by the common controls of the manifest.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&controls);

  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VARNEL));  // shared, kept
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));    // IDC_ARROW
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  window_class.lpszMenuName = MAKEINTRESOURCEW(IDR_KEYBOARD_MENU);
  window_class.lpszClassName = L"Keyboard";
  if (RegisterClassW(&window_class) == 0) return 0;

  KbdStateMessage = RegisterWindowMessageW(L"Varnex");
  ShowKeyboardMessage = RegisterWindowMessageW(kShowKeyboardMessageName);
  if (InstallMsgHook() == 0) return 0;
  LoadSettings();
  StartHelper32();

  HWND window = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_KEYBOARD), nullptr,
                                   KeyboardWindowProc, start_in_tray ? kStartInTray : 0);
  if (window == nullptr) return 0;

  // No dialog navigation in the keyboard window, whose buttons are keys to
  // click; the Convert window has it.
  MSG message = {};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (ConvertWindowMessage(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Instance = instance;
  const bool start_in_tray = StartInTray();
  HANDLE single_instance = nullptr;
  if (!TakeSingleInstance(&single_instance)) {
    // Started again while running (from the Start menu): the running one
    // shows its chart. A start for the notification area leaves it as it is.
    if (!start_in_tray) EnumWindows(AskToShowKeyboard, 0);
    return 0;
  }
  const int exit_code = RunManager(instance, start_in_tray);
  ReleaseSingleInstance(single_instance);
  return exit_code;
}
