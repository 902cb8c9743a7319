// The exports of Varnex.dll in a real process under Wine: the shared record
// as the image provides it, the hook's installation and release, the mode
// switch and its broadcast, and the keys that the installed hook translates
// in this thread (keys are posted to the thread's own queue; with no focus
// window the hook posts its characters there too).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "hooklib/varnex.h"
#include "tests/hooklib/hooklib_test_support.h"
#include "tests/wine/driver.h"

using namespace varnex;

namespace {

using ::testing::ElementsAre;

RetrievedMessage KeyDown(UINT vk) {
  return {WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16)};
}
RetrievedMessage KeyUp(UINT vk) {
  return {WM_KEYUP, vk,
          static_cast<LPARAM>(1 | (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | 0xC0000000u)};
}

// One key press; the messages retrieved for its key-down. The key-up of a key
// that passed passes too; that of a translated key becomes WM_NULL.
std::vector<RetrievedMessage> Press(UINT vk) {
  std::vector<RetrievedMessage> down = PostKey(vk, true);
  const std::vector<RetrievedMessage> up = PostKey(vk, false);
  const bool passed = !down.empty() && down.front() == KeyDown(vk);
  EXPECT_THAT(up, ElementsAre(passed ? KeyUp(vk) : kNull));
  return down;
}

// Tibetan input on: Scroll Lock selected and its light on in this thread.
void SwitchTibetanOn(int32_t kbd_type) {
  SetKbdType(kbd_type);
  SetLockLight(VK_SCROLL, true);
  SetActivationKey(0);
  ASSERT_EQ(ByPass(), 0);
  DrainThreadQueue();
}

// What hooklib-peer.exe prints for arguments; with running, after its first
// line, leaving it running.
std::wstring RunPeer(const std::wstring& arguments, PROCESS_INFORMATION* running = nullptr) {
  return RunAndRead(L"\"" + ExeDirectory() + L"hooklib-peer.exe\" " + arguments, running);
}

// Leaves the shared record and this thread as the next test expects them,
// whatever the test did and wherever it stopped: no hook, the direct layout,
// Scroll Lock selected with every lock light off, an empty queue.
class SharedStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseMsgHook();
    for (int key : {VK_SCROLL, VK_NUMLOCK, VK_CAPITAL}) SetLockLight(key, false);
    SetKbdType(0);
    SetTibetanDigits(0);
    SetActivationKey(0);
    DrainThreadQueue();
  }
};
using SharedRecord = SharedStateTest;
using ActivationKey = SharedStateTest;
using Installation = SharedStateTest;

// The hook installed by this process for the whole test.
class HookedThread : public SharedStateTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(InstallMsgHook(), 1);
    DrainThreadQueue();
  }
  void TearDown() override {
    EXPECT_EQ(ReleaseMsgHook(), 0);
    SharedStateTest::TearDown();
  }
};

}  // namespace

// Must stay the first test: nothing has touched the shared record yet.
TEST_F(SharedRecord, StartsFromTheImageInASharedWritableSection) {
  EXPECT_EQ(ByPass(), 1);
  const IMAGE_SECTION_HEADER* section = SharedSectionHeader();
  ASSERT_NE(section, nullptr);
  const DWORD wanted = IMAGE_SCN_MEM_SHARED | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;
  EXPECT_EQ(section->Characteristics & wanted, wanted);

  const SharedHookState* state = MappedSharedState();
  EXPECT_EQ(state->hook, nullptr);
  EXPECT_EQ(state->bypass, 1);
  EXPECT_EQ(state->kbd_type, 0);
  EXPECT_EQ(state->activation_key, 0);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(state->message_name)), L"Varnex");
  for (int i = 6; i < kMessageNameUnits; ++i) EXPECT_EQ(state->message_name[i], 0);
  EXPECT_EQ(state->busy, 0);
  EXPECT_EQ(state->tibetan_digits, 0);
}

TEST_F(SharedRecord, IsSeenAndWrittenByAnotherProcess) {
  SetKbdType(7);
  SetLockLight(VK_NUMLOCK, true);
  SetActivationKey(1);
  EXPECT_EQ(RunPeer(L"state"), L"bypass=0 kbd=7 key=1 pid=0\n");
  RunPeer(L"set-kbd 3");
  EXPECT_EQ(MappedSharedState()->kbd_type, 3);
}

