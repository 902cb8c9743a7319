// The manager's decisions about its helper for 32-bit programs, without the
// platform so that they are tested natively: whether to start it, whether to
// start it again after it ended, which library's mode to copy to the other
// after a KbdStateMessage, and the About box's line about 32-bit programs.
#pragma once

#include <cstdint>

// What serves 32-bit programs.
enum class HelperStatus : int32_t {
  kServing,       // the helper runs: 32-bit programs get Tibetan too
  kOffUnderWine,  // not started: under Wine its hook would silence the 64-bit one
  kTurnedOff,     // not started: VARNEX_HELPER32=0
  kCannotStart,   // VarnexHelper32.exe is missing or did not come up
  kStopped,       // it ended too often soon after its start; 64-bit programs only
};

// The environment variable VARNEX_HELPER32: "1" asks for the helper (also
// under Wine, for the tests), "0" turns it off, anything else or nothing
// leaves the choice to the platform.
inline constexpr char16_t kHelperSwitchVariable[] = u"VARNEX_HELPER32";
enum class HelperSwitch : int32_t { kDefault, kOn, kOff };
HelperSwitch ReadHelperSwitch(const char16_t* value);  // value null when unset

// kServing when the helper is to be started, else why not. On 64-bit Windows
// it starts by default; under Wine only when asked for: Wine calls, in a
// process of the other bitness, only the newest get-message hook, so the
// helper's 32-bit hook would leave 64-bit programs without one.
HelperStatus HelperStartDecision(HelperSwitch value, bool under_wine);

// A helper that ends is started again at once, unless it keeps ending soon
// after its start: after kMaxQuickEnds such ends in a row the manager
// carries on with 64-bit programs only. An end after a longer run starts the
// count afresh.
inline constexpr uint32_t kQuickEndMilliseconds = 60000;
inline constexpr int kMaxQuickEnds = 3;
class HelperRestartPolicy {
 public:
  // The helper ended after running ran_ms; true when it is to be restarted.
  bool ShouldRestart(uint32_t ran_ms);

 private:
  int quick_ends_ = 0;
};

// After a KbdStateMessage: the 64-bit library's bypass flag (the manager's
// side), the 32-bit one's (the helper's side), and the value both had when
// they last agreed. The side that differs from that value is the one a lock
// key changed since; its value is copied to the other. Flags read as 0 or 1.
struct BypassSync {
  int32_t agreed;         // the value both sides have afterwards
  bool set_manager_side;  // SetByPass(agreed) in the 64-bit library
  bool set_helper_side;   // the same in the 32-bit library
};
BypassSync ReconcileBypass(int32_t last_agreed, int32_t manager_side, int32_t helper_side);

// The About box's line about 32-bit programs.
const char16_t* HelperStatusLine(HelperStatus status);
