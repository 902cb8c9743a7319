// What the hook library's own source files share and nothing outside it sees:
// the record that every process mapping Varnex.dll shares, the hook procedure
// and the mode switch. Windows only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace varnex {

inline constexpr int kMessageNameUnits = 14;

struct SharedHookState {
  HHOOK hook;                                // the installed get-message hook; null when none
  int32_t bypass;                            // 1 = keys pass unchanged, 0 = Tibetan input
  int32_t kbd_type;                          // KbdType (engine/keyboard_types.h); unchecked
  int32_t activation_key;                    // ActivationKey (engine/keyboard_types.h); unchecked
  uint16_t message_name[kMessageNameUnits];  // "Varnex"; never read (kKbdStateMessageName)
  int32_t busy;                              // 1 while a keystroke is being translated and typed
  // The library's own bookkeeping, after the documented fields:
  uint32_t busy_since;         // GetTickCount() when busy was last set
  uint32_t installer_pid;      // process that installed hook; informative only
  uint64_t installer_started;  // its creation time (FILETIME); informative only
  // Nonzero: JOLA's and ACIP's digit keys type Tibetan digits; stored unchecked.
  int32_t tibetan_digits;
};

// Every process that maps the library can write the record, so no decision
// rests on the name, the hook handle or the installer fields in it: the
// message is registered under this literal name, and who holds the hook is
// known from the installing process's own data and a named mutex it owns.
inline constexpr const wchar_t* kKbdStateMessageName = L"Varnex";

// Each bitness has its own library and so its own record; the layouts differ
// (the hook handle is pointer-sized), so a reader of the record must be built
// for the bitness of the library it reads.
static_assert(offsetof(SharedHookState, bypass) == sizeof(void*));
static_assert(offsetof(SharedHookState, message_name) == sizeof(void*) + 12);
static_assert(sizeof(SharedHookState) == (sizeof(void*) == 8 ? 80 : 72));

// Lives in the section .SHARDAT, which the image marks shared.
extern SharedHookState SharedState;

// A busy flag set longer ago than this belongs to a translation that never
// finished (its process died).
inline constexpr uint32_t kStaleBusyMilliseconds = 1000;

LRESULT CALLBACK MsgHookProc(int code, WPARAM removal, LPARAM message);

// Derives the bypass flag from the activation key and broadcasts it.
void UpdateBypassState();

}  // namespace varnex
