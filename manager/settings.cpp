#include "manager/settings.h"

ManagerSettings Settings;

namespace {

// Held from LoadSettings until SaveSettings closes it; null when no key opened.
HKEY SettingsKey = nullptr;

// A value counts as read only when it is a REG_DWORD of exactly 4 bytes;
// anything else leaves the setting as it was.
bool ReadDword(HKEY key, const wchar_t* name, int32_t* setting) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_DWORD || size != sizeof(value)) return false;
  *setting = static_cast<int32_t>(value);
  return true;
}

bool WriteDword(HKEY key, const wchar_t* name, int32_t setting) {
  const DWORD value = static_cast<DWORD>(setting);
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value)) == ERROR_SUCCESS;
}

// The chart's values are read and written each on its own, so that a key
// without them loads the others.
void ReadChartSettings(HKEY key) {
  ReadDword(key, L"ChartWidth", &Settings.chart_width);
  ReadDword(key, L"ChartHeight", &Settings.chart_height);
  ReadDword(key, L"HideNoticeShown", &Settings.hide_notice_shown);
}

bool WriteChartSettings(HKEY key) {
  return WriteDword(key, L"ChartWidth", Settings.chart_width) &&
         WriteDword(key, L"ChartHeight", Settings.chart_height) &&
         WriteDword(key, L"HideNoticeShown", Settings.hide_notice_shown);
}

void ReadHotkeySettings(HKEY key) {
  ReadDword(key, L"HotkeyEwtsToTibetan", &Settings.hotkey_ewts_to_tibetan);
  ReadDword(key, L"HotkeyTibetanToEwts", &Settings.hotkey_tibetan_to_ewts);
}

bool WriteHotkeySettings(HKEY key) {
  return WriteDword(key, L"HotkeyEwtsToTibetan", Settings.hotkey_ewts_to_tibetan) &&
         WriteDword(key, L"HotkeyTibetanToEwts", Settings.hotkey_tibetan_to_ewts);
}

}  // namespace

bool LoadSettingsFrom(const HKEY* roots, size_t root_count) {
  Settings = ManagerSettings{};
  if (SettingsKey != nullptr) RegCloseKey(SettingsKey);
  SettingsKey = nullptr;
  wchar_t key_class[] = L"1";
  for (size_t i = 0; i < root_count && SettingsKey == nullptr; ++i) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(roots[i], kSettingsSubKey, 0, key_class, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      SettingsKey = key;
    }
  }
  if (SettingsKey == nullptr) return false;
  // The first value that can't be read leaves it and the ones after it alone.
  if (ReadDword(SettingsKey, L"KbdType", &Settings.kbd_type) &&
      ReadDword(SettingsKey, L"ActivationKey", &Settings.activation_key)) {
    ReadDword(SettingsKey, L"AlwaysTop", &Settings.always_top);
  }
  // Read whether or not the three above were there.
  ReadDword(SettingsKey, L"TibetanDigits", &Settings.tibetan_digits);
  ReadChartSettings(SettingsKey);
  ReadHotkeySettings(SettingsKey);
  return true;
}

void LoadSettings() {
  const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  if (!LoadSettingsFrom(roots, sizeof(roots) / sizeof(roots[0]))) {
    MessageBoxW(nullptr, L"Error Creating Registry Key Entry", L"ERROR", MB_OK | MB_TOPMOST);
  }
}

bool StoreSettings() {
  if (SettingsKey == nullptr) return false;
  static constexpr wchar_t kVersion[] = L"1.0";
  // The first value that can't be written ends the store.
  return WriteDword(SettingsKey, L"KbdType", Settings.kbd_type) &&
         WriteDword(SettingsKey, L"ActivationKey", Settings.activation_key) &&
         WriteDword(SettingsKey, L"AlwaysTop", Settings.always_top) &&
         WriteDword(SettingsKey, L"TibetanDigits", Settings.tibetan_digits) &&
         RegSetValueExW(SettingsKey, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion),
                        sizeof(kVersion)) == ERROR_SUCCESS &&
         WriteChartSettings(SettingsKey) && WriteHotkeySettings(SettingsKey);
}

void SaveSettings() {
  if (!StoreSettings()) return;
  RegCloseKey(SettingsKey);
  SettingsKey = nullptr;
}
