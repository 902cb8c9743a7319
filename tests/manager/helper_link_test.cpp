// Varnel.exe and its helper for 32-bit programs under Wine, with the helper
// asked for (VARNEX_HELPER32=1): the settings and the mode reach the 32-bit
// library and a switch in a 32-bit program comes back to the 64-bit one; the
// helper ends with the manager; a killed helper is started again with the
// settings, and after too many quick ends the manager carries on 64-bit only
// and says so. Wine calls, in a process of the other bitness, only the
// newest get-message hook, so while the helper runs only its 32-bit hook
// types: the 64-bit side of a switch is made here the way a 64-bit hook
// makes it, with SetActivationKey in a thread whose light is set.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "engine/keyboard_types.h"
#include "helper32/protocol.h"
#include "hooklib/varnex.h"
#include "tests/hooklib/hooklib_test_support.h"
#include "tests/manager/chart_driver.h"
#include "tests/manager/wine_support.h"
#include "tests/wine/driver.h"
#include "tests/wine/helper_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 10000;
constexpr WPARAM kMenuAcip = 40021;
constexpr WPARAM kMenuJola = 40016;
constexpr WPARAM kMenuScrollLock = 40018;
constexpr WPARAM kMenuNumLock = 40019;
constexpr WPARAM kMenuAbout = 40006;
constexpr int kAboutText = 1089;

HookState32 State32() {
  HookState32 state;
  EXPECT_TRUE(ReadHookState32(&state));
  return state;
}

bool PumpUntilState32(const std::function<bool(const HookState32&)>& wanted) {
  return PumpUntil(
      [&] {
        HookState32 state;
        return ReadHookState32(&state) && wanted(state);
      },
      kTimeoutMs);
}

// Wine's 32-bit notepad, with its Edit control, checked to run under WOW64.
testing::AssertionResult Start32BitNotepad(Notepad* notepad) {
  if (!StartApp(L"C:\\windows\\syswow64\\notepad.exe", L"Notepad", kTimeoutMs, &notepad->app)) {
    return testing::AssertionFailure() << "the 32-bit notepad did not start";
  }
  notepad->edit = FindWindowExW(notepad->app.window, nullptr, L"Edit", nullptr);
  if (notepad->edit == nullptr) return testing::AssertionFailure() << "notepad has no Edit";
  BOOL wow64 = FALSE;
  if (!IsWow64Process(notepad->app.process, &wow64) || !wow64) {
    return testing::AssertionFailure() << "notepad is no 32-bit process";
  }
  return testing::AssertionSuccess();
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The 64-bit side of a switch, as the 64-bit hook makes it in a program
// whose light has just changed: this thread's light, then the recomputation
// and its broadcast.
void Switch64BitSide(bool tibetan) {
  SetLockLight(VK_SCROLL, tibetan);
  SetActivationKey(0);
  ASSERT_EQ(ByPass(), tibetan ? 0 : 1);
}

class HelperLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadLibraryW((ExeDirectory() + L"Varnex.dll").c_str()), nullptr);
    ASSERT_EQ(FindKeyboardWindow(), nullptr) << "a manager is already running";
    ASSERT_EQ(FindHelperWindow(), nullptr) << "a helper is already running";
    DeleteStoredSettings();
    SetEnvironmentVariableW(L"VARNEX_HELPER32", L"1");
  }
  void TearDown() override {
    CloseManager();
    if (HWND helper = FindHelperWindow()) {
      ADD_FAILURE() << "a helper outlived its manager";
      HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, ProcessOf(helper));
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
    SetEnvironmentVariableW(L"VARNEX_HELPER32", nullptr);
    SetLockLight(VK_SCROLL, false);
    SetActivationKey(0);
    DeleteStoredSettings();
  }

  // Starts Varnel.exe and waits for its keyboard window.
  HWND StartManager() {
    std::wstring command_line = L"\"" + ExeDirectory() + L"Varnel.exe\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    EXPECT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &manager_));
    CloseHandle(manager_.hThread);
    HWND window = nullptr;
    PumpUntil([&] { return (window = FindKeyboardWindow(manager_.dwProcessId)) != nullptr; },
              15000);
    PumpFor(300);
    return window;
  }

  // The running helper: its window and an open process handle.
  bool FindHelper(DWORD not_pid = 0) {
    HWND window = nullptr;
    if (!PumpUntil(
            [&] {
              window = FindHelperWindow();
              return window != nullptr && ProcessOf(window) != not_pid;
            },
            kTimeoutMs)) {
      return false;
    }
    if (helper_ != nullptr) CloseHandle(helper_);
    helper_pid_ = ProcessOf(window);
    helper_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                          FALSE, helper_pid_);
    return helper_ != nullptr;
  }

  void KillHelper() {
    ASSERT_NE(helper_, nullptr);
    TerminateProcess(helper_, 1);
    ASSERT_EQ(WaitForSingleObject(helper_, kTimeoutMs), WAIT_OBJECT_0);
  }

  // The exit code of the helper once it has ended, or STILL_ACTIVE.
  DWORD HelperExitCodeWithin(DWORD timeout_ms) {
    DWORD code = STILL_ACTIVE;
    PumpUntil([&] { return WaitForSingleObject(helper_, 0) == WAIT_OBJECT_0; }, timeout_ms);
    GetExitCodeProcess(helper_, &code);
    return code;
  }

  DWORD ManagerExitCodeWithin(DWORD timeout_ms) {
    DWORD code = STILL_ACTIVE;
    PumpUntil([&] { return WaitForSingleObject(manager_.hProcess, 0) == WAIT_OBJECT_0; },
              timeout_ms);
    GetExitCodeProcess(manager_.hProcess, &code);
    return code;
  }

  void CloseManager() {
    if (manager_.hProcess == nullptr) return;
    if (HWND window = FindKeyboardWindow(manager_.dwProcessId)) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      ManagerExitCodeWithin(kTimeoutMs);
    }
    if (WaitForSingleObject(manager_.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(manager_.hProcess, 1);
      WaitForSingleObject(manager_.hProcess, kTimeoutMs);
    }
    CloseHandle(manager_.hProcess);
    manager_ = {};
    if (helper_ != nullptr) {
      WaitForSingleObject(helper_, kTimeoutMs);
      CloseHandle(helper_);
      helper_ = nullptr;
    }
  }

  // The About box's text, once it shows the line about 32-bit programs.
  std::wstring AboutText(HWND window) {
    PostMessageW(window, WM_COMMAND, kMenuAbout, 0);
    HWND about = nullptr;
    std::wstring text;
    PumpUntil(
        [&] {
          about = FindWindowW(L"#32770", L"Tibetan Unicode");
          if (about != nullptr) text = DlgItemText(about, kAboutText);
          return text.find(L"programs") != std::wstring::npos;
        },
        kTimeoutMs);
    if (about != nullptr) PostMessageW(about, WM_COMMAND, IDOK, 0);
    PumpUntil([] { return FindWindowW(L"#32770", L"Tibetan Unicode") == nullptr; }, kTimeoutMs);
    return text;
  }

  PROCESS_INFORMATION manager_ = {};
  HANDLE helper_ = nullptr;
  DWORD helper_pid_ = 0;
};

