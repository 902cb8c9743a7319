// The manager's helper for 32-bit programs, VarnexHelper32.exe, on its own
// under Wine (32-bit build): it installs the 32-bit library's hook, carries
// out the manager's commands through its window, ends and releases the hook
// when its window is closed or its manager ends, and refuses to start without
// a manager or beside another helper. Also: the applications of the 32-bit
// end-to-end suite (target, notepad, WordPad) really are 32-bit processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "helper32/protocol.h"
#include "tests/hooklib/shared_section.h"
#include "tests/wine/helper_driver.h"

using namespace helper32;

namespace {

constexpr DWORD kTimeoutMs = 10000;

std::wstring ThisProcess() {
  return std::to_wstring(GetCurrentProcessId());
}

bool Is32BitProcess(HANDLE process) {
  BOOL wow64 = FALSE;
  return IsWow64Process(process, &wow64) && wow64;
}

// The KbdStateMessage broadcasts that reached a window of this thread.
class BroadcastListener {
 public:
  BroadcastListener()
      : window_(CreateWindowExW(0, L"STATIC", L"broadcast listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr)),
        message_(RegisterWindowMessageW(L"Varnex")) {}
  ~BroadcastListener() { DestroyWindow(window_); }
  BroadcastListener(const BroadcastListener&) = delete;
  BroadcastListener& operator=(const BroadcastListener&) = delete;

  std::vector<std::pair<WPARAM, LPARAM>> Take() {
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    MSG msg;
    while (PeekMessageW(&msg, window_, message_, message_, PM_REMOVE)) {
      seen.emplace_back(msg.wParam, msg.lParam);
    }
    return seen;
  }

 private:
  HWND window_;
  UINT message_;
};

class Helper : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sizeof(void*), 4u) << "the helper's tests belong to the 32-bit build";
    ASSERT_NE(LoadLibraryW((ExeDirectory() + kHookLibraryFile).c_str()), nullptr);
    state_ = MappedSharedState();
    ASSERT_NE(state_, nullptr);
    ASSERT_EQ(FindHelperWindow(), nullptr) << "a helper is already running";
    ASSERT_EQ(state_->hook, nullptr);
  }
  void TearDown() override {
    helper_.Forget();
    state_->kbd_type = 0;
    state_->tibetan_digits = 0;
    state_->activation_key = 0;
    state_->bypass = 1;
  }

  varnex::SharedHookState* state_ = nullptr;
  HelperProcess helper_;
};

TEST_F(Helper, InstallsTheHookAndCarriesOutTheManagersCommands) {
  BroadcastListener listener;
  ASSERT_TRUE(helper_.Start(ThisProcess(), kTimeoutMs));
  EXPECT_NE(state_->hook, nullptr);
  EXPECT_EQ(state_->installer_pid, helper_.app.pid);
  EXPECT_FALSE(IsWindowVisible(helper_.app.window));
  listener.Take();

  EXPECT_EQ(helper_.Send(kSetKbdType, 1), 1);
  EXPECT_EQ(state_->kbd_type, 1);
  EXPECT_EQ(helper_.Send(kSetTibetanDigits, 1), 1);
  EXPECT_EQ(state_->tibetan_digits, 1);
  // The key's light as the helper's thread sees it: it has seen no key, so
  // the light is off and the keys pass; the change is announced.
  state_->bypass = 0;
  EXPECT_EQ(helper_.Send(kSetActivationKey, 2), 1);
  EXPECT_EQ(state_->activation_key, 2);
  EXPECT_EQ(state_->bypass, 1);
  EXPECT_EQ(listener.Take(), (std::vector<std::pair<WPARAM, LPARAM>>{{1, 2}}));
  // The manager's own result then replaces it, without an announcement.
  EXPECT_EQ(helper_.Send(kSetByPass, 0), 0);
  EXPECT_EQ(state_->bypass, 0);
  EXPECT_EQ(helper_.Send(kReadByPass, 1), 0);
  EXPECT_EQ(state_->bypass, 0);
  EXPECT_EQ(state_->kbd_type, 1);
  EXPECT_EQ(state_->activation_key, 2);
  EXPECT_TRUE(listener.Take().empty());

  EXPECT_EQ(helper_.Close(kTimeoutMs), static_cast<DWORD>(kEnded));
  EXPECT_EQ(state_->hook, nullptr);
}

TEST_F(Helper, EndsAndReleasesItsHookWhenItsManagerEnds) {
  // Any process will do as the manager; the recording target is at hand.
  AppProcess manager;
  ASSERT_TRUE(StartApp(L"\"" + ExeDirectory() + L"varnex-target.exe\"", L"VarnexTarget", kTimeoutMs,
                       &manager));
  ASSERT_TRUE(helper_.Start(std::to_wstring(manager.pid), kTimeoutMs));
  EXPECT_NE(state_->hook, nullptr);
  EXPECT_EQ(helper_.ExitCodeWithin(500), static_cast<DWORD>(STILL_ACTIVE));

  TerminateProcess(manager.process, 1);
  EXPECT_EQ(helper_.ExitCodeWithin(kTimeoutMs), static_cast<DWORD>(kEnded));
  EXPECT_EQ(state_->hook, nullptr);
  CloseHandle(manager.process);
}

TEST_F(Helper, RefusesToStartWithoutAManagerOrBesideAnotherHelper) {
  // The last: an id that no process has (the ids of an ended process are
  // soon given out again, so it would not do).
  for (const wchar_t* arguments :
       {L"", L"manager", L"0", L"12 34", L"99999999999", L"2147483644"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
    EXPECT_FALSE(helper_.Start(arguments, kTimeoutMs));
    EXPECT_EQ(helper_.ExitCodeWithin(kTimeoutMs), static_cast<DWORD>(kNoManager));
    EXPECT_EQ(state_->hook, nullptr);
  }

  HelperProcess first;
  ASSERT_TRUE(first.Start(ThisProcess(), kTimeoutMs));
  const HHOOK firsts_hook = state_->hook;
  EXPECT_FALSE(helper_.Start(ThisProcess(), kTimeoutMs));
  EXPECT_EQ(helper_.ExitCodeWithin(kTimeoutMs), static_cast<DWORD>(kAlreadyRunning));
  EXPECT_EQ(state_->hook, firsts_hook);
  EXPECT_EQ(state_->installer_pid, first.app.pid);
  EXPECT_EQ(first.Close(kTimeoutMs), static_cast<DWORD>(kEnded));
}

// The 32-bit end-to-end suite types into these; so they must be 32-bit.
TEST(ThirtyTwoBit, TheEndToEndApplicationsAre32BitProcesses) {
  EXPECT_TRUE(Is32BitProcess(GetCurrentProcess()));
  RecordingTarget target;
  ASSERT_TRUE(target.Start(kTimeoutMs));
  EXPECT_TRUE(Is32BitProcess(target.app.process));
  EXPECT_TRUE(target.Close(kTimeoutMs));
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  EXPECT_TRUE(Is32BitProcess(notepad.app.process));
  EXPECT_TRUE(notepad.Close(kTimeoutMs));
  WordPad wordpad;
  ASSERT_TRUE(wordpad.Start(kTimeoutMs));
  EXPECT_TRUE(Is32BitProcess(wordpad.app.process));
  EXPECT_TRUE(wordpad.Close(kTimeoutMs));
}

}  // namespace
