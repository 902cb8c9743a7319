// Fault tests under Wine: a process that dies with the busy flag set, an
// installer killed without releasing the hook, a burst of keys that piles up
// in the target's queue, and hostile values written into the shared record
// by another process. Typing must recover and never garble: what arrives is
// what the editor model (tools/typist.h, behind varnex-type) gives for the
// same keys.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/typing_streams.h"
#include "tests/wine/fault_support.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

using namespace varnex_fault;

constexpr DWORD kTimeoutMs = 5000;

std::string Hex(const std::u16string& text) {
  return FormatCodePoints(text);
}

// What the target records for key presses, by the editor model.
void ExpectKeys(Typist& model, const std::string& keys, std::vector<CharRecord>* expected) {
  for (char c : keys) {
    const std::optional<KeyStroke> stroke = PressInModel(model, c, expected);
    ASSERT_TRUE(stroke && !stroke->shift) << "the fault tests type unshifted keys only: " << c;
  }
}

// Presses the keys one at a time, each retrieved before the next.
void PressKeys(RecordingTarget& target, const std::string& keys) {
  for (char c : keys) {
    const std::optional<KeyStroke> stroke = KeyForCharacter(static_cast<unsigned char>(c));
    ASSERT_TRUE(stroke);
    PressKey({static_cast<WORD>(stroke->virtual_key), false, false},
             [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)) << "key " << c; });
  }
}

// Types keys into the target and checks the text it then shows against the
// model, which holds what was typed into it so far.
void TypeAndCompare(RecordingTarget& target, Typist& model, const std::string& keys) {
  std::vector<CharRecord> ignored;
  ExpectKeys(model, keys, &ignored);
  PressKeys(target, keys);
  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text)) << "after " << keys;
}

// Posts the key presses of keys to window, as an automation tool or the
// application itself does: each key-up once the window's thread has
// retrieved what came of the key-down.
void PostKeys(HWND window, const std::string& keys) {
  for (char c : keys) {
    const std::optional<KeyStroke> stroke = KeyForCharacter(static_cast<unsigned char>(c));
    ASSERT_TRUE(stroke && !stroke->shift) << c;
    const WPARAM vk = stroke->virtual_key;
    const LPARAM data = 1 | (static_cast<LPARAM>(ScanOf(static_cast<WORD>(vk))) << 16);
    PostMessageW(window, WM_KEYDOWN, vk, data);
    DrainQueued(window, 12);
    PostMessageW(window, WM_KEYUP, vk, data | static_cast<LPARAM>(0xC0000000u));
    DrainQueued(window, 2);
  }
}

// Runs varnex-fault-peer with arguments; the process is returned running.
PROCESS_INFORMATION StartPeer(const std::wstring& arguments) {
  PROCESS_INFORMATION peer{};
  StartProcess(L"\"" + ExeDirectory() + L"varnex-fault-peer.exe\" " + arguments, &peer);
  return peer;
}

// A peer that signals a named event once it has done what the arguments
// (after the event's name) say, and then only waits to be killed.
bool StartSignallingPeer(const std::wstring& command, const std::wstring& arguments,
                         PROCESS_INFORMATION* peer) {
  static int serial = 0;
  const std::wstring event_name = L"VarnexFaultReady" + std::to_wstring(GetCurrentProcessId()) +
                                  L"_" + std::to_wstring(++serial);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  *peer = StartPeer(command + L" " + event_name + L" " + arguments);
  const bool signalled =
      peer->hProcess != nullptr && WaitForSingleObject(ready, kTimeoutMs) == WAIT_OBJECT_0;
  CloseHandle(ready);
  return signalled;
}

// A peer that installs the hook and then only waits to be killed.
bool StartInstallingPeer(PROCESS_INFORMATION* peer) {
  return StartSignallingPeer(L"install", L"", peer);
}

// Kills an installing peer. Windows drops a hook when the thread that set it
// ends; Wine keeps it, so do here what Windows does, and forget the record.
void EndInstallingPeer(PROCESS_INFORMATION& peer, SharedHookState* state) {
  if (peer.hProcess == nullptr) return;
  const DWORD pid = peer.dwProcessId;
  EndProcess(&peer, kTimeoutMs);
  if (state->installer_pid == pid && state->hook != nullptr) {
    UnhookWindowsHookEx(state->hook);
    state->hook = nullptr;
    state->installer_pid = 0;
  }
}

