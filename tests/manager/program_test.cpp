// Varnel.exe as the user starts it, under Wine: single instance, the title
// following the activation key pressed in another program, the close paths,
// and typing Tibetan into Wine's notepad.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "engine/keyboard_types.h"
#include "hooklib/varnex.h"
#include "manager/resource.h"
#include "manager/tray.h"
#include "tests/hooklib/hooklib_test_support.h"
#include "tests/manager/chart_driver.h"
#include "tests/manager/wine_support.h"
#include "tests/wine/driver.h"

namespace {

using varnex::KeyboardType;
using varnex::LockKey;

constexpr DWORD kTimeoutMs = 10000;

// The stored numbers of the keyboard types and lock keys, as the registry
// and the shared record hold them.
int32_t Stored(KeyboardType type) {
  return varnex::StoredNumber(type);
}
int32_t Stored(LockKey key) {
  return varnex::kLockKeys[static_cast<size_t>(key)].stored;
}

// The chart's button of a US key.
int KeyButton(char character) {
  bool shifted = false;
  return ButtonOfKey(character, &shifted);
}
const std::wstring kTibetanJolaTitle =
    L"Keyboard : Tibetan - JOLA (Normal)    Activation Key : Scroll Lock";

std::wstring BesideThisProgram(const wchar_t* name) {
  return ExeDirectory() + name;
}

PROCESS_INFORMATION Start(const std::wstring& program, const wchar_t* arguments = L"") {
  PROCESS_INFORMATION process = {};
  std::wstring command_line = L"\"" + program + L"\"";
  if (*arguments != 0) command_line += std::wstring(L" ") + arguments;
  EXPECT_TRUE(StartProcess(command_line, &process)) << GetLastError();
  return process;
}

// The exit code, or STILL_ACTIVE when the process has not ended in time.
DWORD ExitCodeWithin(const PROCESS_INFORMATION& process, DWORD timeout_ms) {
  PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, timeout_ms);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.hProcess, &code);
  return code;
}

// A top-level window of this process, with a title of the test's choosing
// (kept by the default window procedure, so other processes can read it).
HWND MakeWindow(const wchar_t* title, bool visible) {
  static const ATOM window_class = [] {
    WNDCLASSW plain = {};
    plain.lpfnWndProc = DefWindowProcW;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.lpszClassName = L"VarnelTestWindow";
    return RegisterClassW(&plain);
  }();
  HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(window_class)),
                                title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 10, 10,
                                200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  PumpFor(50);
  return window;
}

// Each test finds the Scroll Lock light off, as a fresh session has it. A
// lock key pressed while no hooked window is in the foreground (notepad just
// closed, no manager running) still switches the light, but no hook sees it
// and the mode stays: so the light is set here directly, not through the
// mode. This thread reads the light as the desktop has it: it has been
// running since before any press.
bool TurnScrollLockLightOff() {
  if ((GetKeyState(VK_SCROLL) & 1) == 0) return true;
  PressLockKey(VK_SCROLL);
  return PumpUntil([] { return (GetKeyState(VK_SCROLL) & 1) == 0; });
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's shared record, as every process that maps it sees it.
    ASSERT_NE(LoadLibraryW(BesideThisProgram(L"Varnex.dll").c_str()), nullptr);
    ASSERT_NE(MappedSharedState(), nullptr);
    ASSERT_EQ(FindKeyboardWindow(), nullptr) << "a manager is already running";
    ASSERT_TRUE(TurnScrollLockLightOff());
    DeleteStoredSettings();
  }
  void TearDown() override {
    if (HWND window = FindKeyboardWindow(varnel_.dwProcessId); window && varnel_.hProcess) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      ExitCodeWithin(varnel_, 5000);
    }
    EndProcess(&varnel_, 5000);
    EXPECT_TRUE(TurnScrollLockLightOff());
    DeleteStoredSettings();
  }

  // Starts Varnel.exe and waits for its keyboard window (also a hidden one).
  HWND StartManager(const wchar_t* arguments = L"") {
    EndProcess(&varnel_, 5000);
    varnel_ = Start(BesideThisProgram(L"Varnel.exe"), arguments);
    HWND window = nullptr;
    PumpUntil([&] { return (window = FindKeyboardWindow(varnel_.dwProcessId)) != nullptr; }, 15000);
    // Its first refresh comes with the broadcast of its set-up.
    PumpFor(300);
    return window;
  }

  PROCESS_INFORMATION varnel_ = {};
};

