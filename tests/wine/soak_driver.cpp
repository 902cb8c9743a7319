// varnex-soak: a long day of typing through the real keyboard manager, with
// faults, and the footprint measured. It starts Varnel.exe and three
// applications (the recording target, notepad and WordPad) and types the
// benchmark prose of every keyboard type into them in turn, in runs of keys
// sent in one SendInput:
//   - the focus moves to the next application every few hundred keys;
//   - the layout is chosen from the manager's Setup menu every few hundred
//     keys, and the activation key switches Tibetan input off (Latin is typed
//     then) and on again;
//   - a share of the runs arrive while the receiving application's thread is
//     suspended, so that they pile up in its queue;
//   - in notepad and WordPad, a known text is pasted with Control+V and the
//     Find dialog is opened with Control+F and closed with Escape, in the
//     middle of a syllable;
//   - notepad and WordPad are closed and started again in turn, the
//     notification menu and the About box are opened and closed, and with
//     32-bit applications (served by the manager's helper) the helper is
//     killed so that the manager starts it again;
//   - every few hundred keys a run of the prose is clicked on the manager's
//     chart instead of typed (Shift latched on the chart for shifted keys);
//   - once, in the warm-up, the Convert window is opened, used and closed
//     100 times, and the manager's objects and handles must be as before.
// After every run the application's text must equal the editor model
// (tools/typist.h) for every key typed into that process since it started;
// any difference stops the soak with the keys since the last match. The
// resident memory (from the Linux side, /proc through Wine's Z: drive), the
// kernel handle count and the manager's GDI/USER object count (its
// "VarnelDiagnostics" message) are taken after the warm-up and at the end.
// The last line reads
//   soak: N keys, C checkpoints, M mismatches, memory +P %, handles +H, objects +O
// Exit code 0 when every criterion holds.
//
//   varnex-soak [KEYS] [--only 64|32] [--seed N]
// runs half the keys with 64-bit applications and half with 32-bit ones
// (served by the manager's helper, which is then killed now and then: Wine
// calls only the newest get-message hook in a process of the other bitness,
// so while the helper runs 64-bit applications get no Tibetan), each phase
// with a manager of its own; --only runs one phase with all the keys.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/typing_streams.h"
#include "manager/chart_keys.h"
#include "manager/resource.h"
#include "tests/hooklib/shared_section.h"
#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

// The keyboard types the soak cycles through and the prose typed with each.
struct Layout {
  const KeyboardTypeRow& type;
  const char* prose;
};
constexpr Layout kLayouts[] = {
    {RowOf(KeyboardType::Jola), kJolaProse},
    {RowOf(KeyboardType::Acip), kAcipProse},
    {RowOf(KeyboardType::Ewts), kEwtsProse},
    {RowOf(KeyboardType::Tcrc), kTcrcProse},
};
constexpr size_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];
static_assert(kLayoutCount == kKeyboardTypeCount, "every keyboard type is soaked");

const char* LayoutName(int32_t kbd_type) {
  const KeyboardTypeRow* type = StoredKeyboardType(kbd_type);
  return type != nullptr ? type->name : "?";
}

// Typed while Tibetan input is off.
constexpr char kLatin[] = "The quick brown fox jumps over the lazy dog, 0123456789.\n";

constexpr DWORD kTimeoutMs = 15000;
constexpr UINT kTrayIconMessage = WM_APP + 100;  // the manager's notification callback
constexpr DWORD kHelperSettledMs = 61000;        // a helper end after this counts as no quick end
constexpr int kQuickHelperKills = 2;             // fewer than the manager tolerates in a row

struct Options {
  long keys = 100000;
  bool helper32 = false;
  unsigned seed = 1;
  // Every so many keys; runs are what one SendInput carries.
  int run = 24;
  int visit = 300;
  int layout_every = 420;
  int mode_every = 650;
  int busy_every = 4;  // every fourth run while the application is suspended
  DWORD busy_ms = 120;
  int restart_every = 2500;
  int menu_every = 1500;
  int paste_every = 700;
  int dialog_every = 900;
  int helper_kill_every = 3000;
  int click_every = 500;
  int click_run = 8;
  int convert_rounds = 100;
  // A window is emptied once its text is this long, so that the application
  // stays the same size however long the soak runs.
  size_t empty_at_units = 200;

  // A short soak meets every event a few times, and all of them before its
  // warm-up ends; a long one at the pace above.
  void ScaleTo(long phase_keys) {
    auto scaled = [&](long divisor, int low, int high) {
      return static_cast<int>(std::clamp<long>(phase_keys / divisor, low, high));
    };
    visit = scaled(10, 150, 300);
    layout_every = scaled(12, 150, 420);
    mode_every = scaled(8, 200, 650);
    restart_every = scaled(4, 500, 2500);
    menu_every = scaled(4, 400, 1500);
    paste_every = scaled(6, 200, 700);
    dialog_every = scaled(5, 250, 900);
    helper_kill_every = scaled(3, 500, 3000);
    click_every = scaled(8, 150, 500);
  }
  // Measured from here on: a tenth of the keys, at least 1000 (every kind of
  // event has happened by then).
  long Warmup() const { return std::max<long>(keys / 10, std::min<long>(1000, keys / 2)); }
};

// One key as the model replays it: the stroke and the settings it met.
struct SoakKey {
  KeyStroke stroke;
  char c;
  int32_t kbd_type;
  int32_t bypass;
  // The activation key, which ends the syllable when it switches Tibetan off
  // (bypass is the mode it was pressed in).
  bool activation = false;
  // Pressed with Control, and what the application inserts for it (a
  // paste), if anything.
  bool control = false;
  const char16_t* inserts = nullptr;
};

// What Control+V pastes: the soak puts it on the clipboard.
constexpr char16_t kPastedText[] = u"xy";

std::string Label(const SoakKey& key) {
  if (key.activation) return "{ScrollLock}";
  if (key.control) return std::string("{Ctrl+") + key.c + "}";
  if (key.stroke.virtual_key == VK_ESCAPE) return "{Esc}";
  std::string label = key.c == '\n' ? "{Enter}" : std::string(1, key.c);
  return label;
}

enum class AppKind { Target, Notepad, WordPad };

struct App {
  AppKind kind;
  const char* name;
  AppProcess process;
  HWND edit = nullptr;           // the control whose text is read (the target's readout)
  HWND log = nullptr;            // the target's record of every character
  std::vector<SoakKey> history;  // every key typed into this process
  size_t matched = 0;            // keys of history when its text last matched
  std::u16string expected;       // the model's text for history
  size_t emptied = 0;            // units of expected no longer shown: the window was emptied
  bool last_key_shows = true;    // the last key typed changed the model's text
  LRESULT markers = 0;           // marker presses sent to the target
  long starts = 0;

  std::u16string_view Shown() const { return std::u16string_view(expected).substr(emptied); }
};

// The Linux side of a Wine process: /proc through the Z: drive.
std::string ReadLinuxFile(const std::wstring& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return "";
  std::string content;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  std::fclose(file);
  return content;
}