// What the target's "VarnexTargetFocus" message does with the focus.
enum class TargetFocus : WPARAM { None = 0, OtherThread = 1, Window = 2 };

void MoveTargetFocus(const RecordingTarget& target, TargetFocus where) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(target.app.window, RegisterWindowMessageW(L"VarnexTargetFocus"),
                      static_cast<WPARAM>(where), 0, SMTO_ABORTIFHUNG, 5000, &result);
}

class FaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(hook_.Load(ExeDirectory() + L"Varnex.dll"));
    state_ = MappedSharedState();
    ASSERT_NE(state_, nullptr);
  }

  void SetUp() override {
    ASSERT_EQ(state_->hook, nullptr) << "a hook left installed by an earlier test";
    hook_.SetActivationKey(0);
    ASSERT_EQ(hook_.ByPass(), 1);
  }

  // Tibetan input on while the target has the focus, off again at the end.
  void SwitchOn(RecordingTarget& target, KeyboardType kbd_type) {
    hook_.SetKbdType(kbd_type);
    ASSERT_TRUE(BringToForeground(target.app.window, kTimeoutMs));
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 0, kTimeoutMs));
    ASSERT_TRUE(target.Settle(kTimeoutMs));
  }
  void SwitchOff(RecordingTarget& target) {
    BringToForeground(target.app.window, kTimeoutMs);
    EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, hook_.ByPass, 1, kTimeoutMs));
    target.Settle(kTimeoutMs);
  }

  static HookLibrary hook_;
  static SharedHookState* state_;
};

HookLibrary FaultTest::hook_;
SharedHookState* FaultTest::state_ = nullptr;

TEST_F(FaultTest, BusyFlagOfAKilledProcessStopsTypingOnlyForTheStaleInterval) {
  ASSERT_EQ(hook_.InstallMsgHook(), 1);
  AtExit release([] { hook_.ReleaseMsgHook(); });
  RecordingTarget first, second;
  AtExit close([&] {
    CloseApp(&first.app, kTimeoutMs);
    CloseApp(&second.app, kTimeoutMs);
  });
  ASSERT_TRUE(second.Start(kTimeoutMs));
  ASSERT_TRUE(first.Start(kTimeoutMs));
  SwitchOn(first, KeyboardType::Jola);
  Typist model(KeyboardType::Jola);

  // A process dies between setting the flag and clearing it.
  PROCESS_INFORMATION peer = StartPeer(L"busy");
  ASSERT_NE(peer.hProcess, nullptr);
  ASSERT_EQ(WaitForSingleObject(peer.hProcess, kTimeoutMs), WAIT_OBJECT_0);
  DWORD exit_code = 0;
  GetExitCodeProcess(peer.hProcess, &exit_code);
  EndProcess(&peer, 0);
  ASSERT_EQ(exit_code, 9u);
  ASSERT_EQ(state_->busy, 1);
  const DWORD set_at = state_->busy_since;

  // While the flag is fresh, a translatable key reaches the application as
  // the plain key (nothing is lost, nothing is typed twice).
  PressKeys(first, "k");
  const DWORD pressed_after = GetTickCount() - set_at;
  std::printf("key retrieved %lu ms after the dead process set the flag\n",
              static_cast<unsigned long>(pressed_after));
  if (pressed_after < kStaleBusyMilliseconds) {
    model.host().text += u"k";
    EXPECT_EQ(Hex(first.Text()), Hex(model.host().text)) << "a key while another translates";
  } else {
    // The machine was too slow to press it within the interval: it counts
    // as typed after it.
    std::vector<CharRecord> ignored;
    ExpectKeys(model, "k", &ignored);
    EXPECT_EQ(Hex(first.Text()), Hex(model.host().text));
  }

  // Once the interval has passed, the next key clears the flag and is
  // translated, here and in every other process.
  while (GetTickCount() - set_at <= kStaleBusyMilliseconds + 10) Sleep(20);
  TypeAndCompare(first, model, "gah bk. ");
  EXPECT_EQ(state_->busy, 0);
  SwitchOff(first);

  SwitchOn(second, KeyboardType::Jola);
  Typist second_model(KeyboardType::Jola);
  TypeAndCompare(second, second_model, "gah bk. ");
  SwitchOff(second);
}

