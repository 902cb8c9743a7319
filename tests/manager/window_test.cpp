// The keyboard window in this test process, built from the manager's own
// resources and driven by messages, under Wine with the real hook library.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/keyboard_types.h"
#include "hooklib/varnex.h"
#include "manager/app.h"
#include "manager/clipboard.h"
#include "manager/convert_window.h"
#include "manager/keyboard_window.h"
#include "manager/object_count.h"
#include "manager/resource.h"
#include "manager/settings.h"
#include "manager/tray.h"
#include "tests/hooklib/hooklib_test_support.h"
#include "tests/manager/wine_support.h"

namespace {

constexpr const wchar_t* kMachineStandIn = L"Software\\VarnelWindowTests";
const std::wstring kTibetanTitle =
    L"Keyboard : Tibetan - JOLA (Normal)    Activation Key : Scroll Lock";
const std::wstring kEnglishTitle = L"Keyboard : English (Normal)    Activation Key : Scroll Lock";
const wchar_t* const kTibetanTip = L"Tibetan (JOLA) \u2014 Scroll Lock switches";

// Every call of the window to the shell's notification area, as it was made.
struct NotifyCall {
  DWORD action;
  NOTIFYICONDATAW data;
  bool window_alive;     // the keyboard window still existed
  std::wstring version;  // the stored Version at that moment
};
std::vector<NotifyCall> NotifyCalls;

BOOL WINAPI RecordNotifyIcon(DWORD action, PNOTIFYICONDATAW data) {
  NotifyCalls.push_back({action, *data, IsWindow(data->hWnd) != FALSE, StoredVersion()});
  return Shell_NotifyIconW(action, data);
}

HICON Icon(int id) {
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

bool Checked(HWND window, UINT command) {
  return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool Topmost(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

class KeyboardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Instance = GetModuleHandleW(nullptr);
    KbdStateMessage = RegisterWindowMessageW(L"Varnex");
    // The settings land in a key of the test's own instead of the machine's.
    RegDeleteTreeW(HKEY_CURRENT_USER, kMachineStandIn);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMachineStandIn, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &machine_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    Settings = ManagerSettings{};
    NotifyCalls.clear();
    NotifyIcon = RecordNotifyIcon;
    for (int key : {VK_SCROLL, VK_NUMLOCK, VK_CAPITAL}) SetLockLight(key, false);
  }

  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) {
      UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
      DestroyWindow(window_);
    }
    ReleaseMsgHook();
    DrainUntilQuit(0);
    NotifyIcon = Shell_NotifyIconW;
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(machine_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kMachineStandIn);
  }

  // Builds the window as start-up does and lets the broadcast of its set-up
  // arrive, which writes the labels.
  void Open() {
    window_ = CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_KEYBOARD), nullptr,
                                 KeyboardWindowProc, 0);
    ASSERT_NE(window_, nullptr);
    PumpFor(300);
  }

  // Pumps messages until the quit message; false when none came in time.
  static bool DrainUntilQuit(DWORD timeout_ms, WPARAM* code = nullptr) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    do {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          if (code != nullptr) *code = message.wParam;
          return true;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      Sleep(10);
    } while (GetTickCount64() < end);
    return false;
  }

  void Command(WORD command) { SendMessageW(window_, WM_COMMAND, command, 0); }

  HKEY machine_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(KeyboardWindow, TibetanModeShowsTheJolaTitleAndLabels) {
  SetLockLight(VK_SCROLL, true);
  Open();
  EXPECT_EQ(ByPass(), 0);
  EXPECT_EQ(WindowText(window_), kTibetanTitle);
  EXPECT_EQ(DlgItemText(window_, 1125), L"\u0F4A");   // q
  EXPECT_EQ(DlgItemText(window_, 1132), L".\u0F72");  // i: vowel sign with a base
  EXPECT_EQ(DlgItemText(window_, 1162), L"\u0F0D");   // /
  EXPECT_EQ(DlgItemText(window_, 1150), L"\u0F0C");   // `
  for (const auto& [id, caption] : {std::pair{1123, L"BS"},
                                    {1124, L"TAB"},
                                    {1137, L"Enter"},
                                    {1138, L"Shift"},
                                    {1151, L"Shift"},
                                    {1163, L"Space"},
                                    {1164, L"Caps"},
                                    {1165, L"Normal"},
                                    {1167, L"Normal"}}) {
    EXPECT_EQ(DlgItemText(window_, id), caption) << id;
  }
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_JOLA));
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_ACIP));
  EXPECT_TRUE(Checked(window_, IDM_KEY_SCROLL_LOCK));
  EXPECT_FALSE(Checked(window_, IDM_KEY_NUM_LOCK));
  EXPECT_FALSE(Checked(window_, IDM_KEY_CAPS_LOCK));
  EXPECT_FALSE(Checked(window_, IDM_ALWAYS_ON_TOP));
  EXPECT_FALSE(Topmost(window_));
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(TrayIconPresent(window_));

  // The icon was added with the first form of the record, for Tibetan input.
  ASSERT_FALSE(NotifyCalls.empty());
  const NotifyCall& added = NotifyCalls.front();
  EXPECT_EQ(added.action, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(added.data.cbSize, 168u);
  EXPECT_EQ(added.data.hWnd, window_);
  EXPECT_EQ(added.data.uID, 10000u);
  EXPECT_EQ(added.data.uFlags, 7u);
  EXPECT_EQ(added.data.uCallbackMessage, 32868u);
  EXPECT_EQ(added.data.hIcon, Icon(IDI_TRAY_TIBETAN));
  EXPECT_STREQ(added.data.szTip, kTibetanTip);
  EXPECT_EQ(NotifyCalls.back().action, static_cast<DWORD>(NIM_MODIFY)) << "the refresh";
  EXPECT_EQ(NotifyCalls.back().data.hIcon, Icon(IDI_TRAY_TIBETAN));
}

