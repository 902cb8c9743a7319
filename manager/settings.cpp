#include "manager/settings.h"

int32_t KbdType = 0;
int32_t ActivationKey = 0;
int32_t AlwaysTop = 0;
int32_t TibetanDigits = 0;
int32_t ChartWidth = 0;
int32_t ChartHeight = 0;
int32_t HideNoticeShown = 0;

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

// The chart's values came later than the first three: each is read and
// written on its own, so that an older key without them loads as before.
void ReadChartSettings(HKEY key) {
  ReadDword(key, L"ChartWidth", &ChartWidth);
  ReadDword(key, L"ChartHeight", &ChartHeight);
  ReadDword(key, L"HideNoticeShown", &HideNoticeShown);
}

bool WriteChartSettings(HKEY key) {
  return WriteDword(key, L"ChartWidth", ChartWidth) &&
         WriteDword(key, L"ChartHeight", ChartHeight) &&
         WriteDword(key, L"HideNoticeShown", HideNoticeShown);
}

}  // namespace

bool LoadSettingsFrom(const HKEY* roots, size_t root_count) {
  KbdType = 0;
  ActivationKey = 0;
  AlwaysTop = 0;
  TibetanDigits = 0;
  ChartWidth = 0;
  ChartHeight = 0;
  HideNoticeShown = 0;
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
  if (ReadDword(SettingsKey, L"KbdType", &KbdType) &&
      ReadDword(SettingsKey, L"ActivationKey", &ActivationKey)) {
    ReadDword(SettingsKey, L"AlwaysTop", &AlwaysTop);
  }
  // Newer than the three: read whether or not they were there.
  ReadDword(SettingsKey, L"TibetanDigits", &TibetanDigits);
  ReadChartSettings(SettingsKey);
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
  return WriteDword(SettingsKey, L"KbdType", KbdType) &&
         WriteDword(SettingsKey, L"ActivationKey", ActivationKey) &&
         WriteDword(SettingsKey, L"AlwaysTop", AlwaysTop) &&
         WriteDword(SettingsKey, L"TibetanDigits", TibetanDigits) &&
         RegSetValueExW(SettingsKey, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion),
                        sizeof(kVersion)) == ERROR_SUCCESS &&
         WriteChartSettings(SettingsKey);
}

void SaveSettings() {
  if (!StoreSettings()) return;
  RegCloseKey(SettingsKey);
  SettingsKey = nullptr;
}
