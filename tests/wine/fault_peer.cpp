// A process that fails in the ways the fault tests need:
//   varnex-fault-peer busy           sets the shared busy flag as a
//                                    translation does, then dies on the spot
//   varnex-fault-peer install EVENT  installs the hook, signals the named
//                                    event and runs until it is killed
//   varnex-fault-peer forge EVENT FIELD=VALUE...
//                                    writes hostile values into the shared
//                                    record, signals the named event and runs
//                                    until it is killed. Fields:
//                                      name=TEXT  the message name (ASCII;
//                                                 14 units leave no terminator)
//                                      hook=HEX   the hook handle
//                                      pid=N      the installer pid, with the
//                                                 creation time of process N;
//                                                 pid=self names this process
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/wine/fault_support.h"

using namespace varnex;

namespace {

uint64_t CreationTime(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return 0;
  FILETIME created, exited, kernel, user;
  uint64_t time = 0;
  if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    time = (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  }
  CloseHandle(process);
  return time;
}

bool Forge(SharedHookState* state, const char* field) {
  if (std::strncmp(field, "name=", 5) == 0) {
    const char* name = field + 5;
    for (int i = 0; i < kMessageNameUnits; ++i) {
      state->message_name[i] = *name != 0 ? static_cast<uint16_t>(*name++) : 0;
    }
    return true;
  }
  if (std::strncmp(field, "hook=", 5) == 0) {
    state->hook =
        reinterpret_cast<HHOOK>(static_cast<uintptr_t>(std::strtoull(field + 5, nullptr, 16)));
    return true;
  }
  if (std::strncmp(field, "pid=", 4) == 0) {
    const DWORD pid = std::strcmp(field + 4, "self") == 0
                          ? GetCurrentProcessId()
                          : static_cast<DWORD>(std::strtoul(field + 4, nullptr, 10));
    state->installer_started = CreationTime(pid);
    state->installer_pid = pid;
    return true;
  }
  return false;
}

void RunUntilKilled() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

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
    RunUntilKilled();
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "forge") == 0) {
    SharedHookState* state = varnex_fault::MappedSharedState();
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (state == nullptr || ready == nullptr) return 3;
    for (int i = 3; i < argc; ++i) {
      if (!Forge(state, argv[i])) return 4;
    }
    SetEvent(ready);
    RunUntilKilled();
    return 0;
  }
  std::fprintf(stderr,
               "usage: varnex-fault-peer busy | install EVENT | forge EVENT FIELD=VALUE...\n");
  return 2;
}
