// Shared state, the exported interface and the mode switch of Varnex.dll.
#include <windows.h>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/translator.h"
#include "hooklib/library_internals.h"
#include "hooklib/varnex.h"

namespace varnex {

// Initialised data, so that the values travel in the image: the first process
// that maps the library starts from them, later ones see the live record.
SharedHookState SharedState __attribute__((section(".SHARDAT"), shared)) = {
    nullptr, 1, 0, 0, {'V', 'a', 'r', 'n', 'e', 'x', 0}, 0, 0, 0, 0};

namespace {

// The library's own module, kept by DllMain.
HMODULE VarnexModule = nullptr;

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

// Toggle bit of the selected activation key as this thread sees it (0 or 1).
int32_t ActivationKeyToggled() {
  const uint32_t virtual_key = ActivationVirtualKey(SharedState.activation_key);
  if (virtual_key == 0) return 0;
  return GetKeyState(static_cast<int>(virtual_key)) & 1;
}

}  // namespace

void UpdateBypassState() {
  if (KbdStateMessage == 0) RegisterKbdStateMessage();
  SharedState.bypass = ActivationKeyToggled() == 1 ? 0 : 1;
  PostMessageW(HWND_BROADCAST, KbdStateMessage, static_cast<WPARAM>(SharedState.bypass),
               static_cast<LPARAM>(SharedState.activation_key));
}

}  // namespace varnex

// The exported interface: plain C names, undecorated (varnex.def).
using namespace varnex;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    VarnexModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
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

void XConvertToACIP(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                    uint32_t* count) {
  ConvertToAcip(shift, scan, context, output, count);
}

void XConvertToJOLA(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                    uint32_t* count) {
  ConvertToJola(shift, scan, context, output, count);
}

void XConvertToEWTS(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                    uint32_t* count) {
  ConvertToEwts(shift, scan, context, output, count);
}
