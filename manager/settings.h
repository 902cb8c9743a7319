// The manager's three settings and the registry key that keeps them between
// runs: HKEY_LOCAL_MACHINE "SOFTWARE\JOLA\Orvenda\", or the same sub-key of
// HKEY_CURRENT_USER when the machine-wide key can't be opened for writing (a
// program that is not elevated can't write there).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// 0 = JOLA direct layout, 1 = ACIP, 2 = EWTS, 3 = TCRC; stored and loaded as
// it is (the hook library types any other value as JOLA).
extern int32_t KbdType;
// 0 = Scroll Lock, 1 = Num Lock, 2 = Caps Lock.
extern int32_t ActivationKey;
// Nonzero: the keyboard window stays above all other windows.
extern int32_t AlwaysTop;
// Nonzero: JOLA's and ACIP's digit keys type Tibetan digits. Off when the
// value is absent (as builds before it left the key).
extern int32_t TibetanDigits;
// The chart's client size in device-independent pixels (96 DPI), as the user
// last left it; 0 = the size of the dialog resource. Read and written after
// the three above, each on its own: a missing one leaves the default.
extern int32_t ChartWidth;
extern int32_t ChartHeight;
// Nonzero once the user was told that the close box leaves typing running.
extern int32_t HideNoticeShown;

inline constexpr const wchar_t* kSettingsSubKey = L"SOFTWARE\\JOLA\\Orvenda\\";

// Opens or creates the settings key (HKLM, then HKCU), reads KbdType,
// ActivationKey and AlwaysTop in that order, then TibetanDigits on its own
// (its absence leaves the others alone), and keeps the key open for
// SaveSettings. When neither key can be opened the box "Error Creating
// Registry Key Entry" is shown and the defaults stay in force.
void LoadSettings();

// Writes the four settings, Version "1.0" and the chart's values to the open
// key and closes it.
// Nothing is written when LoadSettings could not open a key.
void SaveSettings();

// Writes them as SaveSettings does but keeps the key open, for a later save:
// when the session is asked to end, which may yet be cancelled. True when
// every value was written.
bool StoreSettings();

// LoadSettings on the given roots, tried in order; shows no box. Returns true
// when one of them gave the key. Settings start from their defaults.
bool LoadSettingsFrom(const HKEY* roots, size_t root_count);
