// The manager's side of its helper for 32-bit programs, VarnexHelper32.exe
// (helper32/): starting it, passing every setting and every switch of the
// mode to the 32-bit library through it, watching it and starting it again
// when it ends, and ending it when the manager closes. The platform loads
// the manager's 64-bit Varnex.dll only into 64-bit processes; the helper's
// hook brings Varnex32.dll into the 32-bit ones.
#pragma once

#include <windows.h>

#include <cstdint>

// At start-up, once the manager's hook is installed: starts the helper when
// the platform (or VARNEX_HELPER32) says so.
void StartHelper32();

// After the manager's own SetKbdType or SetActivationKey: the same in the
// 32-bit library; for the activation key, with the mode that the 64-bit
// library has just derived from the light.
void ForwardKbdType(int32_t kbd_type);
void ForwardTibetanDigits(int32_t tibetan_digits);
void ForwardActivationKey(int32_t activation_key);

// On every KbdStateMessage, before the refresh: a lock key pressed in a
// program of one bitness switched one library; the other follows.
void SyncBypassWithHelper32();

// At close, after ReleaseMsgHook: ends the helper, which releases its hook.
void StopHelper32();

// Adds the line about 32-bit programs to the About box's text.
void ShowHelper32Status(HWND about_box);
