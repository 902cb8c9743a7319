// The registry store, run under Wine against keys of the test's own that stand
// in for HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
#include "manager/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kTestRoot = L"Software\\VarnelTests";

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
    machine_ = CreateRoot(L"\\machine");
    user_ = CreateRoot(L"\\user");
  }
  static void TearDownOverrides() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  }
  void TearDown() override {
    TearDownOverrides();
    SaveSettings();  // closes a key left open by a case
    for (HKEY key : {machine_, user_, locked_}) {
      if (key != nullptr) RegCloseKey(key);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
  }

  static HKEY CreateRoot(const wchar_t* name, DWORD options = REG_OPTION_NON_VOLATILE) {
    const std::wstring path = std::wstring(kTestRoot) + name;
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  // The settings key under a root, or null when it does not exist.
  static HKEY OpenStored(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kSettingsSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    return key;
  }

  static void Store(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, kSettingsSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void StoreDword(HKEY root, const wchar_t* name, DWORD value) {
    Store(root, name, REG_DWORD, &value, sizeof(value));
  }

  struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  static bool Read(HKEY root, const wchar_t* name, Value* value) {
    HKEY key = OpenStored(root);
    if (key == nullptr) return false;
    BYTE data[64];
    DWORD size = sizeof(data);
    const bool found =
        RegQueryValueExW(key, name, nullptr, &value->type, data, &size) == ERROR_SUCCESS;
    if (found) value->data.assign(data, data + size);
    RegCloseKey(key);
    return found;
  }
  static void ExpectDword(HKEY root, const wchar_t* name, DWORD expected) {
    Value value;
    ASSERT_TRUE(Read(root, name, &value)) << "missing value";
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(value.data.size(), 4u);
    DWORD stored = 0;
    memcpy(&stored, value.data.data(), 4);
    EXPECT_EQ(stored, expected);
  }
  static void ExpectVersion(HKEY root) {
    Value value;
    ASSERT_TRUE(Read(root, L"Version", &value));
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    const BYTE expected[] = {'1', 0, '.', 0, '0', 0, 0, 0};
    EXPECT_EQ(value.data, std::vector<BYTE>(expected, expected + 8));
  }

  bool Load() {
    const HKEY roots[] = {machine_, user_};
    return LoadSettingsFrom(roots, 2);
  }
  static void ExpectSettings(int32_t kbd_type, int32_t activation_key, int32_t always_top) {
    EXPECT_EQ(Settings.kbd_type, kbd_type);
    EXPECT_EQ(Settings.activation_key, activation_key);
    EXPECT_EQ(Settings.always_top, always_top);
  }

  HKEY machine_ = nullptr;
  HKEY user_ = nullptr;
  // A key under which no lasting key can be made, as HKEY_LOCAL_MACHINE is for
  // a user without administrator rights: a volatile one.
  HKEY locked_ = nullptr;
};

TEST_F(SettingsStore, FirstStartCreatesTheKeyAndCloseWritesAllFourValues) {
  ASSERT_TRUE(Load());
  ExpectSettings(0, 0, 0);
  HKEY created = OpenStored(machine_);
  ASSERT_NE(created, nullptr) << "the key is created at start";
  RegCloseKey(created);
  Value none;
  EXPECT_FALSE(Read(machine_, L"KbdType", &none)) << "nothing is written before the close";

  SaveSettings();
  ExpectDword(machine_, L"KbdType", 0);
  ExpectDword(machine_, L"ActivationKey", 0);
  ExpectDword(machine_, L"AlwaysTop", 0);
  ExpectDword(machine_, L"TibetanDigits", 0);
  ExpectVersion(machine_);
  EXPECT_EQ(OpenStored(user_), nullptr) << "the machine key was usable";
}

TEST_F(SettingsStore, ChangedSettingsAreStoredAndUsedAtTheNextStart) {
  ASSERT_TRUE(Load());
  Settings.kbd_type = 1;
  Settings.activation_key = 2;
  Settings.always_top = 1;
  SaveSettings();
  ExpectDword(machine_, L"KbdType", 1);
  ExpectDword(machine_, L"ActivationKey", 2);
  ExpectDword(machine_, L"AlwaysTop", 1);
  ExpectVersion(machine_);

  ASSERT_TRUE(Load());
  ExpectSettings(1, 2, 1);
}

TEST_F(SettingsStore, TibetanDigitsAndTcrcAreStoredAndLoaded) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.tibetan_digits, 0);
  Settings.kbd_type = 3;
  Settings.tibetan_digits = 1;
  SaveSettings();
  ExpectDword(machine_, L"KbdType", 3);
  ExpectDword(machine_, L"TibetanDigits", 1);
  ASSERT_TRUE(Load());
  ExpectSettings(3, 0, 0);
  EXPECT_EQ(Settings.tibetan_digits, 1);
}

