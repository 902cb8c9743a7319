// The manager's 32-bit helper VarnexHelper32.exe as the tests drive it:
// started for a process of their choosing, found by its hidden window, sent
// the manager's commands and closed; the 32-bit library's shared record read
// from a program of either bitness; and the hook of an end-to-end suite,
// which the 32-bit suite installs through the helper.
#pragma once

#include <windows.h>

#include <cstdint>

#include "tests/wine/driver.h"

// The hook library of this program's bitness.
inline constexpr const wchar_t* kHookLibraryFile =
    sizeof(void*) == 4 ? L"Varnex32.dll" : L"Varnex.dll";

// The helper's window on this desktop: that of process pid, or any when 0.
HWND FindHelperWindow(DWORD pid = 0);

struct HelperProcess {
  AppProcess app;  // window: the helper's hidden window once it is ready

  // Starts VarnexHelper32.exe from this program's folder with arguments
  // (normally the manager's process id) and waits until its window exists.
  bool Start(const std::wstring& arguments, DWORD timeout_ms);
  // Sends a command and returns the reply (the 32-bit library's bypass
  // flag), or -1 when the helper does not answer.
  LRESULT Send(uint32_t command, int32_t argument) const;
  // The exit code once the process has ended, or STILL_ACTIVE after timeout_ms.
  DWORD ExitCodeWithin(DWORD timeout_ms) const;
  // Closes the window as the manager does and waits; the exit code.
  DWORD Close(DWORD timeout_ms);
  // Lets go of the process (ending it first if it still runs).
  void Forget();
};

// The 32-bit library's shared record, as varnex32-probe.exe (beside this
// program) prints it.
struct HookState32 {
  bool hook = false;
  int32_t bypass = -1;
  bool busy = false;
  int32_t kbd_type = -1;
  int32_t activation_key = -1;
  bool operator==(const HookState32&) const = default;
};
bool ReadHookState32(HookState32* state);
void PrintTo(const HookState32& state, std::ostream* os);

// The system-wide hook of an end-to-end suite: in the 64-bit build this
// process installs it; in the 32-bit build the helper does, started for this
// process as the manager starts it, so that every key goes through it.
class SuiteHook {
 public:
  bool Install(const HookLibrary& library);
  // True when the hook was released (by the helper, which then ended with 0).
  bool Release();

 private:
  const HookLibrary* library_ = nullptr;
  HelperProcess helper_;
};
