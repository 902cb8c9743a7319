// A get-message hook that does nothing but call the next hook: the floor that
// any hook pays, for the hook-overhead benchmark. Installed for all threads
// from this DLL, exactly as Varnex.dll installs its own.
#include <windows.h>

namespace {
HHOOK hook = nullptr;
HMODULE self = nullptr;

LRESULT CALLBACK PassThroughProc(int code, WPARAM removal, LPARAM message) {
  return CallNextHookEx(hook, code, removal, message);
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) int InstallPassThroughHook() {
  if (hook == nullptr) hook = SetWindowsHookExW(WH_GETMESSAGE, PassThroughProc, self, 0);
  return hook != nullptr ? 1 : 0;
}

extern "C" __declspec(dllexport) void ReleasePassThroughHook() {
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  hook = nullptr;
}