// Mouse activity over the icon rewrites it for the mode of that moment, even
// before the window has heard of the change.
TEST_F(KeyboardWindow, TheIconFollowsTheModeOnMouseActivity) {
  Open();
  ASSERT_EQ(NotifyCalls.back().data.hIcon, Icon(IDI_TRAY_ENGLISH));
  SetLockLight(VK_SCROLL, true);
  SetActivationKey(0);  // its broadcast waits in the queue
  NotifyCalls.clear();
  SendMessageW(window_, TrayIconMessage, kTrayIconId, WM_MOUSEMOVE);
  ASSERT_EQ(NotifyCalls.size(), 1u);
  EXPECT_EQ(NotifyCalls[0].action, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(NotifyCalls[0].data.hIcon, Icon(IDI_TRAY_TIBETAN));
  EXPECT_STREQ(NotifyCalls[0].data.szTip, kTibetanTip);
  PumpFor(200);
  EXPECT_EQ(WindowText(window_), kTibetanTitle);
}

TEST_F(KeyboardWindow, EnglishModeAndTheShiftAndNormalButtons) {
  Open();
  EXPECT_EQ(WindowText(window_), kEnglishTitle);
  EXPECT_EQ(DlgItemText(window_, 1125), L"q");
  EXPECT_EQ(DlgItemText(window_, 1111), L"1");
  for (WORD shift : {IDC_SHIFT_LEFT, IDC_SHIFT_RIGHT}) {
    Command(IDC_NORMAL_LEFT);
    Command(shift);
    EXPECT_EQ(WindowText(window_), L"Keyboard : English (Shift)    Activation Key : Scroll Lock");
    EXPECT_EQ(DlgItemText(window_, 1125), L"Q");
    EXPECT_EQ(DlgItemText(window_, 1111), L"!");
    EXPECT_EQ(DlgItemText(window_, 1123), L"BS");
  }
  for (WORD normal : {IDC_NORMAL_LEFT, IDC_NORMAL_RIGHT}) {
    Command(IDC_SHIFT_LEFT);
    Command(normal);
    EXPECT_EQ(WindowText(window_), kEnglishTitle);
    EXPECT_EQ(DlgItemText(window_, 1125), L"q");
  }
  // Tibetan, shifted: the labels of the shifted keys.
  SetLockLight(VK_SCROLL, true);
  ApplyActivationKey(GetMenu(window_));
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window_) == kTibetanTitle; }));
  Command(IDC_SHIFT_RIGHT);
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - JOLA (Shift)    Activation Key : Scroll Lock");
  EXPECT_EQ(DlgItemText(window_, 1125), L"\u0F4B");
  EXPECT_EQ(DlgItemText(window_, 1162), L"\u0F66\u0F84");
  // Shift is latched: a refresh (here a deactivation of the program) keeps
  // the shifted view; a second Shift releases it.
  SendMessageW(window_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(DlgItemText(window_, 1125), L"\u0F4B");
  EXPECT_NE(WindowText(window_).find(L"(Shift)"), std::wstring::npos);
  Command(IDC_SHIFT_LEFT);
  EXPECT_EQ(WindowText(window_), kTibetanTitle);
  EXPECT_EQ(DlgItemText(window_, 1125), L"\u0F4A");
}

TEST_F(KeyboardWindow, StoredSettingsSetTheChecksAndTheTitle) {
  struct Case {
    int32_t kbd_type, activation_key;
    bool jola, acip, ewts, scroll, num, caps;
    const wchar_t* title;
  };
  const Case cases[] = {
      {varnex::StoredNumber(varnex::KeyboardType::Acip), 1, false, true, false, false, true, false,
       L"Keyboard : Tibetan - ACIP (Normal)    Activation Key : Num Lock"},
      {varnex::StoredNumber(varnex::KeyboardType::Jola), 2, true, false, false, false, false, true,
       L"Keyboard : Tibetan - JOLA (Normal)    Activation Key : Caps Lock"},
      {varnex::StoredNumber(varnex::KeyboardType::Ewts), 2, false, false, true, false, false, true,
       L"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Caps Lock"},
      // An unknown layout: JOLA is checked (the library types JOLA), none named.
      {5, 0, true, false, false, true, false, false,
       L"Keyboard : Tibetan -  (Normal)    Activation Key : Scroll Lock"},
      // No key is checked and none named; the mode is the library's choice.
      {varnex::StoredNumber(varnex::KeyboardType::Jola), 7, true, false, false, false, false, false,
       nullptr},
      {varnex::StoredNumber(varnex::KeyboardType::Jola), -1, true, false, false, false, false,
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.kbd_type << " key " << c.activation_key);
    Settings.kbd_type = c.kbd_type;
    Settings.activation_key = c.activation_key;
    // The light of the chosen key is on; for the unknown keys the library
    // follows Scroll Lock's, whatever it does it is Tibetan here.
    for (int key : {VK_SCROLL, VK_NUMLOCK, VK_CAPITAL}) SetLockLight(key, true);
    Open();
    if (c.title != nullptr) {
      EXPECT_EQ(WindowText(window_), c.title);
    } else {
      EXPECT_EQ(WindowText(window_),
                ByPass() != 0 ? L"Keyboard : English (Normal)    Activation Key : "
                              : L"Keyboard : Tibetan - JOLA (Normal)    Activation Key : ");
    }
    EXPECT_EQ(Checked(window_, IDM_LAYOUT_JOLA), c.jola);
    EXPECT_EQ(Checked(window_, IDM_LAYOUT_ACIP), c.acip);
    EXPECT_EQ(Checked(window_, IDM_LAYOUT_EWTS), c.ewts);
    EXPECT_EQ(Checked(window_, IDM_KEY_SCROLL_LOCK), c.scroll);
    EXPECT_EQ(Checked(window_, IDM_KEY_NUM_LOCK), c.num);
    EXPECT_EQ(Checked(window_, IDM_KEY_CAPS_LOCK), c.caps);
    if (c.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Acip)) {
      EXPECT_EQ(DlgItemText(window_, 1125), L" ") << "no ACIP text for q";
    } else if (c.kbd_type == varnex::StoredNumber(varnex::KeyboardType::Ewts)) {
      EXPECT_EQ(DlgItemText(window_, 1125), L"q") << "q is no EWTS token: typed as it is";
      EXPECT_EQ(DlgItemText(window_, 1132), L"\u0F68\u0F72") << "i on LETTER A";
    } else if (c.kbd_type != varnex::StoredNumber(varnex::KeyboardType::Jola)) {
      EXPECT_EQ(DlgItemText(window_, 1125), L"") << "labels untouched";
    }
    UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

TEST_F(KeyboardWindow, LayoutAndActivationKeyMenus) {
  SetLockLight(VK_SCROLL, true);
  Open();
  Command(IDM_LAYOUT_ACIP);  // title and labels at once
  EXPECT_EQ(Settings.kbd_type, varnex::StoredNumber(varnex::KeyboardType::Acip));
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - ACIP (Normal)    Activation Key : Scroll Lock");
  EXPECT_EQ(DlgItemText(window_, 1125), L" ");
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_ACIP));
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_JOLA));
  // The layout in force still rewrites title and labels, in the view of the
  // Shift latch.
  Command(IDC_SHIFT_LEFT);
  Command(IDM_LAYOUT_ACIP);
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - ACIP (Shift)    Activation Key : Scroll Lock");
  Command(IDC_NORMAL_RIGHT);
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - ACIP (Normal)    Activation Key : Scroll Lock");
  Command(IDM_LAYOUT_EWTS);
  EXPECT_EQ(Settings.kbd_type, varnex::StoredNumber(varnex::KeyboardType::Ewts));
  EXPECT_EQ(MappedSharedState()->kbd_type, varnex::StoredNumber(varnex::KeyboardType::Ewts))
      << "passed to the hook library at once";
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Scroll Lock");
  EXPECT_EQ(DlgItemText(window_, 1139), L"\u0F68") << "the a key: LETTER A";
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_EWTS));
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_ACIP));
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_JOLA));
  Command(IDM_LAYOUT_JOLA);
  EXPECT_EQ(Settings.kbd_type, varnex::StoredNumber(varnex::KeyboardType::Jola));
  EXPECT_EQ(WindowText(window_), kTibetanTitle);
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_EWTS));
  EXPECT_EQ(DlgItemText(window_, 1125), L"\u0F4A");
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_JOLA));

  // The activation key: the checks at once, the title with the broadcast.
  SetLockLight(VK_NUMLOCK, false);
  Command(IDM_KEY_NUM_LOCK);
  EXPECT_EQ(Settings.activation_key, 1);
  EXPECT_TRUE(Checked(window_, IDM_KEY_NUM_LOCK));
  EXPECT_FALSE(Checked(window_, IDM_KEY_SCROLL_LOCK));
  EXPECT_EQ(WindowText(window_), kTibetanTitle) << "not rewritten before the broadcast";
  EXPECT_TRUE(PumpUntil([&] {
    return WindowText(window_) == L"Keyboard : English (Normal)    Activation Key : Num Lock";
  }));
  SetLockLight(VK_CAPITAL, true);
  Command(IDM_KEY_CAPS_LOCK);
  EXPECT_TRUE(PumpUntil([&] {
    return WindowText(window_) ==
           L"Keyboard : Tibetan - JOLA (Normal)    Activation Key : Caps Lock";
  }));
  EXPECT_TRUE(Checked(window_, IDM_KEY_CAPS_LOCK));
  EXPECT_FALSE(Checked(window_, IDM_KEY_NUM_LOCK));
}

