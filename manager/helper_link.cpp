#include "manager/helper_link.h"

#include <string>

#include "helper32/protocol.h"
#include "hooklib/varnex.h"
#include "manager/helper_policy.h"
#include "manager/resource.h"

using namespace helper32;

namespace {

constexpr DWORD kReadyTimeoutMs = 10000;
constexpr DWORD kCommandTimeoutMs = 2000;
constexpr DWORD kEndTimeoutMs = 5000;
constexpr UINT kWatchIntervalMs = 1000;
constexpr DWORD kPollMs = 20;

static_assert(sizeof(wchar_t) == sizeof(char16_t));
const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

struct RunningHelper {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HWND window = nullptr;
  DWORD started = 0;  // GetTickCount() at its start
};

RunningHelper Helper;
HelperStatus Status = HelperStatus::kCannotStart;
HelperRestartPolicy Restarts;
UINT CommandMessage = 0;
UINT_PTR WatchTimer = 0;
// The settings as last forwarded, for a helper started again.
int32_t ForwardedKbdType = 0;
int32_t ForwardedActivationKey = 0;
int32_t ForwardedTibetanDigits = 0;
// The bypass flag that both libraries had when they last agreed.
int32_t AgreedBypass = 1;

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HelperSwitch SwitchFromEnvironment() {
  wchar_t value[8];
  const DWORD length = GetEnvironmentVariableW(Wide(kHelperSwitchVariable), value, 8);
  if (length == 0 || length >= 8) return HelperSwitch::kDefault;
  return ReadHelperSwitch(reinterpret_cast<const char16_t*>(value));
}

HWND FindHelperWindow(DWORD pid) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, Wide(kWindowClass), nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == pid) return window;
  }
  return nullptr;
}

// Waits until ready() holds or the process ends, handling the messages sent
// to this thread meanwhile: on 64-bit Windows the platform runs the
// manager's 64-bit hook for 32-bit programs' messages in this thread, which
// must therefore keep answering (the guard in the hook lets them pass).
template <typename Ready>
bool WaitAnswering(HANDLE process, DWORD timeout_ms, Ready ready) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (ready()) return true;
    const DWORD waited = GetTickCount() - start;
    if (waited >= timeout_ms) return false;
    const DWORD slice = timeout_ms - waited < kPollMs ? timeout_ms - waited : kPollMs;
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, slice, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return ready();
    if (woke == WAIT_OBJECT_0 + 1) {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

void ForgetHelper() {
  if (Helper.process != nullptr) CloseHandle(Helper.process);
  Helper = RunningHelper{};
}

// Starts the helper beside this program and waits until its window (and so
// its hook) exists.
bool LaunchHelper() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring program(path, length);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + Wide(kProgramFile);
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::wstring command_line = L"\"" + program + L"\" " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  Helper = {started.hProcess, started.dwProcessId, nullptr, GetTickCount()};
  WaitAnswering(Helper.process, kReadyTimeoutMs,
                [] { return (Helper.window = FindHelperWindow(Helper.pid)) != nullptr; });
  if (Helper.window == nullptr) {
    // Ended, or hangs before its hook: either way it serves nobody.
    TerminateProcess(Helper.process, 1);
    ForgetHelper();
    return false;
  }
  return true;
}

bool SendCommand(Command command, int32_t argument, LRESULT* reply) {
  if (Helper.window == nullptr) return false;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(Helper.window, CommandMessage, command, static_cast<LPARAM>(argument),
                           SMTO_ABORTIFHUNG, kCommandTimeoutMs, &result)) {
    return false;
  }
  if (reply != nullptr) *reply = static_cast<LRESULT>(result);
  return true;
}

// The settings and the mode of the 64-bit library, into the 32-bit one.
void SendSettings() {
  SendCommand(kSetKbdType, ForwardedKbdType, nullptr);
  SendCommand(kSetTibetanDigits, ForwardedTibetanDigits, nullptr);
  SendCommand(kSetActivationKey, ForwardedActivationKey, nullptr);
  // The helper's thread saw no lock key: the manager's mode is the one.
  AgreedBypass = ByPass();
  SendCommand(kSetByPass, AgreedBypass, nullptr);
}

void CALLBACK WatchHelper(HWND, UINT, UINT_PTR, DWORD) {
  if (Helper.process == nullptr || WaitForSingleObject(Helper.process, 0) != WAIT_OBJECT_0) return;
  const DWORD ran = GetTickCount() - Helper.started;
  ForgetHelper();
  if (Restarts.ShouldRestart(ran) && LaunchHelper()) {
    SendSettings();
    return;
  }
  Status = HelperStatus::kStopped;
  KillTimer(nullptr, WatchTimer);
  WatchTimer = 0;
}

}  // namespace

void StartHelper32() {
  CommandMessage = RegisterWindowMessageW(Wide(kCommandMessageName));
  Status = HelperStartDecision(SwitchFromEnvironment(), UnderWine());
  if (Status != HelperStatus::kServing) return;
  if (!LaunchHelper()) {
    Status = HelperStatus::kCannotStart;
    return;
  }
  SendSettings();
  // A thread timer: dispatched by every message loop of this thread, the
  // modal ones of the About box and the menus too.
  WatchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, WatchHelper);
}

void ForwardKbdType(int32_t kbd_type) {
  ForwardedKbdType = kbd_type;
  SendCommand(kSetKbdType, kbd_type, nullptr);
}

void ForwardTibetanDigits(int32_t tibetan_digits) {
  ForwardedTibetanDigits = tibetan_digits;
  SendCommand(kSetTibetanDigits, tibetan_digits, nullptr);
}

void ForwardActivationKey(int32_t activation_key) {
  ForwardedActivationKey = activation_key;
  if (Helper.window == nullptr) return;
  SendCommand(kSetActivationKey, activation_key, nullptr);
  AgreedBypass = ByPass();
  SendCommand(kSetByPass, AgreedBypass, nullptr);
}

void SyncBypassWithHelper32() {
  LRESULT helper_side = 0;
  if (!SendCommand(kReadByPass, 0, &helper_side)) return;
  const BypassSync sync =
      ReconcileBypass(AgreedBypass, ByPass(), static_cast<int32_t>(helper_side));
  if (sync.set_manager_side) SetByPass(sync.agreed);
  if (sync.set_helper_side) SendCommand(kSetByPass, sync.agreed, nullptr);
  AgreedBypass = sync.agreed;
}

void StopHelper32() {
  if (WatchTimer != 0) KillTimer(nullptr, WatchTimer);
  WatchTimer = 0;
  if (Helper.process == nullptr) return;
  if (Helper.window != nullptr) PostMessageW(Helper.window, WM_CLOSE, 0, 0);
  // It also ends when this process does; waiting lets an uninstaller that
  // waits for the manager find the helper's files free.
  WaitAnswering(Helper.process, kEndTimeoutMs,
                [] { return WaitForSingleObject(Helper.process, 0) == WAIT_OBJECT_0; });
  ForgetHelper();
}

void ShowHelper32Status(HWND about_box) {
  wchar_t text[512];
  const int length = GetDlgItemTextW(about_box, IDC_ABOUT_TEXT, text, 512);
  std::wstring shown(text, length > 0 ? static_cast<size_t>(length) : 0);
  shown += L"\n\n";
  shown += Wide(HelperStatusLine(Status));
  SetDlgItemTextW(about_box, IDC_ABOUT_TEXT, shown.c_str());
}