TEST_F(FaultTest, InstallerKilledWithoutReleasingLeavesTypingIntactAndANewStartInstalls) {
  // Whatever happened, no hook stays recorded for the next test.
  AtExit release([] { hook_.ReleaseMsgHook(); });
  PROCESS_INFORMATION installer{};
  AtExit end_installer([&] { EndInstallingPeer(installer, state_); });
  ASSERT_TRUE(StartInstallingPeer(&installer));
  ASSERT_NE(state_->hook, nullptr);
  ASSERT_EQ(state_->installer_pid, installer.dwProcessId);

  RecordingTarget target;
  AtExit close([&] { CloseApp(&target.app, kTimeoutMs); });
  ASSERT_TRUE(target.Start(kTimeoutMs));
  SwitchOn(target, KeyboardType::Jola);
  Typist model(KeyboardType::Jola);
  TypeAndCompare(target, model, "gah ");

  // The installer is killed. Windows drops a hook when the thread that set
  // it ends; Wine keeps it, so do here what Windows does.
  const HHOOK stale = state_->hook;
  EndProcess(&installer, kTimeoutMs);
  UnhookWindowsHookEx(stale);
  ASSERT_EQ(state_->hook, stale) << "the shared record still names the dead installer's hook";

  // No hook: the keys arrive as they are, the target keeps running.
  PressKeys(target, "gah");
  model.host().text += u"gah";
  EXPECT_TRUE(Running(target.app));
  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));

  // A new start installs a working hook despite the stale handle.
  PROCESS_INFORMATION second_installer{};
  AtExit end_second([&] { EndInstallingPeer(second_installer, state_); });
  ASSERT_TRUE(StartInstallingPeer(&second_installer)) << "InstallMsgHook of the new start";
  EXPECT_EQ(state_->installer_pid, second_installer.dwProcessId);
  ASSERT_TRUE(BringToForeground(target.app.window, kTimeoutMs));
  // A click empties the target's syllable, as the model's new one is empty.
  const LRESULT clicks = target.Count(1);
  ClickInWindow(target.app.window);
  ASSERT_TRUE(WaitUntil([&] { return target.Count(1) == clicks + 1; }, kTimeoutMs));
  ASSERT_TRUE(target.Settle(kTimeoutMs));
  ResetSyllableContext();
  TypeAndCompare(target, model, "gah bk. ");
  EXPECT_TRUE(Running(target.app));

  SwitchOff(target);
}

TEST_F(FaultTest, BurstOfKeysFasterThanTheTargetDrainsArrivesCompleteAndInOrder) {
  ASSERT_EQ(hook_.InstallMsgHook(), 1);
  AtExit release([] { hook_.ReleaseMsgHook(); });
  RecordingTarget target;
  AtExit close([&] { CloseApp(&target.app, kTimeoutMs); });
  ASSERT_TRUE(target.Start(kTimeoutMs));
  SwitchOn(target, KeyboardType::Acip);
  const size_t records_before = target.Log().size();

  // The first paragraph of the ACIP prose: no Shift, a few hundred keys.
  const std::string prose = kAcipProse;
  const std::string keys = prose.substr(0, prose.find('\n'));
  ASSERT_GT(keys.size(), 300u);
  Typist model(KeyboardType::Acip);
  std::vector<CharRecord> expected;
  ExpectKeys(model, keys, &expected);

  std::vector<INPUT> burst;
  for (char c : keys) {
    const KeyStroke stroke = *KeyForCharacter(static_cast<unsigned char>(c));
    for (bool down : {true, false}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = static_cast<WORD>(stroke.virtual_key);
      input.ki.wScan = static_cast<WORD>(ScanOf(input.ki.wVk));
      input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
      burst.push_back(input);
    }
  }
  // The target's thread stops while the whole burst is queued for it.
  const DWORD thread_id = GetWindowThreadProcessId(target.app.window, nullptr);
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread_id);
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  const UINT sent = SendInput(static_cast<UINT>(burst.size()), burst.data(), sizeof(INPUT));
  ResumeThread(thread);
  CloseHandle(thread);
  ASSERT_EQ(sent, burst.size());
  ASSERT_TRUE(target.Settle(4 * kTimeoutMs));

  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));
  std::vector<CharRecord> log = target.Log();
  ASSERT_GE(log.size(), records_before);
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(records_before));
  EXPECT_EQ(Describe(log), Describe(expected));
  SwitchOff(target);
}