TEST_F(KeyboardWindow, AlwaysOnTopToggles) {
  Open();
  ASSERT_FALSE(Topmost(window_));
  Command(IDM_ALWAYS_ON_TOP);
  EXPECT_TRUE(Topmost(window_));
  EXPECT_TRUE(Checked(window_, IDM_ALWAYS_ON_TOP));
  EXPECT_EQ(Settings.always_top, 1);
  Command(IDM_ALWAYS_ON_TOP);
  EXPECT_FALSE(Topmost(window_));
  EXPECT_FALSE(Checked(window_, IDM_ALWAYS_ON_TOP));
  EXPECT_EQ(Settings.always_top, 0);
  UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
  DestroyWindow(window_);

  Settings.always_top = 1;
  Open();
  EXPECT_TRUE(Topmost(window_));
  EXPECT_TRUE(Checked(window_, IDM_ALWAYS_ON_TOP));
}

TEST_F(KeyboardWindow, MinimisingHidesAndTheIconsLeftButtonRestores) {
  Open();
  ShowWindow(window_, SW_MINIMIZE);
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(window_));
  SendMessageW(window_, TrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  PumpFor(100);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_FALSE(IsIconic(window_));
}

// The close paths: the hook is released, the window ends, the settings are
// saved, the icon is removed and the loop is told to quit.
TEST_F(KeyboardWindow, ExitCloseAndWmCloseShutDown) {
  const std::pair<const char*, std::function<void(HWND)>> paths[] = {
      {"Exit", [](HWND w) { PostMessageW(w, WM_COMMAND, IDM_EXIT, 0); }},
      {"Close", [](HWND w) { PostMessageW(w, WM_COMMAND, IDM_TRAY_CLOSE, 0); }},
      {"WM_CLOSE", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
  };
  int32_t kbd_type = 0;
  for (const auto& [name, close] : paths) {
    SCOPED_TRACE(name);
    DeleteStoredSettings();
    ASSERT_EQ(InstallMsgHook(), 1);
    LoadSettings();
    Open();
    Settings.kbd_type = ++kbd_type;
    Settings.activation_key = 2;
    Settings.always_top = 1;
    ASSERT_TRUE(TrayIconPresent(window_));
    ASSERT_NE(MappedSharedState()->hook, nullptr);
    close(window_);
    WPARAM code = 99;
    ASSERT_TRUE(DrainUntilQuit(3000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(MappedSharedState()->hook, nullptr) << "hook released";
    EXPECT_FALSE(TrayIconPresent(window_));
    // The icon is removed last, after the window ended and the settings were saved.
    ASSERT_FALSE(NotifyCalls.empty());
    const NotifyCall& removal = NotifyCalls.back();
    EXPECT_EQ(removal.action, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(removal.data.hWnd, window_);
    EXPECT_EQ(removal.data.uID, 10000u);
    EXPECT_EQ(removal.data.hIcon, nullptr);
    EXPECT_STREQ(removal.data.szTip, L"");
    EXPECT_FALSE(removal.window_alive);
    EXPECT_EQ(removal.version, L"1.0");
    EXPECT_EQ(StoredSetting(L"KbdType"), kbd_type);
    EXPECT_EQ(StoredSetting(L"ActivationKey"), 2);
    EXPECT_EQ(StoredSetting(L"AlwaysTop"), 1);
    EXPECT_EQ(StoredVersion(), L"1.0");
    window_ = nullptr;
  }
}

// Sign-out or shutdown of a manager that is never closed: the settings are
// stored when the session is asked to end; a cancelled end changes nothing
// else; when it ends, the manager shuts down as on close.
TEST_F(KeyboardWindow, EndOfSessionStoresTheSettingsAndShutsDownAsOnClose) {
  DeleteStoredSettings();
  ASSERT_EQ(InstallMsgHook(), 1);
  LoadSettings();
  Open();
  Settings.kbd_type = varnex::StoredNumber(varnex::KeyboardType::Acip);
  Settings.activation_key = 2;
  Settings.always_top = 1;
  EXPECT_NE(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0)
      << "the session may end";
  EXPECT_EQ(StoredSetting(L"KbdType"), 1);
  EXPECT_EQ(StoredSetting(L"ActivationKey"), 2);
  EXPECT_EQ(StoredSetting(L"AlwaysTop"), 1);
  EXPECT_EQ(StoredVersion(), L"1.0");

  // Another program refused: the session goes on, and so does the manager.
  SendMessageW(window_, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_NE(MappedSharedState()->hook, nullptr);
  EXPECT_TRUE(TrayIconPresent(window_));
  Settings.kbd_type = varnex::StoredNumber(varnex::KeyboardType::Jola);
  SendMessageW(window_, WM_QUERYENDSESSION, 0, 0);
  EXPECT_EQ(StoredSetting(L"KbdType"), 0) << "stored again at the next end";

  Settings.activation_key = 1;
  SendMessageW(window_, WM_ENDSESSION, TRUE, 0);
  WPARAM code = 99;
  EXPECT_TRUE(DrainUntilQuit(3000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(MappedSharedState()->hook, nullptr) << "hook released";
  EXPECT_FALSE(TrayIconPresent(window_));
  EXPECT_EQ(StoredSetting(L"ActivationKey"), 1);
  window_ = nullptr;
}

// A restarted Explorer has forgotten every icon and tells each top-level
// window so with "TaskbarCreated": the icon is added again, for the mode.
TEST_F(KeyboardWindow, TaskbarCreatedBringsTheIconBack) {
  SetLockLight(VK_SCROLL, true);
  Open();
  ASSERT_TRUE(TrayIconPresent(window_));
  NOTIFYICONDATAW forgotten = {};
  forgotten.cbSize = NOTIFYICONDATAW_V1_SIZE;
  forgotten.hWnd = window_;
  forgotten.uID = kTrayIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &forgotten));
  ASSERT_FALSE(TrayIconPresent(window_));
  NotifyCalls.clear();

  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return TrayIconPresent(window_); }));
  ASSERT_FALSE(NotifyCalls.empty());
  EXPECT_EQ(NotifyCalls.front().action, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(NotifyCalls.front().data.hIcon, Icon(IDI_TRAY_TIBETAN));
  EXPECT_STREQ(NotifyCalls.front().data.szTip, kTibetanTip);
}

// A dialog of this process's, found by its caption.
HWND WaitForWindow(const wchar_t* window_class, const wchar_t* title) {
  for (int i = 0; i < 250; ++i) {
    if (HWND found = FindWindowW(window_class, title)) return found;
    Sleep(20);
  }
  return nullptr;
}

TEST_F(KeyboardWindow, AboutBoxIgnoresCancelAndClosesWithOkOrTheCloseBox) {
  Open();
  for (UINT closing : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_CLOSE)}) {
    std::atomic<bool> stayed_after_cancel{false};
    std::atomic<bool> found{false};
    std::wstring text;
    std::thread closer([&] {
      HWND about = WaitForWindow(L"#32770", L"Tibetan Unicode");
      if (about == nullptr) return;
      found = true;
      // The box is found as soon as it exists, before its controls are made.
      for (int i = 0; i < 250 && text.empty(); ++i) {
        text = DlgItemText(about, IDC_ABOUT_TEXT);
        if (text.empty()) Sleep(20);
      }
      PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
      Sleep(300);
      stayed_after_cancel = IsWindow(about) && IsWindowVisible(about);
      PostMessageW(about, closing, closing == WM_COMMAND ? IDOK : 0, 0);
    });
    Command(IDM_ABOUT);  // returns when the box has closed
    closer.join();
    EXPECT_TRUE(found);
    EXPECT_TRUE(stayed_after_cancel);
    EXPECT_NE(text.find(L"Tibetan Unicode Keyboard Input"), std::wstring::npos);
    EXPECT_NE(text.find(L"Version "), std::wstring::npos);
    for (const varnex::KeyboardTypeRow& type : varnex::kKeyboardTypes) {
      const std::u16string title = type.title;
      EXPECT_NE(text.find(std::wstring(title.begin(), title.end())), std::wstring::npos)
          << "the About box names every keyboard type";
    }
    EXPECT_EQ(FindWindowW(L"#32770", L"Tibetan Unicode"), nullptr);
  }
}

// One item of the open notification-area menu, as the user sees it.
struct MenuItem {
  UINT command;
  std::wstring text;
  bool separator, checked, radio, has_bitmap, greyed;
};

// Opens the notification-area menu with a right click, reads its items and
// chooses the one with the command given (Escape for 0) with the arrow keys
// and Enter, as the user would.
std::vector<MenuItem> RightClickAndChoose(HWND window, UINT choice) {
  std::vector<MenuItem> items;
  std::thread driver([&] {
    HWND popup = WaitForWindow(L"#32768", nullptr);
    if (popup == nullptr) return;
    HMENU menu = nullptr;
    for (int i = 0; i < 250 && (menu == nullptr || !IsWindowVisible(popup)); ++i) {
      menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
      if (menu == nullptr || !IsWindowVisible(popup)) Sleep(20);
    }
    Sleep(50);  // the menu loop is running once the popup shows
    int presses = 0;
    bool found = false;
    for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
      wchar_t text[32] = {};
      MENUITEMINFOW info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
      info.dwTypeData = text;
      info.cch = 32;
      GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
      const bool separator = (info.fType & MFT_SEPARATOR) != 0;
      items.push_back({info.wID, text, separator, (info.fState & MFS_CHECKED) != 0,
                       (info.fType & MFT_RADIOCHECK) != 0,
                       info.hbmpUnchecked != nullptr && info.hbmpChecked != nullptr,
                       (info.fState & MFS_GRAYED) != 0});
      if (!separator && !found) ++presses;
      if (!separator && info.wID == choice) found = true;
    }
    if (!found) {
      PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      return;
    }
    for (int i = 0; i < presses; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
  });
  SendMessageW(window, TrayIconMessage, kTrayIconId, WM_RBUTTONDOWN);
  driver.join();
  return items;
}

TEST_F(KeyboardWindow, RightClickMenuItemsAndTheirChoices) {
  SetLockLight(VK_SCROLL, true);
  Open();
  std::vector<MenuItem> items = RightClickAndChoose(window_, 0);
  const std::vector<std::pair<UINT, std::wstring>> expected = {
      {IDM_TRAY_TIBETAN_INPUT, L"Tibetan input"},
      {0, L""},
      {IDM_LAYOUT_JOLA, L"JOLA"},
      {IDM_LAYOUT_ACIP, L"ACIP"},
      {IDM_LAYOUT_EWTS, L"EWTS"},
      {IDM_LAYOUT_TCRC, L"TCRC"},
      {0, L""},
      {IDM_TRAY_SHOW_KEYBOARD, L"Show keyboard"},
      {IDM_CLIPBOARD_TO_TIBETAN, L"Clipboard: EWTS \u2192 Tibetan"},
      {IDM_CLIPBOARD_TO_EWTS, L"Clipboard: Tibetan \u2192 EWTS"},
      {IDM_TRAY_CLOSE, L"Close"},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].separator, expected[i].first == 0);
    if (items[i].separator) continue;
    EXPECT_EQ(items[i].command, expected[i].first);
    EXPECT_EQ(items[i].text, expected[i].second);
  }
  EXPECT_TRUE(items[0].checked) << "Tibetan input is on";
  for (size_t i = 2; i <= 5; ++i) EXPECT_TRUE(items[i].radio) << i;
  EXPECT_TRUE(items[2].checked);
  EXPECT_FALSE(items[3].checked);
  EXPECT_FALSE(items[4].checked);
  EXPECT_FALSE(items[5].checked);
  EXPECT_TRUE(items[10].has_bitmap) << "the cross beside Close";
  PumpFor(200);
  EXPECT_TRUE(IsWindow(window_)) << "dismissing the menu does nothing";

  // A layout chosen here is chosen for the window too.
  RightClickAndChoose(window_, IDM_LAYOUT_EWTS);
  PumpFor(200);
  EXPECT_EQ(Settings.kbd_type, varnex::StoredNumber(varnex::KeyboardType::Ewts));
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_EWTS));
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Scroll Lock");
  items = RightClickAndChoose(window_, 0);
  ASSERT_EQ(items.size(), expected.size());
  EXPECT_FALSE(items[2].checked);
  EXPECT_TRUE(items[4].checked);

  // English: "Tibetan input" unchecked.
  SetLockLight(VK_SCROLL, false);
  ApplyActivationKey(GetMenu(window_));
  ASSERT_TRUE(
      PumpUntil([&] { return WindowText(window_).find(L"English") != std::wstring::npos; }));
  items = RightClickAndChoose(window_, 0);
  ASSERT_FALSE(items.empty());
  EXPECT_FALSE(items[0].checked);
  EXPECT_FALSE(items[0].greyed);
  // With an activation key outside the known three there is no key to press.
  Settings.activation_key = 7;
  items = RightClickAndChoose(window_, 0);
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(items[0].greyed);
  Settings.activation_key = 0;

  // "Show keyboard" brings the hidden chart back.
  ShowWindow(window_, SW_HIDE);
  items = RightClickAndChoose(window_, IDM_TRAY_SHOW_KEYBOARD);
  EXPECT_EQ(items.size(), expected.size()) << "the menu opens for a hidden chart too";
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }));

  RightClickAndChoose(window_, IDM_TRAY_CLOSE);
  EXPECT_TRUE(DrainUntilQuit(3000));
  EXPECT_FALSE(IsWindow(window_));
}