TEST_F(HelperLink, UnderWineTheHelperStartsOnlyWhenAskedFor) {
  SetEnvironmentVariableW(L"VARNEX_HELPER32", nullptr);
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  PumpFor(1000);
  EXPECT_EQ(FindHelperWindow(), nullptr);
  EXPECT_FALSE(State32().hook);
  EXPECT_NE(AboutText(window).find(L"\n\nIn 64-bit programs only: under Wine"), std::wstring::npos);
  CloseManager();

  SetEnvironmentVariableW(L"VARNEX_HELPER32", L"1");
  window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  EXPECT_NE(helper_pid_, manager_.dwProcessId);
  BOOL wow64 = FALSE;
  EXPECT_TRUE(IsWow64Process(helper_, &wow64) && wow64) << "the helper is a 32-bit process";
  EXPECT_TRUE(State32().hook);
  EXPECT_NE(AboutText(window).find(L"\n\nIn 64-bit and 32-bit programs"), std::wstring::npos);
}

// Types keys into a notepad, each once it has handled the one before.
void TypeInto(const Notepad& notepad, const char* keys) {
  for (; *keys != 0; ++keys) {
    const SHORT key = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(*keys)));
    ASSERT_NE(key, -1) << *keys;
    PressKey({static_cast<WORD>(key & 0xFF), (key & 0x100) != 0, false},
             [&] { DrainQueued(notepad.edit, 3); });
  }
}

