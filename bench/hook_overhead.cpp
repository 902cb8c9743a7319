// What the hook costs the applications it runs in, under Wine: the same work
// with no hook, with a hook that only calls CallNextHookEx, and with
// Varnex.dll's hook, the three alternating in rounds of one run.
//
//   varnex-hook-overhead [ROUNDS]     (default 5)
//
// 1. Messages that are not keys: batches of posted messages retrieved and
//    dispatched by a message loop (the loop's time only). Each batch runs
//    under all three configurations in turn, so that they meet the same
//    machine load: the difference between the hooks is small against the
//    load's changes from one second to the next.
// 2. Key messages: key-down and key-up posted one keystroke at a time and
//    run through the loop with TranslateMessage; with Varnex's hook and
//    Tibetan input on, each is translated. The prose of each keyboard type
//    (JOLA, ACIP, EWTS) in turn, typed with that type.
// 3. Latency: a key press injected with SendInput into this process's window
//    until the last character it gives arrives, with and without the hook
//    (the ACIP prose).
// Prints the medians over the rounds and the ratios of the medians, and
// last one line per figure for scripts: "ratio ordinary: R", "ratio keys
// jola: R" (acip, ewts), each Varnex / pass-through, and "latency ratio: R",
// Varnex / no hook.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/typing_streams.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

constexpr int kNonKeyMessagesPerRound = 50000;
constexpr int kNonKeyBatch = 5000;
constexpr int kKeystrokesPerRound = 2000;  // per keyboard type
constexpr int kLatencyPressesPerRound = 40;
constexpr UINT kBenchMessage = WM_APP + 1;

enum Config { kNoHook, kPassThrough, kVarnex, kConfigs };
const char* const kConfigNames[kConfigs] = {"no hook", "pass-through hook", "Varnex hook"};

struct Library {
  HMODULE module = nullptr;
  template <typename F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
};

int32_t (*InstallMsgHook)() = nullptr;
int32_t (*ReleaseMsgHook)() = nullptr;
int32_t (*ByPass)() = nullptr;
void (*SetKbdType)(int32_t) = nullptr;
void (*SetActivationKey)(int32_t) = nullptr;
int (*InstallPassThroughHook)() = nullptr;
void (*ReleasePassThroughHook)() = nullptr;

HWND window = nullptr;
long long bench_messages = 0;
long long characters = 0;
LARGE_INTEGER last_character_time{};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kBenchMessage:
      ++bench_messages;
      return 0;
    case WM_CHAR:
      ++characters;
      QueryPerformanceCounter(&last_character_time);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool Install(Config config) {
  switch (config) {
    case kNoHook:
      return true;
    case kPassThrough:
      return InstallPassThroughHook() == 1;
    case kVarnex:
      return InstallMsgHook() == 1;
    default:
      return false;
  }
}

void Release(Config config) {
  if (config == kPassThrough) ReleasePassThroughHook();
  if (config == kVarnex) ReleaseMsgHook();
  Drain();
}

// Tibetan input on: this thread sees the Scroll Lock light on, and
// SetActivationKey derives the bypass flag from it.
bool TibetanInputOn(int32_t kbd_type) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SCROLL] |= 1;
  SetKeyboardState(keys);
  SetKbdType(kbd_type);
  SetActivationKey(0);
  Drain();
  return ByPass() == 0;
}

// Seconds that the loop takes to retrieve and dispatch one batch of posted
// messages that are not keys.
double PumpNonKeyBatch() {
  bench_messages = 0;
  for (int i = 0; i < kNonKeyBatch; ++i) PostMessageW(window, kBenchMessage, i, 0);
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  Drain();
  QueryPerformanceCounter(&end);
  if (bench_messages != kNonKeyBatch) {
    std::fprintf(stderr, "lost messages: %lld of %d\n", bench_messages, kNonKeyBatch);
    std::exit(1);
  }
  return Seconds(start, end);
}

// Keystrokes per second: post, retrieve, translate and dispatch.
double PumpKeystrokes(const std::vector<KeyStroke>& keys) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  size_t next = 0;
  for (int i = 0; i < kKeystrokesPerRound; ++i) {
    const KeyStroke& key = keys[next];
    const LPARAM data = 1 | (static_cast<LPARAM>(key.scan_code) << 16);
    PostMessageW(window, WM_KEYDOWN, key.virtual_key, data);
    PostMessageW(window, WM_KEYUP, key.virtual_key, data | static_cast<LPARAM>(0xC0000000u));
    Drain();
    if (++next == keys.size()) next = 0;
  }
  QueryPerformanceCounter(&end);
  return kKeystrokesPerRound / Seconds(start, end);
}