// The value is newer than the other three: a key of an older build lacks it
// (off), and a missing or unreadable older value does not keep it from
// being read. Read like the others: only a 4-byte REG_DWORD counts.
TEST_F(SettingsStore, TibetanDigitsIsReadOnItsOwnAsADword) {
  const BYTE four_bytes[] = {1, 0, 0, 0};
  const wchar_t text[] = L"1";
  StoreDword(machine_, L"KbdType", 1);
  StoreDword(machine_, L"ActivationKey", 2);
  StoreDword(machine_, L"AlwaysTop", 1);
  ASSERT_TRUE(Load());
  ExpectSettings(1, 2, 1);
  EXPECT_EQ(Settings.tibetan_digits, 0) << "absent: off";

  Store(machine_, L"TibetanDigits", REG_BINARY, four_bytes, 4);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.tibetan_digits, 0) << "binary";
  Store(machine_, L"TibetanDigits", REG_SZ, text, sizeof(text));
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.tibetan_digits, 0) << "text";

  RegDeleteTreeW(machine_, L"SOFTWARE");
  StoreDword(machine_, L"TibetanDigits", 1);
  ASSERT_TRUE(Load());
  ExpectSettings(0, 0, 0);
  EXPECT_EQ(Settings.tibetan_digits, 1) << "without the other values";
}

TEST_F(SettingsStore, OutOfRangeValuesAreTakenAsTheyAre) {
  StoreDword(machine_, L"KbdType", 7);
  StoreDword(machine_, L"ActivationKey", 0xFFFFFFFF);
  StoreDword(machine_, L"AlwaysTop", 5);
  ASSERT_TRUE(Load());
  ExpectSettings(7, -1, 5);
}

TEST_F(SettingsStore, AKeyHoldingOnlyKbdTypeGivesAcipWithTheOtherDefaults) {
  StoreDword(machine_, L"KbdType", 1);
  ASSERT_TRUE(Load());
  ExpectSettings(1, 0, 0);
}

