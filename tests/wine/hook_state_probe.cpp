// varnex32-probe: loads the hook library of its own bitness from its own
// folder and prints its live shared record, so that a program of the other
// bitness (the 64-bit tests of the manager and its 32-bit helper) can read
// the 32-bit library's state:
//   hook=1 bypass=0 busy=0 kbd=1 key=0
// (hook: 1 while one is installed). Exit code 1 when the library or its
// record is not found.
#include <windows.h>

#include <cstdio>

#include "tests/hooklib/shared_section.h"

int main() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD folder = length;
  while (folder > 0 && path[folder - 1] != L'\\' && path[folder - 1] != L'/') --folder;
  path[folder] = 0;
  if (lstrlenW(path) + lstrlenW(kHookModuleName) >= MAX_PATH) return 1;
  lstrcatW(path, kHookModuleName);
  if (LoadLibraryW(path) == nullptr) return 1;
  const varnex::SharedHookState* state = MappedSharedState();
  if (state == nullptr) return 1;
  std::printf("hook=%d bypass=%d busy=%d kbd=%d key=%d\n", state->hook != nullptr ? 1 : 0,
              static_cast<int>(state->bypass), static_cast<int>(state->busy),
              static_cast<int>(state->kbd_type), static_cast<int>(state->activation_key));
  return 0;
}