// The close box, the system menu's Close and Alt+F4 (all SC_CLOSE) hide the
// chart as minimising does, with a balloon the first time only; the
// program goes on until WM_CLOSE.
TEST_F(KeyboardWindow, TheCloseBoxHidesToTheTrayAndSaysSoOnce) {
  ASSERT_EQ(InstallMsgHook(), 1);
  DeleteStoredSettings();
  LoadSettings();
  Open();
  ASSERT_TRUE(IsWindowVisible(window_));
  NotifyCalls.clear();
  SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpFor(100);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_NE(MappedSharedState()->hook, nullptr) << "typing goes on";
  EXPECT_TRUE(TrayIconPresent(window_));
  // Besides the refreshes that the deactivation brings, one balloon.
  std::vector<NotifyCall> balloons;
  for (const NotifyCall& call : NotifyCalls) {
    if ((call.data.uFlags & NIF_INFO) != 0) balloons.push_back(call);
  }
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].action, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(balloons[0].data.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(balloons[0].data.uID, 10000u);
  EXPECT_NE(std::wstring(balloons[0].data.szInfo).find(L"Typing goes on"), std::wstring::npos);
  EXPECT_GT(wcslen(balloons[0].data.szInfoTitle), 0u);

  // The icon's left button brings it back; the second close says nothing.
  SendMessageW(window_, TrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  PumpFor(100);
  EXPECT_TRUE(IsWindowVisible(window_));
  NotifyCalls.clear();
  SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(window_));
  for (const NotifyCall& call : NotifyCalls) EXPECT_EQ(call.data.uFlags & NIF_INFO, 0u);

  // Other commands of the system menu keep their default handling.
  SendMessageW(window_, TrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  SendMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_TRUE(IsWindow(window_));

  // WM_CLOSE still ends the program (the installer and Exit rely on it),
  // and the balloon, once shown, is not shown again at the next start.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(DrainUntilQuit(3000));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(MappedSharedState()->hook, nullptr);
  EXPECT_EQ(StoredSetting(L"HideNoticeShown"), 1);
  window_ = nullptr;
}

// Every button's rectangle within the client area, by identifier.
std::vector<std::pair<int, RECT>> ButtonPlaces(HWND window) {
  std::vector<std::pair<int, RECT>> places;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    places.push_back({GetDlgCtrlID(child), rect});
  }
  return places;
}