BOOL CALLBACK CountKeyboardWindow(HWND window, LPARAM count) {
  wchar_t title[255];
  if (GetWindowTextW(window, title, 255) >= 8 && wcsncmp(title, L"Keyboard", 8) == 0) {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

int KeyboardWindowCount() {
  int count = 0;
  EnumWindows(CountKeyboardWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Started from the Start menu while it runs, the program shows the running
// chart and ends; the running one is otherwise untouched. A start for the
// notification area (the sign-in shortcut) changes nothing.
TEST_F(Program, ASecondStartShowsTheRunningChart) {
  HWND window = StartManager(L"/tray");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window)) << "/tray starts with the chart hidden";
  EXPECT_TRUE(TrayIconPresent(window));
  const std::wstring title = WindowText(window);
  PROCESS_INFORMATION tray_start = Start(BesideThisProgram(L"Varnel.exe"), L"/tray");
  EXPECT_EQ(ExitCodeWithin(tray_start, 10000), 0u);
  EndProcess(&tray_start, 5000);
  PumpFor(300);
  EXPECT_FALSE(IsWindowVisible(window)) << "a second /tray start leaves it hidden";

  PROCESS_INFORMATION second = Start(BesideThisProgram(L"Varnel.exe"));
  EXPECT_EQ(ExitCodeWithin(second, 10000), 0u);
  EndProcess(&second, 5000);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }))
      << "the running chart comes to the front";
  EXPECT_EQ(WaitForSingleObject(varnel_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(KeyboardWindowCount(), 1);
  EXPECT_EQ(WindowText(window), title);
  EXPECT_NE(MappedSharedState()->hook, nullptr) << "the first one's hook stays";
}

// Two starts at once (the sign-in shortcut and a Start-menu click): one of
// them ends silently, the other shows the one keyboard window and types.
TEST_F(Program, TwoSimultaneousStartsLeaveOneWindowAndWorkingTyping) {
  PROCESS_INFORMATION starts[2] = {Start(BesideThisProgram(L"Varnel.exe")),
                                   Start(BesideThisProgram(L"Varnel.exe"))};
  AtExit release_starts([&] {
    for (PROCESS_INFORMATION& start : starts) {
      if (HWND window = FindKeyboardWindow(start.dwProcessId); window && start.hProcess) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        ExitCodeWithin(start, 5000);
      }
      EndProcess(&start, 5000);
    }
  });
  int ended = -1;
  EXPECT_TRUE(PumpUntil(
      [&] {
        for (int i = 0; i < 2; ++i) {
          if (WaitForSingleObject(starts[i].hProcess, 0) == WAIT_OBJECT_0) ended = i;
        }
        return ended >= 0;
      },
      15000))
      << "neither start ended";
  ASSERT_GE(ended, 0);
  EXPECT_EQ(ExitCodeWithin(starts[ended], 0), 0u);
  // The other one runs and keeps running as the only manager.
  std::swap(varnel_, starts[1 - ended]);
  HWND window = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] { return (window = FindKeyboardWindow(varnel_.dwProcessId)) != nullptr; }, 15000));
  PumpFor(500);
  EXPECT_EQ(KeyboardWindowCount(), 1);
  EXPECT_EQ(WaitForSingleObject(varnel_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(MappedSharedState()->installer_pid, varnel_.dwProcessId);

  RecordingTarget target;
  ASSERT_TRUE(target.Start(kTimeoutMs));
  AtExit close([&] { target.Close(kTimeoutMs); });
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(target.Settle(kTimeoutMs));
  for (char key : {'g', 'a', 'h'}) {
    PressKey({static_cast<WORD>(VkKeyScanW(key) & 0xFF), false, false},
             [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
  }
  EXPECT_EQ(target.Text(), u"\u0F43");
  SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs);
}

TEST_F(Program, AnotherProgramsKeyboardWindowStopsStartUpButNotALowerCaseOne) {
  HWND foreign = MakeWindow(L"Keyboard Properties", false);
  ASSERT_NE(foreign, nullptr);
  PROCESS_INFORMATION stopped = Start(BesideThisProgram(L"Varnel.exe"));
  EXPECT_EQ(ExitCodeWithin(stopped, 10000), 0u);
  EXPECT_EQ(FindKeyboardWindow(stopped.dwProcessId), nullptr);
  EndProcess(&stopped, 5000);
  EXPECT_EQ(MappedSharedState()->hook, nullptr) << "it stopped before installing the hook";

  SetWindowTextW(foreign, L"keyboard properties");
  HWND window = StartManager();
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(WaitForSingleObject(varnel_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DestroyWindow(foreign);
}

TEST_F(Program, TheTitleFollowsTheActivationKeyPressedInAnotherProgram) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  RecordingTarget other;
  ASSERT_TRUE(other.Start(kTimeoutMs));
  const std::wstring english_title = L"Keyboard : English (Normal)    Activation Key : Scroll Lock";
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    const bool was_english = ByPass() != 0;
    ASSERT_EQ(WindowText(window), was_english ? english_title : kTibetanJolaTitle);
    PressLockKey(VK_SCROLL);
    EXPECT_TRUE(PumpUntil([&] {
      return WindowText(window) == (was_english ? kTibetanJolaTitle : english_title);
    })) << WindowText(window);
    EXPECT_EQ(DlgItemText(window, KeyButton('q')), was_english ? L"\u0F4A" : L"q");
  }
  EXPECT_TRUE(other.Close(kTimeoutMs));
}

// First start: the key is created; the menu changes the settings; every close
// path releases the hook and stores them; the next start uses them.
TEST_F(Program, EveryClosePathStoresTheSettingsAndReleasesTheHook) {
  struct Settings {
    long long kbd_type, activation_key, always_top;
  };
  struct Path {
    const char* name;
    UINT message;
    WPARAM command;
    std::vector<WORD> menu_choices;
    Settings stored;
  };
  const Path paths[] = {
      {"Exit",
       WM_COMMAND,
       IDM_EXIT,
       {IDM_LAYOUT_ACIP, IDM_KEY_NUM_LOCK, IDM_ALWAYS_ON_TOP},
       {Stored(KeyboardType::Acip), Stored(LockKey::NumLock), 1}},
      {"Close",
       WM_COMMAND,
       IDM_TRAY_CLOSE,
       {IDM_LAYOUT_JOLA, IDM_KEY_SCROLL_LOCK, IDM_ALWAYS_ON_TOP},
       {Stored(KeyboardType::Jola), Stored(LockKey::ScrollLock), 0}},
      {"WM_CLOSE",
       WM_CLOSE,
       0,
       {IDM_KEY_CAPS_LOCK},
       {Stored(KeyboardType::Jola), Stored(LockKey::CapsLock), 0}},
  };
  // The first start finds no key: the defaults.
  Settings in_force = {Stored(KeyboardType::Jola), Stored(LockKey::ScrollLock), 0};
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    HWND window = StartManager();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(StoredSetting(L"KbdType"), path.command == IDM_EXIT ? -1 : in_force.kbd_type)
        << "nothing is written before the first close";
    // The manager handed the loaded settings to the hook library and shows them.
    EXPECT_EQ(MappedSharedState()->kbd_type, in_force.kbd_type);
    EXPECT_EQ(MappedSharedState()->activation_key, in_force.activation_key);
    const std::wstring title = WindowText(window);
    const std::u16string key_title =
        varnex::StoredLockKey(static_cast<int32_t>(in_force.activation_key))->title;
    EXPECT_EQ(title.substr(title.size() - key_title.size()),
              std::wstring(key_title.begin(), key_title.end()));
    EXPECT_EQ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0,
              in_force.always_top != 0);
    EXPECT_NE(MappedSharedState()->hook, nullptr);
    EXPECT_TRUE(TrayIconPresent(window));

    for (WORD choice : path.menu_choices) PostMessageW(window, WM_COMMAND, choice, 0);
    PumpFor(200);
    PostMessageW(window, path.message, path.command, 0);
    EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
    EXPECT_EQ(MappedSharedState()->hook, nullptr) << "hook released";
    EXPECT_EQ(StoredSetting(L"KbdType"), path.stored.kbd_type);
    EXPECT_EQ(StoredSetting(L"ActivationKey"), path.stored.activation_key);
    EXPECT_EQ(StoredSetting(L"AlwaysTop"), path.stored.always_top);
    EXPECT_EQ(StoredVersion(), L"1.0");
    in_force = path.stored;
  }
}

