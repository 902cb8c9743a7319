// Shared state, the exported interface and the mode switch of Varnex.dll.
#include <windows.h>

#include "engine/translator.h"
#include "hooklib/shared_state.h"
#include "hooklib/varnex.h"

// Initialised data, so that the values travel in the image: the first process
// that maps the library starts from them, later ones see the live record.
SharedHookState SharedState __attribute__((section(".SHARDAT"), shared)) = {
    nullptr, 1, 0, 0, {'V', 'a', 'r', 'n', 'e', 'x', 0}, 0, 0, 0, 0};

HMODULE VarnexModule = nullptr;

namespace {

// KbdStateMessage as registered in this process; 0 until then.
UINT KbdStateMessage = 0;

void RegisterKbdStateMessage() {
  KbdStateMessage = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(SharedState.message_name));
}

uint64_t ProcessCreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The system drops a global hook when the thread that set it ends, but the
// shared record outlives the installer as long as any process maps the
// library. A handle whose installer no longer runs is therefore stale.
bool InstallerStillRuns() {
  const DWORD pid = SharedState.installer_pid;
  if (pid == GetCurrentProcessId()) return true;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                    ProcessCreationTime(process) == SharedState.installer_started;
  CloseHandle(process);
  return runs;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    VarnexModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

int32_t ActivationKeyToggled() {
  int virtual_key;
  switch (SharedState.activation_key) {
    case 0:
      virtual_key = VK_SCROLL;
      break;
    case 1:
      virtual_key = VK_NUMLOCK;
      break;
    case 2:
      virtual_key = VK_CAPITAL;
      break;
    default:
      return 0;
  }
  return GetKeyState(virtual_key) & 1;
}

void UpdateBypassState() {
  if (KbdStateMessage == 0) RegisterKbdStateMessage();
  SharedState.bypass = ActivationKeyToggled() == 1 ? 0 : 1;
  PostMessageW(HWND_BROADCAST, KbdStateMessage, static_cast<WPARAM>(SharedState.bypass),
               static_cast<LPARAM>(SharedState.activation_key));
}

int32_t InstallMsgHook(void) {
  if (SharedState.hook != nullptr && !InstallerStillRuns()) {
    // Under Windows this hook is already gone; Wine keeps it until told.
    UnhookWindowsHookEx(SharedState.hook);
    SharedState.hook = nullptr;
  }
  if (SharedState.hook == nullptr) {
    SharedState.hook = SetWindowsHookExW(WH_GETMESSAGE, MsgHookProc, VarnexModule, 0);
    SharedState.installer_started = ProcessCreationTime(GetCurrentProcess());
    SharedState.installer_pid = GetCurrentProcessId();
    RegisterKbdStateMessage();
  }
  ResetSyllableContext();
  return SharedState.hook != nullptr ? 1 : 0;
}

int32_t ReleaseMsgHook(void) {
  if (SharedState.hook != nullptr) {
    UnhookWindowsHookEx(SharedState.hook);
    SharedState.hook = nullptr;
    SharedState.installer_pid = 0;
  }
  return 0;
}

int32_t ByPass(void) {
  return SharedState.bypass;
}

void SetKbdType(int32_t kbd_type) {
  SharedState.kbd_type = kbd_type;
}

void SetActivationKey(int32_t activation_key) {
  SharedState.activation_key = activation_key;
  UpdateBypassState();
}
