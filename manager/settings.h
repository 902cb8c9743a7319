// The manager's settings and the registry key that keeps them between
// runs: HKEY_LOCAL_MACHINE "SOFTWARE\JOLA\Orvenda\", or the same sub-key of
// HKEY_CURRENT_USER when the machine-wide key can't be opened for writing (a
// program that is not elevated can't write there).
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstddef>
#include <cstdint>

// Control+Shift+F7 and Control+Shift+F8: common programs leave them free,
// and no AltGr layer uses them.
inline constexpr int32_t kDefaultHotkeyEwtsToTibetan =
    ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | VK_F7;
inline constexpr int32_t kDefaultHotkeyTibetanToEwts =
    ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | VK_F8;

// What the manager keeps between runs, as it stands now.
struct ManagerSettings {
  // KbdType (engine/keyboard_types.h); stored and loaded as it is (the hook
  // library types any other value as JOLA).
  int32_t kbd_type = 0;
  // ActivationKey: a LockKeyRow's stored number.
  int32_t activation_key = 0;
  // Nonzero: the keyboard window stays above all other windows.
  int32_t always_top = 0;
  // Nonzero: JOLA's and ACIP's digit keys type Tibetan digits. Off when the
  // value is absent (as builds before it left the key).
  int32_t tibetan_digits = 0;
  // The chart's client size in device-independent pixels (96 DPI), as the
  // user last left it; 0 = the size of the dialog resource. Each is read and
  // written on its own: a missing one leaves the default.
  int32_t chart_width = 0;
  int32_t chart_height = 0;
  // Nonzero once the user was told that the close box leaves typing running.
  int32_t hide_notice_shown = 0;
  // The hotkeys that convert the clipboard, as a hotkey control holds them
  // (HOTKEYF_* modifiers in the second byte, the virtual key in the first);
  // 0 for none. Each is read and written on its own: a missing one leaves the
  // default.
  int32_t hotkey_ewts_to_tibetan = kDefaultHotkeyEwtsToTibetan;
  int32_t hotkey_tibetan_to_ewts = kDefaultHotkeyTibetanToEwts;
};
extern ManagerSettings Settings;

inline constexpr const wchar_t* kSettingsSubKey = L"SOFTWARE\\JOLA\\Orvenda\\";

// Opens or creates the settings key (HKLM, then HKCU), reads Settings.kbd_type,
// Settings.activation_key and Settings.always_top in that order, then Settings.tibetan_digits on
// its own (its absence leaves the others alone), and keeps the key open for SaveSettings. When
// neither key can be opened the box "Error Creating Registry Key Entry" is shown and the defaults
// stay in force.
void LoadSettings();

// Writes the four settings, Version "1.0", the chart's values and the
// hotkeys to the open key and closes it.
// Nothing is written when LoadSettings could not open a key.
void SaveSettings();

// Writes them as SaveSettings does but keeps the key open, for a later save:
// when the session is asked to end, which may yet be cancelled. True when
// every value was written.
bool StoreSettings();

// LoadSettings on the given roots, tried in order; shows no box. Returns true
// when one of them gave the key. Settings start from their defaults.
bool LoadSettingsFrom(const HKEY* roots, size_t root_count);