TEST_F(ActivationKey, BypassFollowsTheLightAndIsBroadcast) {
  struct Case {
    int32_t selector;
    int light_key;  // lock key whose light is on in this thread, 0 = none
    int32_t bypass;
  };
  const Case cases[] = {
      {1, VK_NUMLOCK, 0}, {1, 0, 1},          {0, VK_SCROLL, 0},  {2, VK_CAPITAL, 0},
      {2, VK_SCROLL, 1},  {5, VK_NUMLOCK, 1}, {-1, VK_SCROLL, 1},
  };
  const UINT kbd_state_message = RegisterWindowMessageW(L"Varnex");
  HWND window = CreateWindowExW(0, L"STATIC", L"broadcast listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DrainThreadQueue();
  for (const Case& c : cases) {
    SCOPED_TRACE("selector " + std::to_string(c.selector) + " light " +
                 std::to_string(c.light_key));
    for (int key : {VK_SCROLL, VK_NUMLOCK, VK_CAPITAL}) SetLockLight(key, key == c.light_key);
    SetActivationKey(c.selector);
    EXPECT_EQ(ByPass(), c.bypass);
    std::vector<RetrievedMessage> announced;
    MSG msg;
    while (PeekMessageW(&msg, window, kbd_state_message, kbd_state_message, PM_REMOVE)) {
      announced.push_back({msg.message, msg.wParam, msg.lParam});
    }
    EXPECT_THAT(announced,
                ElementsAre(RetrievedMessage{kbd_state_message, static_cast<WPARAM>(c.bypass),
                                             static_cast<LPARAM>(c.selector)}));
  }
  DestroyWindow(window);
}

// The manager copies the state from one library to the other with SetByPass:
// it must neither read a light nor announce the change (the announcement
// would come back to the manager as a new change).
TEST_F(ActivationKey, SetByPassStoresTheFlagWithoutLightOrBroadcast) {
  const UINT kbd_state_message = RegisterWindowMessageW(L"Varnex");
  HWND window = CreateWindowExW(0, L"STATIC", L"broadcast listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetKbdType(1);
  SetLockLight(VK_NUMLOCK, true);
  SetActivationKey(1);
  ASSERT_EQ(ByPass(), 0);
  DrainThreadQueue();
  const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {0, 0}, {5, 1}, {0, 0}, {-1, 1}};
  for (const auto& [argument, stored] : cases) {
    SCOPED_TRACE(argument);
    SetByPass(argument);
    EXPECT_EQ(ByPass(), stored);
    EXPECT_EQ(MappedSharedState()->activation_key, 1);
    EXPECT_EQ(MappedSharedState()->kbd_type, 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, window, kbd_state_message, kbd_state_message, PM_REMOVE));
  }
  DestroyWindow(window);
}

TEST_F(Installation, SecondInstallKeepsTheHookAndOneReleaseRemovesIt) {
  ASSERT_EQ(InstallMsgHook(), 1);
  const SharedHookState* state = MappedSharedState();
  const HHOOK first = state->hook;
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(state->installer_pid, GetCurrentProcessId());
  EXPECT_EQ(InstallMsgHook(), 1);
  EXPECT_EQ(state->hook, first);

  EXPECT_EQ(ReleaseMsgHook(), 0);
  EXPECT_EQ(state->hook, nullptr);
  EXPECT_EQ(ReleaseMsgHook(), 0);  // nothing left to release

  // No hook of ours is left behind: the key arrives untranslated.
  SwitchTibetanOn(0);
  EXPECT_THAT(Press('G'), ElementsAre(KeyDown('G')));
}

TEST_F(Installation, InstallAfterReleaseInstallsAnew) {
  ASSERT_EQ(InstallMsgHook(), 1);
  EXPECT_EQ(ReleaseMsgHook(), 0);
  ASSERT_EQ(InstallMsgHook(), 1);
  EXPECT_NE(MappedSharedState()->hook, nullptr);
  SwitchTibetanOn(0);
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
}

TEST_F(HookedThread, KeysPassUnchangedWhileBypassed) {
  SetLockLight(VK_SCROLL, false);
  SetActivationKey(0);
  ASSERT_EQ(ByPass(), 1);
  DrainThreadQueue();
  EXPECT_THAT(Press('G'), ElementsAre(KeyDown('G')));
}

TEST_F(HookedThread, TranslatedKeysPostBackspacesThenUnits) {
  SwitchTibetanOn(0);
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
  EXPECT_THAT(Press('A'), ElementsAre(Char(0x0F84)));
  EXPECT_THAT(Press('H'), ElementsAre(kErasureDown, kErasureChar, kErasureUp, kErasureDown,
                                      kErasureChar, kErasureUp, Char(0x0F43)));
  // Enter passes, and empties the syllable: the next h is not an aspirate.
  EXPECT_THAT(Press(VK_RETURN), ElementsAre(KeyDown(VK_RETURN)));
  uint16_t context[kContextCapacity] = {0};
  uint16_t output[kOutputBufferUnits] = {0};
  uint32_t count = 99;
  XConvertToJOLA(0, MapVirtualKeyW('H', MAPVK_VK_TO_VSC), context, output, &count);
  ASSERT_EQ(count, 0u);
  std::vector<RetrievedMessage> alone;
  for (const uint16_t* unit = output; *unit != 0; ++unit) alone.push_back(Char(*unit));
  EXPECT_EQ(Press('H'), alone);
}

TEST_F(HookedThread, EmptyOutputPostsOnlyItsErasures) {
  // ACIP: "kh" then "a" erases the open halanta and types nothing.
  SwitchTibetanOn(1);
  Press('K');
  Press('H');
  EXPECT_THAT(Press('A'), ElementsAre(kErasureDown, kErasureChar, kErasureUp));
}