// Median seconds from SendInput of a key press to the last character it
// gives; expected holds how many WM_CHARs each key gives in this setting.
double MedianLatency(const std::vector<KeyStroke>& keys, const std::vector<int>& expected) {
  std::vector<double> samples;
  for (int i = 0; i < kLatencyPressesPerRound; ++i) {
    const KeyStroke& key = keys[i % keys.size()];
    INPUT press[2] = {};
    for (INPUT& input : press) {
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = static_cast<WORD>(key.virtual_key);
      input.ki.wScan = static_cast<WORD>(key.scan_code);
    }
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    characters = 0;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    SendInput(2, press, sizeof(INPUT));
    const DWORD deadline = GetTickCount() + 2000;
    while (characters < expected[i % keys.size()] && GetTickCount() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Drain();
    }
    if (characters < expected[i % keys.size()]) {
      std::fprintf(stderr, "key %u gave %lld of %d characters\n", key.virtual_key, characters,
                   expected[i % keys.size()]);
      std::exit(1);
    }
    samples.push_back(Seconds(start, last_character_time));
    Sleep(5);
    Drain();
  }
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool LoadLibraries() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
  const Library varnex{LoadLibraryW((dir + L"Varnex.dll").c_str())};
  const Library pass{LoadLibraryW((dir + L"varnex-passthrough-hook.dll").c_str())};
  if (varnex.module == nullptr || pass.module == nullptr) return false;
  InstallMsgHook = varnex.Get<int32_t (*)()>("InstallMsgHook");
  ReleaseMsgHook = varnex.Get<int32_t (*)()>("ReleaseMsgHook");
  ByPass = varnex.Get<int32_t (*)()>("ByPass");
  SetKbdType = varnex.Get<void (*)(int32_t)>("SetKbdType");
  SetActivationKey = varnex.Get<void (*)(int32_t)>("SetActivationKey");
  InstallPassThroughHook = pass.Get<int (*)()>("InstallPassThroughHook");
  ReleasePassThroughHook = pass.Get<void (*)()>("ReleasePassThroughHook");
  return InstallMsgHook && ReleaseMsgHook && ByPass && SetKbdType && SetActivationKey &&
         InstallPassThroughHook && ReleasePassThroughHook;
}

bool CreateBenchWindow() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"VarnexHookOverhead";
  if (RegisterClassW(&window_class) == 0) return false;
  window = CreateWindowExW(0, L"VarnexHookOverhead", L"Varnex hook overhead",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           window_class.hInstance, nullptr);
  if (window == nullptr) return false;
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) {
    SetForegroundWindow(window);
    Drain();
    Sleep(10);
  }
  SetFocus(window);
  Drain();
  return GetForegroundWindow() == window && GetFocus() == window;
}