// Wine keeps the hook of an installer killed with TerminateProcess, and the
// only handle naming it is the shared record's, which no installer trusts. The
// new installer's hook runs first and passes on only what the old one passes
// on too: every key is typed once.
TEST_F(FaultTest, HookLeftByAKilledInstallerUnderWineTypesNothingTwice) {
  PROCESS_INFORMATION installer{};
  AtExit end_installer([&] { EndProcess(&installer, kTimeoutMs); });
  ASSERT_TRUE(StartInstallingPeer(&installer));
  const HHOOK left = state_->hook;
  bool left_unhooked = false;
  AtExit unhook_left([&] {
    if (!left_unhooked) UnhookWindowsHookEx(left);
  });
  EndProcess(&installer, kTimeoutMs);

  ASSERT_EQ(hook_.InstallMsgHook(), 1);
  AtExit release([] { hook_.ReleaseMsgHook(); });
  ASSERT_NE(state_->hook, left) << "a hook of its own";
  RecordingTarget target;
  AtExit close([&] { CloseApp(&target.app, kTimeoutMs); });
  ASSERT_TRUE(target.Start(kTimeoutMs));
  SwitchOn(target, KeyboardType::Acip);
  const size_t records_before = target.Log().size();
  Typist model(KeyboardType::Acip);
  std::vector<CharRecord> expected;
  ExpectKeys(model, "b-kra shis ", &expected);
  PressKeys(target, "b-kra shis ");
  EXPECT_EQ(Hex(target.Text()), Hex(model.host().text));
  std::vector<CharRecord> log = target.Log();
  ASSERT_GE(log.size(), records_before);
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(records_before));
  EXPECT_EQ(Describe(log), Describe(expected));
  SwitchOff(target);
  EXPECT_EQ(hook_.ByPass(), 1);
  // The old hook was there all along (this is where Windows differs).
  left_unhooked = true;
  EXPECT_TRUE(UnhookWindowsHookEx(left)) << "Wine dropped the killed installer's hook";
}

// A thread hook of this process that only counts its calls: the hook of
// another program, which no Varnex call may remove.
int BystanderCalls = 0;
LRESULT CALLBACK CountingHook(int code, WPARAM removal, LPARAM message) {
  ++BystanderCalls;
  return CallNextHookEx(nullptr, code, removal, message);
}

bool BystanderRuns() {
  const int before = BystanderCalls;
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE)) {
  }
  return BystanderCalls > before;
}

// The parameters of every message of one kind that reached window.
std::vector<std::pair<WPARAM, LPARAM>> Received(HWND window, UINT message) {
  std::vector<std::pair<WPARAM, LPARAM>> received;
  MSG msg;
  while (PeekMessageW(&msg, window, message, message, PM_REMOVE)) {
    received.emplace_back(msg.wParam, msg.lParam);
  }
  return received;
}

std::wstring Hex(const void* value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
  return text;
}

