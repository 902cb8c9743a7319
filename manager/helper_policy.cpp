/*
 * Decides by plain value tests, with no platform calls, whether the helper runs, restarts or
 * follows the manager's mode. The switch read from text feeds the start decision, and the
 * resulting status is later worded for display. The only state kept is the count of quick ends;
 * for the mode, the caller keeps the last agreed flag and passes it back in.
 */
#include "manager/helper_policy.h"

HelperSwitch ReadHelperSwitch(const char16_t* value) {
  // The second unit is read only once the first is known not to be zero, so an empty string is not
  // read past its end; "10" gives the default.
  if (value == nullptr || value[0] == 0 || value[1] != 0) return HelperSwitch::kDefault;
  if (value[0] == u'1') return HelperSwitch::kOn;
  if (value[0] == u'0') return HelperSwitch::kOff;
  return HelperSwitch::kDefault;
}

HelperStatus HelperStartDecision(HelperSwitch value, bool under_wine) {
  switch (value) {
    case HelperSwitch::kOn:
      return HelperStatus::kServing;
    case HelperSwitch::kOff:
      return HelperStatus::kTurnedOff;
    case HelperSwitch::kDefault:
      break;
  }
  return under_wine ? HelperStatus::kOffUnderWine : HelperStatus::kServing;
}

bool HelperRestartPolicy::ShouldRestart(uint32_t ran_ms) {
  if (ran_ms >= kQuickEndMilliseconds) {
    quick_ends_ = 0;
    return true;
  }
  // With a limit of 3, the first three quick ends in a row return true and the fourth false.
  ++quick_ends_;
  return quick_ends_ <= kMaxQuickEnds;
}

BypassSync ReconcileBypass(int32_t last_agreed, int32_t manager_side, int32_t helper_side) {
  const int32_t agreed = last_agreed != 0 ? 1 : 0;
  const int32_t manager = manager_side != 0 ? 1 : 0;
  const int32_t helper = helper_side != 0 ? 1 : 0;
  if (manager == helper) return {manager, false, false};
  // With two values, exactly one side still has the agreed one.
  if (manager != agreed) return {manager, false, true};
  // Agreed 0, manager 0, helper 1: the helper's side changed, so 1 goes to the manager.
  return {helper, true, false};
}

const char16_t* HelperStatusLine(HelperStatus status) {
  switch (status) {
    case HelperStatus::kServing:
      return u"In 64-bit and 32-bit programs";
    case HelperStatus::kOffUnderWine:
      return u"In 64-bit programs only: under Wine";
    case HelperStatus::kTurnedOff:
      return u"In 64-bit programs only: turned off";
    case HelperStatus::kCannotStart:
      return u"In 64-bit programs only: no 32-bit helper";
    case HelperStatus::kStopped:
      return u"In 64-bit programs only: 32-bit helper stopped";
  }
  return u"";
}
