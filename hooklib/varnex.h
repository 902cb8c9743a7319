// Public interface of the hook library Varnex.dll (Varnex32.dll in 32-bit
// programs), for the keyboard manager and its 32-bit helper. All eleven
// functions are exported under these plain, undecorated names.
#pragma once

#include <stdint.h>

#ifdef VARNEX_BUILDING_DLL
#define VARNEX_API __declspec(dllexport)
#else
#define VARNEX_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Installs the system-wide get-message hook unless this process or another
// live one holds it; empties the caller's syllable context. 1 when a hook is
// installed afterwards, else 0. Release it from the thread that installed it.
VARNEX_API int32_t InstallMsgHook(void);
// Removes the hook if this process installed it. Always 0.
VARNEX_API int32_t ReleaseMsgHook(void);
// 1 = keys pass unchanged (English typing), 0 = Tibetan input active.
VARNEX_API int32_t ByPass(void);
// 0 = JOLA direct layout, 1 = ACIP, 2 = EWTS, 3 = TCRC; stored unchecked.
VARNEX_API void SetKbdType(int32_t kbd_type);
// Nonzero: the digit keys of JOLA and ACIP type the Tibetan digits U+0F20 to
// U+0F29 (EWTS and TCRC type them always); stored unchecked, in effect at the
// next key in every process.
VARNEX_API void SetTibetanDigits(int32_t tibetan_digits);
// 0 = Scroll Lock, 1 = Num Lock, 2 = Caps Lock; stored unchecked, then the
// bypass flag follows that key's light and KbdStateMessage is broadcast.
VARNEX_API void SetActivationKey(int32_t activation_key);
// Stores the bypass flag (0 = Tibetan input, else keys pass unchanged; stored
// as 0 or 1) without looking at any light and without a broadcast: the
// manager passes the state from one library to the other with it, and a
// broadcast would come back to it as a new change.
VARNEX_API void SetByPass(int32_t bypass);
// The composers, for labelling keys: shift, scan code 0-57, a zero-terminated
// context updated in place, a 9-unit output buffer, the backspace count.
VARNEX_API void XConvertToACIP(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                               uint32_t* count);
VARNEX_API void XConvertToJOLA(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                               uint32_t* count);
// The EWTS and TCRC composers: the same call.
VARNEX_API void XConvertToEWTS(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                               uint32_t* count);
VARNEX_API void XConvertToTCRC(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                               uint32_t* count);

#ifdef __cplusplus
}
#endif