// Another process writes a foreign message name, a hook handle and an
// installer of its choosing into the shared record. A new installer still
// installs a working hook and removes no other hook, and a freshly started
// program broadcasts "Varnex" and nothing else when it switches the mode.
TEST_F(FaultTest, HostileSharedRecordLeavesTypingAndTheBroadcastAlone) {
  const std::wstring kHostileName = L"NotVarnexAtAll";  // all 14 units, no terminator
  const UINT varnex_message = RegisterWindowMessageW(L"Varnex");
  const UINT hostile_message = RegisterWindowMessageW(kHostileName.c_str());
  HWND listener = CreateWindowExW(0, L"STATIC", L"broadcast listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(listener, nullptr);
  AtExit destroy([&] { DestroyWindow(listener); });
  HHOOK bystander = SetWindowsHookExW(WH_GETMESSAGE, CountingHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(bystander, nullptr);
  AtExit unhook([&] { UnhookWindowsHookEx(bystander); });
  ASSERT_TRUE(BystanderRuns());

  const SharedHookState clean = *state_;
  struct Forgery {
    const char* what;
    std::wstring fields;
  };
  const Forgery forgeries[] = {
      {"a foreign message name filling the field", L"name=" + kHostileName},
      {"a live process with its creation time as the installer", L"hook=5a5a0 pid=self"},
      {"the new installer's own pid", L"hook=5a5a0 pid=" + std::to_wstring(GetCurrentProcessId())},
      {"another program's hook, its installer gone", L"hook=" + Hex(bystander) + L" pid=0"},
      {"all of them", L"name=" + kHostileName + L" hook=" + Hex(bystander) + L" pid=self"},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    PROCESS_INFORMATION forger{};
    AtExit restore([&] {
      EndProcess(&forger, kTimeoutMs);
      hook_.ReleaseMsgHook();
      *state_ = clean;
    });
    ASSERT_TRUE(StartSignallingPeer(L"forge", forgery.fields, &forger));
    ASSERT_EQ(hook_.InstallMsgHook(), 1);
    EXPECT_TRUE(BystanderRuns()) << "another program's hook was removed";

    // A program started now maps the library afresh and switches the mode.
    RecordingTarget target;
    AtExit close([&] { CloseApp(&target.app, kTimeoutMs); });
    ASSERT_TRUE(target.Start(kTimeoutMs));
    Received(listener, varnex_message);
    Received(listener, hostile_message);
    SwitchOn(target, KeyboardType::Jola);
    // Its Scroll Lock press announces Tibetan input (0) with selector 0.
    std::vector<std::pair<WPARAM, LPARAM>> announced;
    const std::pair<WPARAM, LPARAM> tibetan_on{0, 0};
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (const auto& parameters : Received(listener, varnex_message)) {
            announced.push_back(parameters);
          }
          return std::find(announced.begin(), announced.end(), tibetan_on) != announced.end();
        },
        kTimeoutMs))
        << "no \"Varnex\" broadcast of the switch";
    EXPECT_TRUE(Received(listener, hostile_message).empty()) << "the forged name was broadcast";
    Typist model(KeyboardType::Jola);
    TypeAndCompare(target, model, "gah bk. ");
    SwitchOff(target);
    EXPECT_TRUE(Running(target.app));
  }
}

}  // namespace

namespace {

// Keys posted to the target's window while its thread has no focus (GetFocus()
// is null), or while the focus is a window of another thread attached to its
// input: the text goes into the window of the key, once, and nowhere else.
TEST_F(FaultTest, KeysForAWindowWithoutTheFocusAreTypedIntoThatWindow) {
  ASSERT_EQ(hook_.InstallMsgHook(), 1);
  AtExit release([] { hook_.ReleaseMsgHook(); });
  for (KeyboardType kbd_type : {KeyboardType::Jola, KeyboardType::Acip}) {
    for (TargetFocus focus : {TargetFocus::None, TargetFocus::OtherThread}) {
      SCOPED_TRACE(std::string(kbd_type == KeyboardType::Jola ? "JOLA" : "ACIP") +
                   (focus == TargetFocus::None ? ", no focus" : ", focus in another thread"));
      // A fresh target each time: its syllable is empty, as the model's.
      RecordingTarget target;
      AtExit close([&] { CloseApp(&target.app, kTimeoutMs); });
      ASSERT_TRUE(target.Start(kTimeoutMs));
      SwitchOn(target, kbd_type);
      const size_t records_before = target.Log().size();

      MoveTargetFocus(target, focus);
      const std::string keys = kbd_type == KeyboardType::Jola ? "gah bk. " : "b-kra shis ";
      Typist model(kbd_type);
      std::vector<CharRecord> expected;
      ExpectKeys(model, keys, &expected);
      PostKeys(target.app.window, keys);
      const LRESULT elsewhere = target.Count(3);
      MoveTargetFocus(target, TargetFocus::Window);

      std::vector<CharRecord> log = target.Log();
      ASSERT_GE(log.size(), records_before);
      log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(records_before));
      EXPECT_EQ(Describe(log), Describe(expected));
      EXPECT_EQ(elsewhere, 0) << "characters typed into the other thread";
    }
  }
  // Tibetan input stayed on from case to case (the bypass flag is shared).
  // After focus moved between attached threads, Wine no longer toggles the
  // Scroll Lock light on a press here, so the flag is put back directly.
  state_->bypass = 1;
}

}  // namespace