TEST_F(HookedThread, AnyKeyboardTypeButOneIsTheDirectLayout) {
  SwitchTibetanOn(2);
  EXPECT_EQ(MappedSharedState()->kbd_type, 2);
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
}

TEST_F(HookedThread, TcrcAndTheTibetanDigitsSetting) {
  // TCRC: a halanta stack, and Tibetan digits whatever the setting.
  SwitchTibetanOn(3);
  EXPECT_THAT(Press('K'), ElementsAre(Char(0x0F40)));
  EXPECT_THAT(Press('A'), ElementsAre(Char(0x0F84)));
  EXPECT_THAT(Press('K'), ElementsAre(kErasureDown, kErasureChar, kErasureUp, Char(0x0F90)));
  EXPECT_THAT(Press('1'), ElementsAre(Char(0x0F21)));
  // JOLA and ACIP: ASCII digits until the setting is on.
  for (int32_t kbd_type : {0, 1}) {
    SCOPED_TRACE(kbd_type);
    SetTibetanDigits(0);
    SetKbdType(kbd_type);
    EXPECT_THAT(Press('2'), ElementsAre(Char('2')));
    SetTibetanDigits(1);
    EXPECT_EQ(MappedSharedState()->tibetan_digits, 1);
    EXPECT_THAT(Press('2'), ElementsAre(Char(0x0F22)));
  }
  uint16_t context[kContextCapacity] = {0x0F42, 0x0F84};
  uint16_t output[kOutputBufferUnits] = {0};
  uint32_t count = 0;
  XConvertToTCRC(0, MapVirtualKeyW('H', MAPVK_VK_TO_VSC), context, output, &count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(output[0], 0x0FB7);
  EXPECT_EQ(output[1], 0);
}

TEST_F(HookedThread, InstallEmptiesTheCallersSyllable) {
  SwitchTibetanOn(0);
  Press('G');
  Press('A');
  ASSERT_EQ(InstallMsgHook(), 1);  // already installed: only the syllable goes
  const std::vector<RetrievedMessage> h = Press('H');
  ASSERT_FALSE(h.empty());
  EXPECT_NE(h.front(), kErasureDown);
}

// A second start is refused while this process holds the hook; when it ends
// with a release, the hook stays with this process.
TEST_F(HookedThread, ReleaseInAProcessThatInstalledNothingKeepsTheHook) {
  const HHOOK held = MappedSharedState()->hook;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(RunPeer(L"install-release"), L"installed=1 released=0\n");
  EXPECT_EQ(MappedSharedState()->hook, held);
  EXPECT_EQ(MappedSharedState()->installer_pid, GetCurrentProcessId());
  SwitchTibetanOn(0);
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
}

TEST_F(HookedThread, KeyOnlyPeekedAtIsTranslatedOnceWhenRemoved) {
  SwitchTibetanOn(0);
  PostMessageW(nullptr, WM_KEYDOWN, 'G', 1 | (MapVirtualKeyW('G', MAPVK_VK_TO_VSC) << 16));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_THAT(DrainThreadQueue(), ElementsAre(Char(0x0F42)));
}

TEST_F(HookedThread, BusyFlagHoldsKeysBackUntilItIsStale) {
  SwitchTibetanOn(0);
  SharedHookState* state = MappedSharedState();
  state->busy_since = GetTickCount();
  state->busy = 1;
  EXPECT_THAT(PostKey('G', true), ElementsAre(KeyDown('G')));
  EXPECT_EQ(state->busy, 1);
  PostKey('G', false);

  // A flag set long ago was left by a translation that never finished.
  state->busy_since = GetTickCount() - 1500;
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
  EXPECT_EQ(state->busy, 0);
}

TEST_F(Installation, HookOfAnInstallerThatDiedIsReplaced) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "VarnexHooklibTestPeerReady");
  PROCESS_INFORMATION peer{};
  EXPECT_EQ(RunPeer(L"install VarnexHooklibTestPeerReady", &peer), L"installed=1\n");
  ASSERT_NE(peer.hProcess, nullptr);
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  SharedHookState* state = MappedSharedState();
  const HHOOK peers_hook = state->hook;
  ASSERT_NE(peers_hook, nullptr);
  EXPECT_EQ(state->installer_pid, peer.dwProcessId);

  // While the installer runs its hook counts.
  EXPECT_EQ(InstallMsgHook(), 1);
  EXPECT_EQ(state->hook, peers_hook);
  EXPECT_EQ(state->installer_pid, peer.dwProcessId);

  ASSERT_TRUE(EndProcess(&peer, 10000));
  CloseHandle(ready);
  // Windows removes the hook of a thread that ends; Wine does not, so do it
  // here as Windows would. The shared record still names the dead hook.
  UnhookWindowsHookEx(peers_hook);
  EXPECT_EQ(state->hook, peers_hook);

  EXPECT_EQ(InstallMsgHook(), 1);
  EXPECT_EQ(state->installer_pid, GetCurrentProcessId());
  SwitchTibetanOn(0);
  EXPECT_THAT(Press('G'), ElementsAre(Char(0x0F42)));
}
