// A process that fails in the ways the fault tests need:
//   varnex-fault-peer busy           sets the shared busy flag as a
//                                    translation does, then dies on the spot
//   varnex-fault-peer install EVENT  installs the hook, signals the named
//                                    event and runs until it is killed
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tests/wine/fault_support.h"

using namespace varnex;

int main(int argc, char** argv) {
  HookLibrary hook;
  if (!hook.Load(ExeDirectory() + L"Varnex.dll")) return 2;
  if (argc == 2 && std::strcmp(argv[1], "busy") == 0) {
    SharedHookState* state = varnex_fault::MappedSharedState();
    if (state == nullptr) return 2;
    state->busy_since = GetTickCount();
    state->busy = 1;
    TerminateProcess(GetCurrentProcess(), 9);  // no clean-up of any kind
  }
  if (argc == 3 && std::strcmp(argv[1], "install") == 0) {
    const int32_t installed = hook.InstallMsgHook();
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (installed != 1 || ready == nullptr) return 3;
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
  }
  std::fprintf(stderr, "usage: varnex-fault-peer busy | install EVENT\n");
  return 2;
}