// The newest Linux process of this Wine prefix whose command line names
// program (a file name such as L"notepad.exe"), or 0. Wine puts the Windows
// path of the program in the process's argv[0], and the Unix environment
// (WINEPREFIX too) in every Windows process's: another test bed's manager
// is not ours.
long LinuxPidOf(const std::wstring& program) {
  std::string wanted(program.begin(), program.end());
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::tolower);
  static const std::string prefix = [] {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", value, sizeof value);
    return length > 0 && length < sizeof value ? "WINEPREFIX=" + std::string(value, length)
                                               : std::string();
  }();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  long best = 0;
  do {
    const long pid = std::wcstol(found.cFileName, nullptr, 10);
    if (pid <= 0) continue;
    std::string command = ReadLinuxFile(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\cmdline");
    command = command.substr(0, command.find('\0'));
    std::transform(command.begin(), command.end(), command.begin(), ::tolower);
    const size_t slash = command.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? command : command.substr(slash + 1);
    if (file != wanted || pid <= best) continue;
    if (!prefix.empty()) {
      const std::string environment =
          '\0' + ReadLinuxFile(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\environ");
      if (environment.find('\0' + prefix + '\0') == std::string::npos) continue;
    }
    best = pid;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return best;
}

// A Linux process's memory in KiB (-1 when unknown): resident (VmRSS) and
// anonymous (its heaps and stacks, resident or swapped). The resident figure
// also moves by file-backed pages (the program's and Wine's code) that the
// kernel drops and maps again, by a few MiB from one sample to the next; a
// leak grows the anonymous one.
struct LinuxMemory {
  long resident_kib = -1;
  long anonymous_kib = -1;
};

long FieldKiB(const std::string& text, const char* field) {
  const size_t at = text.find(field);
  return at == std::string::npos ? -1
                                 : std::strtol(text.c_str() + at + std::strlen(field), nullptr, 10);
}

LinuxMemory MemoryOf(long linux_pid) {
  LinuxMemory memory;
  if (linux_pid <= 0) return memory;
  const std::wstring proc = L"Z:\\proc\\" + std::to_wstring(linux_pid);
  memory.resident_kib = FieldKiB(ReadLinuxFile(proc + L"\\status"), "VmRSS:");
  const std::string rollup = ReadLinuxFile(proc + L"\\smaps_rollup");
  const long anonymous = FieldKiB(rollup, "\nAnonymous:");
  const long swapped = FieldKiB(rollup, "\nSwap:");
  if (anonymous >= 0) memory.anonymous_kib = anonymous + (swapped > 0 ? swapped : 0);
  return memory;
}

// Kernel handles of a Windows process, or -1: counted in the system's list
// of every open handle (class 16, SystemHandleInformation), which Wine's
// server fills from its handle tables. GetProcessHandleCount answers 0
// under Wine, and the process list gives the size of the table, not its use.
struct SystemHandleEntry {
  ULONG owner_pid;
  UCHAR object_type;
  UCHAR flags;
  USHORT value;
  void* object;
  ACCESS_MASK access;
};
struct SystemHandleList {
  ULONG count;
  SystemHandleEntry handles[1];
};
constexpr int kSystemHandleInformation = 16;

long HandleCount(DWORD pid) {
  using QuerySystem = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<QuerySystem>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  static std::vector<unsigned char> buffer(1 << 16);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const LONG status =
        query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) break;
    if (static_cast<ULONG>(status) != 0xC0000004u) return -1;  // STATUS_INFO_LENGTH_MISMATCH
    buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
    if (attempt == 7) return -1;
  }
  const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
  long count = 0;
  for (ULONG i = 0; i < list->count; ++i) count += list->handles[i].owner_pid == pid ? 1 : 0;
  return count;
}