// Types keys into notepad as a typist would, each key once notepad has
// handled what came before.
void TypeIntoNotepad(const Notepad& notepad, const char* keys) {
  for (; *keys != 0; ++keys) {
    const SHORT key = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(*keys)));
    ASSERT_NE(key, -1) << *keys;
    PressKey({static_cast<WORD>(key & 0xFF), (key & 0x100) != 0, false},
             [&] { DrainQueued(notepad.edit, 3); });
  }
}

TEST_F(Program, TibetanTypedIntoNotepadInBothLayouts) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window) == kTibetanJolaTitle; }))
      << WindowText(window);

  // bkra shis bde legs, with the shad: the same text from both layouts.
  const std::u16string expected =
      u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A"
      u"\u0F42\u0F66\u0F0D";
  TypeIntoNotepad(notepad, "bk. Sis bde legs/");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == expected; }))
      << "JOLA gave " << testing::PrintToString(notepad.Text());

  PostMessageW(window, WM_COMMAND, IDM_LAYOUT_ACIP, 0);
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window).find(L"ACIP") != std::wstring::npos; }));
  notepad.Discard();
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeIntoNotepad(notepad, "b-kra shis b-de leg-s,");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == expected; }))
      << "ACIP gave " << testing::PrintToString(notepad.Text());
  notepad.Discard();
  EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs));
  EXPECT_TRUE(notepad.Close(kTimeoutMs));
}

// The layout changed in the manager in the middle of a syllable, then a
// click ends it: ACIP's open halanta after k is ACIP's to settle, whatever
// layout the manager now names. The same keys with Tibetan input off are
// the control.
TEST_F(Program, ALayoutChangedMidSyllableEndsItWithTheLayoutThatTyped) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  for (int32_t bypass : {0, 1}) {
    SCOPED_TRACE(bypass == 0 ? "Tibetan" : "English");
    notepad.Discard();
    PostMessageW(window, WM_COMMAND, IDM_LAYOUT_ACIP, 0);
    ASSERT_TRUE(
        PumpUntil([&] { return MappedSharedState()->kbd_type == Stored(KeyboardType::Acip); }));
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, bypass, kTimeoutMs));
    TypeIntoNotepad(notepad, "k");
    ASSERT_TRUE(PumpUntil([&] { return !notepad.Text().empty(); }));
    PostMessageW(window, WM_COMMAND, IDM_LAYOUT_EWTS, 0);
    ASSERT_TRUE(
        PumpUntil([&] { return MappedSharedState()->kbd_type == Stored(KeyboardType::Ewts); }));
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    ClickInWindow(notepad.edit);
    PumpFor(300);
    DrainQueued(notepad.edit, 8);
    EXPECT_EQ(notepad.Text(), bypass == 0 ? u"\u0F40" : u"k");
  }
  EXPECT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs));
  notepad.Discard();
  EXPECT_TRUE(notepad.Close(kTimeoutMs));
}

// Another activation key chosen while Tibetan input is on: the old key's
// light, which was on only for Tibetan, goes off (a Caps Lock left on would
// type English in capitals). With Tibetan input off it is left alone.
TEST_F(Program, ChangingTheActivationKeySwitchesTheOldLightOff) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  const auto scroll_light = [] { return (GetKeyState(VK_SCROLL) & 1) != 0; };

  // Off: choosing Num Lock and back presses nothing.
  PostMessageW(window, WM_COMMAND, IDM_KEY_NUM_LOCK, 0);
  PostMessageW(window, WM_COMMAND, IDM_KEY_SCROLL_LOCK, 0);
  PumpFor(300);
  EXPECT_FALSE(scroll_light());
  ASSERT_EQ(MappedSharedState()->activation_key, Stored(LockKey::ScrollLock));

  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(PumpUntil(scroll_light));
  PostMessageW(window, WM_COMMAND, IDM_KEY_NUM_LOCK, 0);
  EXPECT_TRUE(PumpUntil([&] { return MappedSharedState()->activation_key == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return !scroll_light(); })) << "Scroll Lock stayed on";
  EXPECT_TRUE(notepad.Close(kTimeoutMs));
}

