// A second process for the hook library's tests:
//   hooklib-peer state            prints the shared settings it sees
//   hooklib-peer set-kbd N        SetKbdType(N)
//   hooklib-peer install EVENT    InstallMsgHook, prints its result, signals
//                                 the named event and waits to be ended
//   hooklib-peer install-release  InstallMsgHook, then ReleaseMsgHook; prints
//                                 both results
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hooklib/varnex.h"
#include "tests/hooklib/hooklib_test_support.h"

using namespace varnex;

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "state") == 0) {
    const SharedHookState* state = MappedSharedState();
    std::printf("bypass=%d kbd=%d key=%d pid=%lu\n", static_cast<int>(ByPass()),
                static_cast<int>(state->kbd_type), static_cast<int>(state->activation_key),
                static_cast<unsigned long>(state->installer_pid));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "set-kbd") == 0) {
    SetKbdType(std::atoi(argv[2]));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "install") == 0) {
    std::printf("installed=%d\n", static_cast<int>(InstallMsgHook()));
    std::fflush(stdout);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready == nullptr) return 2;
    SetEvent(ready);
    for (;;) {
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }
  }
  if (argc >= 2 && std::strcmp(argv[1], "install-release") == 0) {
    const int installed = static_cast<int>(InstallMsgHook());
    std::printf("installed=%d released=%d\n", installed, static_cast<int>(ReleaseMsgHook()));
    return 0;
  }
  std::fprintf(stderr, "usage: hooklib-peer state | set-kbd N | install EVENT | install-release\n");
  return 2;
}
