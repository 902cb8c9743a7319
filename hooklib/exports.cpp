// Shared state, the exported interface and the mode switch of Varnex.dll.
#include <windows.h>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/tcrc.h"
#include "engine/translator.h"
#include "hooklib/library_internals.h"
#include "hooklib/varnex.h"

namespace varnex {

// Initialised data, so that the values travel in the image: the first process
// that maps the library starts from them, later ones see the live record.
SharedHookState SharedState __attribute__((section(".SHARDAT"), shared)) = {
    nullptr, 1, 0, 0, {'V', 'a', 'r', 'n', 'e', 'x', 0}, 0, 0, 0, 0, 0};

namespace {

// The library's own module, kept by DllMain.
HMODULE VarnexModule = nullptr;

// KbdStateMessage as registered in this process; 0 until then.
UINT KbdStateMessage = 0;

// The hook that this process installed and still holds; null in every other
// process, whatever the shared record says.
HHOOK InstalledHook = nullptr;

// Owned by the thread that installed the hook for as long as it holds it.
// The system frees a mutex whose owner ends, so a killed installer never
// blocks the next one. One per session and pointer width: a 32-bit build of
// the library keeps its own hook and its own record.
constexpr const wchar_t* kHookHolderName =
    sizeof(void*) == 8 ? L"Local\\VarnexHookHolder64" : L"Local\\VarnexHookHolder32";
HANDLE HookHolder = nullptr;

void RegisterKbdStateMessage() {
  KbdStateMessage = RegisterWindowMessageW(kKbdStateMessageName);
}

uint64_t ProcessCreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Takes the holder mutex unless a live thread owns it; false only while one
// does. A mutex whose owner died counts as free. When the name is taken by
// an object of another kind there is nothing to wait for: the caller then
// installs all the same, so typing works.
bool TakeHookHolder() {
  if (HookHolder == nullptr) HookHolder = CreateMutexW(nullptr, FALSE, kHookHolderName);
  if (HookHolder == nullptr) return true;
  return WaitForSingleObject(HookHolder, 0) != WAIT_TIMEOUT;
}

// Fails at once in a thread that does not own it.
void ReleaseHookHolder() {
  if (HookHolder == nullptr) return;
  while (ReleaseMutex(HookHolder)) {
  }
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

// The shared hook handle is not looked at: a stale one (its installer was
// killed) or a forged one must neither stop a new install nor be removed.
int32_t InstallMsgHook(void) {
  ResetSyllableContext();
  if (InstalledHook != nullptr) return 1;
  // A live installer elsewhere holds its hook: nothing to install.
  if (!TakeHookHolder()) return 1;
  InstalledHook = SetWindowsHookExW(WH_GETMESSAGE, MsgHookProc, VarnexModule, 0);
  RegisterKbdStateMessage();
  if (InstalledHook == nullptr) {
    ReleaseHookHolder();
    return 0;
  }
  SharedState.hook = InstalledHook;
  SharedState.installer_started = ProcessCreationTime(GetCurrentProcess());
  SharedState.installer_pid = GetCurrentProcessId();
  return 1;
}

// Only the process that installed the hook removes it.
int32_t ReleaseMsgHook(void) {
  if (InstalledHook == nullptr) return 0;
  UnhookWindowsHookEx(InstalledHook);
  InstalledHook = nullptr;
  SharedState.hook = nullptr;
  SharedState.installer_pid = 0;
  ReleaseHookHolder();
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

void SetTibetanDigits(int32_t tibetan_digits) {
  SharedState.tibetan_digits = tibetan_digits;
}

void SetByPass(int32_t bypass) {
  SharedState.bypass = bypass == 0 ? 0 : 1;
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

void XConvertToTCRC(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                    uint32_t* count) {
  ConvertToTcrc(shift, scan, context, output, count);
}