// The character height of a button's font.
int FontHeight(HWND window, int id) {
  HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(window, id, WM_GETFONT, 0, 0));
  LOGFONTW face = {};
  if (font == nullptr || GetObjectW(font, sizeof(face), &face) == 0) return 0;
  return face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
}

TEST_F(KeyboardWindow, ResizingKeepsTheProportionsAndSizesTheFacesFromTheKeys) {
  const long objects_before = varnel::LiveGuiObjects();
  Open();
  ASSERT_EQ(ButtonPlaces(window_).size(), 56u);
  EXPECT_NE(GetWindowLongPtrW(window_, GWL_STYLE) & WS_THICKFRAME, 0) << "resizable";
  RECT client = {};
  const auto check_layout = [&](const char* what) {
    SCOPED_TRACE(what);
    GetClientRect(window_, &client);
    const double x_scale = client.right / 290.0;
    const double y_scale = client.bottom / 50.0;
    for (const auto& [id, rect] : ButtonPlaces(window_)) {
      // Every button lies where the resource puts it, scaled.
      if (id == 1150 || id == 1124 || id == 1164 || id == 1138 || id == 1165) {
        EXPECT_EQ(rect.left, 0) << id;
      }
      if (id == 1123 || id == 1152 || id == 1137 || id == 1151 || id == 1167) {
        EXPECT_EQ(rect.right, client.right) << id;
      }
      EXPECT_LE(rect.bottom, client.bottom) << id;
    }
    // The Space bar: x 47 to 247, y 40 to 50.
    RECT space = {};
    GetWindowRect(GetDlgItem(window_, IDC_SPACE), &space);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&space), 2);
    EXPECT_NEAR(space.left, 47 * x_scale, 1);
    EXPECT_NEAR(space.right, 247 * x_scale, 1);
    EXPECT_NEAR(space.top, 40 * y_scale, 1);
    EXPECT_EQ(space.bottom, client.bottom);
    // The key labels' face is most of a key high, the names' smaller.
    const int key_height = static_cast<int>(10 * y_scale);
    EXPECT_GE(FontHeight(window_, 1125), key_height / 2) << key_height;
    EXPECT_LE(FontHeight(window_, 1125), key_height * 3 / 2) << key_height;
    EXPECT_LT(FontHeight(window_, IDC_SHIFT_LEFT), FontHeight(window_, 1125));
  };
  check_layout("as built");
  const RECT built_client = client;
  const int built_font = FontHeight(window_, 1125);
  const long objects_open = varnel::LiveGuiObjects();

  RECT outer = {};
  GetWindowRect(window_, &outer);
  for (int round = 0; round < 3; ++round) {
    SetWindowPos(window_, nullptr, 0, 0, (outer.right - outer.left) * 2 / 3,
                 (outer.bottom - outer.top) * 2 / 3, SWP_NOMOVE | SWP_NOZORDER);
    check_layout("two thirds");
    EXPECT_LT(FontHeight(window_, 1125), built_font);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    check_layout("back");
    EXPECT_EQ(FontHeight(window_, 1125), built_font);
  }
  EXPECT_EQ(varnel::LiveGuiObjects(), objects_open) << "the old faces are released";
  SetWindowPos(window_, nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER);
  check_layout("another shape");

  // The user's size is kept, in 96-DPI pixels, when the drag ends.
  SendMessageW(window_, WM_EXITSIZEMOVE, 0, 0);
  GetClientRect(window_, &client);
  EXPECT_EQ(Settings.chart_width, client.right);
  EXPECT_EQ(Settings.chart_height, client.bottom);

  // It can be made about as narrow as a third of the work area (no
  // narrower: the keys' labels must stay readable, which on a dialog font of
  // other metrics asks a little more), no larger than the work area.
  MINMAXINFO limits = {};
  SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_GE(limits.ptMinTrackSize.x, (work.right - work.left) / 3);
  EXPECT_LE(limits.ptMinTrackSize.x, (work.right - work.left) * 2 / 5);
  EXPECT_LE(limits.ptMaxTrackSize.x, work.right - work.left);

  // A resize by the system's loop (from the keyboard) keeps the keyboard's
  // shape: the right edge pulled in, the height follows.
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT sizing = {};
  GetWindowRect(window_, &sizing);
  const RECT before = sizing;
  sizing.right -= 150;
  SendMessageW(window_, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(sizing.right, before.right - 150);
  EXPECT_EQ(sizing.left, before.left);
  EXPECT_EQ(sizing.top, before.top);
  const int frame_width = (before.right - before.left) - built_client.right;
  const int frame_height = (before.bottom - before.top) - built_client.bottom;
  EXPECT_NEAR(static_cast<double>(sizing.right - sizing.left - frame_width) /
                  (sizing.bottom - sizing.top - frame_height),
              static_cast<double>(built_client.right) / built_client.bottom, 0.02);
  UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
  PostMessageW(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(DrainUntilQuit(3000));
  window_ = nullptr;
  EXPECT_EQ(varnel::LiveGuiObjects(), objects_before) << "every face made is released";
}

// Moved to a monitor of another DPI: the window takes the rectangle the
// system suggests and the chart is laid out for it.
TEST_F(KeyboardWindow, ADpiChangeTakesTheSuggestedRectangle) {
  Open();
  // Small enough that one and a half times it fits this screen.
  SetWindowPos(window_, nullptr, 0, 0, 600, 200, SWP_NOZORDER);
  const RECT suggested = {10, 20, 10 + 900, 20 + 300};
  SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT now = {};
  GetWindowRect(window_, &now);
  EXPECT_EQ(now.right - now.left, suggested.right - suggested.left);
  EXPECT_EQ(now.bottom - now.top, suggested.bottom - suggested.top);
  RECT client = {};
  GetClientRect(window_, &client);
  RECT enter = {};
  GetWindowRect(GetDlgItem(window_, 1137), &enter);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&enter), 2);
  EXPECT_EQ(enter.right, client.right);
  EXPECT_NEAR(enter.left, client.right * 257 / 290, 1);
  EXPECT_EQ(Settings.chart_width, 0) << "a size the system chose is not the user's";
}

