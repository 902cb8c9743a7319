// Varnel.exe, the keyboard manager: runs once per desktop, installs the
// hook library's system-wide hook, shows the keyboard window and turns the
// message loop until that window closes.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstdint>

#include "hooklib/varnex.h"
#include "manager/app.h"
#include "manager/helper_link.h"
#include "manager/keyboard_text.h"
#include "manager/keyboard_window.h"
#include "manager/object_count.h"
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

// Start-up up to the end of the message loop; 0 when it stops early.
int RunManager(HINSTANCE instance) {
  bool found = false;
  if (!EnumWindows(FindKeyboardWindow, reinterpret_cast<LPARAM>(&found)) || found) return 0;

  // Buttons drawn by the common controls of the manifest.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VARNEL));  // shared, kept
  if (window_class.hIcon != nullptr) varnel::CountCreated(varnel::GuiObject::Icon);
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  window_class.lpszMenuName = MAKEINTRESOURCEW(IDR_KEYBOARD_MENU);
  window_class.lpszClassName = L"Keyboard";
  if (RegisterClassW(&window_class) == 0) return 0;

  KbdStateMessage = RegisterWindowMessageW(L"Varnex");
  if (InstallMsgHook() == 0) return 0;
  LoadSettings();
  StartHelper32();

  HWND window =
      CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_KEYBOARD), nullptr, KeyboardWindowProc, 0);
  if (window == nullptr) return 0;

  // No dialog navigation: the keyboard window's buttons are a chart only.
  MSG message = {};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Instance = instance;
  HANDLE single_instance = nullptr;
  if (!TakeSingleInstance(&single_instance)) return 0;
  const int exit_code = RunManager(instance);
  ReleaseSingleInstance(single_instance);
  return exit_code;
}
