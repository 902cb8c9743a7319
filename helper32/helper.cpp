// VarnexHelper32.exe: the keyboard manager's helper for 32-bit programs. It
// installs the system-wide hook of the 32-bit library Varnex32.dll, which the
// platform then maps into every 32-bit GUI process, takes the manager's
// settings through its hidden window (helper32/protocol.h) and pumps
// messages, as a thread that holds a hook must, until the manager ends or
// closes the window; then it releases the hook.
#include <windows.h>

#include <cstdint>

#include "helper32/protocol.h"
#include "hooklib/varnex.h"

using namespace helper32;

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));
const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

UINT CommandMessage = 0;

// Carries out one command of the manager; the reply is the bypass flag.
LRESULT RunCommand(WPARAM command, LPARAM argument) {
  // The manager's 64-bit parameters arrive cut to 32 bits, as int32_t values.
  const int32_t value = static_cast<int32_t>(argument);
  switch (command) {
    case kSetKbdType:
      SetKbdType(value);
      break;
    case kSetActivationKey:
      SetActivationKey(value);
      break;
    case kSetByPass:
      SetByPass(value);
      break;
    case kSetTibetanDigits:
      SetTibetanDigits(value);
      break;
    default:
      break;
  }
  return ByPass();
}

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (CommandMessage != 0 && message == CommandMessage) return RunCommand(wparam, lparam);
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Pumps messages until the quit message or the end of the manager's process.
void PumpUntilTheManagerEnds(HANDLE manager) {
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      DispatchMessageW(&message);
    }
    if (MsgWaitForMultipleObjects(1, &manager, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
      return;
    }
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  uint32_t manager_id = 0;
  if (!ParseManagerProcessId(reinterpret_cast<const char16_t*>(GetCommandLineW()), &manager_id)) {
    return kNoManager;
  }
  HANDLE manager = OpenProcess(SYNCHRONIZE, FALSE, manager_id);
  if (manager == nullptr) return kNoManager;
  // One hook of this library per desktop: a second helper would release the
  // first one's hook when it ends.
  if (FindWindowW(Wide(kWindowClass), nullptr) != nullptr) {
    CloseHandle(manager);
    return kAlreadyRunning;
  }

  CommandMessage = RegisterWindowMessageW(Wide(kCommandMessageName));
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = HelperWindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = Wide(kWindowClass);
  HWND window = nullptr;
  if (RegisterClassW(&window_class) != 0 && InstallMsgHook() != 0) {
    // Never shown; it exists once the hook does, which is how the manager
    // knows that the helper is ready.
    window = CreateWindowExW(WS_EX_TOOLWINDOW, Wide(kWindowClass), Wide(kWindowTitle), WS_POPUP, 0,
                             0, 0, 0, nullptr, nullptr, instance, nullptr);
  }
  if (window == nullptr) {
    ReleaseMsgHook();
    CloseHandle(manager);
    return kNoHook;
  }

  PumpUntilTheManagerEnds(manager);
  ReleaseMsgHook();
  if (IsWindow(window)) DestroyWindow(window);
  CloseHandle(manager);
  return kEnded;
}