// A stored size larger than the screen, or one of another monitor: the
// chart opens at most as large as the work area, in its proportions.
TEST_F(KeyboardWindow, AStoredSizeIsUsedAndFittedToTheWorkArea) {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Open();
  RECT built = {};
  GetClientRect(window_, &built);
  UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
  DestroyWindow(window_);
  // The stored width, in the keyboard's shape (a height of another shape,
  // stored before the shape was kept, gives way).
  Settings.chart_width = 640;
  Settings.chart_height = 300;
  Open();
  RECT client = {};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_NEAR(client.bottom, 640 * built.bottom / built.right, 1);
  UpdateTrayIcon(window_, NIM_DELETE, nullptr, nullptr);
  DestroyWindow(window_);

  Settings.chart_width = 4 * (work.right - work.left);
  Settings.chart_height = Settings.chart_width / 5;
  Open();
  RECT outer = {};
  GetWindowRect(window_, &outer);
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  EXPECT_GE(outer.right - outer.left, (work.right - work.left) * 9 / 10) << "as large as fits";
}

TEST_F(KeyboardWindow, TcrcAndTibetanDigitsMenus) {
  SetLockLight(VK_SCROLL, true);
  Settings.kbd_type =
      varnex::StoredNumber(varnex::KeyboardType::Tcrc);  // as loaded from the registry
  Settings.tibetan_digits = 1;
  Open();
  EXPECT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - TCRC (Normal)    Activation Key : Scroll Lock");
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_TCRC));
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_JOLA));
  EXPECT_TRUE(Checked(window_, IDM_TIBETAN_DIGITS));
  EXPECT_EQ(MappedSharedState()->kbd_type, varnex::StoredNumber(varnex::KeyboardType::Tcrc));
  EXPECT_EQ(MappedSharedState()->tibetan_digits, 1);
  EXPECT_EQ(DlgItemText(window_, 1162), L"\u0F0D") << "the / key: TCRC's shad";
  EXPECT_EQ(DlgItemText(window_, 1111), L"\u0F21");

  Command(IDM_LAYOUT_JOLA);  // JOLA's digit keys with the setting on
  EXPECT_EQ(DlgItemText(window_, 1111), L"\u0F21");
  EXPECT_FALSE(Checked(window_, IDM_LAYOUT_TCRC));
  Command(IDM_TIBETAN_DIGITS);
  EXPECT_EQ(Settings.tibetan_digits, 0);
  EXPECT_EQ(MappedSharedState()->tibetan_digits, 0) << "passed to the hook library at once";
  EXPECT_FALSE(Checked(window_, IDM_TIBETAN_DIGITS));
  EXPECT_EQ(DlgItemText(window_, 1111), L"1") << "the chart follows at once";
  Command(IDM_TIBETAN_DIGITS);
  EXPECT_TRUE(Checked(window_, IDM_TIBETAN_DIGITS));
  Command(IDM_LAYOUT_TCRC);
  EXPECT_EQ(Settings.kbd_type, varnex::StoredNumber(varnex::KeyboardType::Tcrc));
  EXPECT_TRUE(Checked(window_, IDM_LAYOUT_TCRC));
  SetTibetanDigits(0);
}