TEST_F(HelperLink, SettingsAndTheModeReachTheHelperAndComeBack) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  EXPECT_EQ(State32(), (HookState32{true, 1, false, 0, 0}));

  PostMessageW(window, WM_COMMAND, kMenuAcip, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) {
    return s.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Acip);
  }));
  PostMessageW(window, WM_COMMAND, kMenuNumLock, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) { return s.activation_key == 1; }));
  PostMessageW(window, WM_COMMAND, kMenuScrollLock, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) { return s.activation_key == 0; }));
  EXPECT_EQ(State32(), (HookState32{true, 1, false, 1, 0}));
  ASSERT_EQ(ByPass(), 1);

  // Scroll Lock in a 32-bit program switches the 32-bit library; the 64-bit
  // one and the manager's title follow.
  Notepad notepad;
  AtExit close_notepad([&] { notepad.Close(kTimeoutMs); });
  ASSERT_TRUE(Start32BitNotepad(&notepad));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  for (int press = 0; press < 2 && ByPass() != 0; ++press) {
    PressLockKey(VK_SCROLL);
    PumpUntil([] { return ByPass() == 0; }, kTimeoutMs);
  }
  ASSERT_EQ(ByPass(), 0) << "the switch in the 32-bit program reached the 64-bit library";
  EXPECT_TRUE(PumpUntil([&] {
    return WindowText(window).find(L"Tibetan - ACIP") != std::wstring::npos;
  })) << WindowText(window);
  EXPECT_EQ(State32().bypass, 0);

  // The layouts chosen in the manager type in the 32-bit program.
  TypeInto(notepad, "gha");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"\u0F43"; }))
      << "ACIP gave " << testing::PrintToString(notepad.Text());
  notepad.Discard();
  PostMessageW(window, WM_COMMAND, kMenuJola, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) {
    return s.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Jola);
  }));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeInto(notepad, "gah");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"\u0F43"; }))
      << "JOLA gave " << testing::PrintToString(notepad.Text());
  notepad.Discard();

  // A switch in a 64-bit program: the 32-bit library follows, and the
  // 32-bit program gets Latin letters again.
  Switch64BitSide(false);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) { return s.bypass == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return WindowText(window).find(L"English") != std::wstring::npos; }));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeInto(notepad, "gah");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"gah"; }))
      << testing::PrintToString(notepad.Text());
  notepad.Discard();
  Switch64BitSide(true);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) { return s.bypass == 0; }));
  EXPECT_EQ(ByPass(), 0);
  Switch64BitSide(false);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) { return s.bypass == 1; }));
}

TEST_F(HelperLink, TheHelperEndsAndReleasesItsHookWithTheManager) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "manager killed" : "manager closed");
    HWND window = StartManager();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(FindHelper());
    ASSERT_TRUE(State32().hook);
    if (killed) {
      TerminateProcess(manager_.hProcess, 1);
    } else {
      PostMessageW(window, WM_CLOSE, 0, 0);
      EXPECT_EQ(ManagerExitCodeWithin(kTimeoutMs), 0u);
    }
    EXPECT_EQ(HelperExitCodeWithin(kTimeoutMs), static_cast<DWORD>(helper32::kEnded));
    EXPECT_FALSE(State32().hook);
    CloseManager();
  }
}

TEST_F(HelperLink, AKilledHelperIsStartedAgainWithTheSettingsUntilItKeepsEnding) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  PostMessageW(window, WM_COMMAND, kMenuAcip, 0);
  PostMessageW(window, WM_COMMAND, kMenuNumLock, 0);
  ASSERT_TRUE(PumpUntilState32([](const HookState32& s) {
    return s.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Acip) && s.activation_key == 1;
  }));

  for (int end = 1; end <= 3; ++end) {
    SCOPED_TRACE(end);
    const DWORD old_pid = helper_pid_;
    KillHelper();
    ASSERT_TRUE(FindHelper(old_pid)) << "started again";
    EXPECT_EQ(State32(), (HookState32{true, ByPass(), false, 1, 1}));
  }
  EXPECT_NE(AboutText(window).find(L"In 64-bit and 32-bit programs"), std::wstring::npos);

  // The fourth quick end: the manager carries on with 64-bit programs only.
  KillHelper();
  PumpFor(3000);
  EXPECT_EQ(FindHelperWindow(), nullptr);
  EXPECT_NE(AboutText(window).find(L"\n\nIn 64-bit programs only: 32-bit helper stopped"),
            std::wstring::npos);
  // It still follows a switch and closes as ever.
  Switch64BitSide(true);
  EXPECT_TRUE(PumpUntil([&] { return WindowText(window).find(L"Tibetan") != std::wstring::npos; }));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ManagerExitCodeWithin(kTimeoutMs), 0u);
}

