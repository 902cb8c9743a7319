// What the keyboard manager Varnel.exe (64-bit) and its helper for 32-bit
// programs VarnexHelper32.exe agree on. The platform loads a 64-bit hook
// library only into 64-bit processes, so 32-bit programs need a hook of
// their own, installed from a 32-bit process with the 32-bit library
// Varnex32.dll; the helper is that process. The manager starts it with its
// own process id on the command line, and the helper ends when that process
// ends or when its window is closed. Platform-free, so that it is tested
// natively.
#pragma once

#include <cstdint>

namespace helper32 {

// The helper's program file, beside Varnel.exe, and the class and title of
// its one window: hidden, top-level, created once its hook is installed, so
// that the manager and the uninstaller find it.
inline constexpr char16_t kProgramFile[] = u"VarnexHelper32.exe";
inline constexpr char16_t kWindowClass[] = u"VarnexHelper32";
inline constexpr char16_t kWindowTitle[] = u"Varnex helper for 32-bit programs";

// The registered message through which the manager sets the 32-bit
// library's state, sent (not posted) to the helper's window: first parameter
// a Command, second its argument. The reply is the 32-bit library's bypass
// flag after the command.
inline constexpr char16_t kCommandMessageName[] = u"VarnexHelper32Command";

enum Command : uint32_t {
  kSetKbdType = 1,        // SetKbdType(argument)
  kSetActivationKey = 2,  // SetActivationKey(argument); the light is the helper's own view
  kSetByPass = 3,         // SetByPass(argument)
  kReadByPass = 4,        // nothing: only the reply
  kSetTibetanDigits = 5,  // SetTibetanDigits(argument); older helpers ignore it
};

// The helper's exit codes.
enum ExitCode : int {
  kEnded = 0,           // its manager ended or its window was closed; the hook is released
  kNoManager = 1,       // no running process id on the command line
  kNoHook = 2,          // the hook could not be installed
  kAlreadyRunning = 3,  // another helper's window exists on this desktop
};

// Reads the manager's process id from the helper's command line: the
// program (quoted or not, as the platform delimits it), then the decimal id,
// nonzero and at most 32 bits, then nothing but spaces. False for any other
// command line; the id is then left as it was.
bool ParseManagerProcessId(const char16_t* command_line, uint32_t* process_id);

}  // namespace helper32