// With a German or French keyboard on the display (tests/manager/CMakeLists.txt
// runs this with tests/wine/run_with_keyboard_layout.sh): the EWTS and English
// labels are the letters on the keys, JOLA's the places.
TEST_F(KeyboardWindow, ChartLabelsFollowTheKeyboardLayoutsLetters) {
  char layout[16] = {};
  if (GetEnvironmentVariableA("VARNEX_XKB_LAYOUT", layout, sizeof layout) == 0) {
    GTEST_SKIP() << "runs with a German or French keyboard on the display";
  }
  const std::string name = layout;
  ASSERT_TRUE(name == "de" || name == "fr") << name;
  // Buttons by the US letter at their place (scan code + 1109).
  constexpr int kQ = 1125, kW = 1126, kY = 1130, kA = 1139, kZ = 1153;
  struct Case {
    int button;
    const wchar_t* ewts;
    const wchar_t* english;
  };
  // German: Y and Z swapped; French: A and Q, Z and W.
  const std::vector<Case> cases =
      name == "de" ? std::vector<Case>{{kZ, L"\u0F61", L"y"}, {kY, L"\u0F5F", L"z"}}
                   : std::vector<Case>{{kQ, L"\u0F68", L"a"},
                                       {kA, L"q", L"q"},
                                       {kW, L"\u0F5F", L"z"},
                                       {kZ, L"\u0F5D", L"w"}};
  SetLockLight(VK_SCROLL, true);
  Settings.kbd_type = varnex::StoredNumber(varnex::KeyboardType::Ewts);
  Open();
  ASSERT_EQ(WindowText(window_),
            L"Keyboard : Tibetan - EWTS (Normal)    Activation Key : Scroll Lock");
  for (const Case& c : cases) EXPECT_EQ(DlgItemText(window_, c.button), c.ewts) << c.button;
  Command(IDM_LAYOUT_JOLA);  // the places, as on a US keyboard
  for (const auto& [button, jola] : {std::pair{kQ, L"\u0F4A"},
                                     {kW, L"\u0F5D"},
                                     {kY, L"\u0F61"},
                                     {kA, L".\u0F84"},
                                     {kZ, L"\u0F5F"}}) {
    EXPECT_EQ(DlgItemText(window_, button), jola) << button;
  }
  SetLockLight(VK_SCROLL, false);
  ApplyActivationKey(GetMenu(window_));
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window_) == kEnglishTitle; }));
  for (const Case& c : cases) EXPECT_EQ(DlgItemText(window_, c.button), c.english) << c.button;
  // Another input language: the labels are read again.
  SetDlgItemTextW(window_, cases[0].button, L"?");
  SendMessageW(window_, WM_INPUTLANGCHANGE, 0, reinterpret_cast<LPARAM>(GetKeyboardLayout(0)));
  EXPECT_EQ(DlgItemText(window_, cases[0].button), cases[0].english);
}

// ---- Converting text -------------------------------------------------------

// The balloons shown since the calls were last cleared, by their titles and
// texts.
std::vector<std::wstring> Balloons() {
  std::vector<std::wstring> balloons;
  for (const NotifyCall& call : NotifyCalls) {
    if ((call.data.uFlags & NIF_INFO) != 0) {
      balloons.push_back(std::wstring(call.data.szInfoTitle) + L": " + call.data.szInfo);
    }
  }
  return balloons;
}

std::wstring Utf8ToWide(const std::string& bytes) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                      length);
  return text;
}

std::string WideToUtf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

// What varnex-convert.exe gives for a text with the arguments, its line
// breaks as "\r\n" (its keys write Enter as a newline).
std::wstring VarnexConvert(const std::wstring& arguments, const std::wstring& text) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring input = std::wstring(folder) + L"varnel-convert-in.txt";
  const std::wstring output = std::wstring(folder) + L"varnel-convert-out.txt";
  {
    const std::string bytes = WideToUtf8(text);
    HANDLE file = CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  // The tool's path as the build wrote it, through Wine's Z: drive.
  std::wstring program = L"Z:" VARNEX_CONVERT_EXE;
  for (wchar_t& c : program) {
    if (c == L'/') c = L'\\';
  }
  std::wstring command = L"\"" + program + L"\" " + arguments + L" \"" + input + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(out);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) return L"<not started>";
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::string bytes;
  HANDLE file = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  std::wstring converted;
  for (wchar_t c : Utf8ToWide(bytes)) {
    if (c == L'\n' && (converted.empty() || converted.back() != L'\r')) converted += L'\r';
    converted += c;
  }
  return converted;
}

// The source text replaced as a paste replaces it (setting a multi-line
// edit's text tells its parent nothing).
void TypeSource(HWND convert, const std::wstring& text) {
  SendDlgItemMessageW(convert, IDC_CONVERT_SOURCE, EM_SETSEL, 0, -1);
  SendDlgItemMessageW(convert, IDC_CONVERT_SOURCE, EM_REPLACESEL, TRUE,
                      reinterpret_cast<LPARAM>(text.c_str()));
}