// The text and command of an item of Setup > Keyboard Layout in a menu bar
// built from the keyboard window's menu resource.
std::wstring LayoutMenuItem(HMENU bar, int position, UINT* command) {
  HMENU setup = GetSubMenu(bar, 1);
  HMENU layouts = setup != nullptr ? GetSubMenu(setup, 0) : nullptr;
  if (layouts == nullptr) return L"";
  wchar_t text[32] = {};
  GetMenuStringW(layouts, static_cast<UINT>(position), text, 32, MF_BYPOSITION);
  *command = GetMenuItemID(layouts, position);
  return text;
}

TEST_F(Program, EwtsChosenFromTheMenuTypesEwtsAndIsKeptInTheRegistry) {
  HMODULE resources =
      LoadLibraryExW(BesideThisProgram(L"Varnel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  HMENU menu = LoadMenuW(resources, MAKEINTRESOURCEW(IDR_KEYBOARD_MENU));
  ASSERT_NE(menu, nullptr);
  UINT command = 0;
  EXPECT_EQ(LayoutMenuItem(menu, 0, &command), L"JOLA");
  EXPECT_EQ(LayoutMenuItem(menu, 1, &command), L"ACIP");
  EXPECT_EQ(LayoutMenuItem(menu, 2, &command), L"EWTS");
  EXPECT_EQ(command, 40022u);
  DestroyMenu(menu);
  FreeLibrary(resources);

  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  AtExit cleanup([&] {
    notepad.Discard();
    EXPECT_TRUE(notepad.Close(kTimeoutMs));
  });
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  PostMessageW(window, WM_COMMAND, IDM_LAYOUT_EWTS, 0);  // what the menu item sends
  const std::wstring ewts_title =
      L"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Scroll Lock";
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window) == ewts_title; })) << WindowText(window);
  EXPECT_EQ(MappedSharedState()->kbd_type, Stored(KeyboardType::Ewts));

  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeIntoNotepad(notepad, "bkra shis bde legs/");
  const std::u16string expected =
      u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A"
      u"\u0F42\u0F66\u0F0D";
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == expected; }))
      << "EWTS gave " << testing::PrintToString(notepad.Text());

  // Closed and started again: the registry kept the choice, and the manager
  // hands it to the hook library and shows it.
  PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
  EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
  EXPECT_EQ(StoredSetting(L"KbdType"), Stored(KeyboardType::Ewts));
  MappedSharedState()->kbd_type = 0;
  ASSERT_TRUE(TurnScrollLockLightOff());
  window = StartManager();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MappedSharedState()->kbd_type, Stored(KeyboardType::Ewts));
  // With the light off it starts in English; the activation key pressed in
  // notepad brings the Tibetan title.
  EXPECT_EQ(ByPass(), 1);
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  EXPECT_TRUE(PumpUntil([&] { return WindowText(window) == ewts_title; })) << WindowText(window);
}

// The manager's notification-area menu, opened with a right click on its
// icon; the item at the given place among the selectable ones (from 1) is
// chosen with the arrow keys and Enter. False when no menu showed.
bool ChooseFromTrayMenu(HWND window, int place) {
  PostMessageW(window, TrayIconMessage, kTrayIconId, WM_RBUTTONDOWN);
  HWND popup = nullptr;
  if (!PumpUntil([&] {
        popup = FindWindowW(L"#32768", nullptr);
        return popup != nullptr && IsWindowVisible(popup);
      })) {
    return false;
  }
  PumpFor(100);  // the menu loop runs once the popup shows
  for (int i = 0; i < place; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
  return PumpUntil([&] { return !IsWindowVisible(popup); });
}

// Started at sign-in (/tray): no chart, the icon, typing. The menu's
// "Tibetan input" switches as the activation key does: the light follows,
// and so do the title and the hook library; its layouts choose the layout.
TEST_F(Program, TrayStartTypesAndTheTrayMenuSwitchesTheMode) {
  HWND window = StartManager(L"/tray");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(TrayIconPresent(window));
  ASSERT_NE(MappedSharedState()->hook, nullptr);
  RecordingTarget target;
  ASSERT_TRUE(target.Start(kTimeoutMs));
  AtExit close([&] { target.Close(kTimeoutMs); });
  SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs);
  PumpFor(300);

  for (const bool tibetan : {true, false}) {
    SCOPED_TRACE(tibetan ? "switching on" : "switching off");
    ASSERT_TRUE(ChooseFromTrayMenu(window, 1));  // "Tibetan input"
    EXPECT_TRUE(PumpUntil([&] { return (ByPass() == 0) == tibetan; })) << ByPass();
    EXPECT_TRUE(PumpUntil([&] { return ((GetKeyState(VK_SCROLL) & 1) != 0) == tibetan; }))
        << "the light follows";
    EXPECT_TRUE(PumpUntil([&] {
      return WindowText(window) ==
             (tibetan ? kTibetanJolaTitle
                      : L"Keyboard : English (Normal)    Activation Key : Scroll Lock");
    })) << WindowText(window);
    if (tibetan) {
      ASSERT_TRUE(BringToForeground(target.app.window, kTimeoutMs));
      ASSERT_TRUE(target.Settle(kTimeoutMs));
      for (char key : {'g', 'a', 'h'}) {
        PressKey({static_cast<WORD>(VkKeyScanW(key) & 0xFF), false, false},
                 [&] { ASSERT_TRUE(target.Settle(kTimeoutMs)); });
      }
      EXPECT_EQ(target.Text(), u"\u0F43");
    }
  }
  EXPECT_FALSE(IsWindowVisible(window)) << "the menu leaves the chart hidden";
  ASSERT_TRUE(ChooseFromTrayMenu(window, 3));  // Tibetan input, JOLA, ACIP
  EXPECT_TRUE(
      PumpUntil([&] { return MappedSharedState()->kbd_type == Stored(KeyboardType::Acip); }));
  ASSERT_TRUE(ChooseFromTrayMenu(window, 6));  // ..., EWTS, TCRC, Show keyboard
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  EXPECT_NE(WindowText(window).find(L"English"), std::wstring::npos);
}

