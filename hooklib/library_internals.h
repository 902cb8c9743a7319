// The record that every process mapping Varnex.dll shares, and the library's
// internal operations on it. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr int kMessageNameUnits = 14;

struct SharedHookState {
  HHOOK hook;                                // the installed get-message hook; null when none
  int32_t bypass;                            // 1 = keys pass unchanged, 0 = Tibetan input
  int32_t kbd_type;                          // 0 = JOLA, 1 = ACIP; stored unchecked
  int32_t activation_key;                    // 0 Scroll Lock, 1 Num Lock, 2 Caps Lock; unchecked
  uint16_t message_name[kMessageNameUnits];  // "Varnex"
  int32_t busy;                              // 1 while a keystroke is being translated and typed
  // Added after the fields above so their layout stays as it was:
  uint32_t busy_since;         // GetTickCount() when busy was last set
  uint32_t installer_pid;      // process that installed hook
  uint64_t installer_started;  // its creation time (FILETIME), against pid reuse
};

// Lives in the section .SHARDAT, which the image marks shared.
extern SharedHookState SharedState;

// The library's own module, kept by DllMain.
extern HMODULE VarnexModule;

// A busy flag set longer ago than this belongs to a translation that never
// finished (its process died); the next key-down clears it.
inline constexpr uint32_t kStaleBusyMilliseconds = 1000;

LRESULT CALLBACK MsgHookProc(int code, WPARAM removal, LPARAM message);

// Toggle bit of the selected activation key as this thread sees it (0 or 1).
int32_t ActivationKeyToggled();
// Derives the bypass flag from the activation key and broadcasts it.
void UpdateBypassState();