void PrintRow(const char* name, double value, const char* unit) {
  std::printf("  %-18s %14.0f %s\n", name, value, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (!LoadLibraries()) {
    std::fprintf(stderr, "cannot load Varnex.dll and varnex-passthrough-hook.dll beside me\n");
    return 1;
  }
  if (!CreateBenchWindow()) {
    std::fprintf(stderr, "the benchmark window did not get the focus\n");
    return 1;
  }

  // The hook reads Shift from the thread's key state, which posted keys do
  // not change: the streams leave out the shifted keys (and Enter), and the
  // model types the same streams.
  struct Layout {
    const char* name;
    int32_t kbd_type;
    const char* prose;
    std::vector<KeyStroke> keys;
  };
  Layout layouts[] = {{"jola", StoredNumber(KeyboardType::Jola), kJolaProse, {}},
                      {"acip", StoredNumber(KeyboardType::Acip), kAcipProse, {}},
                      {"ewts", StoredNumber(KeyboardType::Ewts), kEwtsProse, {}}};
  constexpr int kLatencyLayout = 1;  // ACIP
  for (Layout& layout : layouts) {
    for (const char* c = layout.prose; *c != 0; ++c) {
      const std::optional<KeyStroke> key = KeyForCharacter(static_cast<unsigned char>(*c));
      if (key && !key->shift && key->virtual_key != kVkEnter) layout.keys.push_back(*key);
    }
  }
  // Characters that each key gives: one without the hook; with it, what the
  // editor model says the hook posts (a WM_CHAR 8 for each erasure, then the
  // text). Keys that give none with the hook are left out of the latency.
  std::vector<KeyStroke> latency_keys;
  std::vector<int> plain_characters;
  std::vector<int> hooked_characters;
  {
    Typist model(layouts[kLatencyLayout].kbd_type);
    for (const KeyStroke& key : layouts[kLatencyLayout].keys) {
      const TraceStep step = model.Press(key, "");
      const int given = static_cast<int>(step.backspaces + step.output.size());
      if (given == 0) continue;
      latency_keys.push_back(key);
      plain_characters.push_back(1);
      hooked_characters.push_back(given);
    }
  }

  const auto set_up = [](Config config, int32_t kbd_type) {
    if (!Install(config)) {
      std::fprintf(stderr, "cannot install the %s\n", kConfigNames[config]);
      std::exit(1);
    }
    if (config == kVarnex && !TibetanInputOn(kbd_type)) {
      std::fprintf(stderr, "Tibetan input did not come on\n");
      std::exit(1);
    }
  };
  constexpr int kLayouts = 3;
  std::vector<double> nonkey[kConfigs], keystrokes[kLayouts][kConfigs], latency[2];
  for (int round = 0; round < rounds; ++round) {
    double nonkey_seconds[kConfigs] = {};
    for (int batch = 0; batch < kNonKeyMessagesPerRound / kNonKeyBatch; ++batch) {
      for (int k = 0; k < kConfigs; ++k) {
        const Config config = static_cast<Config>((round + batch + k) % kConfigs);
        set_up(config, 0);
        nonkey_seconds[config] += PumpNonKeyBatch();
        Release(config);
      }
    }
    for (int c = 0; c < kConfigs; ++c)
      nonkey[c].push_back(kNonKeyMessagesPerRound / nonkey_seconds[c]);
    for (int l = 0; l < kLayouts; ++l) {
      for (int k = 0; k < kConfigs; ++k) {
        const Config config = static_cast<Config>((round + l + k) % kConfigs);  // rotate the order
        set_up(config, layouts[l].kbd_type);
        keystrokes[l][config].push_back(PumpKeystrokes(layouts[l].keys));
        Release(config);
      }
    }
    for (int k = 0; k < kConfigs; ++k) {
      const Config config = static_cast<Config>((round + k) % kConfigs);
      if (config == kPassThrough) continue;
      set_up(config, layouts[kLatencyLayout].kbd_type);
      // Each round types from the start of the prose with a fresh syllable.
      latency[config == kVarnex ? 1 : 0].push_back(
          MedianLatency(latency_keys, config == kVarnex ? hooked_characters : plain_characters));
      Release(config);
    }
  }

  std::printf("Rounds: %d, the three configurations alternating in each (medians shown)\n", rounds);
  std::printf(
      "\nMessages that are not keys (%d per round in batches of %d, each batch under every"
      " configuration in turn; loop time only):\n",
      kNonKeyMessagesPerRound, kNonKeyBatch);
  for (int c = 0; c < kConfigs; ++c) PrintRow(kConfigNames[c], Median(nonkey[c]), "messages/s");
  std::printf("  ratio Varnex / pass-through: %.3f   ratio Varnex / no hook: %.3f\n",
              Median(nonkey[kVarnex]) / Median(nonkey[kPassThrough]),
              Median(nonkey[kVarnex]) / Median(nonkey[kNoHook]));
  double key_ratio[kLayouts];
  for (int l = 0; l < kLayouts; ++l) {
    std::printf(
        "\nKey messages (%d keystrokes per round, %s prose without Shift; translated with the"
        " hook):\n",
        kKeystrokesPerRound, layouts[l].name);
    for (int c = 0; c < kConfigs; ++c) {
      PrintRow(kConfigNames[c], Median(keystrokes[l][c]), "keystrokes/s");
    }
    key_ratio[l] = Median(keystrokes[l][kVarnex]) / Median(keystrokes[l][kPassThrough]);
    std::printf("  ratio Varnex / pass-through: %.3f   ratio Varnex / no hook: %.3f\n",
                key_ratio[l], Median(keystrokes[l][kVarnex]) / Median(keystrokes[l][kNoHook]));
  }
  const double latency_ratio = Median(latency[1]) / Median(latency[0]);
  std::printf("\nKey press (SendInput) to its last character, %d presses per round (%s prose):\n",
              kLatencyPressesPerRound, layouts[kLatencyLayout].name);
  std::printf("  no hook %8.1f us   Varnex hook %8.1f us   ratio Varnex / no hook: %.3f\n",
              Median(latency[0]) * 1e6, Median(latency[1]) * 1e6, latency_ratio);
  std::printf("\nratio ordinary: %.3f\n", Median(nonkey[kVarnex]) / Median(nonkey[kPassThrough]));
  for (int l = 0; l < kLayouts; ++l)
    std::printf("ratio keys %s: %.3f\n", layouts[l].name, key_ratio[l]);
  std::printf("latency ratio: %.3f\n", latency_ratio);
  return 0;
}