// The close box hides the chart, typing goes on; the icon brings it back;
// Keyboard > Exit quits.
TEST_F(Program, TheCloseBoxHidesTheChartAndExitQuits) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(IsWindowVisible(window));
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }));
  PumpFor(300);
  EXPECT_EQ(WaitForSingleObject(varnel_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_NE(MappedSharedState()->hook, nullptr);
  EXPECT_TRUE(TrayIconPresent(window));
  PostMessageW(window, TrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
  EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
  EXPECT_EQ(MappedSharedState()->hook, nullptr);
  EXPECT_EQ(StoredSetting(L"HideNoticeShown"), 1) << "the first hide said so, once";
}

// The rows of the screen within rect that hold dark pixels (a label's ink).
int InkRows(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  int rows = 0;
  const auto* pixels = static_cast<const uint32_t*>(bits);
  // The button's frame (its outer two pixels) is not ink.
  for (int y = 2; y < height - 2; ++y) {
    for (int x = 2; x < width - 2; ++x) {
      const uint32_t pixel = pixels[y * width + x];
      const int light = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      if (light < 3 * 90) {
        ++rows;
        break;
      }
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return rows;
}

RECT ScreenRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

// A drag with the left mouse button from a screen point by (dx, dy), in
// steps, as a hand makes it.
void DragMouse(POINT from, int dx, int dy) {
  const int width = std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 1);
  const int height = std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 1);
  const auto move_to = [&](int x, int y, DWORD button) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x * 65535 / width;
    input.mi.dy = y * 65535 / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    SendInput(1, &input, sizeof(INPUT));
    PumpFor(40);
  };
  move_to(from.x, from.y, 0);
  move_to(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step) {
    move_to(from.x + dx * step / kSteps, from.y + dy * step / kSteps, 0);
  }
  move_to(from.x + dx, from.y + dy, MOUSEEVENTF_LEFTUP);
}

// A left click at a screen point.
void ClickAt(POINT point) {
  DragMouse(point, 0, 0);
}

LRESULT HitTest(HWND window, POINT point) {
  DWORD_PTR hit = 0;
  SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG, 2000,
                      &hit);
  return static_cast<LRESULT>(hit);
}

