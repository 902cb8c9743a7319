/*
 * Starts the helper program, finds its window by class name and process id, and talks to it by
 * window messages. Start fills in app, which Send, ExitCodeWithin and Close then work on, and
 * Forget clears it. The suite hook is built on these in a 32-bit build and calls the library
 * directly in a 64-bit one.
 */
#include "tests/wine/helper_driver.h"

#include <cwchar>
#include <ostream>
#include <string>

#include "helper32/protocol.h"

namespace {

// Relies on wchar_t being 16 bits wide, as it is on Windows.
const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

struct HelperSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MatchHelper(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<HelperSearch*>(param);
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, Wide(helper32::kWindowClass)) != 0) {
    return TRUE;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Another process's helper does not end the search; TRUE moves on to the next window.
  if (search->pid != 0 && pid != search->pid) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindHelperWindow(DWORD pid) {
  HelperSearch search{pid, nullptr};
  EnumWindows(MatchHelper, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool HelperProcess::Start(const std::wstring& arguments, DWORD timeout_ms) {
  Forget();
  PROCESS_INFORMATION started{};
  if (!StartProcess(L"\"" + ExeDirectory() + Wide(helper32::kProgramFile) + L"\" " + arguments,
                    &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  app.process = started.hProcess;
  app.pid = started.dwProcessId;
  // The wait also stops when the process ends, so a refused start (kNoManager, say) fails without
  // using up the timeout. The process handle stays in app for ExitCodeWithin to read the code.
  return WaitUntil(
             [&] {
               app.window = FindHelperWindow(app.pid);
               return app.window != nullptr || WaitForSingleObject(app.process, 0) == WAIT_OBJECT_0;
             },
             timeout_ms) &&
         app.window != nullptr;
}

LRESULT HelperProcess::Send(uint32_t command, int32_t argument) const {
  static const UINT message = RegisterWindowMessageW(Wide(helper32::kCommandMessageName));
  DWORD_PTR reply = 0;
  if (!SendMessageTimeoutW(app.window, message, command, static_cast<LPARAM>(argument),
                           SMTO_ABORTIFHUNG, 2000, &reply)) {
    return -1;
  }
  return static_cast<LRESULT>(reply);
}

DWORD HelperProcess::ExitCodeWithin(DWORD timeout_ms) const {
  DWORD code = STILL_ACTIVE;
  if (app.process != nullptr && WaitForSingleObject(app.process, timeout_ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(app.process, &code);
  }
  return code;
}

DWORD HelperProcess::Close(DWORD timeout_ms) {
  if (app.window != nullptr) PostMessageW(app.window, WM_CLOSE, 0, 0);
  // Read before Forget, which drops the handle. A helper that outlasts the timeout gives
  // STILL_ACTIVE, although Forget then ends it.
  const DWORD code = ExitCodeWithin(timeout_ms);
  Forget();
  return code;
}

void HelperProcess::Forget() {
  PROCESS_INFORMATION process{app.process, nullptr, app.pid, 0};
  EndProcess(&process, 5000);
  app = AppProcess{};
}

bool ReadHookState32(HookState32* state) {
  const std::wstring line = RunAndRead(L"\"" + ExeDirectory() + L"varnex32-probe.exe\"");
  int hook = 0, bypass = 0, busy = 0, kbd_type = 0, activation_key = 0;
  // All five numbers must be read: "hook=1 bypass=0 busy=0 kbd=1 key=0" passes, while empty output
  // returns false and leaves *state untouched.
  if (swscanf(line.c_str(), L"hook=%d bypass=%d busy=%d kbd=%d key=%d", &hook, &bypass, &busy,
              &kbd_type, &activation_key) != 5) {
    return false;
  }
  *state = {hook != 0, bypass, busy != 0, kbd_type, activation_key};
  return true;
}

void PrintTo(const HookState32& state, std::ostream* os) {
  *os << "{hook " << state.hook << ", bypass " << state.bypass << ", busy " << state.busy
      << ", kbd_type " << state.kbd_type << ", activation_key " << state.activation_key << "}";
}

bool SuiteHook::Install(const HookLibrary& library) {
  library_ = &library;
  if (sizeof(void*) == 8) return library.InstallMsgHook() == 1;
  return helper_.Start(std::to_wstring(GetCurrentProcessId()), 15000);
}

bool SuiteHook::Release() {
  // Without an earlier Install there is nothing to release, which counts as failure.
  if (library_ == nullptr) return false;
  if (sizeof(void*) == 8) return library_->ReleaseMsgHook() == 0;
  return helper_.Close(5000) == helper32::kEnded;
}