void ChooseDirection(HWND convert, int index) {
  HWND list = GetDlgItem(convert, IDC_CONVERT_DIRECTION);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(convert, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_DIRECTION, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// The Convert window: for a table of texts, each direction gives what
// varnex-convert gives, as the text is typed; Copy puts the result on the
// clipboard; closed, it leaves no object behind.
TEST_F(KeyboardWindow, TheConvertWindowGivesWhatVarnexConvertGives) {
  Open();
  const long objects_before = varnel::LiveGuiObjects();
  Command(IDM_CONVERT);
  HWND convert = ConvertWindow();
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(WindowText(convert), L"Convert");
  HWND list = GetDlgItem(convert, IDC_CONVERT_DIRECTION);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2 + 4) << "two ways and four keyboards";

  const std::wstring tibetan =
      L"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63"
      L"\u0F7A\u0F42\u0F66\u0F0D\r\n\u0F62\u0F92\u0FB1\u0F0B\u0F58\u0F5A\u0F7C\u0F0D";
  struct Case {
    int direction;
    std::wstring arguments;
    std::wstring source;
  };
  const Case cases[] = {
      {0, L"--from ewts --to tibetan", L"bkra shis bde legs/\r\nrgya mtsho/"},
      {0, L"--from ewts --to tibetan", L"g.yag  sangs rgyas (1959) [Lhasa] \\u0F04 oM"},
      {1, L"--from tibetan --to ewts", tibetan},
      {1, L"--from tibetan --to ewts", L"\u0F40\u0F0B Latin \u0F42\u0F61\u0F42"},
      {2, L"--keys jola", tibetan},
      {3, L"--keys acip", tibetan},
      {4, L"--keys ewts", tibetan},
      {5, L"--keys tcrc", tibetan + L" \u0F21\u0F22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << testing::PrintToString(c.source));
    ChooseDirection(convert, c.direction);
    TypeSource(convert, c.source);
    const std::wstring wanted = VarnexConvert(c.arguments, c.source);
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(DlgItemText(convert, IDC_CONVERT_RESULT), wanted);
  }

  // A text with something no keyboard type converts: the status says where.
  ChooseDirection(convert, 0);
  TypeSource(convert, L"ka\r\nkhaq");
  EXPECT_NE(DlgItemText(convert, IDC_CONVERT_STATUS).find(L"line 2, column 4"), std::wstring::npos)
      << testing::PrintToString(DlgItemText(convert, IDC_CONVERT_STATUS));
  TypeSource(convert, L"bkra shis");
  EXPECT_EQ(DlgItemText(convert, IDC_CONVERT_STATUS), L"");

  SendMessageW(convert, WM_COMMAND, IDC_CONVERT_COPY, 0);
  std::u16string copied;
  ASSERT_TRUE(ReadClipboardText(window_, &copied));
  EXPECT_EQ(copied, u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66");

  // Opened again, the same window comes to the front.
  Command(IDM_CONVERT);
  EXPECT_EQ(ConvertWindow(), convert);
  SendMessageW(convert, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(ConvertWindow(), nullptr);
  EXPECT_FALSE(IsWindow(convert));
  EXPECT_EQ(varnel::LiveGuiObjects(), objects_before) << "its face is released";
}

// The notification menu's items and the hotkeys replace the clipboard's
// text by its conversion; a clipboard without text is left as it is, and a
// balloon says so.
TEST_F(KeyboardWindow, TheClipboardIsConvertedInPlaceAndAnEmptyOneIsLeftAlone) {
  Open();
  const std::u16string tibetan = u"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66";
  struct Case {
    UINT message;
    WPARAM command;
    std::u16string before, after;
  };
  const Case cases[] = {
      {WM_COMMAND, IDM_CLIPBOARD_TO_TIBETAN, u"bkra shis", tibetan},
      {WM_COMMAND, IDM_CLIPBOARD_TO_EWTS, tibetan, u"bkra shis"},
      {WM_HOTKEY, 1, u"bkra shis\r\nrgya", tibetan + u"\r\n\u0F62\u0F92\u0FB1"},
      {WM_HOTKEY, 2, tibetan, u"bkra shis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before));
    ASSERT_TRUE(WriteClipboardText(window_, c.before));
    SendMessageW(window_, c.message, c.command, 0);
    std::u16string now;
    ASSERT_TRUE(ReadClipboardText(window_, &now));
    EXPECT_EQ(now, c.after);
  }
  EXPECT_TRUE(Balloons().empty());

  for (const UINT command : {IDM_CLIPBOARD_TO_TIBETAN, IDM_CLIPBOARD_TO_EWTS}) {
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    CloseClipboard();
    NotifyCalls.clear();
    Command(static_cast<WORD>(command));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "nothing put there";
    ASSERT_EQ(Balloons().size(), 1u);
    EXPECT_NE(Balloons()[0].find(L"no text"), std::wstring::npos) << Balloons()[0];
  }
}

// A hotkey that another program holds is not the manager's: a balloon names
// it; the other one is registered.
TEST_F(KeyboardWindow, AClipboardHotkeyHeldElsewhereIsNamedInABalloon) {
  HWND other = CreateWindowExW(0, L"STATIC", L"other", 0, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(RegisterHotKey(other, 7, MOD_CONTROL | MOD_SHIFT, VK_F8));
  Open();
  const std::vector<std::wstring> balloons = Balloons();
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_NE(balloons[0].find(L"Ctrl+Shift+F8"), std::wstring::npos) << balloons[0];
  EXPECT_EQ(balloons[0].find(L"F7"), std::wstring::npos) << balloons[0];
  EXPECT_FALSE(RegisterHotKey(other, 8, MOD_CONTROL | MOD_SHIFT, VK_F7)) << "the manager's";
  UnregisterHotKey(other, 7);
  DestroyWindow(other);
}

// Setup > Clipboard Hotkeys: shows the hotkeys; Clear leaves none, a new
// one is taken with OK and registered at once, the old one given up.
TEST_F(KeyboardWindow, TheHotkeysDialogChangesAndClearsThem) {
  Open();
  constexpr WORD kControlAltK = ((HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | 'K';
  std::atomic<bool> found{false};
  LRESULT shown[2] = {-1, -1};
  std::thread user([&] {
    HWND dialog = WaitForWindow(L"#32770", L"Clipboard Hotkeys");
    if (dialog == nullptr) return;
    found = true;
    for (int i = 0; i < 250 && GetDlgItem(dialog, IDOK) == nullptr; ++i) Sleep(20);
    shown[0] = SendDlgItemMessageW(dialog, IDC_HOTKEY_TO_TIBETAN, HKM_GETHOTKEY, 0, 0);
    shown[1] = SendDlgItemMessageW(dialog, IDC_HOTKEY_TO_EWTS, HKM_GETHOTKEY, 0, 0);
    SendDlgItemMessageW(dialog, IDC_HOTKEY_TO_TIBETAN, HKM_SETHOTKEY, kControlAltK, 0);
    SendMessageW(dialog, WM_COMMAND, IDC_HOTKEY_CLEAR_TO_EWTS, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  Command(IDM_CLIPBOARD_HOTKEYS);  // returns when the dialog has closed
  user.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(shown[0], kDefaultHotkeyEwtsToTibetan);
  EXPECT_EQ(shown[1], kDefaultHotkeyTibetanToEwts);
  EXPECT_EQ(Settings.hotkey_ewts_to_tibetan, kControlAltK);
  EXPECT_EQ(Settings.hotkey_tibetan_to_ewts, 0);
  // Control+Alt+K is the manager's now; F7 and F8 are free again.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", 0, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  EXPECT_FALSE(RegisterHotKey(other, 1, MOD_CONTROL | MOD_ALT, 'K'));
  EXPECT_TRUE(RegisterHotKey(other, 2, MOD_CONTROL | MOD_SHIFT, VK_F7));
  EXPECT_TRUE(RegisterHotKey(other, 3, MOD_CONTROL | MOD_SHIFT, VK_F8));
  for (int id : {1, 2, 3}) UnregisterHotKey(other, id);
  DestroyWindow(other);
}

}  // namespace