// TCRC and the Tibetan digits, chosen in the manager, type in a 32-bit
// program: the helper passes both to the 32-bit library.
TEST_F(HelperLink, TcrcAndTibetanDigitsReachThe32BitLibrary) {
  constexpr WPARAM kMenuTcrc = 40100;
  constexpr WPARAM kMenuTibetanDigits = 40101;
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  Notepad notepad;
  AtExit close_notepad([&] { notepad.Close(kTimeoutMs); });
  ASSERT_TRUE(Start32BitNotepad(&notepad));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  for (int press = 0; press < 2 && ByPass() != 0; ++press) {
    PressLockKey(VK_SCROLL);
    PumpUntil([] { return ByPass() == 0; }, kTimeoutMs);
  }
  ASSERT_EQ(ByPass(), 0);

  PostMessageW(window, WM_COMMAND, kMenuTcrc, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) {
    return s.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Tcrc);
  }));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeInto(notepad, "saka12");  // a stack under the halanta, TCRC's own digits
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"\u0F66\u0F90\u0F84\u0F21\u0F22"; }))
      << "TCRC gave " << testing::PrintToString(notepad.Text());
  notepad.Discard();

  PostMessageW(window, WM_COMMAND, kMenuTibetanDigits, 0);
  PostMessageW(window, WM_COMMAND, kMenuJola, 0);
  EXPECT_TRUE(PumpUntilState32([](const HookState32& s) {
    return s.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Jola);
  }));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeInto(notepad, "k3");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"\u0F40\u0F23"; }))
      << "JOLA with Tibetan digits gave " << testing::PrintToString(notepad.Text());
  notepad.Discard();
  PostMessageW(window, WM_COMMAND, kMenuTibetanDigits, 0);  // off again
  PumpFor(300);
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeInto(notepad, "3");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"3"; }))
      << testing::PrintToString(notepad.Text());
  notepad.Discard();
  Switch64BitSide(false);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ManagerExitCodeWithin(kTimeoutMs), 0u);
}

// The chart's clicks type into 32-bit programs as the keys do: the
// manager's key presses reach them through the helper's hook, which composes
// them.
TEST_F(HelperLink, ClicksOnTheChartTypeInto32BitNotepadAndWordPad) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  const ChartRowSetting setting = {
      [](int32_t kbd_type) {
        HookState32 state;
        return ReadHookState32(&state) && state.kbd_type == kbd_type;
      },
      [](bool tibetan) {
        // Pressed in the 32-bit program; the 64-bit library follows.
        for (int press = 0; press < 3 && (ByPass() == 0) != tibetan; ++press) {
          PressLockKey(VK_SCROLL);
          PumpUntil([&] { return (ByPass() == 0) == tibetan; }, kTimeoutMs);
        }
        return (ByPass() == 0) == tibetan &&
               PumpUntilState32([&](const HookState32& s) { return (s.bypass == 0) == tibetan; });
      }};

  Notepad notepad;
  AtExit close_notepad([&] {
    notepad.Discard();
    notepad.Close(kTimeoutMs);
  });
  ASSERT_TRUE(Start32BitNotepad(&notepad));
  ClickEveryRow(window, {"32-bit notepad", notepad.app.window, notepad.edit, ReadEditText},
                setting);
  notepad.Discard();
  EXPECT_TRUE(notepad.Close(kTimeoutMs));

  WordPad wordpad;
  AtExit close_wordpad([&] {
    wordpad.Discard();
    wordpad.Close(kTimeoutMs);
  });
  wchar_t command[MAX_PATH];
  ExpandEnvironmentStringsW(L"\"%ProgramFiles(x86)%\\Windows NT\\Accessories\\wordpad.exe\"",
                            command, MAX_PATH);
  ASSERT_TRUE(StartApp(command, nullptr, kTimeoutMs, &wordpad.app));
  ASSERT_TRUE(PumpUntil([&] {
    wordpad.edit = FindWindowExW(wordpad.app.window, nullptr, L"RichEdit20W", nullptr);
    return wordpad.edit != nullptr;
  }));
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(wordpad.app.process, &wow64) && wow64);
  ClickEveryRow(window, {"32-bit WordPad", wordpad.app.window, wordpad.edit, ReadEditText},
                setting);
}

// Copy, hotkey, paste in a 32-bit notepad, both ways; an empty clipboard.
TEST_F(HelperLink, TheClipboardHotkeysConvertWhatIsCopiedIn32BitNotepad) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(FindHelper());
  Notepad notepad;
  AtExit close_notepad([&] {
    notepad.Discard();
    notepad.Close(kTimeoutMs);
  });
  ASSERT_TRUE(Start32BitNotepad(&notepad));
  ASSERT_EQ(ByPass(), 1) << "Tibetan input off";
  CopyConvertAndPaste({"32-bit notepad", notepad.app.window, notepad.edit, ReadEditText});
}

}  // namespace