// A value that is not a 4-byte REG_DWORD counts as unreadable: it and the
// values after it keep their defaults; nothing of it is copied.
TEST_F(SettingsStore, UnreadableValuesStopTheLoading) {
  const DWORD two = 2;
  const unsigned long long wide = 0x0000000100000001ull;
  const BYTE four_bytes[] = {1, 0, 0, 0};
  const BYTE six_bytes[] = {1, 0, 0, 0, 0, 0};
  const wchar_t text[] = L"1";
  struct Case {
    const char* what;
    const wchar_t* broken;  // the value stored wrongly (the others are valid)
    DWORD type;
    const void* data;
    DWORD size;
    int32_t kbd_type, activation_key, always_top;
  };
  const Case cases[] = {
      {"KbdType as text", L"KbdType", REG_SZ, text, sizeof(text), 0, 0, 0},
      {"KbdType as binary", L"KbdType", REG_BINARY, four_bytes, 4, 0, 0, 0},
      {"KbdType as 2-byte dword", L"KbdType", REG_DWORD, &two, 2, 0, 0, 0},
      {"KbdType as 6-byte dword", L"KbdType", REG_DWORD, six_bytes, 6, 0, 0, 0},
      {"KbdType as qword", L"KbdType", REG_QWORD, &wide, 8, 0, 0, 0},
      {"KbdType missing", nullptr, REG_NONE, nullptr, 0, 0, 0, 0},
      {"ActivationKey as binary", L"ActivationKey", REG_BINARY, four_bytes, 4, 1, 0, 0},
      {"ActivationKey as 2-byte dword", L"ActivationKey", REG_DWORD, &two, 2, 1, 0, 0},
      {"AlwaysTop as text", L"AlwaysTop", REG_SZ, text, sizeof(text), 1, 2, 0},
      {"AlwaysTop as qword", L"AlwaysTop", REG_QWORD, &wide, 8, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(machine_, L"SOFTWARE");
    const std::pair<const wchar_t*, DWORD> valid[] = {
        {L"KbdType", 1}, {L"ActivationKey", 2}, {L"AlwaysTop", 1}};
    for (const auto& [name, value] : valid) {
      if (c.broken == nullptr && name == std::wstring(L"KbdType")) continue;
      if (c.broken != nullptr && name == std::wstring(c.broken)) {
        Store(machine_, name, c.type, c.data, c.size);
      } else {
        StoreDword(machine_, name, value);
      }
    }
    ASSERT_TRUE(Load());
    ExpectSettings(c.kbd_type, c.activation_key, c.always_top);
  }
}

TEST_F(SettingsStore, FallsBackToTheUserKeyWhenTheMachineKeyCannotBeOpened) {
  locked_ = CreateRoot(L"\\locked", REG_OPTION_VOLATILE);
  ASSERT_NE(locked_, nullptr);
  StoreDword(user_, L"KbdType", 1);
  StoreDword(user_, L"ActivationKey", 1);
  const HKEY roots[] = {locked_, user_};
  ASSERT_TRUE(LoadSettingsFrom(roots, 2));
  ExpectSettings(1, 1, 0);
  Settings.always_top = 1;
  SaveSettings();
  ExpectDword(user_, L"KbdType", 1);
  ExpectDword(user_, L"ActivationKey", 1);
  ExpectDword(user_, L"AlwaysTop", 1);
  ExpectVersion(user_);
  EXPECT_EQ(OpenStored(locked_), nullptr);
}

TEST_F(SettingsStore, WithoutAnyKeyTheDefaultsHoldAndNothingIsSaved) {
  locked_ = CreateRoot(L"\\locked", REG_OPTION_VOLATILE);
  const HKEY roots[] = {locked_, locked_};
  EXPECT_FALSE(LoadSettingsFrom(roots, 2));
  ExpectSettings(0, 0, 0);
  Settings.kbd_type = 1;
  SaveSettings();
  EXPECT_EQ(OpenStored(locked_), nullptr);
  EXPECT_EQ(OpenStored(user_), nullptr);
}

// The program's own entry point, with the two predefined roots redirected.
TEST_F(SettingsStore, LoadSettingsTriesTheMachineKeyThenTheUserKey) {
  locked_ = CreateRoot(L"\\locked", REG_OPTION_VOLATILE);
  StoreDword(machine_, L"KbdType", 1);
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
  LoadSettings();
  ExpectSettings(1, 0, 0);
  SaveSettings();
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, locked_), ERROR_SUCCESS);
  LoadSettings();
  ExpectSettings(0, 0, 0);
  Settings.activation_key = 2;
  SaveSettings();
  TearDownOverrides();
  ExpectDword(machine_, L"ActivationKey", 0);
  ExpectDword(user_, L"ActivationKey", 2);
  EXPECT_EQ(OpenStored(locked_), nullptr);
}