struct KeyboardSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MatchKeyboard(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<KeyboardSearch*>(param);
  wchar_t title[16];
  if (GetWindowTextW(window, title, 16) < 8 || std::wcsncmp(title, L"Keyboard", 8) != 0) {
    return TRUE;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (search->pid != 0 && pid != search->pid) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindKeyboard(DWORD pid) {
  KeyboardSearch search{pid, nullptr};
  EnumWindows(MatchKeyboard, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TitleOf(HWND window) {
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  return std::wstring(title, length > 0 ? static_cast<size_t>(length) : 0);
}

struct Footprint {
  LinuxMemory manager;
  LinuxMemory target;
  LinuxMemory helper;
  long manager_handles = -1;
  long manager_own_handles = -1;  // as the manager counts them (GetProcessHandleCount)
  long target_handles = -1;
  long objects = -1;
};

struct PhaseResult {
  bool pass = false;
  long typed = 0;
  long checkpoints = 0;
  long mismatches = 0;
  double memory_percent = 0;
  long handles = 0;
  long objects = 0;
};

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options) {}

  PhaseResult Run();

 private:
  bool StartManager();
  void CloseManager();
  bool StartApp(App& app);
  bool CloseAppProcess(App& app);
  void EmptyWindow(App& app);
  std::u16string TextOf(const App& app) const;
  LRESULT Diagnostic(WPARAM what) const;
  Footprint Measure();
  Footprint MeasureOnce();
  void PrintFootprint(const char* when, const Footprint& f) const;

  bool Focus(App& app);
  void RebuildModel(App& app);
  bool TypeRun(App& app, const std::vector<SoakKey>& keys, bool busy);
  bool WaitForModel(App& app);
  bool Settle();
  bool Checkpoint();
  bool SwitchMode(int32_t bypass);
  bool ChooseLayout(size_t index);
  bool OpenAndCloseMenus();
  bool PressShortcut(App& app, const SoakKey& key);
  bool Paste(App& app);
  bool OpenAndCloseFind(App& app);
  bool ClickRun(App& app);
  bool WaitForTitle(const wchar_t* part);
  bool OpenAndCloseConvert();
  bool KillHelper();
  void ReportMismatch(const App& app, const std::u16string& actual);
  std::vector<SoakKey> NextProse(size_t count);
  std::vector<SoakKey> NextLatin(size_t count);

  Options options_;
  HookLibrary hook_;
  PROCESS_INFORMATION manager_{};
  HWND keyboard_ = nullptr;
  UINT diagnostics_message_ = RegisterWindowMessageW(L"VarnelDiagnostics");
  UINT sleep_message_ = RegisterWindowMessageW(L"VarnexTargetSleep");
  std::vector<App> apps_;
  App* focused_ = nullptr;
  std::optional<Typist> model_;  // the focused application's model
  size_t layout_ = 0;
  size_t prose_at_[kLayoutCount] = {};
  size_t latin_at_ = 0;
  int32_t bypass_ = 1;
  unsigned random_ = 1;

  long typed_ = 0;
  long checkpoints_ = 0;
  long mismatches_ = 0;
  long layout_switches_ = 0;
  long mode_switches_ = 0;
  long app_restarts_ = 0;
  long helper_kills_ = 0;
  long menus_ = 0;
  long pastes_ = 0;
  long dialogs_ = 0;
  long busy_runs_ = 0;
  long clicks_ = 0;
  long click_runs_ = 0;
  bool convert_done_ = false;
  bool convert_pass_ = false;
  long emptied_ = 0;
  long idle_lock_presses_ = 0;
  long foreground_lost_ = 0;
  std::vector<std::string> events_;  // the last few, for a mismatch report
  void Note(const std::string& event) {
    events_.push_back(std::to_string(typed_) + ": " + event);
    if (events_.size() > 8) events_.erase(events_.begin());
  }
  int quick_kills_ = 0;
  DWORD helper_pid_ = 0;
  DWORD helper_started_ = 0;
};

unsigned NextRandom(unsigned* state) {
  *state = *state * 1103515245u + 12345u;
  return (*state >> 16) & 0x7FFF;
}

bool Soak::StartManager() {
  if (FindKeyboard(0) != nullptr) {
    std::printf("soak: a keyboard manager is already running\n");
    return false;
  }
  // Under Wine the manager starts its helper only when asked to.
  SetEnvironmentVariableW(L"VARNEX_HELPER32", options_.helper32 ? L"1" : L"0");
  if (!StartProcess(L"\"" + ExeDirectory() + L"Varnel.exe\"", &manager_)) return false;
  WaitUntil([&] { return (keyboard_ = FindKeyboard(manager_.dwProcessId)) != nullptr; },
            kTimeoutMs);
  if (keyboard_ == nullptr) return false;
  // Above the applications, as one keeps a keyboard that one clicks (the
  // setting may be stored from a soak before). Its set-up places it, with
  // the stored setting, when it shows it.
  WaitUntil([&] { return IsWindowVisible(keyboard_) != FALSE; }, kTimeoutMs);
  if ((GetWindowLongPtrW(keyboard_, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(keyboard_, WM_COMMAND, IDM_ALWAYS_ON_TOP, 0, SMTO_ABORTIFHUNG, kTimeoutMs,
                        &result);
  }
  if (options_.helper32) {
    HWND helper = nullptr;
    if (!WaitUntil([&] { return (helper = FindHelperWindow()) != nullptr; }, kTimeoutMs)) {
      std::printf("soak: the manager started no 32-bit helper\n");
      return false;
    }
    GetWindowThreadProcessId(helper, &helper_pid_);
    helper_started_ = GetTickCount();
  }
  return true;
}

void Soak::CloseManager() {
  if (manager_.hProcess == nullptr) return;
  if (keyboard_ != nullptr) PostMessageW(keyboard_, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(manager_.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
    std::printf("soak: the manager did not close; ended by force\n");
  }
  EndProcess(&manager_, kTimeoutMs);
}

bool Soak::StartApp(App& app) {
  bool started = false;
  const bool wide = !options_.helper32;
  switch (app.kind) {
    case AppKind::Target: {
      const std::wstring program =
          ExeDirectory() + (wide ? L"varnex-target.exe" : L"varnex-target32.exe");
      started = ::StartApp(L"\"" + program + L"\"", L"VarnexTarget", kTimeoutMs, &app.process);
      if (started) {
        app.edit = FindWindowExW(app.process.window, nullptr, L"VarnexTargetReadout", L"text");
        app.log = FindWindowExW(app.process.window, nullptr, L"VarnexTargetReadout", L"log");
      }
      break;
    }
    case AppKind::Notepad:
      started = ::StartApp(
          wide ? L"C:\\windows\\system32\\notepad.exe" : L"C:\\windows\\syswow64\\notepad.exe",
          L"Notepad", kTimeoutMs, &app.process);
      if (started) app.edit = FindWindowExW(app.process.window, nullptr, L"Edit", nullptr);
      break;
    case AppKind::WordPad: {
      wchar_t command[MAX_PATH];
      ExpandEnvironmentStringsW(
          wide ? L"\"%ProgramW6432%\\Windows NT\\Accessories\\wordpad.exe\""
               : L"\"%ProgramFiles(x86)%\\Windows NT\\Accessories\\wordpad.exe\"",
          command, MAX_PATH);
      started = ::StartApp(command, nullptr, kTimeoutMs, &app.process);
      if (started) {
        WaitUntil(
            [&] {
              app.edit = FindWindowExW(app.process.window, nullptr, L"RichEdit20W", nullptr);
              return app.edit != nullptr;
            },
            kTimeoutMs);
      }
      break;
    }
  }
  if (!started || app.edit == nullptr) {
    std::printf("soak: %s did not start\n", app.name);
    return false;
  }
  // A program still starting takes the foreground when it is ready, also
  // after the focus has moved on: keys meant for another window went into a
  // WordPad started a moment before. It is let finish and put in front first.
  WaitForInputIdle(app.process.process, kTimeoutMs);
  BringToForeground(app.process.window, kTimeoutMs);
  Sleep(300);
  BOOL wow64 = FALSE;
  IsWow64Process(app.process.process, &wow64);
  if ((wow64 != FALSE) != options_.helper32) {
    std::printf("soak: %s is not a %s-bit process\n", app.name, wide ? "64" : "32");
    return false;
  }
  app.history.clear();
  app.matched = 0;
  app.expected.clear();
  app.emptied = 0;
  app.last_key_shows = true;
  app.markers = 0;
  ++app.starts;
  return true;
}

bool Soak::CloseAppProcess(App& app) {
  // Emptied and unmodified first, so that closing asks nothing.
  if (app.kind != AppKind::Target && app.edit != nullptr) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(app.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG,
                        2000, &result);
    SendMessageTimeoutW(app.edit, EM_SETMODIFY, FALSE, 0, SMTO_ABORTIFHUNG, 2000, &result);
  }
  app.edit = nullptr;
  app.log = nullptr;
  return CloseApp(&app.process, kTimeoutMs);
}

void Soak::EmptyWindow(App& app) {
  DWORD_PTR result = 0;
  for (HWND window : {app.edit, app.log}) {
    if (window != nullptr) {
      SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG,
                          kTimeoutMs, &result);
    }
  }
  app.emptied = app.expected.size();
  ++emptied_;
  Note(std::string("emptied ") + app.name);
}

std::u16string Soak::TextOf(const App& app) const {
  return WithModelLineBreaks(ReadWindowText(app.edit));
}

LRESULT Soak::Diagnostic(WPARAM what) const {
  DWORD_PTR result = static_cast<DWORD_PTR>(-1);
  if (!SendMessageTimeoutW(keyboard_, diagnostics_message_, what, 0, SMTO_ABORTIFHUNG, kTimeoutMs,
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

// The smallest of a few readings a moment apart: a menu or a box just
// closed may leave memory that the heap gives back a moment later.
Footprint Soak::Measure() {
  Footprint least = MeasureOnce();
  for (int reading = 0; reading < 2; ++reading) {
    Sleep(150);
    const Footprint f = MeasureOnce();
    auto keep_least = [](long* kept, long value) {
      if (value >= 0 && (*kept < 0 || value < *kept)) *kept = value;
    };
    keep_least(&least.manager.resident_kib, f.manager.resident_kib);
    keep_least(&least.manager.anonymous_kib, f.manager.anonymous_kib);
    keep_least(&least.target.resident_kib, f.target.resident_kib);
    keep_least(&least.target.anonymous_kib, f.target.anonymous_kib);
    keep_least(&least.helper.resident_kib, f.helper.resident_kib);
    keep_least(&least.helper.anonymous_kib, f.helper.anonymous_kib);
    keep_least(&least.manager_handles, f.manager_handles);
    keep_least(&least.target_handles, f.target_handles);
  }
  return least;
}

Footprint Soak::MeasureOnce() {
  Footprint f;
  f.manager = MemoryOf(LinuxPidOf(L"Varnel.exe"));
  f.manager_handles = HandleCount(manager_.dwProcessId);
  f.manager_own_handles = Diagnostic(1);
  f.objects = Diagnostic(0);
  const App& target = apps_[0];
  f.target =
      MemoryOf(LinuxPidOf(options_.helper32 ? L"varnex-target32.exe" : L"varnex-target.exe"));
  f.target_handles = HandleCount(target.process.pid);
  if (options_.helper32) f.helper = MemoryOf(LinuxPidOf(L"VarnexHelper32.exe"));
  return f;
}

void Soak::PrintFootprint(const char* when, const Footprint& f) const {
  std::printf(
      "soak: %-7s %7ld keys: manager %ld KiB resident, %ld KiB anonymous, %ld handles (its own "
      "count %ld), %ld objects; target %ld KiB, %ld KiB, %ld handles",
      when, typed_, f.manager.resident_kib, f.manager.anonymous_kib, f.manager_handles,
      f.manager_own_handles, f.objects, f.target.resident_kib, f.target.anonymous_kib,
      f.target_handles);
  if (options_.helper32) {
    std::printf("; helper %ld KiB, %ld KiB", f.helper.resident_kib, f.helper.anonymous_kib);
  }
  std::printf("\n");
  std::fflush(stdout);
}

std::vector<SoakKey> Soak::NextProse(size_t count) {
  const Layout& layout = kLayouts[layout_];
  const size_t length = std::strlen(layout.prose);
  std::vector<SoakKey> keys;
  while (keys.size() < count) {
    const char c = layout.prose[prose_at_[layout_]];
    prose_at_[layout_] = (prose_at_[layout_] + 1) % length;
    const std::optional<KeyStroke> stroke = KeyForStreamCharacter(c);
    if (stroke) keys.push_back({*stroke, c, layout.type.stored, bypass_});
  }
  return keys;
}

std::vector<SoakKey> Soak::NextLatin(size_t count) {
  std::vector<SoakKey> keys;
  const size_t length = std::strlen(kLatin);
  while (keys.size() < count) {
    const char c = kLatin[latin_at_];
    latin_at_ = (latin_at_ + 1) % length;
    const std::optional<KeyStroke> stroke = KeyForCharacter(static_cast<unsigned char>(c));
    if (stroke) keys.push_back({*stroke, c, kLayouts[layout_].type.stored, bypass_});
  }
  return keys;
}

void PressInto(Typist& model, const SoakKey& key) {
  model.host().settings.kbd_type = key.kbd_type;
  model.host().settings.bypass = key.bypass;
  if (key.activation) {
    model.PressActivationKey();
    return;
  }
  if (key.control) {
    const KeyEvent down{KeyEventKind::KeyDown, key.stroke.virtual_key, key.stroke.scan_code,
                        key.stroke.shift, true};
    model.PressPassingKey(down, Label(key));
    if (key.inserts != nullptr) model.host().text += key.inserts;
    return;
  }
  model.Press(key.stroke, Label(key));
}

// The engine's state is per process, as the hook's is: a model of the
// application is its whole history replayed from a fresh start.
void Soak::RebuildModel(App& app) {
  model_.emplace(0);
  for (const SoakKey& key : app.history) PressInto(*model_, key);
  app.expected = model_->host().text;
}

bool Soak::Focus(App& app) {
  if (!BringToForeground(app.process.window, kTimeoutMs)) {
    std::printf("soak: %s did not come to the foreground\n", app.name);
    return false;
  }
  if (focused_ != &app) {
    focused_ = &app;
    RebuildModel(app);
  }
  return true;
}

// A text that matches counts once it still matches after the application
// has been made to retrieve more of its queue and a moment has passed: a
// stack being recomposed can pass through the final text (ACIP "sg", then
// "a": after the erasure of the halanta and GA's subjoined form, before the
// halanta comes again), and the keys still queued then met the next layout.
bool Soak::WaitForModel(App& app) {
  std::u16string actual;
  const bool same = WaitUntil(
      [&] {
        if ((actual = TextOf(app)) != app.Shown()) return false;
        DrainQueued(app.edit, 4);
        Sleep(30);
        return (actual = TextOf(app)) == app.Shown();
      },
      kTimeoutMs);
  if (!same) {
    ReportMismatch(app, actual);
    return false;
  }
  app.matched = app.history.size();
  return true;
}

void Soak::ReportMismatch(const App& app, const std::u16string& actual) {
  ++mismatches_;
  const std::u16string_view expected = app.Shown();
  size_t common = 0;
  while (common < actual.size() && common < expected.size() && actual[common] == expected[common]) {
    ++common;
  }
  const size_t from = common > 8 ? common - 8 : 0;
  std::printf("soak: MISMATCH in %s after %ld keys (%zu keys typed into it)\n", app.name, typed_,
              app.history.size());
  std::string keys;
  for (size_t i = app.matched; i < app.history.size(); ++i) {
    const SoakKey& key = app.history[i];
    keys += Label(key);
    if (i + 1 == app.history.size() || app.history[i + 1].kbd_type != key.kbd_type ||
        app.history[i + 1].bypass != key.bypass) {
      std::printf("soak:   keys since its last match (%s%s): \"%s\"\n", LayoutName(key.kbd_type),
                  key.bypass != 0 ? ", Tibetan off" : "", keys.c_str());
      keys.clear();
    }
  }
  // What the libraries and the application say, and whether the rest came late.
  const SharedHookState* state = MappedSharedState();
  if (state != nullptr) {
    std::printf("soak:   64-bit library: bypass %d, kbd type %d, busy %d\n", state->bypass,
                state->kbd_type, state->busy);
  }
  HookState32 state32;
  if (options_.helper32 && ReadHookState32(&state32)) {
    std::printf("soak:   32-bit library: hook %d, bypass %d, kbd type %d, busy %d\n",
                state32.hook ? 1 : 0, state32.bypass, state32.kbd_type, state32.busy ? 1 : 0);
  }
  std::printf("soak:   %s %s\n", app.name,
              WaitForSingleObject(app.process.process, 0) == WAIT_OBJECT_0 ? "has ended"
              : PingWindow(app.process.window)                             ? "answers"
                                                                           : "does not answer");
  DWORD foreground = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &foreground);
  std::printf("soak:   the foreground window is %s\n",
              foreground == app.process.pid ? "its own" : "another program's");
  for (const std::string& event : events_) std::printf("soak:   event after %s\n", event.c_str());
  Sleep(5000);
  std::printf("soak:   5 s later it shows %s\n",
              TextOf(app) == expected ? "the expected text" : "a different text still");
  std::printf("soak:   expected from unit %zu: %s\n", from,
              FormatCodePoints(expected.substr(from, 40)).c_str());
  std::printf("soak:   shown    from unit %zu: %s\n", from,
              FormatCodePoints(std::u16string_view(actual).substr(from, 40)).c_str());
  std::fflush(stdout);
}

bool Soak::TypeRun(App& app, const std::vector<SoakKey>& keys, bool busy) {
  std::vector<INPUT> inputs;
  std::u16string before_last;
  for (const SoakKey& key : keys) {
    AppendKeyPress({static_cast<WORD>(key.stroke.virtual_key), key.stroke.shift, false}, &inputs);
    before_last = model_->host().text;
    PressInto(*model_, key);
    app.history.push_back(key);
  }
  app.expected = model_->host().text;
  app.last_key_shows = app.expected != before_last;
  HANDLE thread = nullptr;
  if (busy && app.kind == AppKind::Target) {
    // The target sleeps in its own thread; the keys pile up meanwhile.
    PostMessageW(app.process.window, sleep_message_, options_.busy_ms, 0);
    ++busy_runs_;
  } else if (busy) {
    // Other applications are stopped from outside, as the burst tests do.
    thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                        GetWindowThreadProcessId(app.process.window, nullptr));
    if (thread != nullptr && SuspendThread(thread) == static_cast<DWORD>(-1)) {
      CloseHandle(thread);
      thread = nullptr;
    }
    if (thread != nullptr) ++busy_runs_;
  }
  if (GetForegroundWindow() != app.process.window) {
    // Keys go to the foreground window: taken, they would be typed elsewhere.
    ++foreground_lost_;
    Note(std::string("the foreground was not ") + app.name);
    if (!BringToForeground(app.process.window, kTimeoutMs)) {
      std::printf("soak: %s did not come back to the foreground\n", app.name);
      return false;
    }
  }
  if (busy) Note(std::string("a run while ") + app.name + " was busy");
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (thread != nullptr) {
    Sleep(options_.busy_ms);
    ResumeThread(thread);
    CloseHandle(thread);
  }
  typed_ += static_cast<long>(keys.size());
  if (sent != inputs.size()) {
    std::printf("soak: SendInput took %u of %zu inputs\n", sent, inputs.size());
    return false;
  }
  return WaitForModel(app);
}

// Returns once the focused application has retrieved every key sent to it,
// before anything changes that the keys still queued would meet (the
// layout, the focus, the helper): a text that matches the model shows only
// the keys that changed it. The target counts the marker key; into an
// editor, prose is typed on until a key changes the text, and the keys
// before it were retrieved before it.
bool Soak::Settle() {
  if (focused_ == nullptr) return true;
  App& app = *focused_;
  if (app.kind == AppKind::Target) {
    DWORD_PTR result = 0;
    SendKey(kMarkerVirtualKey, true);
    SendKey(kMarkerVirtualKey, false);
    ++app.markers;
    const UINT count_message = RegisterWindowMessageW(L"VarnexTargetCount");
    if (!WaitUntil(
            [&] {
              return SendMessageTimeoutW(app.process.window, count_message, 0, 0, SMTO_ABORTIFHUNG,
                                         2000, &result) != 0 &&
                     static_cast<LRESULT>(result) == app.markers;
            },
            kTimeoutMs)) {
      std::printf("soak: the target did not retrieve its marker key\n");
      return false;
    }
    return true;
  }
  for (int key = 0; key < 40 && !app.last_key_shows; ++key) {
    if (!TypeRun(app, bypass_ == 0 ? NextProse(1) : NextLatin(1), false)) return false;
  }
  DrainQueued(app.edit, 4);
  return true;
}

bool Soak::Checkpoint() {
  ++checkpoints_;
  // A visit ends with Enter, which passes untranslated and empties the
  // syllable: every window is at a syllable boundary at its checkpoint.
  if (focused_ != nullptr) {
    const SoakKey enter{*KeyForCharacter(U'\n'), '\n', kLayouts[layout_].type.stored, bypass_};
    if (!TypeRun(*focused_, {enter}, false)) return false;
  }
  if (!Settle()) return false;
  for (App& app : apps_) {
    // The engine's state of the model is then this application's.
    RebuildModel(app);
    if (!WaitForModel(app)) return false;
    // Emptied at a syllable boundary only: no later key erases what was
    // there, in the application or in the model.
    if (app.Shown().size() >= options_.empty_at_units && SyllableContext[0] == 0) EmptyWindow(app);
  }
  if (focused_ != nullptr) RebuildModel(*focused_);
  return true;
}

bool Soak::SwitchMode(int32_t bypass) {
  // Wine keeps the lights per thread, and a program started while the light
  // is on sometimes takes a press or two before its light follows (the
  // first two presses in a restarted WordPad did nothing): up to four
  // presses, the ones without effect counted.
  for (int press = 0; press < 4 && hook_.ByPass() != bypass; ++press) {
    PressLockKey(VK_SCROLL);
    if (!WaitUntil([&] { return hook_.ByPass() == bypass; }, 3000)) ++idle_lock_presses_;
  }
  if (hook_.ByPass() != bypass) {
    std::printf(
        "soak: the activation key did not switch Tibetan input %s in %s (bypass %d, "
        "foreground %s)\n",
        bypass == 0 ? "on" : "off", focused_ != nullptr ? focused_->name : "nothing",
        hook_.ByPass(),
        focused_ != nullptr && GetForegroundWindow() == focused_->process.window ? "yes" : "no");
    return false;
  }
  // The focused application's syllable met the switch: switched off, it
  // ends without its pending mark.
  if (focused_ != nullptr && model_) {
    const SoakKey press{{VK_SCROLL, 70, false}, '\0', kLayouts[layout_].type.stored, bypass_, true};
    PressInto(*model_, press);
    focused_->history.push_back(press);
    focused_->expected = model_->host().text;
  }
  bypass_ = bypass;
  ++mode_switches_;
  Note(bypass == 0 ? "Tibetan on" : "Tibetan off");
  // The manager's title follows the broadcast.
  const wchar_t* mode = bypass == 0 ? L"Tibetan" : L"English";
  if (!WaitUntil([&] { return TitleOf(keyboard_).find(mode) != std::wstring::npos; }, kTimeoutMs)) {
    std::printf("soak: the manager's title did not follow the switch: %ls\n",
                TitleOf(keyboard_).c_str());
    return false;
  }
  return true;
}

bool Soak::ChooseLayout(size_t index) {
  if (!Settle()) return false;
  layout_ = index;
  DWORD_PTR result = 0;
  // As the menu does it; sent, so that both libraries have it on return.
  if (!SendMessageTimeoutW(keyboard_, WM_COMMAND, kLayouts[index].type.menu_command, 0,
                           SMTO_ABORTIFHUNG, kTimeoutMs, &result)) {
    std::printf("soak: the manager did not answer the layout command\n");
    return false;
  }
  ++layout_switches_;
  Note(std::string("layout ") + kLayouts[index].type.name);
  if (bypass_ == 0) {
    const std::string name = kLayouts[index].type.name;
    const std::u16string title = kLayouts[index].type.title;
    const std::wstring wanted = L"Tibetan - " + std::wstring(title.begin(), title.end());
    if (!WaitUntil([&] { return TitleOf(keyboard_).find(wanted) != std::wstring::npos; },
                   kTimeoutMs)) {
      std::printf("soak: the title did not show %s: %ls\n", name.c_str(),
                  TitleOf(keyboard_).c_str());
      return false;
    }
  }
  return true;
}

// The notification icon's menu and the About box, opened and closed as a
// user does, with Tibetan input off (the menu takes Escape).
bool Soak::OpenAndCloseMenus() {
  // The open menu is a visible window of the menu class (#32768).
  auto menu_shown = [] {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
  };
  PostMessageW(keyboard_, kTrayIconMessage, 10000, WM_RBUTTONDOWN);
  const bool opened = WaitUntil(menu_shown, kTimeoutMs);
  bool closed = false;
  for (int attempt = 0; attempt < 20 && opened && !closed; ++attempt) {
    SendKey(VK_ESCAPE, true);
    SendKey(VK_ESCAPE, false);
    closed = WaitUntil([&] { return !menu_shown(); }, 500);
  }
  if (!opened || !closed) {
    std::printf("soak: the notification menu did not %s\n", opened ? "close" : "open");
    return false;
  }
  PostMessageW(keyboard_, WM_COMMAND, IDM_ABOUT, 0);
  HWND about = nullptr;
  WaitUntil([&] { return (about = FindWindowW(L"#32770", L"Tibetan Unicode")) != nullptr; },
            kTimeoutMs);
  if (about == nullptr) {
    std::printf("soak: the About box did not open\n");
    return false;
  }
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  if (!WaitUntil([] { return FindWindowW(L"#32770", L"Tibetan Unicode") == nullptr; },
                 kTimeoutMs)) {
    std::printf("soak: the About box did not close\n");
    return false;
  }
  ++menus_;
  Note("menu and About box");
  return true;
}

// A key that is no prose (a shortcut, Escape) typed into the focused
// application after the keys before it were retrieved, and into its model.
bool Soak::PressShortcut(App& app, const SoakKey& key) {
  PressInto(*model_, key);
  app.history.push_back(key);
  app.expected = model_->host().text;
  PressKey({static_cast<WORD>(key.stroke.virtual_key), key.stroke.shift, key.control}, [] {});
  ++typed_;
  return true;
}

// Control+V in the middle of a syllable: the known text arrives, and the
// syllable ended before it.
bool Soak::Paste(App& app) {
  if (!Settle()) return false;
  const SoakKey paste{{'V', 47, false}, 'V', kLayouts[layout_].type.stored, bypass_, false, true,
                      kPastedText};
  if (!PressShortcut(app, paste) || !WaitForModel(app)) return false;
  ++pastes_;
  Note(std::string("pasted into ") + app.name);
  return true;
}

// The Find dialog opened with Control+F in the middle of a syllable and
// closed with Escape: the text is left as it was.
bool Soak::OpenAndCloseFind(App& app) {
  if (!Settle()) return false;
  const int32_t kbd_type = kLayouts[layout_].type.stored;
  HWND dialog = nullptr;
  for (int press = 0; press < 3 && dialog == nullptr; ++press) {
    PressShortcut(app, {{'F', 33, false}, 'F', kbd_type, bypass_, false, true});
    WaitUntil([&] { return (dialog = FindProcessWindow(app.process.pid, L"#32770")) != nullptr; },
              kTimeoutMs / 3);
  }
  if (dialog == nullptr) {
    std::printf("soak: the Find dialog of %s did not open\n", app.name);
    return false;
  }
  for (int press = 0; press < 3 && IsWindow(dialog); ++press) {
    PressShortcut(app, {{VK_ESCAPE, 1, false}, '\x1b', kbd_type, bypass_});
    WaitUntil([&] { return !IsWindow(dialog); }, kTimeoutMs / 3);
  }
  if (IsWindow(dialog)) {
    std::printf("soak: the Find dialog of %s did not close\n", app.name);
    return false;
  }
  if (!BringToForeground(app.process.window, kTimeoutMs) || !WaitForModel(app)) return false;
  ++dialogs_;
  Note(std::string("Find dialog in ") + app.name);
  return true;
}

bool Soak::WaitForTitle(const wchar_t* part) {
  if (WaitUntil([&] { return TitleOf(keyboard_).find(part) != std::wstring::npos; }, kTimeoutMs)) {
    return true;
  }
  std::printf("soak: the chart's title did not show %ls: %ls\n", part, TitleOf(keyboard_).c_str());
  return false;
}

// A run of the prose clicked on the chart, key by key (a shifted key with
// Shift latched on the chart first): the manager presses each key, so the
// model takes it as pressed.
bool Soak::ClickRun(App& app) {
  if (GetForegroundWindow() != app.process.window &&
      !BringToForeground(app.process.window, kTimeoutMs)) {
    std::printf("soak: %s did not come to the foreground for the clicks\n", app.name);
    return false;
  }
  const std::vector<SoakKey> keys = bypass_ == 0
                                        ? NextProse(static_cast<size_t>(options_.click_run))
                                        : NextLatin(static_cast<size_t>(options_.click_run));
  std::u16string before_last;
  for (const SoakKey& key : keys) {
    const int button = chart::ButtonOfScanCode(key.stroke.scan_code, false);
    if (button == 0) {
      std::printf("soak: no button of the chart for %s\n", Label(key).c_str());
      return false;
    }
    if (key.stroke.shift) {
      ClickChartButton(keyboard_, IDC_SHIFT_LEFT);
      if (!WaitForTitle(L"(Shift)")) return false;
    }
    ClickChartButton(keyboard_, button);
    // The latch is released once the key is pressed.
    if (key.stroke.shift && !WaitForTitle(L"(Normal)")) return false;
    before_last = model_->host().text;
    PressInto(*model_, key);
    app.history.push_back(key);
    ++typed_;
    ++clicks_;
  }
  app.expected = model_->host().text;
  app.last_key_shows = app.expected != before_last;
  ++click_runs_;
  Note(std::string("clicked on the chart into ") + app.name);
  return WaitForModel(app);
}

// The Convert window opened, given a text in each direction and closed,
// options_.convert_rounds times: the manager's objects and handles are as
// before.
bool Soak::OpenAndCloseConvert() {
  const Footprint before = Measure();
  const auto convert_window = [&] {
    HWND window = FindWindowW(L"#32770", L"Convert");
    DWORD pid = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &pid);
    // Shown once it is made, with its controls.
    return pid == manager_.dwProcessId && IsWindowVisible(window) ? window : nullptr;
  };
  for (int round = 0; round < options_.convert_rounds; ++round) {
    PostMessageW(keyboard_, WM_COMMAND, IDM_CONVERT, 0);
    HWND convert = nullptr;
    if (!WaitUntil([&] { return (convert = convert_window()) != nullptr; }, kTimeoutMs)) {
      std::printf("soak: the Convert window did not open (round %d)\n", round + 1);
      return false;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(GetDlgItem(convert, IDC_CONVERT_SOURCE), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(round % 2 == 0 ? L"bkra shis bde legs/"
                                                                : L"\u0F56\u0F40\u0FB2\u0F0B"),
                        SMTO_ABORTIFHUNG, kTimeoutMs, &result);
    // Each direction in turn; choosing one converts the text.
    HWND list = GetDlgItem(convert, IDC_CONVERT_DIRECTION);
    SendMessageTimeoutW(list, CB_SETCURSEL, static_cast<WPARAM>(round % 6), 0, SMTO_ABORTIFHUNG,
                        kTimeoutMs, &result);
    SendMessageTimeoutW(convert, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_DIRECTION, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list), SMTO_ABORTIFHUNG, kTimeoutMs, &result);
    if (ReadWindowText(GetDlgItem(convert, IDC_CONVERT_RESULT)).empty()) {
      std::printf("soak: the Convert window gave nothing (round %d)\n", round + 1);
      return false;
    }
    PostMessageW(convert, WM_COMMAND, IDCANCEL, 0);
    if (!WaitUntil([&] { return !IsWindow(convert); }, kTimeoutMs)) {
      std::printf("soak: the Convert window did not close (round %d)\n", round + 1);
      return false;
    }
  }
  const Footprint after = Measure();
  convert_done_ = true;
  convert_pass_ = before.objects >= 0 && after.objects == before.objects &&
                  before.manager_handles >= 0 && after.manager_handles == before.manager_handles;
  std::printf(
      "soak: the Convert window opened and closed %d times: manager objects %ld -> %ld, "
      "handles %ld -> %ld: %s\n",
      options_.convert_rounds, before.objects, after.objects, before.manager_handles,
      after.manager_handles, convert_pass_ ? "pass" : "FAIL");
  Note("Convert window opened and closed");
  return true;
}

bool Soak::KillHelper() {
  HANDLE helper = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, helper_pid_);
  if (helper == nullptr) {
    std::printf("soak: the 32-bit helper is gone\n");
    return false;
  }
  const bool quick = GetTickCount() - helper_started_ < kHelperSettledMs;
  TerminateProcess(helper, 1);
  WaitForSingleObject(helper, kTimeoutMs);
  CloseHandle(helper);
  const DWORD old_pid = helper_pid_;
  HWND window = nullptr;
  if (!WaitUntil(
          [&] {
            window = FindHelperWindow();
            DWORD pid = 0;
            if (window != nullptr) GetWindowThreadProcessId(window, &pid);
            return window != nullptr && pid != old_pid;
          },
          kTimeoutMs)) {
    std::printf("soak: the manager did not start the 32-bit helper again\n");
    return false;
  }
  GetWindowThreadProcessId(window, &helper_pid_);
  helper_started_ = GetTickCount();
  quick_kills_ = quick ? quick_kills_ + 1 : 0;
  ++helper_kills_;
  Note("helper killed and started again");
  // The manager passes the settings and the mode on after the start.
  HookState32 state;
  if (!WaitUntil(
          [&] {
            return ReadHookState32(&state) && state.hook &&
                   state.kbd_type == kLayouts[layout_].type.stored && state.bypass == bypass_;
          },
          kTimeoutMs)) {
    std::printf("soak: the new helper has not got the settings\n");
    return false;
  }
  return true;
}

PhaseResult Soak::Run() {
  random_ = options_.seed;
  if (!hook_.Load(ExeDirectory() + L"Varnex.dll")) {
    std::printf("soak: Varnex.dll not loaded\n");
    return PhaseResult{};
  }
  for (const auto& [kind, name] :
       {std::pair{AppKind::Target, "the recording target"}, std::pair{AppKind::Notepad, "notepad"},
        std::pair{AppKind::WordPad, "WordPad"}}) {
    App app{};
    app.kind = kind;
    app.name = name;
    apps_.push_back(app);
  }
  bool ok = StartManager();
  for (App& app : apps_) ok = ok && StartApp(app);
  if (ok && !PutTextOnClipboard(kPastedText)) {
    std::printf("soak: the clipboard did not take the text to paste\n");
    ok = false;
  }
  const long warmup = options_.Warmup();
  std::printf("soak: %ld keys, %s programs, warm-up %ld keys; layouts:", options_.keys,
              options_.helper32 ? "32-bit (through the helper)" : "64-bit", warmup);
  for (const Layout& layout : kLayouts) std::printf(" %s", layout.type.name);
  std::printf("\n");
  std::fflush(stdout);

  size_t next_app = 0;
  long next_visit = 0, next_layout = options_.layout_every, next_mode = options_.mode_every;
  long next_restart = options_.restart_every, next_menu = options_.menu_every / 2;
  long next_kill = options_.helper_kill_every / 2, next_progress = options_.keys / 10;
  long next_paste = options_.paste_every / 2, next_dialog = options_.dialog_every;
  long next_click = options_.click_every / 2;
  int restart_turn = 0;
  long runs = 0;
  Footprint warm, end;
  bool warmed = false;
  if (ok) ok = ChooseLayout(0) && Focus(apps_[0]) && SwitchMode(0);

  while (ok && typed_ < options_.keys) {
    // Halfway through the warm-up: the heap's growth at the window's first
    // uses is the warm-up's, and its objects and handles are counted
    // around its rounds.
    if (!convert_done_ && typed_ >= warmup / 2) {
      ok = OpenAndCloseConvert() && Focus(*focused_);
      if (!ok) break;
    }
    if (!warmed && typed_ >= warmup) {
      warm = Measure();
      warmed = true;
      PrintFootprint("warm-up", warm);
    }
    if (typed_ >= next_progress) {
      std::printf(
          "soak: %ld keys, %ld checkpoints, %ld layout and %ld mode switches, %ld "
          "restarts, %ld helper kills, %ld menus, %ld busy runs\n",
          typed_, checkpoints_, layout_switches_, mode_switches_, app_restarts_, helper_kills_,
          menus_, busy_runs_);
      if (warmed) PrintFootprint("now", Measure());
      next_progress += options_.keys / 10;
    }
    if (typed_ >= next_visit) {
      ok = Checkpoint();
      if (!ok) break;
      if (typed_ >= next_restart) {
        // Notepad and WordPad in turn; the target runs throughout, so that
        // its footprint tells of a whole day with the hook.
        App& app = apps_[1 + restart_turn];
        restart_turn = 1 - restart_turn;
        if (focused_ == &app) focused_ = nullptr;
        ok = CloseAppProcess(app) && StartApp(app);
        ++app_restarts_;
        Note(std::string("restarted ") + app.name);
        next_restart += options_.restart_every;
        if (!ok) break;
      }
      if (options_.helper32 && typed_ >= next_kill &&
          (quick_kills_ < kQuickHelperKills ||
           GetTickCount() - helper_started_ >= kHelperSettledMs)) {
        ok = KillHelper();
        next_kill = typed_ + options_.helper_kill_every;
        if (!ok) break;
      }
      next_app = (next_app + 1) % apps_.size();
      ok = Focus(apps_[next_app]);
      Note(std::string("focus ") + apps_[next_app].name);
      next_visit = typed_ + options_.visit;
      continue;
    }
    if (typed_ >= next_layout) {
      ok = ChooseLayout((layout_ + 1) % kLayoutCount);
      next_layout += options_.layout_every;
      continue;
    }
    if (typed_ >= next_mode) {
      // Off, some Latin (and the menus now and then), on again. Keys still
      // queued are retrieved before the lock key, in the mode they were typed in.
      ok = SwitchMode(1);
      if (ok && typed_ >= next_menu) {
        ok = OpenAndCloseMenus() && Focus(*focused_);
        next_menu += options_.menu_every;
      }
      if (ok) ok = TypeRun(*focused_, NextLatin(12 + NextRandom(&random_) % 24), false);
      if (ok) ok = SwitchMode(0);
      next_mode += options_.mode_every;
      continue;
    }
    const bool editor = focused_->kind != AppKind::Target;
    if (editor && typed_ >= next_paste) {
      ok = Paste(*focused_);
      next_paste = typed_ + options_.paste_every;
      continue;
    }
    if (editor && typed_ >= next_dialog) {
      ok = OpenAndCloseFind(*focused_);
      next_dialog = typed_ + options_.dialog_every;
      continue;
    }
    if (typed_ >= next_click) {
      ok = ClickRun(*focused_);
      next_click = typed_ + options_.click_every;
      continue;
    }
    const bool busy = ++runs % options_.busy_every == 0;
    ok = TypeRun(*focused_, NextProse(static_cast<size_t>(options_.run)), busy);
  }
  if (ok) ok = Checkpoint();
  if (ok && !convert_done_) ok = OpenAndCloseConvert();
  if (ok && !warmed) {
    warm = Measure();
    warmed = true;
  }
  end = Measure();
  PrintFootprint("end", end);

  CloseManager();
  for (App& app : apps_) CloseAppProcess(app);

  // Criteria. Memory: the anonymous memory (the resident figure swings by
  // dropped code pages) grows by less than 1 % of the warm-up value or
  // 256 KiB, what Wine's heaps take in a few steps of their growth. Handles:
  // within 1 % or 2. Objects: back to the warm-up count.
  auto growth_percent = [](long before, long after) {
    return before > 0 ? 100.0 * static_cast<double>(after - before) / static_cast<double>(before)
                      : 0.0;
  };
  auto memory_ok = [](long before, long after) {
    return before > 0 && after > 0 && (after - before <= before / 100 || after - before <= 256);
  };
  auto handles_ok = [](long before, long after) {
    return before >= 0 && after >= 0 && (after - before <= before / 100 || after - before <= 2);
  };
  const double manager_memory =
      growth_percent(warm.manager.anonymous_kib, end.manager.anonymous_kib);
  const double target_memory = growth_percent(warm.target.anonymous_kib, end.target.anonymous_kib);
  PhaseResult result;
  result.typed = typed_;
  result.checkpoints = checkpoints_;
  result.mismatches = mismatches_;
  result.memory_percent = std::max(manager_memory, target_memory);
  const bool measured = warm.manager_handles >= 0 && warm.target_handles >= 0 && warm.objects >= 0;
  result.handles = measured ? std::max(end.manager_handles - warm.manager_handles,
                                       end.target_handles - warm.target_handles)
                            : 0;
  result.objects = measured ? end.objects - warm.objects : 0;
  const bool memory_pass = memory_ok(warm.manager.anonymous_kib, end.manager.anonymous_kib) &&
                           memory_ok(warm.target.anonymous_kib, end.target.anonymous_kib);
  const bool handles_pass = handles_ok(warm.manager_handles, end.manager_handles) &&
                            handles_ok(warm.target_handles, end.target_handles);
  const bool objects_pass = warm.objects >= 0 && end.objects == warm.objects;
  result.pass =
      ok && mismatches_ == 0 && memory_pass && handles_pass && objects_pass && convert_pass_;

  const char* phase = options_.helper32 ? "32-bit" : "64-bit";
  std::printf("soak: %s keys typed %ld (%ld runs, %ld while the application was busy)\n", phase,
              typed_, runs, busy_runs_);
  std::printf("soak: %s checkpoints %ld, mismatches %ld, windows emptied %ld\n", phase,
              checkpoints_, mismatches_, emptied_);
  std::printf(
      "soak: %s layout switches %ld, mode switches %ld (activation-key presses without "
      "effect %ld), notification menus and About boxes %ld\n",
      phase, layout_switches_, mode_switches_, idle_lock_presses_, menus_);
  std::printf("soak: %s pastes %ld, Find dialogs opened and closed %ld\n", phase, pastes_,
              dialogs_);
  std::printf("soak: %s keys clicked on the chart %ld (%ld runs); Convert window: %s\n", phase,
              clicks_, click_runs_, convert_pass_ ? "pass" : "FAIL");
  std::printf(
      "soak: %s restarts: %ld of notepad and WordPad, %ld of the 32-bit helper; the "
      "foreground taken before a run %ld times\n",
      phase, app_restarts_, helper_kills_, foreground_lost_);
  std::printf(
      "soak: %s anonymous memory: manager %ld -> %ld KiB (%+.2f %%), target %ld -> %ld KiB "
      "(%+.2f %%): %s\n",
      phase, warm.manager.anonymous_kib, end.manager.anonymous_kib, manager_memory,
      warm.target.anonymous_kib, end.target.anonymous_kib, target_memory,
      memory_pass ? "pass" : "FAIL");
  std::printf(
      "soak: %s resident memory: manager %ld -> %ld KiB (%+.2f %%), target %ld -> %ld KiB "
      "(%+.2f %%)\n",
      phase, warm.manager.resident_kib, end.manager.resident_kib,
      growth_percent(warm.manager.resident_kib, end.manager.resident_kib), warm.target.resident_kib,
      end.target.resident_kib, growth_percent(warm.target.resident_kib, end.target.resident_kib));
  std::printf("soak: %s manager handles %ld -> %ld, target handles %ld -> %ld: %s\n", phase,
              warm.manager_handles, end.manager_handles, warm.target_handles, end.target_handles,
              handles_pass ? "pass" : "FAIL");
  std::printf("soak: %s manager GDI/USER objects %ld -> %ld: %s\n", phase, warm.objects,
              end.objects, objects_pass ? "pass" : "FAIL");
  std::fflush(stdout);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long keys = 100000;
  bool phases[2] = {true, true};  // 64-bit programs, 32-bit programs through the helper
  unsigned seed = 1;
  int restart_every = 0;
  size_t empty_at = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--only" && i + 1 < argc) {
      const std::string bits = argv[++i];
      phases[0] = bits == "64";
      phases[1] = bits == "32";
    } else if (argument == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--restart-every" && i + 1 < argc) {
      restart_every = std::atoi(argv[++i]);
    } else if (argument == "--empty-at" && i + 1 < argc) {
      empty_at = std::strtoul(argv[++i], nullptr, 10);
    } else if (!argument.empty() && argument[0] != '-') {
      keys = std::strtol(argument.c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr,
                   "usage: varnex-soak [KEYS] [--only 64|32] [--seed N] [--restart-every KEYS] "
                   "[--empty-at UNITS]\n");
      return 2;
    }
  }
  if (!phases[0] && !phases[1]) {
    std::fprintf(stderr, "varnex-soak: --only 64 or --only 32\n");
    return 2;
  }
  const int phase_count = (phases[0] ? 1 : 0) + (phases[1] ? 1 : 0);
  PhaseResult total;
  total.pass = true;
  for (int bits = 0; bits < 2; ++bits) {
    if (!phases[bits]) continue;
    Options options;
    options.helper32 = bits == 1;
    options.keys = std::max(1L, keys / phase_count);
    options.ScaleTo(options.keys);
    options.seed = seed + static_cast<unsigned>(bits);
    if (restart_every > 0) options.restart_every = restart_every;
    if (empty_at > 0) options.empty_at_units = empty_at;
    Soak soak(options);
    const PhaseResult result = soak.Run();
    total.pass = total.pass && result.pass;
    total.typed += result.typed;
    total.checkpoints += result.checkpoints;
    total.mismatches += result.mismatches;
    total.memory_percent = std::max(total.memory_percent, result.memory_percent);
    total.handles = std::max(total.handles, result.handles);
    if (std::labs(result.objects) > std::labs(total.objects)) total.objects = result.objects;
  }
  std::printf("soak: %s\n", total.pass ? "PASS" : "FAIL");
  std::printf(
      "soak: %ld keys, %ld checkpoints, %ld mismatches, memory %+.2f %%, handles %+ld, "
      "objects %+ld\n",
      total.typed, total.checkpoints, total.mismatches, total.memory_percent, total.handles,
      total.objects);
  std::fflush(stdout);
  return total.pass ? 0 : 1;
}
