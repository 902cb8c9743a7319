// The platform-free parts of the manager's 32-bit helper: reading the
// manager's process id from the helper's command line, and the manager's
// decisions: whether to start the helper, whether to start it again, and
// which library's mode to copy to the other.
#include <gtest/gtest.h>

#include <string>

#include "helper32/protocol.h"
#include "manager/helper_policy.h"

namespace {

TEST(HelperCommandLine, GivesTheManagersProcessIdAfterTheProgram) {
  struct Case {
    const char16_t* command_line;
    bool valid;
    uint32_t id;
  };
  const Case cases[] = {
      {u"\"C:\\Program Files\\Varnex\\VarnexHelper32.exe\" 1234", true, 1234},
      {u"VarnexHelper32.exe 56", true, 56},
      {u"VarnexHelper32.exe\t 4294967295  ", true, 4294967295u},
      {u"\"a b\"7", true, 7},
      {u"VarnexHelper32.exe", false, 0},
      {u"\"C:\\Program Files\\Varnex\\VarnexHelper32.exe\"", false, 0},
      {u"VarnexHelper32.exe 0", false, 0},
      {u"VarnexHelper32.exe 4294967296", false, 0},
      {u"VarnexHelper32.exe 99999999999999999999999", false, 0},
      {u"VarnexHelper32.exe 12 34", false, 0},
      {u"VarnexHelper32.exe 12x", false, 0},
      {u"VarnexHelper32.exe -5", false, 0},
      {u"\"VarnexHelper32.exe 12", false, 0},
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    uint32_t id = 77;
    EXPECT_EQ(helper32::ParseManagerProcessId(c.command_line, &id), c.valid);
    EXPECT_EQ(id, c.valid ? c.id : 77u) << "left alone unless valid";
  }
  uint32_t id = 0;
  EXPECT_FALSE(helper32::ParseManagerProcessId(nullptr, &id));
}

TEST(HelperStart, OnWindowsByDefaultUnderWineOnlyWhenAskedFor) {
  struct Case {
    const char16_t* variable;  // VARNEX_HELPER32, null when unset
    bool under_wine;
    HelperStatus decision;
  };
  const Case cases[] = {
      {nullptr, false, HelperStatus::kServing}, {nullptr, true, HelperStatus::kOffUnderWine},
      {u"1", true, HelperStatus::kServing},     {u"1", false, HelperStatus::kServing},
      {u"0", false, HelperStatus::kTurnedOff},  {u"0", true, HelperStatus::kTurnedOff},
      {u"", true, HelperStatus::kOffUnderWine}, {u"yes", true, HelperStatus::kOffUnderWine},
      {u"10", false, HelperStatus::kServing},   {u"01", true, HelperStatus::kOffUnderWine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(HelperStartDecision(ReadHelperSwitch(c.variable), c.under_wine), c.decision);
  }
}

TEST(HelperRestart, AgainAtOnceUntilItKeepsEndingSoonAfterItsStart) {
  HelperRestartPolicy policy;
  // Quick ends in a row: the first kMaxQuickEnds are restarted.
  for (int end = 1; end <= kMaxQuickEnds; ++end) EXPECT_TRUE(policy.ShouldRestart(500)) << end;
  // A long run in between starts the count afresh.
  EXPECT_TRUE(policy.ShouldRestart(kQuickEndMilliseconds));
  for (int end = 1; end <= kMaxQuickEnds; ++end) {
    EXPECT_TRUE(policy.ShouldRestart(kQuickEndMilliseconds - 1)) << end;
  }
  EXPECT_FALSE(policy.ShouldRestart(10));
  EXPECT_FALSE(policy.ShouldRestart(10));
}

TEST(BypassSync, TheSideALockKeySwitchedIsCopiedToTheOther) {
  struct Case {
    int32_t agreed, manager_side, helper_side;
    BypassSync sync;
  };
  const Case cases[] = {
      // Nothing switched, or both the same way.
      {1, 1, 1, {1, false, false}},
      {0, 0, 0, {0, false, false}},
      {1, 0, 0, {0, false, false}},
      // A lock key in a 64-bit program: the helper's side follows.
      {1, 0, 1, {0, false, true}},
      {0, 1, 0, {1, false, true}},
      // A lock key in a 32-bit program: the manager's side follows.
      {1, 1, 0, {0, true, false}},
      {0, 0, 1, {1, true, false}},
      // Any nonzero flag is 1.
      {5, 1, 0, {0, true, false}},
      {0, 7, 0, {1, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const BypassSync sync = ReconcileBypass(c.agreed, c.manager_side, c.helper_side);
    EXPECT_EQ(sync.agreed, c.sync.agreed);
    EXPECT_EQ(sync.set_manager_side, c.sync.set_manager_side);
    EXPECT_EQ(sync.set_helper_side, c.sync.set_helper_side);
  }
}

}  // namespace