// Neither root usable: the one box of the program, then the defaults. (Wine 8
// does not make a MB_TOPMOST box topmost, so that flag is not checked here.)
TEST_F(SettingsStore, WithoutAnyKeyLoadSettingsShowsTheErrorBox) {
  locked_ = CreateRoot(L"\\locked", REG_OPTION_VOLATILE);
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, locked_), ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, locked_), ERROR_SUCCESS);
  std::atomic<bool> shown{false};
  std::wstring text;
  std::thread answer([&] {
    HWND box = nullptr;
    for (int i = 0; i < 250 && box == nullptr; ++i) {
      box = FindWindowW(L"#32770", L"ERROR");
      if (box == nullptr) Sleep(20);
    }
    if (box == nullptr) return;
    shown = true;
    // Found as soon as it exists, before its text control is made.
    for (int i = 0; i < 250 && text.empty(); ++i) {
      wchar_t message[128] = {};
      GetDlgItemTextW(box, 0xFFFF, message, 128);  // the box's text control
      text = message;
      if (text.empty()) Sleep(20);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  LoadSettings();  // returns once the box is answered
  answer.join();
  TearDownOverrides();
  EXPECT_TRUE(shown);
  EXPECT_EQ(text, L"Error Creating Registry Key Entry");
  ExpectSettings(0, 0, 0);
  EXPECT_EQ(OpenStored(locked_), nullptr);
}

// The chart's size and the hide notice: stored with the others, each read
// on its own, so that a key from before them, or one whose first values
// can't be read, loads as it did.
TEST_F(SettingsStore, TheChartValuesAreKeptBesideTheOthersAndReadOnTheirOwn) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.chart_width, 0);
  EXPECT_EQ(Settings.chart_height, 0);
  EXPECT_EQ(Settings.hide_notice_shown, 0);
  Settings.kbd_type = 2;
  Settings.chart_width = 700;
  Settings.chart_height = 140;
  Settings.hide_notice_shown = 1;
  SaveSettings();
  ExpectDword(machine_, L"ChartWidth", 700);
  ExpectDword(machine_, L"ChartHeight", 140);
  ExpectDword(machine_, L"HideNoticeShown", 1);
  ExpectVersion(machine_);
  ASSERT_TRUE(Load());
  ExpectSettings(2, 0, 0);
  EXPECT_EQ(Settings.chart_width, 700);
  EXPECT_EQ(Settings.chart_height, 140);
  EXPECT_EQ(Settings.hide_notice_shown, 1);
  SaveSettings();

  // An unreadable Settings.kbd_type stops the first three, not the chart's values.
  const char text[] = "1";
  Store(machine_, L"KbdType", REG_SZ, text, sizeof(text));
  ASSERT_TRUE(Load());
  ExpectSettings(0, 0, 0);
  EXPECT_EQ(Settings.chart_width, 700);
  SaveSettings();

  // A key from before the chart's values: the defaults, the rest as stored.
  HKEY key = OpenStored(machine_);
  ASSERT_NE(key, nullptr);
  RegCloseKey(key);
  RegDeleteKeyValueW(machine_, kSettingsSubKey, L"ChartWidth");
  RegDeleteKeyValueW(machine_, kSettingsSubKey, L"ChartHeight");
  RegDeleteKeyValueW(machine_, kSettingsSubKey, L"HideNoticeShown");
  StoreDword(machine_, L"KbdType", 1);
  StoreDword(machine_, L"AlwaysTop", 1);
  ASSERT_TRUE(Load());
  ExpectSettings(1, 0, 1);
  EXPECT_EQ(Settings.chart_width, 0);
  EXPECT_EQ(Settings.chart_height, 0);
  EXPECT_EQ(Settings.hide_notice_shown, 0);
}

// The clipboard hotkeys: Control+Shift+F7 and F8 until changed, stored
// beside the others (0 for a cleared one), each read on its own.
TEST_F(SettingsStore, TheClipboardHotkeysAreKeptBesideTheOthers) {
  constexpr int32_t kControlShift = (HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8;
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.hotkey_ewts_to_tibetan, kControlShift | VK_F7);
  EXPECT_EQ(Settings.hotkey_tibetan_to_ewts, kControlShift | VK_F8);
  SaveSettings();
  ExpectDword(machine_, L"HotkeyEwtsToTibetan", kControlShift | VK_F7);
  ExpectDword(machine_, L"HotkeyTibetanToEwts", kControlShift | VK_F8);

  ASSERT_TRUE(Load());
  Settings.hotkey_ewts_to_tibetan = (HOTKEYF_ALT << 8) | 'K';
  Settings.hotkey_tibetan_to_ewts = 0;  // cleared
  SaveSettings();
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.hotkey_ewts_to_tibetan, (HOTKEYF_ALT << 8) | 'K');
  EXPECT_EQ(Settings.hotkey_tibetan_to_ewts, 0);
  SaveSettings();

  // A key from before the hotkeys: the defaults.
  RegDeleteKeyValueW(machine_, kSettingsSubKey, L"HotkeyEwtsToTibetan");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Settings.hotkey_ewts_to_tibetan, kControlShift | VK_F7);
  EXPECT_EQ(Settings.hotkey_tibetan_to_ewts, 0);
}

}  // namespace