// The colour of the screen at a point of a window's client area.
COLORREF ScreenColour(HWND window, POINT point) {
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

// At 150 % and 200 % on a 1920 x 1080 screen, with the Tibetan face mapped as
// on Windows: the chart lies inside the work area (at 200 % scaled down to
// it), a smaller chart keeps its proportions and readable labels, the outer
// keys reach the edges (their borders drawn), a click lands on the key
// drawn, and a drag of the corner makes it as small as a third of the screen.
TEST_F(Program, TheChartFitsTheWorkAreaAt144And192Dpi) {
  // This thread sees the manager's windows in physical pixels.
  SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "run with VARNEX_SCREEN=1920x1080x24";
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  HKEY fonts = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &fonts, nullptr),
            ERROR_SUCCESS);
  // The test bed and run.sh map the face in their prefixes: a mapping found
  // here stays.
  const bool mapped_before = RegQueryValueExW(fonts, L"Microsoft Himalaya", nullptr, nullptr,
                                              nullptr, nullptr) == ERROR_SUCCESS;
  const wchar_t kTibetanFace[] = L"Tibetan Machine Uni";
  RegSetValueExW(fonts, L"Microsoft Himalaya", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(kTibetanFace), sizeof(kTibetanFace));
  HKEY desktop = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &desktop, nullptr),
            ERROR_SUCCESS);
  AtExit restore([&] {
    RegDeleteValueW(desktop, L"LogPixels");
    RegCloseKey(desktop);
    if (!mapped_before) RegDeleteValueW(fonts, L"Microsoft Himalaya");
    RegCloseKey(fonts);
  });

  for (const DWORD dpi : {144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof(dpi));
    HWND window = StartManager();
    ASSERT_NE(window, nullptr);
    // The activation key is pressed in a program in front: the chart never is.
    Notepad notepad;
    ASSERT_TRUE(notepad.Start(kTimeoutMs));
    AtExit close([&] { notepad.Close(kTimeoutMs); });
    const Editor editor = {"notepad", notepad.app.window, notepad.edit, ReadEditText};
    PutBesideChart(editor, window);
    ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
    PumpFor(500);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const RECT outer = ScreenRect(window);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
    // As large as the resource makes it at this DPI, or as the screen allows.
    EXPECT_GE(outer.right - outer.left, (work.right - work.left) * 6 / 10);

    RECT built = {};
    GetClientRect(window, &built);
    const double shape = static_cast<double>(built.right) / built.bottom;

    // Two thirds of the size: proportions kept, labels still filling keys.
    for (const int share : {3, 2}) {
      SCOPED_TRACE(share);
      SetWindowPos(window, HWND_TOP, outer.left, outer.top, (outer.right - outer.left) * share / 3,
                   (outer.bottom - outer.top) * share / 3, SWP_NOACTIVATE);
      PumpFor(500);
      const RECT space = ScreenRect(GetDlgItem(window, IDC_SPACE));
      const RECT first = ScreenRect(GetDlgItem(window, IDC_NORMAL_LEFT));
      const RECT last = ScreenRect(GetDlgItem(window, IDC_NORMAL_RIGHT));
      const double unit = (last.right - first.left) / 290.0;
      EXPECT_NEAR(space.left - first.left, 47 * unit, 3);
      EXPECT_NEAR(space.right - space.left, 200 * unit, 4);
      const RECT key = ScreenRect(GetDlgItem(window, KeyButton('g')));  // LETTER GA
      const int key_height = key.bottom - key.top;
      const int ink = InkRows(key);
      EXPECT_GE(ink * 10, key_height * 4) << ink << " of " << key_height << " rows";
      EXPECT_LT(ink, key_height);
      const RECT shift = ScreenRect(GetDlgItem(window, IDC_SHIFT_LEFT));
      EXPECT_GE(InkRows(shift) * 10, key_height * 2) << "\"Shift\" readable";
      // The keys of the last column and the last row reach the client
      // area's edges, so that their borders are drawn.
      RECT client = {};
      GetClientRect(window, &client);
      const int backslash = KeyButton('\\');
      for (const int id : {IDC_BACKSPACE, backslash, IDC_ENTER, IDC_SHIFT_RIGHT, IDC_NORMAL_RIGHT,
                           IDC_NORMAL_LEFT, IDC_SPACE}) {
        RECT rect = ScreenRect(GetDlgItem(window, id));
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        if (id != IDC_NORMAL_LEFT && id != IDC_SPACE) {
          EXPECT_EQ(rect.right, client.right) << id;
        }
        if (id == IDC_NORMAL_LEFT || id == IDC_SPACE || id == IDC_NORMAL_RIGHT) {
          EXPECT_EQ(rect.bottom, client.bottom) << id;
        }
      }
    }

    // A click lands on the key drawn: a row of English keys from every row
    // of the chart, clicked, types them.
    ASSERT_EQ(GetForegroundWindow(), notepad.app.window);
    ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs));
    const std::vector<ChartKey> keys = ParseKeys("`1=qp]\\a;'z/ B{BS}N");
    std::vector<std::u16string> typed;
    std::u16string text;
    for (const ChartKey& key : keys) {
      if (key.character == 0) {
        text.pop_back();
      } else {
        text.push_back(static_cast<char16_t>(key.character));
      }
      typed.push_back(text);
    }
    EXPECT_EQ(TypeAndCompare(window, editor, keys, typed), "");
    notepad.Discard();

    // It can be made as small as about a third of the screen's width, and
    // keeps its shape all the way.
    const RECT large = ScreenRect(window);
    DragMouse({large.right - 2, large.bottom - 2}, -(large.right - large.left), 0);
    EXPECT_TRUE(PumpUntil([&] {
      return ScreenRect(window).right - ScreenRect(window).left <= 1920 / 3 + 4;
    })) << ScreenRect(window).right - ScreenRect(window).left;
    RECT small = {};
    GetClientRect(window, &small);
    EXPECT_NEAR(static_cast<double>(small.right) / small.bottom, shape, 0.05);
    EXPECT_EQ(GetForegroundWindow(), notepad.app.window);
    PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
    EXPECT_TRUE(TurnScrollLockLightOff());
    DeleteStoredSettings();
  }
}

// The command of the item of a (sub)menu whose text is text, or 0.
UINT CommandOf(HMENU menu, const wchar_t* text) {
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    wchar_t item[32] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), item, 32, MF_BYPOSITION);
    if (std::wstring(item) == text) return GetMenuItemID(menu, i);
  }
  return 0;
}

// The caption of the key button of the digit 1.
std::wstring DigitOneCaption(HWND window) {
  return WindowText(GetDlgItem(window, KeyButton('1')));
}

TEST_F(Program, TcrcAndTibetanDigitsChosenFromTheMenusAreKeptAtTheNextStart) {
  HMODULE resources =
      LoadLibraryExW(BesideThisProgram(L"Varnel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  HMENU menu = LoadMenuW(resources, MAKEINTRESOURCEW(IDR_KEYBOARD_MENU));
  ASSERT_NE(menu, nullptr);
  HMENU setup = GetSubMenu(menu, 1);
  const UINT tcrc = CommandOf(GetSubMenu(setup, 0), L"TCRC");
  const UINT jola = CommandOf(GetSubMenu(setup, 0), L"JOLA");
  const UINT digits = CommandOf(setup, L"Tibetan Digits");
  DestroyMenu(menu);
  FreeLibrary(resources);
  ASSERT_NE(tcrc, 0u) << "Setup > Keyboard Layout > TCRC";
  ASSERT_NE(digits, 0u) << "Setup > Tibetan Digits";

  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  AtExit cleanup([&] {
    notepad.Discard();
    EXPECT_TRUE(notepad.Close(kTimeoutMs));
  });
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  ASSERT_TRUE(PumpUntil([&] { return DigitOneCaption(window) == L"1"; })) << "JOLA's digit";

  PostMessageW(window, WM_COMMAND, tcrc, 0);  // what the menu items send
  const std::wstring tcrc_title =
      L"Keyboard : Tibetan - TCRC (Normal)    Activation Key : Scroll Lock";
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window) == tcrc_title; })) << WindowText(window);
  EXPECT_EQ(MappedSharedState()->kbd_type, Stored(KeyboardType::Tcrc));
  EXPECT_EQ(DigitOneCaption(window), L"\u0F21") << "TCRC's digit on the chart";
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeIntoNotepad(notepad, "bsagarubs 12");  // bsgrubs, a tsheg, TCRC's own digits
  const std::u16string tcrc_text = u"\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F66\u0F0B\u0F21\u0F22";
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == tcrc_text; }))
      << "TCRC gave " << testing::PrintToString(notepad.Text());

  // The digits setting, then JOLA for a moment: its digit keys now type and
  // show Tibetan digits.
  PostMessageW(window, WM_COMMAND, digits, 0);
  ASSERT_TRUE(PumpUntil([&] { return MappedSharedState()->tibetan_digits == 1; }));
  PostMessageW(window, WM_COMMAND, jola, 0);
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window).find(L"JOLA") != std::wstring::npos; }));
  EXPECT_EQ(DigitOneCaption(window), L"\u0F21") << "JOLA's digit with the setting on";
  notepad.Discard();
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  TypeIntoNotepad(notepad, "k3");
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"\u0F40\u0F23"; }))
      << "JOLA gave " << testing::PrintToString(notepad.Text());
  PostMessageW(window, WM_COMMAND, tcrc, 0);
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window) == tcrc_title; })) << WindowText(window);

  // Closed and started again: both kept in the registry, handed to the hook
  // library and shown.
  PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
  EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
  EXPECT_EQ(StoredSetting(L"KbdType"), Stored(KeyboardType::Tcrc));
  EXPECT_EQ(StoredSetting(L"TibetanDigits"), 1);
  MappedSharedState()->kbd_type = 0;
  MappedSharedState()->tibetan_digits = 0;
  ASSERT_TRUE(TurnScrollLockLightOff());
  window = StartManager();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MappedSharedState()->kbd_type, Stored(KeyboardType::Tcrc));
  EXPECT_EQ(MappedSharedState()->tibetan_digits, 1);
  EXPECT_EQ(ByPass(), 1);
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 0, kTimeoutMs));
  EXPECT_TRUE(PumpUntil([&] { return WindowText(window) == tcrc_title; })) << WindowText(window);
  // Turned off again from the menu, it is stored off.
  PostMessageW(window, WM_COMMAND, digits, 0);
  ASSERT_TRUE(PumpUntil([&] { return MappedSharedState()->tibetan_digits == 0; }));
  PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
  EXPECT_EQ(ExitCodeWithin(varnel_, 10000), 0u);
  EXPECT_EQ(StoredSetting(L"TibetanDigits"), 0);
}

// The manager's answer to its diagnostics message, or -1.
LRESULT Diagnostic(HWND window, WPARAM what) {
  DWORD_PTR result = static_cast<DWORD_PTR>(-1);
  SendMessageTimeoutW(window, RegisterWindowMessageW(L"VarnelDiagnostics"), what, 0,
                      SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

// The row's keyboard type reached the hook library; its mode switched in
// the editor in front.
ChartRowSetting Setting64() {
  return {[](int32_t kbd_type) { return MappedSharedState()->kbd_type == kbd_type; },
          [](bool tibetan) {
            return SwitchTibetanInput(VK_SCROLL, ByPass, tibetan ? 0 : 1, kTimeoutMs);
          }};
}

// Every row clicked into a fresh copy of the editor App (notepad, WordPad).
template <typename App>
void ClickEveryRowInto(HWND window, const char* name) {
  App app;
  ASSERT_TRUE(app.Start(kTimeoutMs));
  AtExit close([&] {
    app.Discard();
    app.Close(kTimeoutMs);
  });
  ClickEveryRow(window, {name, app.app.window, app.edit, ReadEditText}, Setting64());
}

TEST_F(Program, ClicksOnTheChartTypeWhatTheSameKeysTypeInNotepad) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ClickEveryRowInto<Notepad>(window, "notepad");
}

TEST_F(Program, ClicksOnTheChartTypeWhatTheSameKeysTypeInWordPad) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  ClickEveryRowInto<WordPad>(window, "WordPad");
}

// Moved by its caption and resized by its frame, the chart leaves notepad in
// front with its focus and selection; a click then types over the selection
// as the key would. A key pressed on the keyboard lights on the chart while
// it is shown, and only then is the keyboard watched.
TEST_F(Program, TheChartNeverTakesTheFocusAndLightsTheKeysPressed) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  AtExit close([&] {
    notepad.Discard();
    notepad.Close(kTimeoutMs);
  });
  const Editor editor = {"notepad", notepad.app.window, notepad.edit, ReadEditText};
  PutBesideChart(editor, window);
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs));
  EXPECT_EQ(Diagnostic(window, 2), 1) << "the shown chart watches the keys";
  PressKeys(editor, ParseKeys("abcdef"));
  ASSERT_EQ(notepad.Text(), u"abcdef");
  SendMessageW(notepad.edit, EM_SETSEL, 2, 4);
  const auto kept = [&] {
    EXPECT_EQ(GetForegroundWindow(), notepad.app.window) << "the chart took the foreground";
    EXPECT_EQ(FocusOfThread(notepad.app.window), notepad.edit);
    EXPECT_EQ(Selection(notepad.edit), std::make_pair(DWORD{2}, DWORD{4}));
  };

  RECT start = ScreenRect(window);
  const POINT caption = {start.left + 80, start.top + GetSystemMetrics(SM_CYFRAME) +
                                              GetSystemMetrics(SM_CYCAPTION) / 2};
  ASSERT_EQ(HitTest(window, caption), HTCAPTION);
  DragMouse(caption, 40, 30);
  EXPECT_TRUE(PumpUntil([&] {
    const RECT now = ScreenRect(window);
    return now.left == start.left + 40 && now.top == start.top + 30;
  })) << "moved to "
      << ScreenRect(window).left << "," << ScreenRect(window).top;
  kept();

  start = ScreenRect(window);
  const POINT corner = {start.right - 2, start.bottom - 2};
  ASSERT_EQ(HitTest(window, corner), HTBOTTOMRIGHT);
  DragMouse(corner, -80, -20);
  EXPECT_TRUE(PumpUntil([&] {
    const RECT now = ScreenRect(window);
    return now.right - now.left == start.right - start.left - 80 && now.left == start.left &&
           now.top == start.top;
  })) << "from "
      << start.left << "," << start.top << "-" << start.right << "," << start.bottom << " to "
      << ScreenRect(window).left << "," << ScreenRect(window).top << "-" << ScreenRect(window).right
      << "," << ScreenRect(window).bottom;
  kept();

  ClickChartButton(window, KeyButton('z'));
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"abzef"; }))
      << testing::PrintToString(notepad.Text());
  EXPECT_EQ(GetForegroundWindow(), notepad.app.window);

  // q pressed on the keyboard lights its key on the chart for a moment.
  HWND q = GetDlgItem(window, KeyButton('q'));
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(ScreenColour(q, {3, 3}), highlight);
  PressKey({'Q', false, false}, [] {});
  EXPECT_TRUE(PumpUntil(
      [&] {
        return ScreenColour(q, {3, 3}) == highlight;
      },
      2000))
      << std::hex << ScreenColour(q, {3, 3}) << " " << highlight;
  EXPECT_TRUE(PumpUntil([&] { return ScreenColour(q, {3, 3}) != highlight; }, 2000));
  EXPECT_TRUE(PumpUntil([&] { return notepad.Text() == u"abzqef"; }));

  // The chart's own menu: in front while it is open, and notepad has the
  // foreground again once its command (Keyboard > Always On Top, below
  // Convert...) is done.
  const RECT outer = ScreenRect(window);
  POINT client_origin = {0, 0};
  ClientToScreen(window, &client_origin);
  ClickAt({outer.left + (client_origin.x - outer.left) + 20,
           client_origin.y - GetSystemMetrics(SM_CYMENU) / 2});
  HWND popup = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    popup = FindWindowW(L"#32768", nullptr);
    return popup != nullptr && IsWindowVisible(popup);
  }));
  PumpFor(200);
  // The menu has the keyboard while it is open: its second item.
  for (const WORD key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
    SendKey(key, true);
    SendKey(key, false);
    PumpFor(50);
  }
  EXPECT_TRUE(PumpUntil([&] {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  })) << "Always On Top chosen";
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == notepad.app.window; }))
      << "notepad did not get the foreground back";
  EXPECT_TRUE(PumpUntil([&] { return FocusOfThread(notepad.app.window) == notepad.edit; }));

  // Hidden, it watches nothing; shown from the icon, again, and notepad
  // stays in front.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }));
  EXPECT_EQ(Diagnostic(window, 2), 0);
  PostMessageW(window, TrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  EXPECT_EQ(Diagnostic(window, 2), 1);
  PumpFor(300);
  EXPECT_EQ(GetForegroundWindow(), notepad.app.window);
}

// Copy, hotkey, paste in notepad, both ways; an empty clipboard.
TEST_F(Program, TheClipboardHotkeysConvertWhatIsCopiedInNotepad) {
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  AtExit close([&] {
    notepad.Discard();
    notepad.Close(kTimeoutMs);
  });
  ASSERT_TRUE(SwitchTibetanInput(VK_SCROLL, ByPass, 1, kTimeoutMs));
  CopyConvertAndPaste({"notepad", notepad.app.window, notepad.edit, ReadEditText});
}

// A hotkey that another program holds stays that program's: its key press
// goes there and the clipboard is left as it is; the other hotkey works.
TEST_F(Program, AClipboardHotkeyAnotherProgramHoldsStaysItsOwn) {
  HWND holder = MakeWindow(L"hotkey holder", false);
  ASSERT_TRUE(RegisterHotKey(holder, 1, MOD_CONTROL | MOD_SHIFT, VK_F8));
  AtExit release([&] {
    UnregisterHotKey(holder, 1);
    DestroyWindow(holder);
  });
  HWND window = StartManager();
  ASSERT_NE(window, nullptr);
  Notepad notepad;
  ASSERT_TRUE(notepad.Start(kTimeoutMs));
  AtExit close([&] { notepad.Close(kTimeoutMs); });
  ASSERT_TRUE(BringToForeground(notepad.app.window, kTimeoutMs));

  const std::u16string tibetan = u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66";
  ASSERT_TRUE(PutTextOnClipboard(tibetan));
  PressControl(VK_F8, true);
  MSG hotkey = {};
  // Not pumped: the holder's window would take the message.
  EXPECT_TRUE(WaitUntil(
      [&] { return PeekMessageW(&hotkey, holder, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; },
      kTimeoutMs))
      << "the holder got its hotkey";
  PumpFor(300);
  EXPECT_EQ(ClipboardText(), tibetan);
  ASSERT_TRUE(PutTextOnClipboard(u"bkra shis"));
  PressControl(VK_F7, true);
  EXPECT_TRUE(PumpUntil([&] { return ClipboardText() == tibetan; }));
}

}  // namespace
